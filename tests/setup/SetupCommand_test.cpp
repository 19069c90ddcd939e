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
    "usage: trv-setup [--road ftp [--server HOST[:PORT]] | --road client] PROGRAM-FOLDER\n";

const Row rows[] = {
    {"help", {"--help"}, 0, kUsage, ""},
    {"h", {"-h"}, 0, kUsage, ""},
    {"no_argument", {}, 2, "", kUsage},
    {"two_arguments", {"program", "program"}, 2, "", kUsage},
    {"missing_folder", {"elsewhere"}, 2, "", "trv-setup: Map niet aanwezig: elsewhere\n"},
    {"a_file", {"notes.txt"}, 2, "", "trv-setup: Geen map: notes.txt\n"},
    {"folder_without_trv", {"empty"}, 2, "", "trv-setup: Geen programma trv in de map: empty\n"},
    {"trv_a_folder", {"nested"}, 2, "", "trv-setup: Geen programma trv in de map: nested\n"},
    {"program_folder", {"program"}, 0, "Data root: ", "", true},
    {"road_unknown", {"--road", "ssh", "program"}, 2, "", "trv-setup: Onbekende weg: ssh"},
    {"road_without_value", {"program", "--road"}, 2, "", "Missing value after '--road'"},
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
    {"unknown_option", {"--way", "ftp", "program"}, 2, "", "Unknown option 'way'"},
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
     "Data root: ",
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
    // The one program folder is set up for the home given.
    EXPECT_TRUE(out.startsWith("Data root: " + home(".local/share/Corvell/Tarvola") + "\n"))
        << out.toStdString();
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
    };
    const Step steps[] = {
        // The client road is what an account without "user.ini" takes: none is needed.
        {{"--road", "client"},
         0,
         AccountSetup::kDefaultFtpServer,
         {"\nKept: CommMethod = 0 in ",
          "\nFetch road: the client program, from TRV's next start\n"},
         false},
        {{"--road", "ftp", "--server", " 127.0.0.1:2121"},
         1,
         "127.0.0.1:2121",
         {"\nSet: registry: FtpServer = 127.0.0.1:2121 in ", "\nSet: CommMethod = 1 in ",
          "\nFetch road: TRV's own FTP fetch, from TRV's next start\n"},
         true},
        // The server stays for a later return to TRV's own road.
        {{"--road", "client"},
         0,
         "127.0.0.1:2121",
         {"\nSet: CommMethod = 0 in ", "\nFetch road: the client program"},
         true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.words.join(' ').toStdString());
        const Outcome first = run(step.words);
        ASSERT_EQ(first.exitCode, 0) << first.error.toStdString();
        for (const QString &line : step.says)
            EXPECT_TRUE(first.out.contains(line)) << first.out.toStdString();
        EXPECT_EQ(QFileInfo::exists(userIni()), step.userIni);
        EXPECT_EQ(readBack().CommMethod, step.commMethod);
        EXPECT_EQ(server(), QString(step.server));

        const QStringList before = everything();
        const Outcome again = run(step.words);
        EXPECT_EQ(again.exitCode, 0) << again.error.toStdString();
        EXPECT_FALSE(again.out.contains("\nSet: ")) << again.out.toStdString();
        EXPECT_TRUE(again.out.contains("\nFetch road: ")) << again.out.toStdString();
        EXPECT_EQ(everything(), before);
    }
}

TEST_F(Road, ChangesNoOtherByteOfTheUserSettings)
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
    // And bytes no field covers, as another version may leave them: text after the user code's
    // end, a boolean of 2, the reserved areas.
    QByteArray original = testsupport::readFile(userIni());
    ASSERT_EQ(original.size(), UserSettings::kSize);
    original.replace(4, 3, "xyz");
    original[524] = 2;
    original.replace(64, 32, QByteArray(32, 'R'));
    original.replace(619, 24, QByteArray(24, '\x7f'));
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
    EXPECT_EQ(testsupport::readFile(userIni()).toHex(), expected.toHex());
    // The password store, the registry and every other file as they were.
    EXPECT_EQ(others(everything()), before);
    const UserSettings read = readBack();
    EXPECT_EQ(read.CommMethod, 1);
    EXPECT_EQ(read.UserCode, "jan");
    EXPECT_EQ(read.PassWord, "geheim");
    EXPECT_EQ(read.ProxyServerPassWord, "proxygeheim");
    EXPECT_EQ(read.RegionCount, 3);
    EXPECT_EQ(read.Regions[2], 44);

    const Outcome client = run({"--road", "client"});
    ASSERT_EQ(client.exitCode, 0) << client.error.toStdString();
    EXPECT_EQ(testsupport::readFile(userIni()).toHex(), original.toHex());
}

struct Refusal
{
    const char *name;
    const char *error;
};

void PrintTo(const Refusal &refusal, std::ostream *os)
{
    *os << refusal.name;
}

class RefusedRoad : public Road, public testing::WithParamInterface<Refusal>
{
};

TEST_P(RefusedRoad, ChangesNothing)
{
    const Refusal &refusal = GetParam();
    ASSERT_EQ(run({}).exitCode, 0);
    std::optional<SingleInstance> trv;
    if (QByteArray(refusal.name) == "trv_running") {
        trv.emplace(QLatin1String(AccountSetup::kTrvInstanceName));
        ASSERT_TRUE(trv->acquire());
    } else {
        // An older file's plain password, which only TRV's own save moves into its store.
        QByteArray bytes = UserSettings::Defaults().ToBytes();
        bytes.replace(32, 3, "oud");
        ASSERT_TRUE(testsupport::writeFile(userIni(), bytes));
    }
    const QStringList before = everything();

    const Outcome outcome = run({"--road", "ftp", "--server", "127.0.0.1:2121"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.error.contains(refusal.error)) << outcome.error.toStdString();
    EXPECT_FALSE(outcome.out.contains("Fetch road: ")) << outcome.out.toStdString();
    EXPECT_EQ(everything(), before);
}

const Refusal refusals[] = {
    {"trv_running", "trv-setup: Er is al een Tarvola applicatie actief"},
    {"plain_passwords", "trv-setup: Wachtwoorden nog onbeschermd in "},
};

INSTANTIATE_TEST_SUITE_P(Setup, RefusedRoad, testing::ValuesIn(refusals),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
