#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/Errorhandling.h"
#include "core/ImportSession.h"
#include "core/StagedFile.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "dbtool/MakeEmptyDatabase.h"
#include "mainwindow/FetchStatus.h"
#include "mainwindow/TKDXclient.h"
#include "platform/db/Database.h"
#include "platform/faults/FaultPoint.h"
#include "platform/files/FileHelpers.h"
#include "platform/ini/IniFile.h"
#include "platform/registry/Registry.h"
#include "tests/core/DatabaseTestSupport.h"
#include "tests/core/ImportTestSupport.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/fixtures/TaskFileWriter.h"
#include "tests/fixtures/ZipWriter.h"
#include "tests/mainwindow/UnpackingTemporaries.h"
#include "tests/support/DamagedDatabase.h"
#include "tests/support/FullDisk.h"
#include "tests/support/ImportFaults.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QDateTime kMinute(QDate(2010, 3, 3), QTime(14, 5, 20));
// 10 March 2024 12:00, the importers' clock.
const double kNow = *EncodeDateTime(2024, 3, 10, 12, 0, 0, 0);

bool writeScript(const QString &path, const QByteArray &body)
{
    if (!testsupport::writeFile(path, "#!/bin/sh\n" + body))
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void setAge(const QString &path, const QDateTime &now, double hours)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        file.setFileTime(now.addSecs(qint64(-hours * 3600)), QFileDevice::FileModificationTime));
}

// Waits, bounded, for the condition while the event queue flows.
template <typename Condition> bool eventually(Condition condition)
{
    for (int i = 0; i < 3000; ++i) {
        if (condition())
            return true;
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return condition();
}

bool isZombieOrGone(pid_t pid)
{
    const QByteArray stat = testsupport::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.isEmpty())
        return true;
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && stat.mid(close + 2, 1) == "Z";
}

// A client folder with a stand-in program that writes down how it was started.
class Channel : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const QString &folder : {client(), client() + "/Task", work(), inBox(), expected()})
            ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(writeScript(client() + "/kdxclient",
                                "echo \"[$*]\" >> \"$(dirname \"$0\")/started.txt\"\n"));
        previousSink = SetErrorSink([this](const QString &caption, const QString &message) {
            errors << caption + "|" + message;
        });
    }
    void TearDown() override { SetErrorSink(previousSink); }

    QString client() const { return dir.filePath("Client"); }
    QString work() const { return dir.filePath("TmpData"); }
    QString inBox() const { return dir.filePath("InBox"); }
    QString expected() const { return dir.filePath("expected"); }
    QString registry() const { return dir.filePath("registry.ini"); }

    std::unique_ptr<TKDXclient> make(const QString &programFolder)
    {
        TKDXclient::Setup setup;
        setup.module = module;
        setup.tmpDataFolder = (workFolder.isEmpty() ? work() : workFolder) + "/";
        setup.inBoxFolder = inBoxPath + "/";
        setup.programFolder = programFolder;
        setup.registryPath = registry();
        setup.status = [this](const QString &text) {
            statuses << text;
            if (onStatus)
                onStatus(text);
        };
        setup.message = [this](const QString &text) { messages << text; };
        setup.log = [this](const QString &text) { logged << text; };
        setup.failed = [this](FetchFailure kind, const QString &text) {
            failures << FetchStatus::Reason(kind, text) + " (" + QString::number(int(kind)) + ")";
            reported.push_back({kind, text, statuses.size()});
        };
        setup.clock = [this] { return now; };
        setup.reaper = &reaper;
        return std::make_unique<TKDXclient>(std::move(setup));
    }
    std::unique_ptr<TKDXclient> make() { return make(client()); }
    // A run of every kind for two regions in the InBox, with the names of its archives.
    QList<ProviderDataSet::Archive> arriveEveryKind(QStringList *names)
    {
        ProviderDataSet::Shape shape;
        shape.issueTime = kNow;
        shape.regions = {1, 2};
        shape.ensembleMembers = 4;
        const QList<ProviderDataSet::Archive> archives = ProviderDataSet::fetch(shape);
        QString error;
        *names = ProviderDataSet::writeArchives(archives, inBox(), &error);
        EXPECT_EQ(error, "");
        return archives;
    }

    QStringList taskFiles() const
    {
        return QDir(client() + "/Task").entryList(QDir::Files, QDir::Name);
    }
    QByteArray task(const QString &name) const
    {
        return testsupport::readFile(client() + "/Task/" + name);
    }

    QTemporaryDir dir;
    QString inBoxPath = dir.filePath("InBox");
    QString workFolder; // TmpData when empty
    QDateTime now = kMinute;
    TNimbarDbModule *module = nullptr;
    TClientReaper reaper;
    QStringList statuses;
    std::function<void(const QString &)> onStatus;
    QStringList messages;
    QStringList logged;
    // Why the fetch failed, as the status bar would say it, and its kind.
    QStringList failures;
    // Each failure as the channel reported it, with how many status lines came before it.
    struct Reported
    {
        FetchFailure kind;
        QString text;
        qsizetype afterStatuses;
    };
    std::vector<Reported> reported;
    QStringList errors;
    ErrorSink previousSink;
};

TEST_F(Channel, TaskFilesAreWrittenByteForByteAsTheClientReadsThem)
{
    auto channel = make();
    TaskFileWriter writer(expected());
    channel->ClearOldTaskFiles();
    const QList<std::pair<int, QString>> wanted = {
        {2, "R1031405.zip"}, {2, "R1031410.zip"}, {5, "EI03????.zip"}, {683, "Ol0314zz.zip"},
        {7, "Tk0314aa.zip"}, {8, "Tk0314ab.zip"}, {6, "PP*.zip"},      {8, "Wk0314ab.zip"}};
    for (const auto &[owner, name] : wanted) {
        EXPECT_TRUE(channel->AddTaskLine(owner, name)) << name.toStdString();
        EXPECT_FALSE(writer.AddFile(owner, name, now).isEmpty());
    }
    const QStringList names = taskFiles();
    EXPECT_EQ(names,
              (QStringList{"201003031405_02.Get", "201003031405_05.Get", "201003031405_06.Get",
                           "201003031405_07.Get", "201003031405_08.Get"}));
    for (const QString &name : names)
        EXPECT_EQ(task(name), testsupport::readFile(expected() + "/" + name)) << name.toStdString();

    EXPECT_EQ(task("201003031405_02.Get"), "owner = CVRADARNL\r\nlocation = /\r\n"
                                           "description = Corvell\r\n"
                                           "file = R1031405.zip\r\nfile = R1031410.zip\r\n");
    EXPECT_EQ(task("201003031405_07.Get"), "owner = CVNLDATA00\r\nlocation = /\r\n"
                                           "description = Corvell\r\n"
                                           "file = Ol0314zz.zip\r\nfile = Tk0314aa.zip\r\n");
    // 8, 6, 8 within one minute: the second 8 joins the first file without a header.
    EXPECT_EQ(task("201003031405_08.Get"), "owner = CVNLDATA01\r\nlocation = /\r\n"
                                           "description = Corvell\r\n"
                                           "file = Tk0314ab.zip\r\nfile = Wk0314ab.zip\r\n");
    EXPECT_EQ(channel->TaskFileName(), "201003031405_08.Get");

    // A value with a line break would add keys of its own.
    EXPECT_FALSE(channel->AddTaskLine(8, "a.zip\r\nowner = ELSE"));
    EXPECT_FALSE(channel->AddTaskLine(8, "a.zip\n"));
    EXPECT_EQ(task("201003031405_08.Get"),
              testsupport::readFile(expected() + "/201003031405_08.Get"));
}

TEST_F(Channel, ClearingRemovesOnlyTrvsOwnTaskFilesAndStartsANewOne)
{
    const QByteArray other = "owner = CVSAT\r\ndescription = Someone\r\nfile = corvell.zip\r\n";
    const QByteArray longLine = "description = " + QByteArray(70, 'x') + " Corvell\r\nfile = a\r\n";
    const std::map<QString, QByteArray> files = {
        {"own.Get", "owner = CVSAT\r\nlocation = /\r\ndescription = Corvell\r\nfile = a\r\n"},
        {"mixed.GET", "OWNER = CVSAT\r\nDeScRiPtIoN = cORVELL\r\n"},
        {"second-piece.Get", QByteArray(79, 'y') + "description corvell\r\n"},
        {"other.Get", other},
        {"maker-only.Get", "owner = CVSAT\r\nfile = CORVELL.zip\r\n"},
        {"split.Get", longLine},
        {"notes.txt", "description = Corvell\r\n"},
    };
    for (const auto &[name, bytes] : files)
        ASSERT_TRUE(testsupport::writeFile(client() + "/Task/" + name, bytes));
    auto channel = make();
    ASSERT_TRUE(channel->AddTaskLine(5, "EI1.zip"));

    channel->ClearOldTaskFiles();

    // A line over 79 characters is read in pieces: the maker beyond the first piece is not in
    // the description's piece.
    EXPECT_EQ(taskFiles(), (QStringList{"maker-only.Get", "notes.txt", "other.Get", "split.Get"}));
    EXPECT_EQ(task("other.Get"), other);
    EXPECT_EQ(task("split.Get"), longLine);

    // The same owner type as before the clearing still starts a file with its header.
    ASSERT_TRUE(channel->AddTaskLine(5, "EI2.zip"));
    EXPECT_EQ(task("201003031405_05.Get"), "owner = CVSAT\r\nlocation = /\r\n"
                                           "description = Corvell\r\nfile = EI2.zip\r\n");
}

// The builder adds every wanted file; the user would read only that nothing was fetched.
TEST_F(Channel, ATaskFileThatCannotBeWrittenIsLoggedOnceForEachFile)
{
    const QString folder = client() + "/Task";
    const QString radar = folder + "/201003031405_02.Get";
    const QString satellite = folder + "/201003031405_05.Get";
    struct Case
    {
        const char *name;
        std::function<bool()> prepare;
        QStringList unwritable;
        QStringList written;
    };
    const Case cases[] = {
        {"no task folder",
         [&] { return QDir(folder).removeRecursively(); },
         {radar, satellite},
         {}},
        {"a file for the task folder",
         [&] { return QDir(folder).removeRecursively() && testsupport::writeFile(folder, "x"); },
         {radar, satellite},
         {}},
        {"a folder for one task file",
         [&] { return QDir().mkpath(radar); },
         {radar},
         {"201003031405_05.Get"}},
    };
    const QString text = "Fout : Kan het taakbestand niet schrijven: ";
    const auto paths = [&] {
        QStringList named;
        for (const QString &line : std::as_const(logged))
            named << line.left(line.lastIndexOf(" ("));
        return named;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(folder);
        ASSERT_TRUE(QDir(folder).removeRecursively() && QDir().mkpath(folder));
        ASSERT_TRUE(c.prepare());
        logged.clear();
        auto channel = make();
        channel->ClearOldTaskFiles();
        for (int i = 0; i < 30; ++i)
            channel->AddTaskLine(2, QString("R1%1.zip").arg(i, 6, 10, QLatin1Char('0')));
        EXPECT_EQ(channel->AddTaskLine(5, "EI03????.zip"), !c.unwritable.contains(satellite));
        // Back to the first owner type within the minute: its file once more.
        EXPECT_FALSE(channel->AddTaskLine(2, "R8031405.zip"));

        QStringList expected;
        for (const QString &path : c.unwritable)
            expected << text + path;
        EXPECT_EQ(paths(), expected);
        EXPECT_EQ(taskFiles(), c.written);

        // The next run says it again.
        logged.clear();
        channel->ClearOldTaskFiles();
        EXPECT_FALSE(channel->AddTaskLine(2, "R1031410.zip"));
        EXPECT_EQ(paths(), QStringList{text + radar});
    }
}

TEST_F(Channel, TheInBoxRowIsWrittenAndTaskDirReadSafely)
{
    const QByteArray kept = "[Locations]\r\nDefaultPath3=CVSAT, /elsewhere/, replace\r\n"
                            "TaskDir=Jobs\\Today\\\r\n[User]\r\nName=piet\r\n";
    ASSERT_TRUE(testsupport::writeFile(client() + "/kdxclient.ini", kept));
    {
        auto channel = make();
        EXPECT_EQ(channel->ClientFolder(), client());
        EXPECT_EQ(channel->TaskDir(), "Jobs/Today/");
    }
    const IniFile ini(client() + "/kdxclient.ini");
    EXPECT_EQ(ini.readString("Locations", "Defaultpath25"), "Corvell, " + inBox() + "/, replace");
    EXPECT_EQ(ini.readString("Locations", "DefaultPath3"), "CVSAT, /elsewhere/, replace");
    EXPECT_EQ(ini.readString("User", "Name"), "piet");
    EXPECT_EQ(errors, QStringList());

    const QList<std::pair<QString, QString>> cases = {
        {"Task\\", "Task/"},        {"Sub/Task", "Sub/Task/"}, {"/etc/", "Task/"},
        {"..\\..\\tmp\\", "Task/"}, {"Task/../../x", "Task/"}, {"", "Task/"},
        {"C:\\Task\\", "Task/"}};
    for (const auto &[value, folder] : cases)
        EXPECT_EQ(TKDXclient::CleanTaskDir(value), folder) << value.toStdString();
}

// A home folder such as "/home/łukasz": the row is written so that the client reads it back
// unchanged; what the file held stays byte for byte.
TEST_F(Channel, AnInBoxOutsideWindows1252IsWrittenSoThatItReadsBackUnchanged)
{
    const QString ini = client() + "/kdxclient.ini";
    ASSERT_TRUE(testsupport::writeFile(ini, "[Locations]\r\nTaskDir=Task\\\r\n"
                                            "[User]\r\nName=J\xFCrgen\r\n"));
    inBoxPath = dir.filePath("home/łukasz/Tarvola/InBox");
    make();
    const QString row = "Corvell, " + inBoxPath + "/, replace";
    EXPECT_EQ(testsupport::readFile(ini),
              "[Locations]\r\nTaskDir=Task\\\r\nDefaultpath25=\xEF\xBB\xBF" + row.toUtf8() +
                  "\r\n[User]\r\nName=J\xFCrgen\r\n");
    EXPECT_EQ(IniFile(ini).readString("Locations", "Defaultpath25"), row);
    EXPECT_EQ(errors, QStringList());
}

TEST_F(Channel, AnInBoxRowThatCannotBeWrittenIsReportedAndTheFileKept)
{
    const QByteArray bytes = "[Locations]\r\nTaskDir=Task\\\r\n";
    const QString ini = client() + "/kdxclient.ini";
    ASSERT_TRUE(testsupport::writeFile(ini, bytes));
    ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner));
    make();
    EXPECT_EQ(errors, QStringList{"Fout| Kan het bestand niet opslaan: (" + ini + ") "});
    EXPECT_EQ(testsupport::readFile(ini), bytes);

    // The client splits the row at every comma, with a blank after it or without.
    ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner));
    for (const char *folder : {"In, Box", "In,Box"}) {
        errors.clear();
        inBoxPath = dir.filePath(folder);
        auto channel = make();
        EXPECT_EQ(errors,
                  QStringList{"Fout| De InBox-map mag geen komma bevatten : (" + inBoxPath + ") "});
        EXPECT_EQ(testsupport::readFile(ini), bytes);
        // The channel goes on.
        EXPECT_TRUE(channel->AddTaskLine(2, "R1.zip"));
    }
}

// A client that another account installed (root's program folder, shared by the machine's
// accounts): TRV finds the account's own copy of the client's settings file, started from the
// installation's, and its task folder there, as the client does, made when the account has none
// yet; the program folder stays as installed, though root could write into it.
TEST_F(Channel, OnAnotherAccountsInstallationTheAccountsOwnSettingsAndTaskFolderAreUsed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << testsupport::kNeedsRootToGiveAway;
    ASSERT_TRUE(testsupport::writeFile(client() + "/kdxclient.ini",
                                       "[Server]\r\nUrl=ftp.installatie.example\r\n"
                                       "[Locations]\r\nTaskDir=Taken\\\r\n"));
    ASSERT_TRUE(
        testsupport::writeFile(client() + "/Taken/installer.Get", "description = Corvell\r\n"));
    ASSERT_TRUE(testsupport::giveToAnotherAccount(client()));
    const QStringList installed = testsupport::tree(client());
    const QString own = qEnvironmentVariable("XDG_DATA_HOME") + "/VirtualStore" +
                        QFileInfo(client()).canonicalFilePath();
    ASSERT_FALSE(QFileInfo::exists(own));

    auto channel = make();
    EXPECT_EQ(channel->ClientFolder(), client());
    EXPECT_EQ(channel->ClientProgram(), client() + "/kdxclient");
    EXPECT_EQ(channel->TaskFolder(), own + "/Taken");
    channel->ClearOldTaskFiles();
    ASSERT_TRUE(channel->AddTaskLine(2, "R1??????.ZIP"));

    EXPECT_EQ(errors, QStringList());
    const IniFile ini(own + "/kdxclient.ini");
    EXPECT_EQ(ini.readString("Locations", "Defaultpath25"), "Corvell, " + inBox() + "/, replace");
    EXPECT_EQ(ini.readString("Server", "Url"), "ftp.installatie.example");
    EXPECT_EQ(QDir(own + "/Taken").entryList(QDir::Files), QStringList{"201003031405_02.Get"});
    EXPECT_EQ(testsupport::tree(client()), installed);
}

// The same installation on a data folder that another account shares, whose store was there
// first with its settings open to all: TRV writes no task file or InBox row into it, and the
// fetch ends on why without starting the client.
TEST_F(Channel, AStoreThatAnotherAccountMadeFirstIsNotUsedAndTheFetchSaysWhy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << testsupport::kNeedsRootToGiveAway;
    ASSERT_TRUE(testsupport::writeFile(client() + "/kdxclient.ini", "[Locations]\r\n"));
    ASSERT_TRUE(testsupport::giveToAnotherAccount(client()));
    const QString stores = qEnvironmentVariable("XDG_DATA_HOME") + "/VirtualStore";
    const QString own = stores + QFileInfo(client()).canonicalFilePath();
    ASSERT_TRUE(testsupport::writeFile(own + "/kdxclient.ini",
                                       "[Locations]\r\nInDir=/elders\r\nTaskDir=Taken\\\r\n"));
    ASSERT_TRUE(QDir().mkpath(own + "/Taken"));
    ASSERT_TRUE(QFile::setPermissions(own + "/kdxclient.ini", QFile::ReadOwner | QFile::WriteOwner |
                                                                  QFile::ReadOther |
                                                                  QFile::WriteOther));
    ASSERT_TRUE(testsupport::giveToAnotherAccount(stores));
    const QStringList found = testsupport::tree(stores);
    const QString why = "Uw eigen map voor de bestanden van het programma in " +
                        QFileInfo(client()).canonicalFilePath() +
                        " wordt niet gebruikt: " + stores + " is van een ander account. Laat " +
                        stores +
                        " weghalen of hernoemen, zo nodig door de beheerder; dan wordt een "
                        "nieuwe map gemaakt.";

    auto channel = make();
    channel->ClearOldTaskFiles();
    EXPECT_FALSE(channel->AddTaskLine(2, "R1??????.ZIP"));
    EXPECT_FALSE(channel->StartFetchRun());

    EXPECT_EQ(testsupport::tree(stores), found);
    EXPECT_FALSE(QFile::exists(client() + "/started.txt"));
    EXPECT_EQ(logged, QStringList{"Fout : " + why});
    EXPECT_EQ(failures, QStringList{"uw eigen map voor de client wordt niet gebruikt (4)"});
    EXPECT_EQ(errors, QStringList());
}

TEST_F(Channel, TheClientIsTheProgramBesideTrvAndAppPathsOnlyWhenSound)
{
    const QString marker = dir.filePath("marker");
    const QString planted = dir.filePath("planted");
    ASSERT_TRUE(QDir().mkpath(planted));
    ASSERT_TRUE(writeScript(planted + "/KDXClient", "touch '" + marker.toUtf8() + "'\n"));
    const QString key = TKDXclient::kAppPathsKey;
    Registry(registry()).writeString(Registry::Root::LocalMachine, key, "path", planted);

    // Beside TRV it is found, whatever the registry says.
    EXPECT_EQ(make()->ClientProgram(), client() + "/kdxclient");

    const QString empty = dir.filePath("empty");
    ASSERT_TRUE(QDir().mkpath(empty));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("plain/kdxclient"), "not a program"));
    const QList<std::pair<QString, QString>> cases = {
        {planted, planted + "/KDXClient"}, // absolute, executable, found in any case
        {"planted", ""},                   // relative
        {dir.filePath("plain"), ""},       // not executable
        {dir.filePath("missing"), ""},     // no folder
        {"", ""},
    };
    for (const auto &[value, program] : cases) {
        Registry(registry()).writeString(Registry::Root::LocalMachine, key, "path", value);
        auto channel = make(empty);
        EXPECT_EQ(channel->ClientProgram(), program) << value.toStdString();
        EXPECT_EQ(channel->ClientFolder().isEmpty(), program.isEmpty()) << value.toStdString();
    }
    // No client: no settings file anywhere, the start fails with the message.
    auto none = make(empty);
    EXPECT_FALSE(QFile::exists(empty + "/kdxclient.ini"));
    EXPECT_FALSE(QFile::exists("/kdxclient.ini"));
    EXPECT_FALSE(none->AddTaskLine(2, "R1.zip"));
    EXPECT_FALSE(none->StartFetchRun());
    EXPECT_FALSE(none->StartSettingsRun());
    EXPECT_EQ(messages, QStringList(2, TKDXclient::kNotFoundText));
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(Channel, AFetchRunStartsOnceIsPolledAndAFailedStartImportsAtTheNextTick)
{
    auto channel = make();
    ASSERT_TRUE(channel->StartFetchRun());
    EXPECT_NE(channel->ClientProcessId(), -1);
    EXPECT_TRUE(channel->PollTimer().isActive());
    EXPECT_EQ(channel->PollTimer().interval(), 10000);
    // A run awaited: nothing more is started.
    EXPECT_TRUE(channel->StartFetchRun());
    EXPECT_EQ(statuses, QStringList{"Bezig met ophalen bestanden"});
    const pid_t pid = channel->ClientProcessId();
    ASSERT_TRUE(eventually([&] { return !channel->IsClientRunning(); }));
    EXPECT_EQ(channel->ClientProcessId(), -1);
    EXPECT_FALSE(channel->PollTimer().isActive());
    EXPECT_TRUE(isZombieOrGone(pid) && !QFile::exists(QStringLiteral("/proc/%1").arg(pid)));

    ASSERT_TRUE(channel->StartSettingsRun());
    EXPECT_FALSE(channel->PollTimer().isActive());
    ASSERT_TRUE(eventually(
        [&] { return testsupport::readFile(client() + "/started.txt").count('\n') == 2; }));
    EXPECT_EQ(testsupport::readFile(client() + "/started.txt"), "[COMM]\n[]\n");

    // A failed start: the message, and the tick imports what the InBox holds.
    QFile::remove(client() + "/kdxclient");
    auto broken = make();
    statuses.clear();
    EXPECT_FALSE(broken->StartFetchRun());
    EXPECT_EQ(messages, QStringList{TKDXclient::kNotFoundText});
    EXPECT_TRUE(broken->PollTimer().isActive());
    // The tick, without its ten seconds.
    ASSERT_TRUE(QMetaObject::invokeMethod(&broken->PollTimer(), "timeout"));
    EXPECT_EQ(statuses, (QStringList{"Bezig met ophalen bestanden", "Geen bestanden opgehaald"}));
    EXPECT_FALSE(broken->PollTimer().isActive());
    // The status bar's fetch ends on why, not on "nothing fetched".
    EXPECT_EQ(logged, QStringList{"Fout : KDXClient kon niet worden gestart"});
    EXPECT_EQ(failures, QStringList{"de client kon niet worden gestart (4)"});
}

namespace {

// How a client run ends: what it writes into its log folder, and its exit.
struct RunEndRow
{
    const char *name;
    const char *script;
    const char *failure; // as the status bar says it, with the kind; nullptr: none
    const char *logged;  // the communication log's lines, separated by "|"
};

void PrintTo(const RunEndRow &row, std::ostream *os)
{
    *os << row.name;
}

const RunEndRow kRunEnds[] = {
    // A task's owner with nothing on the server gives error replies; the run went well.
    {"went_well", "log '[ERROR] FTP: 550 No such file or directory.'\nexit 0\n", nullptr, ""},
    {"no_connection", "log '[ERROR] FTP: Connection refused' 'FTP: QUIT'\nexit 12\n",
     "geen verbinding (0)", "KDXClient: FTP: Connection refused"},
    {"log_in_refused", "log '[ERROR] FTP: 530 Login incorrect.'\nexit 14\n",
     "aanmelden geweigerd (2)", "KDXClient: FTP: 530 Login incorrect."},
    // The open client's own log is not the run's.
    {"already_running", "log '[ERROR] FTP: van het open venster'\nexit 11\n",
     "de client was al geopend (4)", "Fout : KDXClient was al geopend en heeft niets opgehaald"},
    {"not_stored", "log '[ERROR] FTP: a.zip cannot be stored as /x/a.zip: Schijf vol'\nexit 16\n",
     "de client kon opgehaalde bestanden niet opslaan (4)",
     "Fout : KDXClient kon opgehaalde bestanden niet opslaan|"
     "KDXClient: FTP: a.zip cannot be stored as /x/a.zip: Schijf vol"},
    {"killed", "kill -9 $$\n", "de client werd afgebroken (signaal 9) (4)",
     "Fout : KDXClient werd afgebroken (signaal 9)"},
    {"unknown_code", "exit 3\n", "de client eindigde met code 3 (4)",
     "Fout : KDXClient eindigde met code 3"},
};

class ClientRunEnd : public Channel, public testing::WithParamInterface<RunEndRow>
{
};

} // namespace

// The client's exit status says how its run went; a run that failed has its error lines, and
// only its own, copied into the communication log, and tells the status bar why before the
// import says that nothing came.
TEST_P(ClientRunEnd, AFailedRunIsToldWithItsOwnErrorLines)
{
    const RunEndRow &row = GetParam();
    // Each line given as the client writes it, into a new file after the earlier run's.
    ASSERT_TRUE(writeScript(client() + "/kdxclient",
                            "log() { for line in \"$@\"; do printf '%s\\r\\n' \"$line\"; done"
                            " >> \"$(dirname \"$0\")/log/tr100303.001\"; }\n" +
                                QByteArray(row.script)));
    ASSERT_TRUE(testsupport::writeFile(client() + "/log/tr100303.000",
                                       "[ERROR] FTP: van een eerdere run\r\n"));
    auto channel = make();
    ASSERT_TRUE(channel->StartFetchRun());
    ASSERT_TRUE(eventually([&] { return !channel->IsClientRunning(); }));
    channel->PollClient();

    EXPECT_EQ(failures, row.failure ? QStringList{row.failure} : QStringList());
    EXPECT_EQ(logged, QString(row.logged).split('|', Qt::SkipEmptyParts));
    // Told before the import's word on what came.
    EXPECT_EQ(statuses.last(), "Geen bestanden opgehaald");
}

INSTANTIATE_TEST_SUITE_P(Ends, ClientRunEnd, testing::ValuesIn(kRunEnds),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Channel, ADroppedChannelLeavesItsClientRunningAndTheReaperCollectsIt)
{
    const QString go = dir.filePath("go");
    ASSERT_TRUE(writeScript(client() + "/kdxclient",
                            "while [ ! -e '" + go.toUtf8() + "' ]; do sleep 0.05; done\n"));
    auto channel = make();
    ASSERT_TRUE(channel->StartFetchRun());
    ASSERT_TRUE(channel->StartSettingsRun());
    const pid_t pid = channel->ClientProcessId();
    channel.reset();
    EXPECT_EQ(reaper.Running(), 2);
    EXPECT_FALSE(isZombieOrGone(pid));
    ASSERT_TRUE(testsupport::writeFile(go, ""));
    ASSERT_TRUE(eventually([&] { return reaper.Running() == 0; }));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/%1").arg(pid)));
}

TEST(ClientImport, FetchedArchivesAreKnownByName)
{
    const QList<std::pair<QString, bool>> cases = {
        {"WK123456.ZIP", true},   {"wk123456.zip", true},  {"/in/box/Ep123456.Zip", true},
        {"WK12345.ZIP", false},   {"XX123456.ZIP", false}, {"WK123456.ZAP", false},
        {"WK1234567.ZIP", false}, {"R1999999.zip", true},  {"", false}};
    for (const auto &[name, fetched] : cases)
        EXPECT_EQ(TKDXclient::IsFetchedArchive(name), fetched) << name.toStdString();
}

TEST_F(Channel, OldFilesGoByTheirModificationTime)
{
    const QDateTime clock = QDateTime::currentDateTime();
    const std::map<QString, double> ages = {
        {"a.zip", 25}, {"b.ZIP", 24.1}, {"c.zip", 23}, {"d.txt", 30}};
    for (const auto &[name, hours] : ages) {
        ASSERT_TRUE(testsupport::writeFile(work() + "/" + name, "x"));
        ASSERT_NO_FATAL_FAILURE(setAge(work() + "/" + name, clock, hours));
    }
    TKDXclient::DeleteFilesOlderThan(work(), "*.zip", 24, clock);
    EXPECT_EQ(QDir(work()).entryList(QDir::Files, QDir::Name), (QStringList{"c.zip", "d.txt"}));
    TKDXclient::DeleteFilesOlderThan(work(), "*.zip", 0, clock);
    EXPECT_EQ(QDir(work()).entryList(QDir::Files, QDir::Name), QStringList{"d.txt"});
}

// The base names of the "Verwerken: " lines.
QStringList handled(const QStringList &statuses)
{
    QStringList bases;
    for (const QString &line : statuses) {
        if (line.startsWith("Verwerken: "))
            bases << line.mid(11);
    }
    return bases;
}

TEST_F(Channel, IndexFilesRunInTheClientsOrderAndEmptyOnesAreIgnored)
{
    const QByteArray junk(80, '\0');
    ASSERT_TRUE(ZipWriter::write(inBox() + "/WK010000.ZIP", {{"Wk0110aa.inf", junk, {}},
                                                             {"Wk3020aa.inf", junk, {}},
                                                             {"Ep0512aa.inf", junk, {}},
                                                             {"Tk0101aa.inf", {}, {}}}));
    ASSERT_TRUE(ZipWriter::write(
        inBox() + "/wk020000.zip",
        {{"Wk0212aa.inf", junk, {}}, {"Wk3122aa.inf", junk, {}}, {"Xx0101aa.inf", junk, {}}}));
    ASSERT_TRUE(testsupport::writeFile(inBox() + "/XX123456.ZIP", "not fetched"));
    auto channel = make();

    EXPECT_TRUE(channel->ProcessFetched());

    EXPECT_EQ(handled(statuses), (QStringList{"Ep0512aa", "Wk3020aa", "Wk3122aa", "Wk0110aa",
                                              "Wk0212aa", "Xx0101aa"}));
    EXPECT_TRUE(statuses.contains("Geen aktie voor deze files: Xx0101aa"));
    EXPECT_EQ(statuses.mid(0, 2),
              (QStringList{"Uitpakken: WK010000.ZIP", "Uitpakken: wk020000.zip"}));
    EXPECT_EQ(statuses.last(), "Klaar met ophalen en verwerken");
    EXPECT_FALSE(QFile::exists(work() + "/XX123456.ZIP"));

    // Nothing new: nothing is taken, nothing deleted.
    statuses.clear();
    ASSERT_NO_FATAL_FAILURE(setAge(inBox() + "/XX123456.ZIP", QDateTime::currentDateTime(), 48));
    EXPECT_FALSE(channel->ProcessFetched());
    EXPECT_EQ(statuses, QStringList{"Geen bestanden opgehaald"});
    EXPECT_TRUE(QFile::exists(inBox() + "/XX123456.ZIP"));
}

TEST_F(Channel, AChannelDroppedWhileItsImportLetsEventsRunEndsTheImport)
{
    const QByteArray junk(80, '\0');
    ASSERT_TRUE(ZipWriter::write(inBox() + "/WK000001.ZIP", {{"Wk0110aa.inf", junk, {}}}));
    ASSERT_TRUE(ZipWriter::write(inBox() + "/WK000002.ZIP", {{"Wk0212aa.inf", junk, {}}}));
    auto channel = make();
    // As a user switching to the FTP channel while the first archive is unpacked.
    QTimer::singleShot(0, [&] { channel.reset(); });

    TKDXclient *importing = channel.get();
    importing->ProcessFetched();

    EXPECT_EQ(channel, nullptr);
    EXPECT_EQ(statuses, QStringList{"Uitpakken: WK000001.ZIP"});
}

TEST_F(Channel, EventsRunAfterEachArchiveAndEachIndexFileWithItsStepShown)
{
    const QByteArray junk(80, '\0');
    ASSERT_TRUE(ZipWriter::write(inBox() + "/WK000001.ZIP", {{"Wk0110aa.inf", junk, {}}}));
    ASSERT_TRUE(ZipWriter::write(inBox() + "/WL000002.ZIP", {{"Wl0212aa.inf", junk, {}}}));
    auto channel = make();
    // What the window shows each time its events run.
    QStringList shown;
    QTimer events;
    events.setInterval(0);
    QObject::connect(&events, &QTimer::timeout, [&] {
        if (!statuses.isEmpty() && (shown.isEmpty() || shown.last() != statuses.last()))
            shown << statuses.last();
    });
    events.start();

    EXPECT_TRUE(channel->ProcessFetched());

    EXPECT_EQ(shown, (QStringList{"Uitpakken: WK000001.ZIP", "Uitpakken: WL000002.ZIP",
                                  "Verwerken tekst korte termijn (Wk0110aa)",
                                  "Verwerken tekst lange termijn (Wl0212aa)"}));
}

TEST_F(Channel, AFetchAskedForDuringTheImportStartsAfterItAndEveryArchiveGoesInOnce)
{
    // Each import removes the index files of the imports before it by their age.
    now = QDateTime::currentDateTime();
    const QDateTime packed = now.addSecs(-3600);
    const QByteArray junk(80, '\0');
    ASSERT_TRUE(ZipWriter::write(inBox() + "/WK000001.ZIP", {{"Wk0110aa.inf", junk, packed}}));
    ASSERT_TRUE(ZipWriter::write(inBox() + "/WK000002.ZIP", {{"Wk0212aa.inf", junk, packed}}));
    ASSERT_TRUE(ZipWriter::write(inBox() + "/WK000003.ZIP", {{"Wk0313aa.inf", junk, packed}}));
    // The client's fetch leaves one more archive in the InBox.
    const QString fetched = dir.filePath("WK000004.ZIP");
    ASSERT_TRUE(ZipWriter::write(fetched, {{"Wk0414aa.inf", junk, packed}}));
    ASSERT_TRUE(writeScript(client() + "/kdxclient",
                            "cp '" + fetched.toUtf8() + "' '" + inBox().toUtf8() + "/'\n"));
    auto channel = make();
    // The ticks without their ten seconds.
    channel->PollTimer().setInterval(0);
    QStringList missing;
    bool asked = false;
    onStatus = [&](const QString &text) {
        if (!text.startsWith("Verwerken: "))
            return;
        const QString base = text.mid(11);
        if (!QFile::exists(work() + "/" + base + ".inf"))
            missing << base;
        if (std::exchange(asked, true))
            return;
        // The scheduler or "Eenmalig ophalen" while the import lets events run.
        QTimer::singleShot(0, [&] {
            EXPECT_FALSE(channel->ProcessFetched());
            channel->StartFetch();
            // A client that has ended by the next tick.
            if (const pid_t pid = channel->ClientProcessId(); pid != -1) {
                EXPECT_TRUE(eventually([&] { return isZombieOrGone(pid); }));
            }
        });
    };

    EXPECT_TRUE(channel->ProcessFetched());
    ASSERT_TRUE(eventually([&] { return handled(statuses).contains("Wk0414aa"); }));

    EXPECT_EQ(handled(statuses), (QStringList{"Wk0110aa", "Wk0212aa", "Wk0313aa", "Wk0414aa"}));
    EXPECT_EQ(missing, QStringList());
    EXPECT_FALSE(statuses.contains("Geen bestanden opgehaald"));
    EXPECT_EQ(statuses.count("Klaar met ophalen en verwerken"), 2);
    EXPECT_TRUE(eventually([&] { return !channel->PollTimer().isActive(); }));
}

TEST_F(Channel, ArchivesStayADayAndTheFirstImportAfterThatRemovesThem)
{
    const QDateTime clock = QDateTime::currentDateTime();
    now = clock;
    const QByteArray junk(80, '\0');
    for (const char *name : {"WK000001.ZIP", "WK000002.ZIP"})
        ASSERT_TRUE(ZipWriter::write(inBox() + "/" + name, {{"Zz0101aa.inf", junk, {}}}));
    ASSERT_NO_FATAL_FAILURE(setAge(inBox() + "/WK000001.ZIP", clock, 25));
    ASSERT_NO_FATAL_FAILURE(setAge(inBox() + "/WK000002.ZIP", clock, 23));
    ASSERT_TRUE(testsupport::writeFile(work() + "/WL000003.ZIP", "old"));
    ASSERT_NO_FATAL_FAILURE(setAge(work() + "/WL000003.ZIP", clock, 30));
    auto channel = make();

    EXPECT_TRUE(channel->ProcessFetched());

    EXPECT_EQ(QDir(inBox()).entryList(QDir::Files), QStringList{"WK000002.ZIP"});
    EXPECT_EQ(QDir(work()).entryList({"*.ZIP"}, QDir::Files), QStringList{"WK000002.ZIP"});
    // The copy kept its time: the next run takes nothing.
    EXPECT_EQ(QFileInfo(work() + "/WK000002.ZIP").lastModified(),
              QFileInfo(inBox() + "/WK000002.ZIP").lastModified());
    statuses.clear();
    EXPECT_FALSE(channel->ProcessFetched());
    EXPECT_EQ(statuses, QStringList{"Geen bestanden opgehaald"});
}

TEST_F(Channel, AnArchiveThatCannotBeCopiedIsLeftForTheNextRun)
{
    const QByteArray junk(80, '\0');
    for (const char *name : {"WK000001.ZIP", "WK000002.ZIP"})
        ASSERT_TRUE(ZipWriter::write(inBox() + "/" + name, {{"Zz0101aa.inf", junk, {}}}));
    // A copy onto a folder fails, also for root.
    const QString obstacle = work() + "/WK000002.ZIP";
    ASSERT_TRUE(QDir().mkpath(obstacle + "/WK000002.ZIP"));
    auto channel = make();

    channel->ProcessFetched();

    EXPECT_EQ(statuses.filter("Uitpakken"), QStringList{"Uitpakken: WK000001.ZIP"});
    EXPECT_TRUE(QFileInfo::exists(inBox() + "/WK000002.ZIP"));

    ASSERT_TRUE(QDir(obstacle).removeRecursively());
    statuses.clear();
    channel->ProcessFetched();
    EXPECT_EQ(statuses.filter("Uitpakken"), QStringList{"Uitpakken: WK000002.ZIP"});
}

TEST_F(Channel, TheProvidersArchivesInTheInBoxFillTheirTables)
{
    TSysInfo sysInfo{[] { return kNow; }};
    BoxRecorder boxes;
    const QString data = dir.filePath("data");
    ASSERT_TRUE(QDir().mkpath(data));
    TNimbarDbModule current(data, dir.path(), "NimbdAkt");
    ASSERT_TRUE(current.CreateDatabase(data).ok());
    current.OpenDatabase(data, "NimbdAkt");
    current.SetSysInfo(&sysInfo);
    module = &current;

    QStringList names;
    const QList<ProviderDataSet::Archive> archives = arriveEveryKind(&names);
    ASSERT_FALSE(names.isEmpty());
    // The provider's case.
    for (const QString &name : names)
        ASSERT_TRUE(QFile::rename(inBox() + "/" + name, inBox() + "/" + name.toUpper()));
    auto channel = make();
    // Closed since it was opened, as a switch of situations leaves it: the import reopens it.
    current.NimbarDatabase.disconnect();

    EXPECT_TRUE(channel->ProcessFetched());

    EXPECT_EQ(statuses.filter("Fout").join('\n'), "");
    EXPECT_EQ(statuses.last(), "Klaar met ophalen en verwerken");
    qsizetype items = 0;
    for (const ProviderDataSet::Archive &archive : archives)
        items += archive.items.size();
    const std::map<QString, int> rows = rowsByTable(current, archives);
    EXPECT_EQ(handled(statuses).size(), items);
    Inspect db(data);
    for (const auto &[table, count] : rows)
        EXPECT_EQ(db.count(table), count) << table.toStdString();
    module = nullptr;
}

// The import's database, damaged where the hourly observations go as a bad block leaves it.
class DamagedChannel : public Channel
{
protected:
    void SetUp() override
    {
        Channel::SetUp();
        // After the channel's own sink.
        boxes.emplace();
        current = ImportTest::makeStore(data, dir.path(), sysInfo);
        ASSERT_NE(current, nullptr);
        current->NimbarDatabase.disconnect();
        file = QFileInfo(db::Database::filePath(data)).absoluteFilePath();
        QString error;
        ASSERT_TRUE(damageddb::spoilStationTable(file, "ObsRo", 1500, kNow, &error))
            << error.toStdString();
        module = current.get();
    }
    void TearDown() override
    {
        module = nullptr;
        boxes.reset();
        Channel::TearDown();
    }

    // The channel's next run takes every archive of the InBox and all their rows go in.
    void expectEverythingTaken(TKDXclient &channel, const QList<ProviderDataSet::Archive> &archives,
                               const QStringList &names)
    {
        statuses.clear();
        EXPECT_TRUE(channel.ProcessFetched());
        EXPECT_EQ(statuses.filter("Uitpakken: ").size(), names.size());
        EXPECT_EQ(statuses.filter("Fout").join('\n').toStdString(), "");
        EXPECT_EQ(statuses.last(), "Klaar met ophalen en verwerken");
        Inspect db(data);
        for (const auto &[table, count] : rowsByTable(*current, archives))
            EXPECT_EQ(db.count(table), count) << table.toStdString();
    }
    // FixTRVdb run on the data folder, as the box says.
    void runFixTRVdb()
    {
        TNimbarDbModule fixer(" ", dir.path(), "NimbdAkt");
        ASSERT_TRUE(MakeEmptyDatabase(fixer, data + "/", dir.path()).ok());
    }

    TSysInfo sysInfo{[] { return kNow; }};
    std::optional<BoxRecorder> boxes;
    const QString data = dir.filePath("data");
    std::unique_ptr<TNimbarDbModule> current;
    QString file;
};

// The database damaged where the hourly observations go: the first run imports the text and
// tells the damage once. While the database stays damaged the observations' archive is not
// taken again, and it stays in the InBox and TmpData past their day, while what was taken goes;
// the run after FixTRVdb has made a new database imports it.
TEST_F(DamagedChannel, AnArchiveTheDamagedDatabaseRefusedWaitsForTheNewDatabase)
{
    QString error;
    const ProviderDataSet::Item observations = ProviderDataSet::stationData(
        DataKind::ObsRo, "1012aa", kNow, StationDataWriter::series({6260}, kNow, 1, 1));
    const auto arrive = [&](const QList<ProviderDataSet::Archive> &archives) {
        for (const QString &name : ProviderDataSet::writeArchives(archives, inBox(), &error))
            ASSERT_TRUE(QFile::rename(inBox() + "/" + name, inBox() + "/" + name.toUpper()));
        ASSERT_EQ(error, "");
    };
    ASSERT_NO_FATAL_FAILURE(
        arrive({{"Wk1012aa.zip", {ProviderDataSet::text(DataKind::ShortTexts, 1, kNow)}, {}},
                {"Ob1012aa.zip", {observations}, {}}}));
    auto channel = make();
    const QString damaged = "Fout|" + LastErrorMessage(TNimbarDbModule::kDamagedText, file);
    const auto zips = [](const QString &folder) {
        return QDir(folder).entryList({"*.zip", "*.ZIP"}, QDir::Files, QDir::Name);
    };

    EXPECT_TRUE(channel->ProcessFetched());
    EXPECT_EQ(statuses.filter("Uitpakken: ").size(), 2);
    EXPECT_EQ(boxes->boxes(), QStringList{damaged});

    // A day and more later another archive comes, the database still damaged.
    statuses.clear();
    now = QDateTime::currentDateTime().addDays(2);
    ASSERT_NO_FATAL_FAILURE(
        arrive({{"Wl1012aa.zip", {ProviderDataSet::text(DataKind::LongTexts, 1, kNow)}, {}}}));
    EXPECT_TRUE(channel->ProcessFetched());
    EXPECT_EQ(statuses.filter("Uitpakken: "), QStringList{"Uitpakken: WL1012AA.ZIP"});
    EXPECT_EQ(boxes->boxes(), QStringList{damaged});
    EXPECT_EQ(zips(inBox()), QStringList{"OB1012AA.ZIP"});
    EXPECT_EQ(zips(work()), QStringList{"OB1012AA.ZIP"});
    statuses.clear();
    EXPECT_FALSE(channel->ProcessFetched());
    EXPECT_EQ(statuses, QStringList{"Geen bestanden opgehaald"});

    ASSERT_NO_FATAL_FAILURE(runFixTRVdb());
    statuses.clear();
    EXPECT_TRUE(channel->ProcessFetched());
    EXPECT_EQ(statuses.filter("Uitpakken: "), QStringList{"Uitpakken: OB1012AA.ZIP"});
    EXPECT_EQ(statuses.filter("Fout").join('\n').toStdString(), "");
    EXPECT_EQ(statuses.last(), "Klaar met ophalen en verwerken");
    EXPECT_EQ(Inspect(data).count("ObsRo"), observations.rows);
    EXPECT_EQ(boxes->boxes(), QStringList{damaged});
}

// The client's road the same: a run of every kind meets the database damaged where the hourly
// observations go and ends, in the status bar and the log, on what came and why its processing
// failed; the run after FixTRVdb takes everything TmpData keeps into the new database, as if
// just fetched, and marks it taken.
TEST_F(DamagedChannel, TheDatabaseMadeInPlaceOfADamagedOneGetsEverythingTmpDataKeeps)
{
    QStringList names;
    const QList<ProviderDataSet::Archive> archives = arriveEveryKind(&names);
    ASSERT_FALSE(names.isEmpty());
    auto channel = make();

    EXPECT_TRUE(channel->ProcessFetched());
    const QString end =
        QStringLiteral("%1 bestanden opgehaald; verwerken mislukt: database beschadigd, "
                       "start FixTRVdb")
            .arg(names.size());
    EXPECT_EQ(statuses.last(), end);
    EXPECT_EQ(logged.last(), end);

    ASSERT_NO_FATAL_FAILURE(runFixTRVdb());
    ASSERT_NO_FATAL_FAILURE(expectEverythingTaken(*channel, archives, names));
    EXPECT_EQ(boxes->boxes().filter("Database beschadigd").size(), 1);

    statuses.clear();
    EXPECT_FALSE(channel->ProcessFetched());
    EXPECT_EQ(statuses, QStringList{"Geen bestanden opgehaald"});
}

// Where TRV is closed during the first run into the new database: not at all, or right after
// so many of its commits.
struct ClosedAt
{
    const char *name;
    int commits;
};

const ClosedAt kClosings[] = {{"Never", 0}, {"AfterTheFirstCommit", 1}, {"Midway", 5}};

class RestartedChannel : public DamagedChannel, public testing::WithParamInterface<ClosedAt>
{
protected:
    void TearDown() override
    {
        faults::installFaultHook(nullptr);
        atCommit = nullptr;
        DamagedChannel::TearDown();
    }
    void closeTrv(std::unique_ptr<TKDXclient> &channel)
    {
        channel.reset();
        module = nullptr;
        current.reset();
    }
    void startTrv(std::unique_ptr<TKDXclient> &channel)
    {
        current = std::make_unique<TNimbarDbModule>(data, dir.path(), "NimbdAkt");
        current->OpenDatabase(data, "NimbdAkt");
        current->SetSysInfo(&sysInfo);
        module = current.get();
        channel = make();
    }
    bool marked() const { return QFileInfo::exists(TNimbarDbModule::NewDatabaseMarkIn(data)); }

    static void committed(faults::FaultKind kind)
    {
        if (kind == faults::FaultKind::Committed && atCommit)
            atCommit();
    }
    static inline std::function<void()> atCommit;
};

// The client's road the same as TRV's own: the run that met the damage, then TRV closed,
// FixTRVdb and TRV started again. Its first run takes everything TmpData keeps into the new
// database, and the mark FixTRVdb left goes only once all of it went in.
TEST_P(RestartedChannel, TheFirstRunFillsTheNewDatabaseFromTmpData)
{
    QStringList names;
    const QList<ProviderDataSet::Archive> archives = arriveEveryKind(&names);
    ASSERT_FALSE(names.isEmpty());
    auto channel = make();
    EXPECT_TRUE(channel->ProcessFetched());
    ASSERT_EQ(boxes->boxes().filter("Database beschadigd").size(), 1);

    closeTrv(channel);
    ASSERT_NO_FATAL_FAILURE(runFixTRVdb());
    EXPECT_TRUE(marked());
    startTrv(channel);
    if (const int closedAt = GetParam().commits) {
        int commits = 0;
        // Closed as the next events run, as TRV's window closes.
        atCommit = [&] {
            if (++commits == closedAt)
                QTimer::singleShot(0, [&] { closeTrv(channel); });
        };
        faults::installFaultHook(&committed);
        TKDXclient *importing = channel.get();
        importing->ProcessFetched();
        faults::installFaultHook(nullptr);
        atCommit = nullptr;
        ASSERT_EQ(channel, nullptr);
        EXPECT_TRUE(marked());
        startTrv(channel);
    }
    ASSERT_NO_FATAL_FAILURE(expectEverythingTaken(*channel, archives, names));
    EXPECT_FALSE(marked());

    // Taken: neither this run nor the next start imports anything again.
    statuses.clear();
    EXPECT_FALSE(channel->ProcessFetched());
    EXPECT_EQ(statuses, QStringList{"Geen bestanden opgehaald"});
    closeTrv(channel);
    startTrv(channel);
    statuses.clear();
    EXPECT_FALSE(channel->ProcessFetched());
    EXPECT_EQ(statuses, QStringList{"Geen bestanden opgehaald"});
    EXPECT_EQ(boxes->boxes().filter("Database beschadigd").size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Closes, RestartedChannel, testing::ValuesIn(kClosings),
                         [](const testing::TestParamInfo<ClosedAt> &row) {
                             return std::string(row.param.name);
                         });

} // namespace

namespace {

// The provider's archives in the InBox as the client left them, imported into a database of
// their own.
class ClientImportRefused : public Channel
{
protected:
    void SetUp() override
    {
        Channel::SetUp();
        ASSERT_TRUE(QDir().mkpath(data()));
        current = std::make_unique<TNimbarDbModule>(data(), dir.path(), "NimbdAkt");
        ASSERT_TRUE(current->CreateDatabase(data()).ok());
        current->OpenDatabase(data(), "NimbdAkt");
        current->SetSysInfo(&sysInfo);
        module = current.get();
        // Every kind, pictures and their staged files too.
        ProviderDataSet::Shape shape;
        shape.issueTime = kNow;
        shape.ensembleMembers = 2;
        shape.radarPictures = 2;
        archives = ProviderDataSet::fetch(shape);
        QString error;
        for (const QString &name : ProviderDataSet::writeArchives(archives, inBox(), &error))
            ASSERT_TRUE(QFile::rename(inBox() + "/" + name, inBox() + "/" + name.toUpper()));
        ASSERT_EQ(error, "");
        inBoxBefore = fulldisk::snapshot(inBox());
    }
    void TearDown() override
    {
        module = nullptr;
        Channel::TearDown();
    }

    QString data() const { return dataPath.isEmpty() ? dir.filePath("data") : dataPath; }
    int rowsImported()
    {
        Inspect db(data());
        int rows = 0;
        for (const auto &[table, count] : rowsByTable(*current, archives))
            rows += db.count(table);
        return rows;
    }
    int rowsOfTheArchives()
    {
        int rows = 0;
        for (const auto &[table, count] : rowsByTable(*current, archives))
            rows += count;
        return rows;
    }

    // What the user sees and the log holds after a run the disk stopped; nothing reached the
    // database and the InBox is as the client left it.
    void expectStopped(const QString &reason)
    {
        ASSERT_FALSE(statuses.isEmpty());
        EXPECT_TRUE(statuses.last().startsWith("Verwerken gestopt: ") &&
                    statuses.last().contains(reason))
            << statuses.join('\n').toStdString();
        EXPECT_EQ(logged.size(), 2) << logged.join('\n').toStdString();
        EXPECT_TRUE(logged.value(0).startsWith("Fout : "));
        EXPECT_EQ(logged.value(1), statuses.last());
        EXPECT_EQ(rowsImported(), 0);
        EXPECT_EQ(fulldisk::snapshot(inBox()), inBoxBefore);
    }
    // The next run takes every archive again and gives the undisturbed result.
    void expectTheNextRunCompletes(TKDXclient &channel, const QString &folder)
    {
        statuses.clear();
        logged.clear();
        EXPECT_TRUE(channel.ProcessFetched());
        EXPECT_EQ(statuses.last(), "Klaar met ophalen en verwerken");
        EXPECT_EQ(logged, QStringList());
        EXPECT_EQ(rowsImported(), rowsOfTheArchives());
        for (auto it = inBoxBefore.begin(); it != inBoxBefore.end(); ++it)
            EXPECT_EQ(QFileInfo(folder + "/" + it.key()).lastModified(),
                      QFileInfo(inBox() + "/" + it.key()).lastModified());
    }

    QString dataPath; // the fixture's own when empty
    TSysInfo sysInfo{[] { return kNow; }};
    BoxRecorder boxes;
    std::unique_ptr<TNimbarDbModule> current;
    QList<ProviderDataSet::Archive> archives;
    QMap<QString, QByteArray> inBoxBefore;
};

// The current data on a small disk of their own.
class ClientImportOnAFullDataDisk : public ClientImportRefused
{
protected:
    ClientImportOnAFullDataDisk() { dataPath = disk.filePath("data"); }
    void SetUp() override
    {
        if (!disk.mounted())
            GTEST_SKIP() << disk.whyNot().toStdString();
        ClientImportRefused::SetUp();
    }

    fulldisk::SmallFileSystem disk{16 * 1024};
};

class ClientUnpackRefused
    : public ClientImportRefused,
      public testing::WithParamInterface<std::tuple<fulldisk::Call, fulldisk::Refusal>>
{
};

} // namespace

TEST_P(ClientUnpackRefused, StopsSaysWhyAndTheNextRunTakesTheArchivesAgain)
{
    const auto &[call, refusal] = GetParam();
    auto channel = make();
    {
        fulldisk::RefuseCall refuse(call.kind, refusal.error);
        channel->ProcessFetched();
    }
    ASSERT_NO_FATAL_FAILURE(expectStopped(QString::fromLocal8Bit(std::strerror(refusal.error))));
    EXPECT_EQ(statuses.filter("Uitpakken: ").size(), 1);

    expectTheNextRunCompletes(*channel, work());
}

INSTANTIATE_TEST_SUITE_P(Calls, ClientUnpackRefused,
                         testing::Combine(testing::ValuesIn(fulldisk::kUnflushedWriteCalls),
                                          testing::ValuesIn(fulldisk::kRefusals)),
                         fulldisk::CaseName());

// After each commit of the import, a power cut would find every file its rows name whole on
// the disk: the pictures and texts that the unpacking wrote a moment before.
TEST_F(ClientImportRefused, EveryFileACommitNamesIsOnTheDiskWhenItReturns)
{
    const QString database = db::Database::filePath(data());
    if (!importfaults::pageCacheTells(database))
        GTEST_SKIP() << "this system does not tell which pages are not on the disk (cachestat)";
    auto channel = make();
    QStringList notOnTheDisk;
    int commits = 0;
    {
        importfaults::CommitsNameFilesOnTheDisk watch(
            data(), {db::Database::kFileName, StagedFile::kPrefix});
        EXPECT_TRUE(channel->ProcessFetched());
        notOnTheDisk = watch.notOnTheDisk();
        commits = watch.commits();
    }
    EXPECT_EQ(statuses.last(), "Klaar met ophalen en verwerken");
    EXPECT_EQ(rowsImported(), rowsOfTheArchives());
    EXPECT_GT(commits, 0);
    EXPECT_EQ(notOnTheDisk.size(), 0)
        << "first: " << notOnTheDisk.mid(0, 5).join('\n').toStdString();
    int pictures = 0;
    for (const char *folder : {"Radar/NL", "Sat/Europe", "Charts", "Text/Forecast/Short"})
        pictures += QDir(data() + "/" + folder).entryList(QDir::Files).size();
    EXPECT_GT(pictures, 4);
}

// A data file whose read meets a bad block once: the box and the log name that file with the
// system's reason, the other archives are imported and taken, and the one that held the file
// is left untaken, so the next run takes it again and imports it whole.
TEST_F(ClientImportRefused, AReadErrorInADataFileLeavesOnlyItsArchiveForTheNextRun)
{
    auto channel = make();
    {
        importfaults::ReadErrorOnceImporting badBlock;
        EXPECT_TRUE(channel->ProcessFetched());
        ASSERT_EQ(badBlock.refused(), 1);
    }

    EXPECT_EQ(statuses.last(), "Klaar met ophalen en verwerken");
    ASSERT_EQ(logged.size(), 1) << logged.join('\n').toStdString();
    const importfaults::UnreadDataFile unread = importfaults::unreadDataFile(logged[0], archives);
    ASSERT_NE(unread.item, nullptr) << logged[0].toStdString();
    const QString &path = unread.path;
    EXPECT_EQ(QFileInfo(path).canonicalFilePath(),
              QFileInfo(work() + "/" + unread.item->record.fileName).canonicalFilePath());
    EXPECT_EQ(errors, QStringList{"Fout|" + LastErrorMessage("Algemene leesfout  ", path)});
    const QString unreadName = unread.archive->name.toUpper();
    for (auto it = inBoxBefore.begin(); it != inBoxBefore.end(); ++it) {
        const bool taken = QFileInfo(work() + "/" + it.key()).lastModified() ==
                           QFileInfo(inBox() + "/" + it.key()).lastModified();
        EXPECT_EQ(taken, it.key() != unreadName) << it.key().toStdString();
    }
    EXPECT_EQ(rowsImported(), rowsOfTheArchives() - unread.item->rows);

    statuses.clear();
    logged.clear();
    EXPECT_TRUE(channel->ProcessFetched());
    EXPECT_EQ(statuses.filter("Uitpakken: "), QStringList{"Uitpakken: " + unreadName});
    EXPECT_EQ(logged, QStringList());
    EXPECT_EQ(rowsImported(), rowsOfTheArchives());
    EXPECT_EQ(QFileInfo(work() + "/" + unreadName).lastModified(),
              QFileInfo(inBox() + "/" + unreadName).lastModified());
}

namespace {

// At every rename of the import, the journals below folder that are not wholly on the disk: a
// cut then would leave the file taking its name where no clean-up finds it.
class JournalsAtEachRename
{
public:
    explicit JournalsAtEachRename(const QString &folder)
    {
        s_folder = folder;
        s_journaled = 0;
        s_notOnTheDisk.clear();
        faults::installErrorHook(&hook);
    }
    ~JournalsAtEachRename() { faults::installErrorHook(nullptr); }
    JournalsAtEachRename(const JournalsAtEachRename &) = delete;
    JournalsAtEachRename &operator=(const JournalsAtEachRename &) = delete;

    // The renames that a journal was open for.
    int journaled() const { return s_journaled; }
    QStringList notOnTheDisk() const { return s_notOnTheDisk; }

private:
    static int hook(faults::FaultKind kind)
    {
        if (kind != faults::FaultKind::Rename)
            return 0;
        QDirIterator it(s_folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        bool journal = false;
        while (it.hasNext()) {
            const QString path = it.next();
            if (it.fileName() != ImportSession::kJournal)
                continue;
            journal = true;
            if (importfaults::pagesNotOnTheDisk(path).value_or(0) > 0)
                s_notOnTheDisk << path;
        }
        s_journaled += journal ? 1 : 0;
        return 0;
    }
    static inline QString s_folder;
    static inline int s_journaled = 0;
    static inline QStringList s_notOnTheDisk;
};

} // namespace

// The journal names each picture and text before it takes its name, and is on the disk then:
// a cut right after the rename leaves the clean-up of the next import a journal that names it.
TEST_F(ClientImportRefused, EveryPlacedFileIsJournaledOnTheDiskBeforeItTakesItsName)
{
    if (!importfaults::pageCacheTells(db::Database::filePath(data())))
        GTEST_SKIP() << "this system does not tell which pages are not on the disk (cachestat)";
    auto channel = make();
    QStringList notOnTheDisk;
    int journaled = 0;
    {
        JournalsAtEachRename watch(data());
        EXPECT_TRUE(channel->ProcessFetched());
        notOnTheDisk = watch.notOnTheDisk();
        journaled = watch.journaled();
    }
    EXPECT_EQ(statuses.last(), "Klaar met ophalen en verwerken");
    EXPECT_EQ(rowsImported(), rowsOfTheArchives());
    EXPECT_GT(journaled, 4);
    EXPECT_EQ(notOnTheDisk.size(), 0)
        << "first: " << notOnTheDisk.mid(0, 5).join('\n').toStdString();
}

// What an unpacking cut off left in TmpData goes at the next run, and nothing else hidden.
TEST_F(ClientImportRefused, TheTemporariesOfAnUnpackingThatWasCutOffGoAtTheNextRun)
{
    QStringList left;
    {
        auto channel = make();
        UnpackingTemporaries watch(work());
        EXPECT_TRUE(channel->ProcessFetched());
        left = watch.seen();
    }
    ASSERT_FALSE(left.isEmpty());
    // The next run in a TmpData that holds what the cut left and none of the InBox's copies.
    workFolder = dir.filePath("TmpDataNext");
    ASSERT_TRUE(QDir().mkpath(workFolder));
    for (const QString &name : left)
        ASSERT_TRUE(testsupport::writeFile(workFolder + "/" + name, "cut off"));
    ASSERT_TRUE(testsupport::writeFile(workFolder + "/.hidden", "someone's"));
    auto channel = make();
    EXPECT_TRUE(channel->ProcessFetched());
    EXPECT_EQ(QDir(workFolder).entryList({".*"}, QDir::Files | QDir::Hidden),
              QStringList{".hidden"})
        << left.join(' ').toStdString();
}

// A run that fails outright still takes what an earlier run left untaken, and the status bar
// then says why the run failed, not that the fetch went well.
TEST_F(ClientImportRefused, ARunThatFailedEndsOnItsFailureAfterTakingWhatAnEarlierRunLeft)
{
    auto channel = make();
    {
        importfaults::ReadErrorOnceImporting badBlock;
        EXPECT_TRUE(channel->ProcessFetched());
        ASSERT_EQ(badBlock.refused(), 1);
    }
    ASSERT_LT(rowsImported(), rowsOfTheArchives());
    ASSERT_TRUE(writeScript(client() + "/kdxclient", "exit 12\n"));
    statuses.clear();
    failures.clear();
    reported.clear();
    ASSERT_TRUE(channel->StartFetchRun());
    ASSERT_TRUE(eventually([&] { return !channel->IsClientRunning(); }));
    channel->PollClient();

    EXPECT_EQ(rowsImported(), rowsOfTheArchives());
    EXPECT_EQ(failures, QStringList{"geen verbinding (0)"});
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].kind, FetchFailure::NoConnection);
    EXPECT_EQ(reported[0].text, QString());
    // The run ends on the line the status bar replaces by the failure, which came before it.
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.last(), "Geen bestanden opgehaald") << statuses.join('\n').toStdString();
    EXPECT_LT(reported[0].afterStatuses, statuses.size()) << statuses.join('\n').toStdString();
}

// A full disk under TmpData: the copies out of the InBox meet ENOSPC; no half copy stays.
TEST_F(ClientImportRefused, ACopyIntoAFullWorkFolderStopsAndTheNextRunCompletes)
{
    fulldisk::SmallFileSystem disk(16 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNot().toStdString();
    workFolder = disk.path();
    auto channel = make();
    ASSERT_TRUE(disk.fill());

    channel->ProcessFetched();
    ASSERT_NO_FATAL_FAILURE(expectStopped(QString::fromLocal8Bit(std::strerror(ENOSPC))));
    EXPECT_EQ(fulldisk::snapshot(disk.path()), (QMap<QString, QByteArray>{}));

    disk.release();
    expectTheNextRunCompletes(*channel, disk.path());
}

// The database meets a real ENOSPC: the import stops at the refused index file and says why.
TEST_F(ClientImportOnAFullDataDisk, StopsAtTheRefusedIndexFileAndTheNextRunCompletes)
{
    auto channel = make();
    ASSERT_TRUE(disk.fill());

    channel->ProcessFetched();
    ASSERT_NO_FATAL_FAILURE(expectStopped(QString()));

    disk.release();
    expectTheNextRunCompletes(*channel, work());
}

namespace {

// A run that fetched but could not save its own settings: the fetch worked and found nothing
// new, which the status bar says as it is; the log says what the client could not do.
TEST_F(Channel, ARunThatCouldNotSaveItsSettingsIsNoFailedFetch)
{
    ASSERT_TRUE(writeScript(client() + "/kdxclient", "exit 17\n"));
    auto channel = make();
    ASSERT_TRUE(channel->StartFetchRun());
    ASSERT_TRUE(eventually([&] { return !channel->IsClientRunning(); }));
    channel->PollClient();

    EXPECT_EQ(failures, QStringList());
    EXPECT_EQ(logged, QStringList{"Fout : KDXClient kon zijn instellingen niet opslaan"});
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.last(), FetchStatus::kNothingFetched);
}

// An archive whose copy cannot be marked taken is imported again at every run: the log says so.
TEST_F(Channel, ACopyThatCannotBeMarkedTakenIsLogged)
{
    const QByteArray junk(80, '\0');
    ASSERT_TRUE(ZipWriter::write(inBox() + "/WK000001.ZIP", {{"Wk0110aa.inf", junk, {}}}));
    auto channel = make();
    // The copy goes while its index file is read.
    onStatus = [this](const QString &text) {
        if (text.startsWith("Verwerken"))
            QFile::remove(work() + "/WK000001.ZIP");
    };

    EXPECT_TRUE(channel->ProcessFetched());

    EXPECT_TRUE(logged.contains("Error Setting file time of " + work() + "/WK000001.ZIP"))
        << logged.join('\n').toStdString();
}

// The store refused, and then the other account's folder taken away as the refusal tells: the
// next fetch makes the account's own store and uses it, without a restart.
TEST_F(Channel, AStoreRefusedUntilTheForeignFolderGoesIsUsedAtTheNextFetch)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << testsupport::kNeedsRootToGiveAway;
    ASSERT_TRUE(testsupport::writeFile(client() + "/kdxclient.ini", "[Locations]\r\n"));
    ASSERT_TRUE(testsupport::giveToAnotherAccount(client()));
    const QString stores = qEnvironmentVariable("XDG_DATA_HOME") + "/VirtualStore";
    const QString own = stores + QFileInfo(client()).canonicalFilePath();
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_TRUE(testsupport::giveToAnotherAccount(stores));
    auto channel = make();
    EXPECT_FALSE(channel->StartFetchRun());
    ASSERT_EQ(failures, QStringList{"uw eigen map voor de client wordt niet gebruikt (4)"});

    ASSERT_TRUE(QDir(stores).removeRecursively());
    failures.clear();
    channel->ClearOldTaskFiles();
    EXPECT_TRUE(channel->AddTaskLine(2, "R1??????.ZIP"));
    EXPECT_TRUE(channel->StartFetchRun());
    ASSERT_TRUE(eventually([&] { return !channel->IsClientRunning(); }));

    EXPECT_EQ(testsupport::readFile(client() + "/started.txt"), "[COMM]\n");
    EXPECT_EQ(channel->TaskFolder(), own + "/Task");
    EXPECT_EQ(QDir(own + "/Task").entryList(QDir::Files), QStringList{"201003031405_02.Get"});
    EXPECT_EQ(IniFile(own + "/kdxclient.ini").readString("Locations", "Defaultpath25"),
              "Corvell, " + inBox() + "/, replace");
    EXPECT_EQ(failures, QStringList());
}

} // namespace
