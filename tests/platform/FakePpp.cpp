/*
 * Builds, in a temporary folder, the files and commands a dial-up service would meet on a machine
 * with pppd, and reads back what the service did with them. The constructor writes the folders and
 * the shell scripts, and config() points a DialupConfig at both. Once the service runs a script,
 * the script leaves record files under root(), which the dial and hang-up getters parse. Links can
 * also be put in place directly, with no script run. The files under root() are the state that the
 * scripts and this class share.
 */
#include "tests/platform/FakePpp.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <csignal>

namespace {

// Gives the word after "dial-" in a script's file name. The same words label the branches of the
// script's case statement, so a new Dial value needs an entry here, a branch there and a place in
// the constructor's loop.
const char *behaviourName(FakePpp::Dial behaviour)
{
    switch (behaviour) {
    case FakePpp::Dial::Up:
        return "up";
    case FakePpp::Dial::UpStays:
        return "upstays";
    case FakePpp::Dial::Down:
        return "down";
    case FakePpp::Dial::Fail:
        return "fail";
    case FakePpp::Dial::AuthFail:
        return "authfail";
    case FakePpp::Dial::Hang:
        return "hang";
    }
    return "";
}

} // namespace

FakePpp::FakePpp()
{
    for (const char *folder : {"peers", "net", "run", "proc"})
        QDir(root()).mkpath(QLatin1String(folder));
    // The quotes keep a blank in the folder's path from splitting the shell assignment to root.
    const QByteArray quotedRoot = "'" + QFile::encodeName(root()) + "'";
    // pppd first, then its interface. Every file appears whole, by a rename: the service polls
    // while the script runs, and a half-written file (or a pppd of a dropped link still named)
    // would show it a link that is not there.
    const QByteArray link = "link() {\n"
                            "  new=\"$root/staging/$$\"\n"
                            "  mkdir -p \"$root/proc/4242\" \"$new/ppp0\"\n"
                            "  printf 'pppd\\000call\\000%s\\000' \"$1\" > \"$new/cmdline\"\n"
                            "  mv \"$new/cmdline\" \"$root/proc/4242/cmdline\"\n"
                            "  echo 4242 > \"$new/pid\"\n"
                            "  mv \"$new/pid\" \"$root/run/ppp0.pid\"\n"
                            "  echo 512 > \"$new/ppp0/type\"\n"
                            "  echo $2 > \"$new/ppp0/flags\"\n"
                            "  if [ -d \"$root/net/ppp0\" ]; then\n"
                            "    mv \"$new/ppp0/flags\" \"$root/net/ppp0/flags\"\n"
                            "  else\n"
                            "    mv \"$new/ppp0\" \"$root/net/ppp0\"\n"
                            "  fi\n"
                            "  rm -rf \"$new\"\n"
                            "}\n";
    // All six scripts have this same text and choose their branch by the name they were started
    // under. The process number is written first, and exec lets sleep keep that number, so the
    // hang-up script's kill reaches the sleeping process itself. The cat waits for the end of
    // standard input, so no link appears until the caller has closed it. The flags 0x1091 and
    // 0x1090 differ in the lowest bit, which is set when an interface is up.
    const QByteArray dial = "#!/bin/sh\nroot=" + quotedRoot + "\n" + link +
                            "echo $$ > \"$root/dial.pid\"\n"
                            "printf '%s\\n' \"$@\" > \"$root/dial.args\"\n"
                            "cat > \"$root/dial.input.peer-received\"\n"
                            "case \"$(basename \"$0\")\" in\n"
                            "dial-up) link \"$1\" 0x1091; exit 0 ;;\n"
                            "dial-upstays) link \"$1\" 0x1091; exec sleep 30 ;;\n"
                            "dial-down) link \"$1\" 0x1090; exit 0 ;;\n"
                            "dial-fail) echo 'geen kiestoon' >&2; exit 1 ;;\n"
                            "dial-authfail) exit 19 ;;\n"
                            "dial-hang) exec sleep 30 ;;\n"
                            "esac\n";
    for (Dial behaviour :
         {Dial::Up, Dial::UpStays, Dial::Down, Dial::Fail, Dial::AuthFail, Dial::Hang}) {
        testsupport::writeFile(dialScript(behaviour), dial);
        // config() starts the script through /bin/sh, which needs no execute permission; the
        // permission matters where dialScript() is used as a program.
        QFile::setPermissions(dialScript(behaviour),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The log is appended to, so repeated hang-ups stay countable. The test for dial.pid lets a
    // hang-up run without any dial before it. Of the link, the interface folder goes, while the
    // pid file and the process folder stay.
    testsupport::writeFile(file("hangup"), "#!/bin/sh\nroot=" + quotedRoot +
                                               "\n"
                                               "echo \"$*\" >> \"$root/hangup.log\"\n"
                                               "[ -f \"$root/dial.pid\" ] && "
                                               "kill \"$(cat \"$root/dial.pid\")\" 2>/dev/null\n"
                                               "rm -rf \"$root/net/ppp0\"\n");
}

QString FakePpp::dialScript(Dial behaviour) const
{
    return file(QStringLiteral("dial-") + QLatin1String(behaviourName(behaviour)));
}

DialupConfig FakePpp::config(Dial behaviour, int timeOutMs) const
{
    DialupConfig config;
    config.peersFolder = peers();
    // The shell takes the script as its first argument, so the element after it reaches the script
    // as $1, which link() writes as the entry in pppd's command line.
    config.dialCommand = {QStringLiteral("/bin/sh"), dialScript(behaviour), QStringLiteral("NAME")};
    config.hangUpCommand = {QStringLiteral("/bin/sh"), file(QStringLiteral("hangup")),
                            QStringLiteral("NAME")};
    config.dialTimeOutMs = timeOutMs;
    config.hangUpTimeOutMs = 5000;
    config.pollIntervalMs = 10;
    config.interfaceFolder = root() + QStringLiteral("/net");
    config.runFolder = root() + QStringLiteral("/run");
    config.procFolder = root() + QStringLiteral("/proc");
    return config;
}

void FakePpp::addPeer(const QString &name, const QByteArray &options) const
{
    testsupport::writeFile(peers() + QLatin1Char('/') + name, options);
}

QByteArray FakePpp::peerFile(const QString &name) const
{
    return testsupport::readFile(peers() + QLatin1Char('/') + name);
}

// With an empty peer this leaves a bare interface, without a pid file or a process that would tell
// whose link it is.
void FakePpp::addLink(const QString &interfaceName, const QString &peer, bool up) const
{
    const QString folder = root() + QStringLiteral("/net/") + interfaceName;
    QDir().mkpath(folder);
    testsupport::writeFile(folder + QStringLiteral("/type"), "512\n");
    testsupport::writeFile(folder + QStringLiteral("/flags"), up ? "0x1091\n" : "0x1090\n");
    if (peer.isEmpty())
        return;
    // The last digit of the name makes the number: ppp0 gets 5000 and ppp1 gets 5001, apart from
    // the 4242 of the dial script. The name must not be empty and should end in a digit, and two
    // links in one test need different last digits.
    const QString pid = QString::number(5000 + interfaceName.back().digitValue());
    testsupport::writeFile(root() + QStringLiteral("/run/") + interfaceName + ".pid",
                           pid.toLatin1() + '\n');
    QDir().mkpath(root() + QStringLiteral("/proc/") + pid);
    // The system ends each argument in a cmdline file with a NUL. They are added as single
    // characters because a string literal would be cut at its first NUL.
    testsupport::writeFile(root() + QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"),
                           QByteArray("/usr/sbin/pppd") + '\0' + "call" + '\0' + peer.toUtf8() +
                               '\0');
}

void FakePpp::dropLink(const QString &interfaceName) const
{
    // The pid file and process folder remain, so a pppd is still named for an interface that is
    // gone.
    QDir(root() + QStringLiteral("/net/") + interfaceName).removeRecursively();
}

bool FakePpp::dialRan() const
{
    // The arguments are recorded before the script reads its input, so true means the dial began,
    // not that it finished or made a link.
    return QFile::exists(file(QStringLiteral("dial.args")));
}

QStringList FakePpp::dialArguments() const
{
    QString text = QString::fromUtf8(testsupport::readFile(file(QStringLiteral("dial.args"))));
    // Without this the final line end would give an extra empty argument. A script run with no
    // arguments records a lone line end, which becomes an empty list.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QByteArray FakePpp::dialInput() const
{
    return testsupport::readFile(file(QStringLiteral("dial.input.peer-received")));
}

qint64 FakePpp::dialPid() const
{
    // Text that is no number gives 0, which ended() counts as ended.
    return testsupport::readFile(file(QStringLiteral("dial.pid"))).trimmed().toLongLong();
}

QStringList FakePpp::hangUps() const
{
    QString text = QString::fromUtf8(testsupport::readFile(file(QStringLiteral("hangup.log"))));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

bool FakePpp::ended(qint64 pid)
{
    // Signal 0 checks for the process without disturbing it. Zero and negative numbers are kept
    // from kill, which would take them for groups of processes.
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0)
        return true;
    const QByteArray stat = testsupport::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    // The process name stands in parentheses and may hold some itself, so the last one closes it.
    // In "4321 (sleep) Z 1" it is at 11 and the state at 13. If the process vanishes before the
    // read there is no parenthesis and the answer is false; a later call finds it gone.
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && stat.mid(close + 2, 1) == "Z";
}
