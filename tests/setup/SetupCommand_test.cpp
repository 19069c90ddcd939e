// The built trv-setup as a user starts it, in a home of its own below a temporary folder.
#include "core/TInit.h"
#include "core/TNbFolders.h"
#include "core/TSysInfo.h"
#include "core/UserSettings.h"
#include "platform/instance/SingleInstance.h"
#include "platform/registry/Registry.h"
#include "platform/secret/SecretStore.h"
#include "setup/AccountSetup.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

struct Row
{
    const char *name;
    QStringList arguments; // relative to the working folder
    int exitCode;
    const char *out;   // how the standard output starts; nothing when empty
    const char *error; // what the error output holds; nothing when empty
    bool setsUp = false;
};

void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.name;
}

const char *const kUsage =
    "gebruik: trv-setup [--road ftp [--server HOST[:POORT]] | --road client] PROGRAMMAMAP\n";

// The lines of a report that do not start with one of its Dutch words.
QStringList foreignLines(const QString &out)
{
    static const char *const words[] = {
        "Gegevensmap: ", "Aangelegd: ", "Ingesteld: ", "Ongewijzigd: ", "Let op: ", "Ophaalweg: "};
    QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    lines.removeIf([](const QString &line) {
        return std::any_of(std::begin(words), std::end(words),
                           [&line](const char *word) { return line.startsWith(word); });
    });
    return lines;
}

const Row rows[] = {
    {"help", {"--help"}, 0, kUsage, ""},
    {"h", {"-h"}, 0, kUsage, ""},
    {"no_argument", {}, 2, "", kUsage},
    {"two_arguments", {"program", "program"}, 2, "", kUsage},
    {"missing_folder", {"elsewhere"}, 2, "", "trv-setup: Map niet aanwezig: elsewhere\n"},
    {"a_file", {"notes.txt"}, 2, "", "trv-setup: Geen map: notes.txt\n"},
    {"folder_without_trv", {"empty"}, 2, "", "trv-setup: Geen programma trv in de map: empty\n"},
    {"trv_a_folder", {"nested"}, 2, "", "trv-setup: Geen programma trv in de map: nested\n"},
    {"program_folder", {"program"}, 0, "Gegevensmap: ", "", true},
    {"road_unknown", {"--road", "ssh", "program"}, 2, "", "trv-setup: Onbekende weg: ssh"},
    {"road_without_value", {"program", "--road"}, 2, "", "trv-setup: Waarde ontbreekt na --road\n"},
    {"road_twice",
     {"--road", "ftp", "--road", "client", "program"},
     2,
     "",
     "trv-setup: --road twee keer gegeven\n"},
    {"road_without_folder", {"--road", "ftp"}, 2, "", kUsage},
    {"road_missing_folder",
     {"--road", "ftp", "elsewhere"},
     2,
     "",
     "trv-setup: Map niet aanwezig: elsewhere\n"},
    {"unknown_option", {"--way", "ftp", "program"}, 2, "", "trv-setup: Onbekende optie: --way\n"},
    {"unknown_short_option", {"-r", "ftp", "program"}, 2, "", "trv-setup: Onbekende optie: -r\n"},
    {"server_port_zero",
     {"--road", "ftp", "--server", "host:0", "program"},
     2,
     "",
     "trv-setup: Fout : ongeldige FTP-server: host:0\n"},
    {"server_a_url",
     {"--road", "ftp", "--server", "ftp://host/x", "program"},
     2,
     "",
     "trv-setup: Fout : ongeldige FTP-server: ftp://host/x\n"},
    {"server_empty",
     {"--road", "ftp", "--server", "", "program"},
     2,
     "",
     "trv-setup: Fout : FTP-server niet ingesteld\n"},
    {"server_without_road",
     {"--server", "127.0.0.1:2121", "program"},
     2,
     "",
     "trv-setup: --server hoort bij --road ftp\n"},
    {"server_on_client_road",
     {"--road", "client", "--server", "host", "program"},
     2,
     "",
     "trv-setup: --server hoort bij --road ftp\n"},
    {"road_ftp",
     {"--road", "ftp", "--server", "127.0.0.1:2121", "program"},
     0,
     "Gegevensmap: ",
     "",
     true},
    {"road_with_equals", {"--road=client", "program"}, 0, "Gegevensmap: ", "", true},
    {"folder_after_double_dash",
     {"--road", "client", "--", "program"},
     0,
     "Gegevensmap: ",
     "",
     true},
};

class Command : public testing::TestWithParam<Row>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char *folder :
             {"home", "runtime", "work/program", "work/empty", "work/nested/trv"})
            ASSERT_TRUE(QDir().mkpath(dir.filePath(folder)));
        const auto ownerOnly =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        QFile::setPermissions(dir.filePath("runtime"), ownerOnly);
        ASSERT_TRUE(testsupport::writeFile(work("notes.txt"), "notes\n"));
        ASSERT_TRUE(testsupport::writeFile(work("program/trv"), "#!/bin/sh\n"));
        QFile::setPermissions(work("program/trv"), ownerOnly);
    }

    QString work(const QString &relative) const { return dir.filePath("work/" + relative); }
    QString home(const QString &relative) const { return dir.filePath("home/" + relative); }

    QTemporaryDir dir;
};

TEST_P(Command, ChecksItsArgumentBeforeItChangesAnything)
{
    const Row &row = GetParam();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home(""));
    env.insert("XDG_DATA_HOME", home(".local/share"));
    env.insert("XDG_CONFIG_HOME", home(".config"));
    env.insert("XDG_CACHE_HOME", home(".cache"));
    env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
    env.insert("TARVOLA_REGISTRY", home(".config/Tarvola/registry.ini"));
    const QStringList before = testsupport::tree(dir.path());

    QProcess setup;
    setup.setProcessEnvironment(env);
    setup.setWorkingDirectory(work(""));
    setup.start(QStringLiteral(TRV_SETUP_PROGRAM), row.arguments);
    ASSERT_TRUE(setup.waitForFinished(120000)) << setup.errorString().toStdString();
    const QString out = QString::fromLocal8Bit(setup.readAllStandardOutput());
    const QString error = QString::fromLocal8Bit(setup.readAllStandardError());

    EXPECT_EQ(setup.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(setup.exitCode(), row.exitCode) << error.toStdString();
    if (*row.out)
        EXPECT_TRUE(out.startsWith(row.out)) << out.toStdString();
    else
        EXPECT_EQ(out, "");
    if (*row.error)
        EXPECT_TRUE(error.contains(row.error)) << error.toStdString();
    else
        EXPECT_EQ(error, "");
    // A refusal says how the program is called.
    if (row.exitCode == 2)
        EXPECT_TRUE(error.contains(kUsage)) << error.toStdString();
    if (!row.setsUp) {
        EXPECT_EQ(testsupport::tree(dir.path()), before);
        return;
    }
    // The one program folder is set up for the home given, and told in Dutch.
    EXPECT_TRUE(out.startsWith("Gegevensmap: " + home(".local/share/Corvell/Tarvola") + "\n"))
        << out.toStdString();
    EXPECT_EQ(foreignLines(out), QStringList()) << out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(home(".config/Tarvola/registry.ini")));
    EXPECT_TRUE(QFileInfo::exists(work("program/NlStat.dat")));
}

INSTANTIATE_TEST_SUITE_P(Setup, Command, testing::ValuesIn(rows),
                         [](const auto &info) { return std::string(info.param.name); });

// The road chosen in this case's own homes (XDG folders, registry, runtime folder), which the
// set-up inherits, so that TRV's own store in this process reads what it wrote.
class Road : public testing::Test
{
protected:
    struct Outcome
    {
        int exitCode = -1;
        QString out;
        QString error;
    };

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(testsupport::writeFile(program("trv"), "#!/bin/sh\n"));
    }

    QString program(const QString &name = QString()) const
    {
        return dir.filePath("program/" + name);
    }
    static QString home() { return QFileInfo(qEnvironmentVariable("XDG_CONFIG_HOME")).path(); }
    static QString init() { return TNbFolders(Registry()).InitFolder(); }
    static QString userIni() { return init() + "/" + UserSettings::kFileName; }
    static std::optional<QString> server()
    {
        return Registry().readString(Registry::Root::LocalMachine, TNbFolders::kTarvolaKey,
                                     AccountSetup::kFtpServerValue);
    }
    // Every file the set-up could write, with its bytes' hash and modification time.
    QStringList everything() const
    {
        return testsupport::tree(home()) + testsupport::tree(dir.path());
    }

    Outcome run(const QStringList &words)
    {
        QProcess setup;
        setup.start(QStringLiteral(TRV_SETUP_PROGRAM), words + QStringList{program()});
        Outcome outcome;
        if (!setup.waitForFinished(120000)) {
            ADD_FAILURE() << setup.errorString().toStdString();
            setup.kill();
            setup.waitForFinished(5000);
            return outcome;
        }
        outcome.exitCode = setup.exitStatus() == QProcess::NormalExit ? setup.exitCode() : -1;
        outcome.out = QString::fromLocal8Bit(setup.readAllStandardOutput());
        outcome.error = QString::fromLocal8Bit(setup.readAllStandardError());
        return outcome;
    }

    // The user settings as TRV's start reads them, with the passwords from their store. The
    // store saves its other records when it goes, as TRV's end does.
    static UserSettings readBack()
    {
        const TSysInfo sysInfo;
        const auto passwords = TInit::OpenPasswordStore(init());
        TInit store(init(), TNbFolders(Registry()).DataFolder(), sysInfo, passwords.get());
        return *store.GetUserSettings(TInit::Current);
    }

    // The encrypted file beside "user.ini" rather than a desktop's secret service, for the set-up
    // as well: the files tell whether it was touched.
    testsupport::ScopedEnv noSecretService{"DBUS_SESSION_BUS_ADDRESS", QString()};
    QTemporaryDir dir;
};

TEST_F(Road, IsWhatTrvReadsAndARepeatChangesNothing)
{
    struct Step
    {
        QStringList words;
        std::int32_t commMethod;
        const char *server;
        QStringList says;
        bool userIni;
        bool madeUpServer = false;
    };
    const QString madeUp =
        QStringLiteral("\nLet op: FtpServer = kdxserver.example is een verzonnen server");
    const Step steps[] = {
        // The client road is what an account without "user.ini" takes: none is needed.
        {{"--road", "client"},
         0,
         AccountSetup::kDefaultFtpServer,
         {"\nOngewijzigd: CommMethod = 0 in ",
          "\nOphaalweg: het clientprogramma, vanaf de volgende start van TRV\n"},
         false},
        // TRV's own road to the server the set-up laid in, which is none of the provider's.
        {{"--road", "ftp"},
         1,
         AccountSetup::kDefaultFtpServer,
         {"\nOngewijzigd: register: FtpServer = kdxserver.example in ",
          "\nIngesteld: CommMethod = 1 in ",
          "\nOphaalweg: TRV's eigen FTP-ophalen, vanaf de volgende start van TRV\n"},
         true,
         true},
        {{"--road", "ftp", "--server", " 127.0.0.1:2121"},
         1,
         "127.0.0.1:2121",
         {"\nIngesteld: register: FtpServer = 127.0.0.1:2121 in ",
          "\nOngewijzigd: CommMethod = 1 in ", "\nOphaalweg: TRV's eigen FTP-ophalen"},
         true},
        // The server stays for a later return to TRV's own road.
        {{"--road", "client"},
         0,
         "127.0.0.1:2121",
         {"\nIngesteld: CommMethod = 0 in ", "\nOphaalweg: het clientprogramma"},
         true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.words.join(' ').toStdString());
        const Outcome first = run(step.words);
        ASSERT_EQ(first.exitCode, 0) << first.error.toStdString();
        for (const QString &line : step.says)
            EXPECT_TRUE(first.out.contains(line)) << first.out.toStdString();
        EXPECT_EQ(first.out.contains(madeUp), step.madeUpServer) << first.out.toStdString();
        EXPECT_EQ(foreignLines(first.out), QStringList()) << first.out.toStdString();
        EXPECT_EQ(QFileInfo::exists(userIni()), step.userIni);
        EXPECT_EQ(readBack().CommMethod, step.commMethod);
        EXPECT_EQ(server(), QString(step.server));

        const QStringList before = everything();
        const Outcome again = run(step.words);
        EXPECT_EQ(again.exitCode, 0) << again.error.toStdString();
        EXPECT_FALSE(again.out.contains("\nIngesteld: ")) << again.out.toStdString();
        EXPECT_TRUE(again.out.contains("\nOphaalweg: ")) << again.out.toStdString();
        EXPECT_EQ(again.out.contains(madeUp), step.madeUpServer) << again.out.toStdString();
        EXPECT_EQ(everything(), before);
    }
}

TEST_F(Road, IsRefusedWhileTrvRunsAndChangesNothing)
{
    ASSERT_EQ(run({}).exitCode, 0);
    SingleInstance trv{QLatin1String(AccountSetup::kTrvInstanceName)};
    ASSERT_TRUE(trv.acquire());
    const QStringList before = everything();

    const Outcome outcome = run({"--road", "ftp", "--server", "127.0.0.1:2121"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.error.contains("trv-setup: Er is al een Tarvola applicatie actief"))
        << outcome.error.toStdString();
    EXPECT_FALSE(outcome.out.contains("Ophaalweg: ")) << outcome.out.toStdString();
    EXPECT_EQ(everything(), before);
}

// A "user.ini" as another version of TRV may have left it, from one that TRV saved.
struct Version
{
    const char *name;
    std::function<void(QByteArray &)> change;
};

void PrintTo(const Version &version, std::ostream *os)
{
    *os << version.name;
}

const Version versions[] = {
    // Text after the user code's end, a boolean of 2, the reserved areas.
    {"stray_bytes",
     [](QByteArray &bytes) {
         bytes.replace(4, 3, "xyz");
         bytes[524] = 2;
         bytes.replace(64, 32, QByteArray(32, 'R'));
         bytes.replace(619, 24, QByteArray(24, '\x7f'));
     }},
    // Fields that TRV's reading tidies: the copy folder's backslashes, a count past 45.
    {"windows_copy_folder",
     [](QByteArray &bytes) {
         bytes.replace(262, 17, "C:\\Tarvola\\Kopie\\");
         bytes[522] = 1;
     }},
    {"region_count_out_of_range",
     [](QByteArray &bytes) { qToLittleEndian<std::int32_t>(50, bytes.data() + 615); }},
    // An older version's plain password, which TRV's own next save moves into its store.
    {"plain_password", [](QByteArray &bytes) { bytes.replace(32, 3, "oud"); }},
    {"longer_record", [](QByteArray &bytes) { bytes.append(QByteArray(16, 'L')); }},
};

class OtherVersion : public Road, public testing::WithParamInterface<Version>
{
};

// Where found differs from expected: each offset with its byte and the one expected, and the
// lengths where they differ; empty when they are alike.
std::string differences(const QByteArray &found, const QByteArray &expected)
{
    std::string text;
    const auto hex = [](char byte) { return QByteArray(1, byte).toHex().toStdString(); };
    for (qsizetype i = 0; i < std::min(found.size(), expected.size()); ++i) {
        if (found[i] != expected[i])
            text += "offset " + std::to_string(i) + ": " + hex(found[i]) + " for " +
                    hex(expected[i]) + "\n";
    }
    if (found.size() != expected.size())
        text += std::to_string(found.size()) + " bytes for " + std::to_string(expected.size());
    return text;
}

TEST_P(OtherVersion, KeepsEveryByteButCommMethods)
{
    ASSERT_EQ(run({}).exitCode, 0);
    {
        // Saved as TRV's user settings dialog saves them.
        const TSysInfo sysInfo;
        const auto passwords = TInit::OpenPasswordStore(init());
        TInit store(init(), TNbFolders(Registry()).DataFolder(), sysInfo, passwords.get());
        UserSettings &user = *store.GetUserSettings(TInit::Current);
        user.UserCode = "jan";
        user.PassWord = "geheim";
        user.ProxyServerName = "proxy.example";
        user.ProxyServerUserCode = "piet";
        user.ProxyServerPassWord = "proxygeheim";
        user.ProxyServerPort = 8021;
        user.useProxy = user.isPassive = user.CableLanConnection = true;
        user.Regions[0] = 3;
        user.Regions[1] = 17;
        user.Regions[2] = 44;
        user.RegionCount = 3;
        ASSERT_TRUE(store.WriteUserSettings());
    }
    QByteArray original = testsupport::readFile(userIni());
    ASSERT_EQ(original.size(), UserSettings::kSize);
    GetParam().change(original);
    ASSERT_TRUE(testsupport::writeFile(userIni(), original));
    const auto others = [](QStringList files) {
        files.removeIf([](const QString &line) { return line.startsWith(userIni() + ' '); });
        return files;
    };
    const QStringList before = others(everything());

    const Outcome ftp = run({"--road", "ftp"});
    ASSERT_EQ(ftp.exitCode, 0) << ftp.error.toStdString();
    QByteArray expected = original;
    qToLittleEndian<std::int32_t>(1, expected.data() + 518);
    EXPECT_EQ(differences(testsupport::readFile(userIni()), expected), "");
    // The password store, the registry and every other file as they were.
    EXPECT_EQ(others(everything()), before);
    EXPECT_EQ(readBack().CommMethod, 1);

    const Outcome client = run({"--road", "client"});
    ASSERT_EQ(client.exitCode, 0) << client.error.toStdString();
    EXPECT_EQ(differences(testsupport::readFile(userIni()), original), "");
}

INSTANTIATE_TEST_SUITE_P(Setup, OtherVersion, testing::ValuesIn(versions),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
