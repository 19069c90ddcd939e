#include "client/base/ClientCommandLine.h"
#include "client/base/ClientExit.h"
#include "client/base/ClientOutcome.h"
#include "client/base/ClientSettingsFile.h"
#include "client/base/ClientStartup.h"
#include "client/windows/RunningInstance.h"
#include "client/windows/frmManual.h"
#include "platform/registry/Registry.h"
#include "tests/client/base/BaseTestSupport.h"
#include "tests/support/Canary.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

using namespace basetest;

namespace {

// Form_Load records two values under this key: the program's folder and the full path of the
// program in it.
const QString kAppPaths = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\KDXClient.exe";

// Runs events until the condition holds or two seconds have passed.
bool waitFor(const std::function<bool()> &condition)
{
    // The condition is called many times, so it should only look at state and not change it.
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns without running
    // any event. A round handles events for at most 20 ms, so the limit is looked at again even
    // when events keep coming.
    while (!condition() && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so that a condition that came true in the last round still counts although
    // the time is up.
    return condition();
}

// A client run whose end is recorded instead of ending the test.
class StartWindow : public testing::Test
{
protected:
    // Form_Load makes the temporary folder current for the whole process. Going back here, before
    // the members are destroyed, takes the process out of that folder before QTemporaryDir removes
    // it.
    void TearDown() override { QDir::setCurrent(m_startFolder); }

    std::unique_ptr<ClientRun> run(const QString &commandLine)
    {
        // Works on the fixture's folder, so the window under test loads what writeSettings left
        // there.
        return std::make_unique<ClientRun>(dir.path(), commandLine);
    }
    QString registryPath() const { return Registry::defaultPath(); }
    // A settings file as the settings dialog would have left it.
    void writeSettings(const QString &user, const QString &password)
    {
        // This run exists only inside the function, so the values reach the run under test through
        // the ini file and not through memory.
        ClientRun writer(dir.path());
        writer.settings.Username = user;
        writer.settings.Password = password;
        ClientSettingsFile(writer.main).WriteIniFile();
    }

    QTemporaryDir dir;
    // Empty as long as the client has not ended. A normal end gives 0, so "not ended" has to be
    // told by has_value and never by the number.
    std::optional<int> ended;
    // Declared after ended and therefore destroyed before it, so the handler does not outlive the
    // member it writes to. A later code replaces an earlier one.
    ClientExit::ScopedHandler handler{[this](int code) { ended = code; }};

private:
    // Taken while the fixture is constructed, before a test body can change the current folder.
    QString m_startFolder = QDir::currentPath();
};

} // namespace

// A command line with the words that have to be recognised in it.
struct WordsRow
{
    const char *name;
    const char *commandLine;
    // The rows fill these by position, and this order is not the order in which the words stand in
    // a line such as SETUPCOMMONTOPDEBUG.
    bool comm, setup, onTop, debug, watch;
};

// The words are plain substrings without separators. SETUPCOMMONTOPDEBUG splits into SETUP, COMM,
// ONTOP and DEBUG and so sets four flags, and xxwatchers becomes XXWATCHERS, which contains WATCH.
const WordsRow wordsRows[] = {
    {"as_trv_passes_it", " COMM", true, false, false, false, false},
    {"lower_case", "comm", true, false, false, false, false},
    {"with_a_slash", "/Comm /Watch", true, false, false, false, true},
    {"run_together", "SETUPCOMMONTOPDEBUG", true, true, true, true, false},
    {"inside_a_longer_word", "xxwatchers", false, false, false, false, true},
    {"none", "-geometry 10x10", false, false, false, false, false},
};

class CommandLineWords : public testing::TestWithParam<WordsRow>
{
};

TEST_P(CommandLineWords, AreFoundAnywhereInTheUpperCasedLine)
{
    const WordsRow &row = GetParam();
    // Read takes the line from this object, so the test needs neither a folder nor a window.
    ClientEnvironment env;
    env.CommandLine = row.commandLine;
    const ClientCommandLine words = ClientCommandLine::Read(env);
    EXPECT_EQ(words.Comm, row.comm);
    EXPECT_EQ(words.Setup, row.setup);
    EXPECT_EQ(words.OnTop, row.onTop);
    EXPECT_EQ(words.Debug, row.debug);
    EXPECT_EQ(words.Watch, row.watch);
}

// The row's name becomes part of the test's name, so it must be unique in the table and free of
// blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Rows, CommandLineWords, testing::ValuesIn(wordsRows),
                         [](const auto &info) { return std::string(info.param.name); });

struct MissingRow
{
    const char *name;
    // True means that the setting is missing, not that it is present.
    bool user, password, entry;
    const char *text;
};

// The last two parts are joined by "en" and earlier ones by a comma: three parts give "a, b en c",
// two give "a en b". A part that is not missing leaves no trace, so user and entry are joined
// directly.
const MissingRow missingRows[] = {
    {"all_three", true, true, true, " gebruikersnaam, wachtwoord en inbel verbinding"},
    {"user_and_password", true, true, false, " gebruikersnaam en wachtwoord"},
    {"password_only", false, true, false, " wachtwoord"},
    {"entry_only", false, false, true, " inbel verbinding"},
    {"user_and_entry", true, false, true, " gebruikersnaam en inbel verbinding"},
};

class MissingSettingsText : public testing::TestWithParam<MissingRow>
{
};

TEST_P(MissingSettingsText, NamesWhatIsMissingAfterABlank)
{
    const MissingRow &row = GetParam();
    // Filled by position: user name, password, dial entry.
    const ClientStartup::Missing missing{row.user, row.password, row.entry};
    EXPECT_EQ(ClientStartup::MissingText(missing), row.text);
    // The leading blank of the text separates it from "uw", and the message brings its own blank
    // behind it. For password_only this reads "U dient uw wachtwoord nog in te stellen".
    EXPECT_EQ(ClientStartup::FirstMessage(missing),
              QString("U dient uw") + row.text +
                  " nog in te stellen in het programma.\n\nKlik op OK om dit eerst te doen.");
}

INSTANTIATE_TEST_SUITE_P(Rows, MissingSettingsText, testing::ValuesIn(missingRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StartWindow, LoadRegistersTheProgramShowsTheVersionAndMakesItsFolderCurrent)
{
    auto r = run("");
    frmManual window(r->main);
    window.Form_Load();

    EXPECT_EQ(window.windowTitle(), "Handmatig Opstarten");
    EXPECT_EQ(window.LblVersion->text(), "Versie 2.1.4");
    EXPECT_EQ(r->settings.VersionText, "2.1.4");
    EXPECT_TRUE(window.isVisible());
    // The current path is reported with links resolved, so the temporary folder is resolved too
    // before the comparison.
    EXPECT_EQ(QDir::currentPath(), QDir(dir.path()).canonicalPath());
    // A separate object on the default registry file, so the check does not depend on the one the
    // window used.
    const Registry registry(registryPath());
    // Unlike the current path, this is the folder exactly as the run was given it, with no links
    // resolved.
    EXPECT_EQ(registry.readString(Registry::Root::LocalMachine, kAppPaths, "path"), dir.path());
    EXPECT_EQ(registry.readString(Registry::Root::LocalMachine, kAppPaths, ""),
              dir.path() + "/kdxclient");
    // The controls are looked up by object name, so renaming one breaks this even if the window
    // looks the same.
    for (const char *name : {"Label1", "Picture3", "CmdSetup", "CmdComm", "CmdCancel", "Timer1"})
        EXPECT_NE(window.findChild<QObject *>(name), nullptr) << name;
    EXPECT_FALSE(window.Picture3->pixmap().isNull());
}

TEST_F(StartWindow, AnUnwritableRegistryDoesNotStopTheStart)
{
    // A registry file below a plain file can be neither read nor written, also by root.
    writeSettings("boer", canary::kClientPassword);
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("plain"), "x"));
    const QString blocked = dir.filePath("plain/registry.ini");
    auto r = run("");
    frmManual window(r->main, blocked);
    window.Form_Load();
    ASSERT_TRUE(waitFor([&] { return !window.Timer1->isActive(); }));
    EXPECT_TRUE(window.isVisible());
    // The settings are complete and raise no box of their own, so a box here would come from the
    // failed registry access.
    EXPECT_TRUE(r->boxes.shown.empty());
    // The ini file was still read, so the start went on past the registry.
    EXPECT_EQ(r->settings.Username, "boer");
}

TEST(RunningInstance, ALaterStartFindsTheRunningOneAndAsksItToComeForward)
{
    RunningInstance first("KDXClient");
    ASSERT_TRUE(first.Acquire());
    int asked = 0;
    // Counted and not just flagged, so that a request delivered twice would show in the number.
    QObject::connect(&first, &RunningInstance::ActivationRequested, &first, [&] { ++asked; });

    RunningInstance second("KDXClient");
    EXPECT_FALSE(second.Acquire());
    EXPECT_TRUE(second.ActivateRunning());
    // The request may be delivered only when events run, so the count is awaited and not read at
    // once.
    EXPECT_TRUE(waitFor([&] { return asked == 1; }));

    // Once the name is free there is nobody left to activate, and the object that was refused
    // before can take the name itself.
    first.Release();
    EXPECT_FALSE(second.ActivateRunning());
    EXPECT_TRUE(second.Acquire());
}

TEST_F(StartWindow, ASecondInstanceEndsAtOnceWithoutReadingOrWritingAnything)
{
    auto first = run("");
    frmManual running(first->main);
    running.Form_Load();
    // Both windows report their end to the same member, so it has to be empty before the second
    // one starts.
    ASSERT_FALSE(ended);
    // The first start left its traces. They are removed so that a registry file found afterwards
    // can only come from the second start.
    QFile::remove(registryPath());
    QDir(dir.filePath("log")).removeRecursively();

    QTemporaryDir otherFolder;
    // A different program folder and COMM on the line: neither lets a second instance through
    // while the first window is alive.
    ClientRun second(otherFolder.path(), "COMM");
    frmManual window(second.main);
    window.Form_Load();
    EXPECT_EQ(ended, ClientOutcome::AlreadyRunning);
    EXPECT_FALSE(window.Timer1->isActive());
    EXPECT_FALSE(QFileInfo::exists(registryPath()));
    EXPECT_TRUE(QDir(otherFolder.path()).isEmpty());
    // A normal load fills in the version, so an empty text shows that this one stopped before that
    // step.
    EXPECT_TRUE(second.settings.VersionText.isEmpty());
}

// A data folder shared with another account, whose store for this program folder was there
// first with its settings open to all: the start says why in a box and ends, reading and
// writing nothing there, also under COMM.
TEST_F(StartWindow, AStoreThatAnotherAccountMadeFirstEndsTheStartWithWhy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << testsupport::kNeedsRootToGiveAway;
    const QString program = dir.filePath("program");
    ASSERT_TRUE(testsupport::writeFile(program + "/kdxclient.ini", "[Server]\r\n"));
    ASSERT_TRUE(testsupport::giveToAnotherAccount(program));
    const QString stores = qEnvironmentVariable("XDG_DATA_HOME") + "/VirtualStore";
    // The store repeats the resolved program path below the common folder: a program in
    // /tmp/x/program has its store in VirtualStore/tmp/x/program. The program folder must exist by
    // now, because canonicalFilePath gives an empty string for a missing path.
    const QString own = stores + QFileInfo(program).canonicalFilePath();
    ASSERT_TRUE(testsupport::writeFile(own + "/kdxclient.ini",
                                       "[Server]\r\nUsername=buurman\r\n[Locations]\r\n"
                                       "InDir=/elders\r\n"));
    // Others may read and write the file, so missing access rights are no reason for the refusal;
    // the owner is.
    ASSERT_TRUE(QFile::setPermissions(own + "/kdxclient.ini", QFile::ReadOwner | QFile::WriteOwner |
                                                                  QFile::ReadOther |
                                                                  QFile::WriteOther));
    ASSERT_TRUE(testsupport::giveToAnotherAccount(stores));
    // Taken after all preparations, so a later difference can only come from the start itself.
    const QStringList found = testsupport::tree(stores);
    const QString current = QDir::currentPath();

    for (const char *commandLine : {"", "COMM"}) {
        // Without this the code from the first round would satisfy the check in the second.
        ended.reset();
        ClientRun r(program, commandLine);
        frmManual window(r.main);
        window.Form_Load();

        EXPECT_EQ(ended, ClientOutcome::Failed) << commandLine;
        EXPECT_EQ(r.boxes.Prompts(),
                  QStringList{"Uw eigen map voor de bestanden van het programma in " +
                              QFileInfo(program).canonicalFilePath() + " wordt niet gebruikt: " +
                              stores + " is van een ander account. Laat " + stores +
                              " weghalen of hernoemen, zo nodig door de beheerder; dan wordt een "
                              "nieuwe map gemaakt."})
            << commandLine;
        EXPECT_FALSE(window.Timer1->isActive());
        EXPECT_TRUE(r.settings.Username.isEmpty());
        // A normal load would have made the program folder current by now.
        EXPECT_EQ(QDir::currentPath(), current);
        EXPECT_EQ(testsupport::tree(stores), found);
    }
}

// One start through the settings check, with the settings dialog and the session window
// standing in as the test gives them.
struct CheckRow
{
    const char *name;
    const char *commandLine;
    const char *user, *password; // in the settings file at start
    // What the third route answers, both at the first check and after the dialog has closed.
    bool entryMissing;
    const char *enteredPassword; // what the user enters in the settings dialog; nullptr: none
    const char *firstMessage;    // nullptr: none
    const char *secondMessage;   // nullptr: none
    // Expected only under COMM and with complete settings; by hand the start window waits for the
    // user.
    bool sessionLoaded;
    bool ends;
};

// A password of two blanks counts as missing: that row gets the first box, the dialog fills in a
// password, the second check passes and the session loads. If something is still missing, a second
// box follows; the run then ends under COMM, while by hand the window stays open. The first
// message is compared by its beginning, the second in full.
const CheckRow checkRows[] = {
    {"complete_by_hand", "", "boer", canary::kClientPassword, false, nullptr, nullptr, nullptr,
     false, false},
    {"complete_comm", " COMM", "boer", canary::kClientPassword, false, nullptr, nullptr, nullptr,
     true, false},
    {"password_entered_in_dialog_comm", "COMM", "boer", "  ", false, canary::kClientPassword,
     "U dient uw wachtwoord nog", nullptr, true, false},
    {"still_missing_comm_ends", "COMM", "", "", false, nullptr, "U dient uw gebruikersnaam en",
     "U heeft niet alle benodigde gegevens ingevoerd.\n\nHet programma wordt afgesloten.", false,
     true},
    {"still_missing_by_hand_stays", "", "", canary::kClientPassword, false, nullptr,
     "U dient uw gebruikersnaam nog", "U heeft niet alle benodigde gegevens ingevoerd.", false,
     false},
    {"dial_entry_missing", "", "boer", canary::kClientPassword, true, nullptr,
     "U dient uw inbel verbinding nog", "U heeft niet alle benodigde gegevens ingevoerd.", false,
     false},
};

// StartWindow is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class SettingsCheck : public StartWindow, public testing::WithParamInterface<CheckRow>
{
};

TEST_P(SettingsCheck, AsksForTheMissingSettingsAndGoesOnOrEnds)
{
    const CheckRow &row = GetParam();
    writeSettings(row.user, row.password);
    auto r = run(row.commandLine);
    frmManual window(r->main);
    int setupOpened = 0;
    bool sessionLoaded = false;
    const QByteArray iniAtStart = testsupport::readFile(dir.filePath("kdxclient.ini"));
    // In order: open the settings dialog, load the session window, tell whether the dial entry is
    // missing.
    window.SetRoutes({[&] {
                          ++setupOpened;
                          // The window must raise this flag before it opens the dialog, since
                          // closing the dialog is what lowers it.
                          EXPECT_TRUE(r->settings.SetupWait);
                          // Also false under COMM at this point; it becomes true only in the rows
                          // where the session is loaded.
                          EXPECT_FALSE(r->settings.StartedByCommand);
                          // The dialog closes later, after the user has typed.
                          QTimer::singleShot(0, &window, [&] {
                              if (row.enteredPassword)
                                  r->settings.Password = row.enteredPassword;
                              // The dialog lowers the flag and then reports back, after which the
                              // settings are checked a second time.
                              r->settings.SetupWait = false;
                              window.ReturnFromWindow();
                          });
                      },
                      [&] { sessionLoaded = true; }, [&] { return row.entryMissing; }});
    window.Form_Load();
    // Looked at before the timer has ticked: any command line in this table starts with the window
    // hidden.
    EXPECT_EQ(window.isVisible(), QString(row.commandLine).isEmpty());
    // The whole check runs inside the timer's tick, the dialog's wait included.
    ASSERT_TRUE(waitFor([&] { return !window.Timer1->isActive(); }));

    std::vector<QString> prompts;
    for (const auto &box : r->boxes.shown) {
        prompts.push_back(box.prompt);
        EXPECT_EQ(box.title, "Instellingen niet compleet");
    }
    // Stops the test on a mismatch, because the lines below index the list. A row with only a
    // first message expects 1 + 0 = 1 box.
    ASSERT_EQ(prompts.size(), size_t(row.firstMessage ? 1 : 0) + (row.secondMessage ? 1 : 0));
    if (row.firstMessage) {
        EXPECT_TRUE(prompts[0].startsWith(row.firstMessage)) << prompts[0].toStdString();
        EXPECT_EQ(r->boxes.shown[0].style, MessageBoxes::Information);
        // Also holds for rows with a second message: the dialog is not offered again.
        EXPECT_EQ(setupOpened, 1);
    }
    if (row.secondMessage) {
        EXPECT_EQ(prompts[1], row.secondMessage);
        EXPECT_EQ(r->boxes.shown[1].style, MessageBoxes::Critical);
    }
    EXPECT_EQ(sessionLoaded, row.sessionLoaded);
    EXPECT_EQ(r->settings.StartedByCommand, row.sessionLoaded);
    EXPECT_EQ(ended.has_value(), row.ends);
    // Where neither a session nor an end follows, the start window is all the user has left, so it
    // must be visible.
    if (!row.sessionLoaded && !row.ends) {
        EXPECT_TRUE(window.isVisible());
    }
    EXPECT_TRUE(window.isEnabled());
    // Only closing the start window writes the settings.
    EXPECT_EQ(testsupport::readFile(dir.filePath("kdxclient.ini")), iniAtStart);
}

INSTANTIATE_TEST_SUITE_P(Rows, SettingsCheck, testing::ValuesIn(checkRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StartWindow, SetupOnTheCommandLineSkipsTheCheckAndClosingTheDialogEndsTheRun)
{
    auto r = run("SETUP COMM");
    frmManual window(r->main);
    int setupOpened = 0;
    bool sessionLoaded = false;
    // No settings were written and the entry is reported missing, so the check would certainly
    // raise a box if it ran.
    window.SetRoutes({[&] { ++setupOpened; }, [&] { sessionLoaded = true; }, [] { return true; }});
    window.Form_Load();
    ASSERT_TRUE(waitFor([&] { return !window.Timer1->isActive(); }));
    // Both windows are open at once; incomplete settings are not mentioned.
    EXPECT_EQ(setupOpened, 1);
    EXPECT_TRUE(sessionLoaded);
    EXPECT_TRUE(r->boxes.shown.empty());
    EXPECT_TRUE(r->settings.StartedByCommand);
    EXPECT_TRUE(r->settings.SetupWait);
    EXPECT_FALSE(window.isVisible());
    // Stands for closing the dialog. Here it ends the run with code 0, although the session window
    // was loaded.
    window.ReturnFromWindow();
    EXPECT_EQ(ended, 0);
}

TEST_F(StartWindow, WithoutRoutesItStaysAsItIs)
{
    writeSettings("boer", canary::kClientPassword);
    auto r = run("");
    frmManual window(r->main);
    window.Form_Load();
    ASSERT_TRUE(waitFor([&] { return !window.Timer1->isActive(); }));

    window.CmdSetup->click();
    EXPECT_TRUE(window.isVisible());
    // With no dialog to open there is nothing that would lower the flag again, so the click must
    // not raise it.
    EXPECT_FALSE(r->settings.SetupWait);
    window.CmdComm->click();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(r->boxes.shown.empty());
    EXPECT_FALSE(ended);
}

TEST_F(StartWindow, AfsluitenWritesTheSettingsAndEnds)
{
    writeSettings("boer", canary::kClientPassword);
    auto r = run("");
    frmManual window(r->main);
    window.Form_Load();
    ASSERT_TRUE(waitFor([&] { return !window.Timer1->isActive(); }));
    // Changed in memory only, so finding this name in the file later proves that closing wrote it.
    r->settings.Username = "akker";
    window.CmdCancel->click();
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(readText(dir.filePath("kdxclient.ini")).contains("Username=akker"));
}
