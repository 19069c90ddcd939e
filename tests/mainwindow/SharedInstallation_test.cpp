// TRV and the client installed once for all the machine's accounts, in a program folder of
// root's, as a Linux machine installs a program: two accounts, each with its own log-in at the
// provider, fetch with "Eenmalig ophalen" through the real client from a server on 127.0.0.1,
// each running the programs as itself.
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "platform/ini/IniFile.h"
#include "platform/registry/Registry.h"
#include "setup/SplashPicture.h"
#include "setup/TrvSetup.h"
#include "tests/core/DatabaseTestSupport.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/mainwindow/RegionOneFetch.h"
#include "tests/support/Canary.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMultiMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::readFile;

// Beyond the probe's own three minutes: a probe that has not ended by then hangs.
constexpr int kFetchMs = 240000;

// What an account's run of the probe printed, by kind ("box", "status", "inbox", "current").
struct ProbeRun
{
    bool finished = false;
    int exitCode = -1;
    QMultiMap<QString, QString> printed;
    QString output; // all it printed, for a failure's message
    QString errors;

    QString one(const QString &kind) const { return printed.value(kind); }
    std::string told() const { return (output + errors).toStdString(); }
};

// An account made for one test, with its home below the test's folder; removed, with whatever
// it still runs, when the object goes.
class ThrowawayAccount
{
public:
    ThrowawayAccount(const QString &name, const QString &home) : m_name(name), m_home(home)
    {
        QProcess add;
        add.start(QStringLiteral("useradd"),
                  {QStringLiteral("--no-create-home"), QStringLiteral("--home-dir"), home,
                   QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"),
                   QStringLiteral("--user-group"), name});
        if (!add.waitForFinished(60000) || add.exitCode() != 0) {
            m_error = QStringLiteral("useradd ") + name + QStringLiteral(": ") +
                      QString::fromLocal8Bit(add.readAllStandardError());
            return;
        }
        m_made = true;
        const passwd *entry = ::getpwnam(QFile::encodeName(name).constData());
        if (!entry) {
            m_error = QStringLiteral("no account ") + name + QStringLiteral(" after useradd");
            return;
        }
        m_uid = entry->pw_uid;
        m_gid = entry->pw_gid;
        for (const QString &folder : {home, runtime()}) {
            const QByteArray native = QFile::encodeName(folder);
            if (!QDir().mkpath(folder) || ::chown(native.constData(), m_uid, m_gid) != 0 ||
                ::chmod(native.constData(), 0700) != 0)
                m_error = QStringLiteral("cannot make ") + folder;
        }
    }

    ~ThrowawayAccount()
    {
        if (!m_made)
            return;
        EndItsProcesses();
        QProcess remove;
        remove.start(QStringLiteral("userdel"), {m_name});
        remove.waitForFinished(60000);
    }

    QString error() const { return m_error; }
    QString home() const { return m_home; }
    QString runtime() const { return m_home + QStringLiteral("/runtime"); }
    // Its own data folder, where its TRV and its client keep what they make.
    QString dataFolder() const { return m_home + QStringLiteral("/.local/share"); }

    // Runs the program as this account, in the environment its log-in would give it, with the
    // test run's sanitizer options; waits at most timeoutMs.
    ProbeRun Run(const QString &program, const QStringList &arguments, int timeoutMs) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"TARVOLA_REGISTRY", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY",
                                 "XAUTHORITY", "WAYLAND_DISPLAY"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HOME"), m_home);
        env.insert(QStringLiteral("USER"), m_name);
        env.insert(QStringLiteral("LOGNAME"), m_name);
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_home);
        process.start(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=%1").arg(m_uid),
                                  QStringLiteral("--regid=%1").arg(m_gid),
                                  QStringLiteral("--clear-groups"), QStringLiteral("--"), program} +
                          arguments);
        ProbeRun run;
        run.finished = process.waitForFinished(timeoutMs);
        if (!run.finished) {
            process.kill();
            process.waitForFinished(10000);
        }
        EndItsProcesses();
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.output = QString::fromLocal8Bit(process.readAllStandardOutput());
        for (const QString &line : run.output.split(QLatin1Char('\n'))) {
            const qsizetype colon = line.indexOf(QStringLiteral(": "));
            if (colon > 0)
                run.printed.insert(line.left(colon), line.mid(colon + 2));
        }
        run.errors = QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }

private:
    // What this test started as the account and still runs (a client that waits for a user),
    // ended by its process number.
    void EndItsProcesses() const
    {
        for (int round = 0; round < 50; ++round) {
            QList<pid_t> left;
            for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
                bool number = false;
                const pid_t pid = entry.toInt(&number);
                struct stat info
                {
                };
                if (number && ::stat(QFile::encodeName("/proc/" + entry).constData(), &info) == 0 &&
                    info.st_uid == m_uid)
                    left << pid;
            }
            if (left.isEmpty())
                return;
            for (const pid_t pid : left)
                ::kill(pid, SIGKILL);
            QThread::msleep(100);
        }
    }

    QString m_name;
    QString m_home;
    QString m_error;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    bool m_made = false;
};

// One account of the machine and its log-in at the provider.
struct Customer
{
    const char *suffix;   // of the account's name
    const char *userName; // as typed into the client
    const char *password; // "first" or "second" of the probe's passwords
    double issueHour;     // of the files its log-in holds
};

const Customer kCustomers[] = {
    {"a", "boer.een@example.nl", "first", 6},
    {"b", "boer.twee@example.nl", "second", 7},
};

// The server's log-in for a user name, and its password as the client builds it from the typed
// one and the installation's default fixed parts.
QString serverLogIn(const Customer &customer)
{
    const QString password =
        QLatin1String(qstrcmp(customer.password, "first") == 0 ? canary::kClientPassword
                                                               : canary::kSecondClientPassword);
    return QString::fromLatin1(customer.userName).replace(QLatin1Char('@'), QLatin1Char('.')) +
           QLatin1Char(':') + password.left(2) + QStringLiteral("kd") + password.right(2) +
           QStringLiteral("xs");
}

QStringList namesOf(const QList<ProviderDataSet::Archive> &archives)
{
    QStringList names;
    for (const ProviderDataSet::Archive &archive : archives)
        names << archive.name;
    names.sort();
    return names;
}

// How an administrator left the program folder.
struct FolderRow
{
    const char *name;
    bool writableForAll;
};

// The installation in a program folder of root's, the provider's server with the customers'
// files, and the accounts of the test.
class Installation
{
protected:
    void Install(bool writableForAll)
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "runs TRV and the client as two throwaway accounts, which only root "
                            "can make";
        ASSERT_TRUE(dir.isValid());
        testsupport::openUpTo(dir.path());
        ASSERT_TRUE(QDir().mkpath(program()));
        ASSERT_TRUE(QFile::copy(KDXCLIENT_PROGRAM, program() + "/kdxclient"));
        ASSERT_TRUE(DrawSplashPicture().save(program() + "/TARVOLA.bmp", "BMP"));
        Registry installer(dir.filePath("installer/registry.ini"));
        const TrvSetup::Report report =
            TrvSetup(installer, program(), dir.filePath("installer/data")).Run();
        ASSERT_TRUE(report.ok()) << report.failures.join("; ").toStdString();

        QStringList server = {"--root", dir.filePath("server"), "--quiet"};
        for (const Customer &customer : kCustomers) {
            const QString home = dir.filePath(QStringLiteral("server/") + customer.suffix);
            QString error;
            archives.push_back(regionone::Serve(
                home + "/CVNLDATA01", std::floor(TSysInfo::SystemNow()) + customer.issueHour / 24,
                &error));
            ASSERT_EQ(error, "");
            const QString logIn = serverLogIn(customer);
            server << "--user" << logIn << "--home"
                   << logIn.section(QLatin1Char(':'), 0, 0) + QLatin1Char('=') + home;
        }
        for (const QString &name : namesOf(archives[0]))
            ASSERT_FALSE(namesOf(archives[1]).contains(name)) << name.toStdString();
        ASSERT_TRUE(ftp.start(testsupport::PeerProcess::script("ftp_server.py"), server))
            << ftp.error().toStdString();

        // The installation's settings of the client: the provider's server, no dial-up.
        ASSERT_TRUE(testsupport::writeFile(
            program() + "/kdxclient.ini",
            "[Server]\r\nUrl=127.0.0.1\r\nPort=" + QByteArray::number(ftp.port()) +
                "\r\nTimeOut=10\r\nPassive=1\r\n[Connection]\r\nConnectionType=0\r\n"));
        if (writableForAll) {
            QDirIterator it(program(), QDir::AllEntries | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            QStringList entries{program()};
            while (it.hasNext())
                entries << it.next();
            for (const QString &entry : entries) {
                const QFileInfo info(entry);
                ASSERT_TRUE(QFile::setPermissions(
                    entry, info.permissions() | QFileDevice::ReadOther | QFileDevice::WriteOther |
                               QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                               (info.isDir() ? QFileDevice::ExeOther | QFileDevice::ExeGroup
                                             : QFileDevice::Permissions())));
            }
        }
        installed = testsupport::tree(program());
    }

    QString program() const { return dir.filePath("opt/tarvola"); }

    QTemporaryDir dir;
    testsupport::PeerProcess ftp;
    std::vector<QList<ProviderDataSet::Archive>> archives;
    QStringList installed;
    std::vector<std::unique_ptr<ThrowawayAccount>> accounts;
};

class SharedInstallation : public Installation, public testing::TestWithParam<FolderRow>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Install(GetParam().writableForAll)); }
};

TEST_P(SharedInstallation, EachAccountFetchesItsOwnFilesWithItsOwnLogInAndNoBox)
{
    // For the names of the tables that the archives fill.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("tables")));
    TNimbarDbModule tables(dir.filePath("tables"), QString(), QStringLiteral("NimbdAkt"));
    for (size_t i = 0; i < std::size(kCustomers); ++i) {
        const Customer &customer = kCustomers[i];
        SCOPED_TRACE(customer.userName);
        const QString name = QStringLiteral("trv%1%2").arg(::getpid()).arg(customer.suffix);
        accounts.push_back(
            std::make_unique<ThrowawayAccount>(name, dir.filePath(QStringLiteral("home/") + name)));
        const ThrowawayAccount &account = *accounts.back();
        ASSERT_EQ(account.error(), "");

        const ProbeRun run = account.Run(
            ACCOUNT_FETCH_PROBE, {program(), customer.userName, customer.password}, kFetchMs);
        ASSERT_TRUE(run.finished) << run.told();
        EXPECT_EQ(run.exitCode, 0) << run.told();
        EXPECT_EQ(run.printed.values("box"), QStringList()) << run.told();
        EXPECT_EQ(run.one("status"), "Klaar met ophalen en verwerken") << run.told();

        // Its own files only, in its own InBox and database.
        const QString inBox = QDir::cleanPath(run.one("inbox"));
        EXPECT_TRUE(inBox.startsWith(account.home() + "/")) << inBox.toStdString();
        QStringList fetched = QDir(inBox).entryList({"*.zip"}, QDir::Files);
        fetched.sort();
        EXPECT_EQ(fetched, namesOf(archives[i]));
        const QString current = run.one("current");
        ASSERT_FALSE(current.isEmpty());
        Inspect db(current);
        for (const auto &[table, rows] : rowsByTable(tables, archives[i]))
            EXPECT_EQ(db.count(table), rows) << table.toStdString();

        // Its client's settings, log and reports are its own.
        const QString own =
            account.dataFolder() + "/VirtualStore" + QFileInfo(program()).canonicalFilePath();
        const IniFile settings(own + "/kdxclient.ini");
        EXPECT_EQ(settings.readString("Server", "Username"), customer.userName);
        EXPECT_EQ(settings.readString("Server", "Url"), "127.0.0.1");
        EXPECT_EQ(settings.readString("Locations", "Defaultpath25"),
                  "Corvell, " + inBox + "/, replace");
        EXPECT_EQ(QDir(own).entryList({"*.err"}, QDir::Files), QStringList());
        const QStringList logs = QDir(own + "/log").entryList(QDir::Files);
        EXPECT_FALSE(logs.isEmpty());
        for (const QString &log : logs)
            EXPECT_FALSE(readFile(own + "/log/" + log).contains("FoutOms")) << log.toStdString();
    }
    EXPECT_EQ(testsupport::tree(program()), installed);
}

const FolderRow folderRows[] = {
    {"readable_by_all", false},
    {"writable_by_all", true},
};

INSTANTIATE_TEST_SUITE_P(Folders, SharedInstallation, testing::ValuesIn(folderRows),
                         [](const auto &info) { return std::string(info.param.name); });

// What an account's client cannot write, taken from it by the account itself just before the
// fetch, and what TRV tells of the client's run.
struct RefusalRow
{
    const char *name;
    const char *refused;    // the probe's word: "inbox" or "settings"
    const char *status;     // how the status bar's fetch panel ends
    const char *told;       // TRV's line of why
    const char *clientLine; // the client's error lines that TRV copied, as a pattern
};

const RefusalRow refusalRows[] = {
    {"inbox", "inbox", "Ophalen mislukt: de client kon opgehaalde bestanden niet opslaan",
     "Fout : KDXClient kon opgehaalde bestanden niet opslaan",
     "^KDXClient: FTP: \\S+ cannot be stored as .*/InBox/\\S+: Toegang geweigerd$"},
    {"settings", "settings", "Klaar met ophalen en verwerken",
     "Fout : KDXClient kon zijn instellingen niet opslaan",
     "^KDXClient: Instellingen niet opgeslagen: .*/kdxclient\\.ini \\(Toegang geweigerd\\)$"},
};

void PrintTo(const RefusalRow &row, std::ostream *os)
{
    *os << row.name;
}

class AccountRefusal : public Installation, public testing::TestWithParam<RefusalRow>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Install(false)); }
};

// The client could not store what it downloaded, or keep its settings, and said so only in its
// own log: TRV's communication log and status bar tell the account.
TEST_P(AccountRefusal, WhatTheClientCouldNotWriteIsInTrvsLogAndStatus)
{
    const RefusalRow &row = GetParam();
    const Customer &customer = kCustomers[0];
    const QString name = QStringLiteral("trv%1r").arg(::getpid());
    accounts.push_back(
        std::make_unique<ThrowawayAccount>(name, dir.filePath(QStringLiteral("home/") + name)));
    const ThrowawayAccount &account = *accounts.back();
    ASSERT_EQ(account.error(), "");

    const ProbeRun run =
        account.Run(ACCOUNT_FETCH_PROBE,
                    {program(), customer.userName, customer.password, row.refused}, kFetchMs);
    ASSERT_TRUE(run.finished) << run.told();
    EXPECT_EQ(run.exitCode, 0) << run.told();
    ASSERT_FALSE(run.one("refused").isEmpty()) << run.told();
    ASSERT_FALSE(run.one("refused").endsWith(" (kept)")) << run.told();
    EXPECT_EQ(run.one("status").toStdString(), row.status) << run.told();
    const QStringList logged = run.printed.values("log");
    QStringList lines;
    for (const QString &line : logged)
        lines << QString(line).remove(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d "));
    EXPECT_EQ(lines.filter(QRegularExpression("^Fout : ")), QStringList{row.told}) << run.told();
    EXPECT_FALSE(lines.filter(QRegularExpression(row.clientLine)).isEmpty()) << run.told();
    EXPECT_FALSE(run.output.contains(QLatin1String(canary::kClientPassword)));
    EXPECT_EQ(testsupport::tree(program()), installed);
}

INSTANTIATE_TEST_SUITE_P(Refusals, AccountRefusal, testing::ValuesIn(refusalRows),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
