#include "client/base/ClientSettingsFile.h"
#include "client/base/ClientStartup.h"
#include "client/base/modMain.h"
#include "tests/client/base/BaseTestSupport.h"
#include "tests/support/Canary.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace basetest;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The client in a program folder that another account installed (root's, shared by the
// machine's accounts), with the installation's settings file; this account never ran it.
class AnotherAccountsClient : public testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << testsupport::kNeedsRootToGiveAway;
        ASSERT_TRUE(writeFile(program() + "/kdxclient.ini",
                              "[Server]\r\nUrl=ftp.installatie.example\r\nPort=2121\r\n"
                              "[Locations]\r\nTaskDir=Taken\\\r\n"));
        ASSERT_TRUE(testsupport::giveToAnotherAccount(program()));
        installed = testsupport::tree(program());
        run = std::make_unique<ClientRun>(program(), "COMM WATCH");
    }

    QString program() const { return dir.filePath("program"); }
    // The account's own copy of the program folder.
    QString own() const
    {
        return qEnvironmentVariable("XDG_DATA_HOME") + "/VirtualStore" +
               QFileInfo(program()).canonicalFilePath();
    }
    QString registry() const { return dir.filePath("registry.ini"); }

    QTemporaryDir dir;
    QStringList installed;
    std::unique_ptr<ClientRun> run;
};

} // namespace

// What the user types into the settings, the folders, the log and the reports are the account's
// own, started from the installation's values; the program folder stays as installed.
TEST_F(AnotherAccountsClient, KeepsItsSettingsFoldersAndLogInTheAccountsOwnStore)
{
    ClientSettings &settings = run->settings;
    ClientSettingsFile(run->main, registry()).ReadIniFile();
    EXPECT_EQ(settings.Url, "ftp.installatie.example");
    EXPECT_EQ(settings.Port, 2121);
    EXPECT_EQ(settings.TaskDir, "Taken/");
    for (const char *folder : {"In", "Out", "Taken", "Temp"})
        EXPECT_TRUE(QFileInfo(own() + "/" + folder).isDir()) << folder;

    settings.Username = "boer";
    settings.Password = QLatin1String(canary::kClientPassword);
    ClientSettingsFile(run->main, registry()).WriteIniFile();
    run->main.ReportError("modMain!Test", ClientError::Raised(ClientError::InvalidCall, "vroeg"));
    run->main.LogMsg("regel", modMain::Information);
    run->main.ShowMsg("bericht", MessageBoxes::Information);
    EXPECT_EQ(run->boxes.Titles(), QStringList{"modMain!Test"});

    EXPECT_TRUE(readText(own() + "/kdxclient.err").contains("FoutOms  : vroeg\r\n"));
    EXPECT_EQ(settings.LogFileName, own() + "/log/tr240305.000");
    EXPECT_EQ(readText(settings.LogFileName), "regel\r\n[ERROR] FTP: bericht\r\n");
    EXPECT_EQ(readFile(own() + "/Log.txt"), "KDXServer down\r\n");

    // The next run reads back what was typed.
    ClientRun next(program());
    ClientSettingsFile(next.main, registry()).ReadIniFile();
    EXPECT_EQ(next.settings.Username, "boer");
    EXPECT_EQ(next.settings.Password, QLatin1String(canary::kClientPassword));
    EXPECT_EQ(next.settings.Url, "ftp.installatie.example");
    EXPECT_EQ(next.boxes.Titles(), QStringList());
    EXPECT_EQ(testsupport::tree(program()), installed);
}

namespace {

// The program folder's outbox as a folder writable for all left it, where this account's runs
// wrote their messages before it had a store of its own, beside those of another account.
class OutboxBeforeTheStore : public AnotherAccountsClient
{
protected:
    void SetUp() override
    {
        AnotherAccountsClient::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // TRV's run, which shows the client's boxes: a watched one writes them into its log.
        run = std::make_unique<ClientRun>(program(), "COMM");
        ASSERT_TRUE(writeFile(outbox() + "/buurman.zip", "zijn bericht"));
        ASSERT_TRUE(testsupport::giveToAnotherAccount(outbox()));
        ASSERT_TRUE(QFile::setPermissions(outbox(), QFileDevice::Permissions(0x7777)));
        ASSERT_TRUE(writeFile(outbox() + "/vraag.zip", "mijn bericht"));
        ClientSettingsFile(run->main, registry()).ReadIniFile();
    }

    QString outbox() const { return program() + "/Out"; }
    QStringList names(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    void carry() const { ClientStartup(run->main).CarryOutbox(); }
};

} // namespace

// The account's own message goes along into its store's outbox, whence the session sends it;
// another account's stays for that account. Once: what lands there later is not the client's.
TEST_F(OutboxBeforeTheStore, TheAccountsOwnMessagesMoveIntoTheStoresOutboxOnce)
{
    carry();

    EXPECT_EQ(names(own() + "/Out"), QStringList{"vraag.zip"});
    EXPECT_EQ(readFile(own() + "/Out/vraag.zip"), "mijn bericht");
    EXPECT_EQ(names(outbox()), QStringList{"buurman.zip"});
    EXPECT_EQ(readText(run->settings.LogFileName),
              "Bericht vraag.zip uit " + outbox() + " meegenomen naar " + own() +
                  "/Out\r\n1 bericht van een ander account in " + outbox() +
                  " blijft daar staan\r\n");
    EXPECT_EQ(run->boxes.Prompts(), QStringList());
    EXPECT_TRUE(QFileInfo::exists(own() + "/" + ClientStartup::OutboxCarriedMark));

    ASSERT_TRUE(writeFile(outbox() + "/later.zip", "later"));
    carry();
    EXPECT_EQ(names(own() + "/Out"), QStringList{"vraag.zip"});
    EXPECT_EQ(names(outbox()), (QStringList{"buurman.zip", "later.zip"}));
}

// The store's outbox that cannot be flushed: the copy's name might not outlive a cut, so the
// original stays, the user is told, and the next start, whose flush works, carries it.
TEST_F(OutboxBeforeTheStore, AnOutboxThatCannotBeFlushedKeepsTheOriginal)
{
    {
        // The copy's own flush, then the outbox's.
        fulldisk::RefuseCall refuse(faults::FaultKind::Fsync, EIO, 1, 1);
        carry();
        EXPECT_EQ(refuse.refused(), 1);
    }
    EXPECT_EQ(readFile(outbox() + "/vraag.zip"), "mijn bericht");
    EXPECT_FALSE(QFileInfo::exists(own() + "/" + ClientStartup::OutboxCarriedMark));
    EXPECT_EQ(run->boxes.Prompts().size(), 1);

    carry();
    EXPECT_EQ(names(outbox()), QStringList{"buurman.zip"});
    EXPECT_EQ(readFile(own() + "/Out/vraag.zip"), "mijn bericht");
    EXPECT_TRUE(QFileInfo::exists(own() + "/" + ClientStartup::OutboxCarriedMark));
}

namespace {

// Puts another file in the message's place while the store's outbox is flushed, as another
// program may between the copy and the removal.
struct ReplaceAtTheFlush
{
    explicit ReplaceAtTheFlush(const QString &path)
    {
        s_path = path;
        s_calls = 0;
        faults::installErrorHook(&hook);
    }
    ~ReplaceAtTheFlush() { faults::installErrorHook(nullptr); }
    static int hook(faults::FaultKind kind)
    {
        if (kind == faults::FaultKind::Fsync && ++s_calls == 2 &&
            writeFile(s_path + ".neu", "een ander bericht"))
            ::rename(QFile::encodeName(s_path + ".neu").constData(),
                     QFile::encodeName(s_path).constData());
        return 0;
    }
    static inline QString s_path;
    static inline int s_calls = 0;
};

} // namespace

// What stands under the message's name once the copy is in the store's outbox is another file:
// it is not the message that was copied, and it stays.
TEST_F(OutboxBeforeTheStore, AMessageReplacedMeanwhileIsLeftAndLogged)
{
    {
        const ReplaceAtTheFlush replace(outbox() + "/vraag.zip");
        carry();
        EXPECT_GE(ReplaceAtTheFlush::s_calls, 2);
    }
    EXPECT_EQ(readFile(own() + "/Out/vraag.zip"), "mijn bericht");
    EXPECT_EQ(readFile(outbox() + "/vraag.zip"), "een ander bericht");
    EXPECT_EQ(readText(run->settings.LogFileName),
              "Bericht vraag.zip uit " + outbox() + " meegenomen naar " + own() +
                  "/Out (daar staat intussen een ander bestand onder die naam, dat blijft staan)"
                  "\r\n1 bericht van een ander account in " +
                  outbox() + " blijft daar staan\r\n");
}

// A cut while a message was copied leaves the copy's temporary name in the store; the next
// start takes that away, and nothing that only looks like it.
TEST_F(OutboxBeforeTheStore, ACopyLeftByACutGoesAtTheNextStart)
{
    carry();
    const QStringList kept{".carry-Ab3xY", ".carry-Ab3xY9z", "carry-Ab3xY9"};
    for (const QString &name : kept + QStringList{".carry-Ab3xY9"})
        ASSERT_TRUE(writeFile(own() + "/" + name, "half"));
    carry();
    QStringList left = kept + QStringList{"kdxclient.ini", ClientStartup::OutboxCarriedMark};
    left.sort();
    EXPECT_EQ(names(own()), left);
}

// What the store's outbox already holds under the message's name: the message's own copy, from
// a start that ended before it took the original away, or another message.
struct WaitingRow
{
    const char *name;
    const char *waiting; // in the store's outbox under the message's name
    bool carried;
};

class OutboxBeforeTheStoreWaiting : public OutboxBeforeTheStore,
                                    public testing::WithParamInterface<WaitingRow>
{
};

TEST_P(OutboxBeforeTheStoreWaiting, ACopyEndsTheMoveAndAnotherMessageIsToldAndTriedAgain)
{
    const WaitingRow &row = GetParam();
    ASSERT_TRUE(writeFile(own() + "/Out/vraag.zip", row.waiting));
    carry();

    EXPECT_EQ(readFile(own() + "/Out/vraag.zip"), row.waiting);
    EXPECT_EQ(QFileInfo::exists(outbox() + "/vraag.zip"), !row.carried);
    EXPECT_EQ(QFileInfo::exists(own() + "/" + ClientStartup::OutboxCarriedMark), row.carried);
    const QString log = readText(run->settings.LogFileName);
    if (row.carried) {
        EXPECT_EQ(run->boxes.Prompts(), QStringList());
        return;
    }
    EXPECT_TRUE(log.startsWith("[ERROR] Bericht " + outbox() + "/vraag.zip niet meegenomen naar " +
                               own() +
                               "/Out: er staat al een ander bericht met die naam; het wordt niet "
                               "verzonden\r\n"))
        << log.toStdString();
    const QStringList told{"Deze berichten van u in " + outbox() +
                           " konden niet worden verplaatst naar " + own() +
                           "/Out en worden niet verzonden:\n\nvraag.zip\n\nHet logbestand zegt "
                           "waarom."};
    EXPECT_EQ(run->boxes.Prompts(), told);
    // Until the user has seen to it.
    carry();
    EXPECT_EQ(run->boxes.Prompts(), told + told);
}

const WaitingRow waitingRows[] = {
    {"its_own_copy", "mijn bericht", true},
    {"another_message", "een ander bericht", false},
};

INSTANTIATE_TEST_SUITE_P(Rows, OutboxBeforeTheStoreWaiting, testing::ValuesIn(waitingRows),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

// The client of an account that is not root (root ignores file modes) in a program folder of
// root's made writable for all, where the account's runs wrote their messages before it had a
// store of its own.
class CarryAsAnotherAccount : public testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << testsupport::kNeedsRootToGiveAway;
        testsupport::openUpTo(dir.path());
        ASSERT_TRUE(QDir().mkpath(home()));
        ASSERT_TRUE(testsupport::giveToAnotherAccount(home()));
        ASSERT_TRUE(QDir().mkpath(program()));
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755)));
        ASSERT_TRUE(QFile::setPermissions(program(), QFileDevice::Permissions(0x7777)));
    }

    QString program() const { return dir.filePath("program"); }
    QString home() const { return dir.filePath("home"); }
    QString own() const
    {
        return home() + "/VirtualStore" + QFileInfo(program()).canonicalFilePath();
    }
    QString mark() const { return own() + "/" + ClientStartup::OutboxCarriedMark; }
    // The account's message, written as the account: its own.
    void writeMessage(const QString &path) const
    {
        ASSERT_TRUE(writeFile(path, "mijn bericht"));
        ASSERT_TRUE(testsupport::giveToAnotherAccount(path));
    }

    // One start of the client as the account, to where the settings are read and the outbox
    // carried: what it wrote in its log and told in boxes.
    struct Start
    {
        QString log;
        QStringList boxes;
    };
    Start start() const
    {
        const QString told = home() + "/told.txt";
        const QString logged = home() + "/logged.txt";
        const auto code = testsupport::runUnprivileged([&] {
            ::setenv("XDG_DATA_HOME", QFile::encodeName(home()).constData(), 1);
            ::setenv("TARVOLA_REGISTRY", QFile::encodeName(home() + "/registry.ini").constData(),
                     1);
            ClientRun run(program(), "COMM");
            ClientSettingsFile(run.main, home() + "/registry.ini").ReadIniFile();
            ClientStartup(run.main).CarryOutbox();
            const bool kept =
                writeFile(logged, readFile(run.settings.LogFileName)) &&
                writeFile(told, run.boxes.Prompts().join(QStringLiteral("\n--\n")).toUtf8());
            return kept ? 0 : 1;
        });
        EXPECT_EQ(code, std::optional<int>(0));
        const QString boxes = QString::fromUtf8(readFile(told));
        return {readText(logged),
                boxes.isEmpty() ? QStringList() : boxes.split(QStringLiteral("\n--\n"))};
    }

    QTemporaryDir dir;
};

// How the first folder below the program folder on the way to the outbox came to be.
enum class Laid {
    LinkToTheAccountsFolder, // by another account, to a folder of this account's
    ByTheAccount,
    ByTheInstaller, // root's, open to all
    ByAThirdAccount,
};

struct LaidOutRow
{
    const char *name;
    const char *outDir; // the setting
    Laid laid;
    const char *refusedLevel; // below the program folder; nullptr where the message moves
    const char *why;
};

class OutboxLaidOut : public CarryAsAnotherAccount, public testing::WithParamInterface<LaidOutRow>
{
};

} // namespace

// The outbox is reached from the program folder without following a link, through folders of
// the account's own or of the installer: otherwise another account could have this account's
// own files sent and removed. Refused, nothing moves and the next start looks again.
TEST_P(OutboxLaidOut, IsLookedThroughOnlyAlongTheAccountsAndTheInstallersFolders)
{
    const LaidOutRow &row = GetParam();
    const QString outDir = QString::fromLatin1(row.outDir).replace('\\', '/');
    ASSERT_TRUE(writeFile(program() + "/kdxclient.ini",
                          QByteArray("[Locations]\r\nOutDir=") + row.outDir + "\r\n"));
    const QString first = outDir.section('/', 0, 0);
    const QString rest = outDir.section('/', 1);
    const bool link = row.laid == Laid::LinkToTheAccountsFolder;
    const QString laid = link ? home() + "/mijn" : program() + "/" + first;
    const QString deepest = QDir::cleanPath(laid + "/" + rest);
    const QString message = deepest + "/eigen.zip";
    ASSERT_TRUE(QDir().mkpath(deepest));
    for (QString folder = deepest; folder.startsWith(laid); folder = QFileInfo(folder).path())
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
    if (row.laid == Laid::ByTheAccount || link)
        ASSERT_TRUE(testsupport::giveToAnotherAccount(laid));
    if (row.laid == Laid::ByAThirdAccount)
        ASSERT_TRUE(testsupport::giveToAThirdAccount(laid));
    if (link) {
        ASSERT_TRUE(QFile::link(laid, program() + "/" + first));
        ASSERT_TRUE(testsupport::giveToAThirdAccount(program() + "/" + first));
    }
    writeMessage(message);

    const Start firstStart = start();
    const QString wanted = program() + "/" + outDir.chopped(1);
    const QString to = own() + "/" + outDir.chopped(1);
    if (!row.refusedLevel) {
        EXPECT_FALSE(QFileInfo::exists(message));
        EXPECT_EQ(readFile(to + "/eigen.zip"), "mijn bericht");
        EXPECT_EQ(firstStart.log,
                  "Bericht eigen.zip uit " + wanted + " meegenomen naar " + to + "\r\n");
        EXPECT_EQ(firstStart.boxes, QStringList());
        EXPECT_TRUE(QFileInfo::exists(mark()));
        return;
    }
    const QString refusal = "[ERROR] Berichten in " + wanted + " niet meegenomen naar " + to +
                            ": " + program() + "/" + row.refusedLevel + " " + row.why + "\r\n";
    // The grower learns why the waiting message is not sent, at each start that refuses.
    const QStringList told{"Uw berichten in " + wanted + " konden niet worden verplaatst naar " +
                           to + " en worden niet verzonden:\n\n" + program() + "/" +
                           row.refusedLevel + " " + row.why + "."};
    EXPECT_EQ(firstStart.log, refusal);
    EXPECT_EQ(firstStart.boxes, told);
    EXPECT_EQ(readFile(message), "mijn bericht");
    EXPECT_FALSE(QFileInfo::exists(to + "/eigen.zip"));
    EXPECT_FALSE(QFileInfo::exists(mark()));
    const Start again = start();
    EXPECT_EQ(again.log, refusal);
    EXPECT_EQ(again.boxes, told);
}

const LaidOutRow laidOutRows[] = {
    {"out_a_link_to_a_folder_of_the_account", "Out\\", Laid::LinkToTheAccountsFolder, "Out",
     "is geen map maar een koppeling of bestand"},
    {"a_link_on_the_way", "Post\\Out\\", Laid::LinkToTheAccountsFolder, "Post",
     "is geen map maar een koppeling of bestand"},
    {"out_of_a_third_account", "Out\\", Laid::ByAThirdAccount, "Out", "is van een ander account"},
    {"a_folder_of_a_third_account_on_the_way", "Post\\Out\\", Laid::ByAThirdAccount, "Post",
     "is van een ander account"},
    {"out_the_account_made", "Out\\", Laid::ByTheAccount, nullptr, nullptr},
    {"out_of_the_installer_open_to_all", "Post\\Out\\", Laid::ByTheInstaller, nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Rows, OutboxLaidOut, testing::ValuesIn(laidOutRows),
                         [](const auto &info) { return std::string(info.param.name); });

// The program folder's outbox closed again since the account wrote its message there (root's,
// readable by all): a copy in the store's outbox would be sent beside the original that stays,
// which whatever sends that outbox later sends again. The copy is withdrawn, the user told, and
// the start after the outbox is open again moves the message.
TEST_F(CarryAsAnotherAccount, AMessageWhoseOriginalCannotGoStaysThereAlone)
{
    ASSERT_TRUE(writeFile(program() + "/kdxclient.ini", "[Server]\r\n"));
    ASSERT_TRUE(QDir().mkpath(program() + "/Out"));
    writeMessage(program() + "/Out/vraag.zip");
    ASSERT_TRUE(QFile::setPermissions(program() + "/Out", QFileDevice::Permissions(0x7755)));

    const QString line = "[ERROR] Bericht " + program() + "/Out/vraag.zip niet meegenomen naar " +
                         own() +
                         "/Out: het origineel kon daar niet worden verwijderd (Toegang "
                         "geweigerd), de kopie is weer weggehaald; het wordt niet verzonden\r\n";
    const QStringList told{"Deze berichten van u in " + program() +
                           "/Out konden niet worden verplaatst naar " + own() +
                           "/Out en worden niet verzonden:\n\nvraag.zip\n\nHet logbestand zegt "
                           "waarom."};
    // Again at the next start, also where a cut had left the copy that a start made before it
    // came to the original.
    for (const bool copyLeft : {false, true}) {
        if (copyLeft)
            writeMessage(own() + "/Out/vraag.zip");
        const Start refused = start();
        EXPECT_EQ(refused.log, line) << copyLeft;
        EXPECT_EQ(refused.boxes, told) << copyLeft;
        EXPECT_EQ(readFile(program() + "/Out/vraag.zip"), "mijn bericht");
        EXPECT_EQ(QDir(own() + "/Out").entryList(QDir::Files | QDir::Hidden), QStringList());
        EXPECT_FALSE(QFileInfo::exists(mark()));
    }

    ASSERT_TRUE(QFile::setPermissions(program() + "/Out", QFileDevice::Permissions(0x7777)));
    const Start moved = start();
    EXPECT_EQ(moved.boxes, QStringList());
    EXPECT_FALSE(QFileInfo::exists(program() + "/Out/vraag.zip"));
    EXPECT_EQ(readFile(own() + "/Out/vraag.zip"), "mijn bericht");
    EXPECT_TRUE(QFileInfo::exists(mark()));
}
