/*
 * Builds the surroundings for running client code in tests: message boxes answered from a script,
 * a client with a settable clock, and a temporary folder that imitates Linux's network state. A
 * ClientRun ties its own boxes, settings and time to the client it holds. NetFixture::Write may be
 * called again to change the network, because sources keeps naming the same paths.
 */
#include "tests/client/base/BaseTestSupport.h"

#include "platform/text/Cp1252.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>

namespace basetest {

int ScriptedBoxes::Show(const QString &prompt, int style, const QString &title)
{
    // Recorded before the answer runs, so a callback finds its own box in shown. The nth box takes
    // answers[n - 1]; with two answers the third box gets Ok.
    shown.push_back({prompt, style, title});
    if (shown.size() <= answers.size())
        return answers[shown.size() - 1]();
    return MessageBoxes::Ok;
}

QStringList ScriptedBoxes::Prompts() const
{
    QStringList texts;
    for (const Box &box : shown)
        texts << box.prompt;
    return texts;
}

QStringList ScriptedBoxes::Titles() const
{
    QStringList texts;
    for (const Box &box : shown)
        texts << box.title;
    return texts;
}

namespace {

ClientEnvironment environment(const QString &programFolder, const QString &commandLine,
                              QDateTime *now)
{
    ClientEnvironment env;
    env.ProgramFolder = programFolder;
    env.CommandLine = commandLine;
    env.VersionMajor = 2;
    env.VersionMinor = 1;
    env.VersionRevision = 4;
    env.Clock = [now] { return *now; };
    return env;
}

} // namespace

// main is declared last, so now, settings and boxes exist when it is built. Its clock keeps a
// pointer to this object's now, so a copy would go on reading the first run's time.
ClientRun::ClientRun(const QString &programFolder, const QString &commandLine)
    : main(environment(programFolder, commandLine, &now), settings, boxes)
{
}

QString ClientRun::file(const QString &relative) const
{
    return main.Environment().ProgramFolder + QLatin1Char('/') + relative;
}

NetFixture::NetFixture(const std::vector<Interface> &interfaces, bool pppd)
{
    Write(interfaces, pppd);
    sources.RouteTable = dir->filePath("route");
    sources.InterfaceFolder = dir->filePath("net");
    // Named even when pppd is false; whether the file exists tells if dial-up is installed.
    sources.DialTools = {dir->filePath("pppd")};
}

void NetFixture::Write(const std::vector<Interface> &interfaces, bool pppd)
{
    using testsupport::writeFile;
    // Removed first, so interfaces and a dial tool from an earlier call do not linger.
    QDir(dir->filePath("net")).removeRecursively();
    QFile::remove(dir->filePath("pppd"));
    QByteArray table = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n";
    for (const Interface &i : interfaces) {
        const QString folder = dir->filePath(QStringLiteral("net/") + QLatin1String(i.name));
        QDir().mkpath(folder);
        writeFile(folder + "/type", QByteArray::number(i.type) + "\n");
        writeFile(folder + "/flags", QByteArray(i.flags) + "\n");
        writeFile(folder + "/operstate", QByteArray(i.state) + "\n");
        // Addresses are hexadecimal with their bytes reversed, as in Linux's route table. An
        // all-zero destination and mask, added below, make the default route.
        table += QByteArray(i.name) + "\t0001A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\n";
        if (i.defaultRoute)
            table += QByteArray(i.name) + "\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\n";
    }
    writeFile(dir->filePath("route"), table);
    if (pppd) {
        writeFile(dir->filePath("pppd"), "#!/bin/sh\n");
        QFile::setPermissions(dir->filePath("pppd"), QFile::ReadOwner | QFile::ExeOwner);
    }
}

std::vector<NetFixture::Interface> NetFixture::LanInterfaces()
{
    return {{"eth0", 1, "0x1003", "up", true}};
}

std::vector<NetFixture::Interface> NetFixture::ModemInterfaces()
{
    return {{"eth0", 1, "0x1003", "up", false}, {"ppp0", 512, "0x10d1", "unknown", true}};
}

NetFixture NetFixture::Lan()
{
    return NetFixture(LanInterfaces(), false);
}

NetFixture NetFixture::Modem()
{
    return NetFixture(ModemInterfaces(), true);
}

QString asciiOrder()
{
    QString alphabet;
    for (char16_t c = 0x20; c <= 0x7e; ++c)
        alphabet += QChar(c);
    return alphabet + QChar(0xeb) + QChar(0xef);
}

bool writeFileAt(const QString &path, const QByteArray &bytes, const QDateTime &modified)
{
    if (!testsupport::writeFile(path, bytes))
        return false;
    // The time is set after writing, which would change it again. ReadWrite reopens the file
    // without emptying it.
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(modified, QFileDevice::FileModificationTime);
}

QString readText(const QString &path)
{
    return cp1252::decode(testsupport::readFile(path));
}

} // namespace basetest
