/*
 * Drives the client's settings dialog through its real controls, along with the windows it opens
 * and the start window that leads to it. A test usually writes a settings file, calls open(),
 * which loads that file into the dialog, works the controls, and then looks at three places: the
 * settings in memory, the file read anew, and the recorded message boxes. The fixture also counts
 * how often the dialog reported its closing and catches a request to end the program. The order
 * matters: the file and the installation's commands have to be in place before open(). Most suites
 * run one test body over a table of rows, so a new case is usually a new row.
 */
#include "client/base/ClientExit.h"
#include "client/base/ClientOutcome.h"
#include "client/base/ClientSettingsFile.h"
#include "client/windows/ControlFamilies.h"
#include "client/windows/FormControl.h"
#include "client/windows/SetupRoute.h"
#include "client/windows/frmFileLocations.h"
#include "client/windows/frmLog.h"
#include "client/windows/frmManual.h"
#include "client/windows/frmRas.h"
#include "client/windows/frmSetup.h"
#include "tests/client/transport/DialupTestSupport.h"
#include "tests/client/windows/HoverToolTip.h"
#include "tests/client/windows/TimeOutCases.h"
#include "tests/support/Canary.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FullDisk.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <vector>

using namespace dialuptest;
using basetest::NetFixture;
using basetest::readText;

namespace {

QStringList items(QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// The settings dialog of a client run in a temporary program folder, over a fake ppp world and
// a network state the test sets.
class SetupDialog : public testing::Test, public EngineSetup
{
protected:
    // The command line decides what kind of run the client believes it is in. It is empty here;
    // the unattended run at the end passes its own.
    explicit SetupDialog(const QString &commandLine = QString()) : EngineSetup(commandLine) {}

    void SetUp() override { ppp.addPeer(Entry(), "user kdx\n"); }
    // The start window makes the program folder current.
    void TearDown() override { QDir::setCurrent(m_startFolder); }

    // The settings file as an earlier run left it.
    void writeFile(const std::function<void(ClientSettings &)> &change)
    {
        // A separate run on the same folder does the writing, so run.settings stays untouched. The
        // file is read first, so whatever the change leaves alone keeps its earlier value: a
        // second call that sets just the user name preserves the password.
        basetest::ClientRun writer(program.path());
        ClientSettingsFile(writer.main).ReadIniFile();
        change(writer.settings);
        ClientSettingsFile(writer.main).WriteIniFile();
    }
    ClientSettings fileSettings()
    {
        // Reads with a fresh run, so that a test sees what reached the disk and not what
        // run.settings still has in memory.
        basetest::ClientRun reader(program.path());
        ClientSettingsFile(reader.main).ReadIniFile();
        return reader.settings;
    }
    QString iniPath() const { return program.filePath("kdxclient.ini"); }

    // Builds, loads and shows the dialog. The argument tells whether dial-up networking is
    // installed. A second call replaces the dialog, so a reference from an earlier call may not be
    // used any more.
    frmSetup &open(bool installed = true)
    {
        // The engine comes first because the dialog is given a reference to it.
        m_engine = engine(FakePpp::Dial::Up, 5000, installed);
        m_dialog = std::make_unique<frmSetup>(
            run.main, *m_engine, installation, [this] { ++returned; },
            modIsNetConnect(net.sources));
        // Left empty, the option makes the dialog ask the desktop itself, which the hidden-run
        // rows without a notification area need.
        if (trayAvailable)
            m_dialog->SetTrayAvailable(*trayAvailable);
        m_dialog->Form_Load();
        m_dialog->show();
        QApplication::processEvents();
        return *m_dialog;
    }
    void activate()
    {
        // Focus moves have their effect in the active window, so tests that enter or leave a box
        // call this first. A failed assertion here ends just this function, not the test.
        m_dialog->activateWindow();
        ASSERT_TRUE(testsupport::waitFor([&] { return m_dialog->isActiveWindow(); }, 30000));
    }

    // Starts on a local network; tests rewrite it to bring up a modem connection or to take all
    // connections away.
    NetFixture net = NetFixture::Lan();
    // A desktop with a notification area, unless the test asks the desktop it runs on.
    std::optional<bool> trayAvailable = true;
    // Filled with a command before open() by the tests of "Configureren...". Without one, the
    // dialog looks for what the desktop offers.
    ClientInstallation installation;
    // Counts the dialog's reports that it was closed for good. Hiding it behind the dial-up dialog
    // must not raise it.
    int returned = 0;
    std::optional<int> ended;
    // Takes the exit code in place of a real exit, so that the test can go on and look at it. An
    // empty option means the program was not asked to end.
    ClientExit::ScopedHandler handler{[this](int code) { ended = code; }};
    std::unique_ptr<clsRas> m_engine;
    // Declared after the engine, and so destroyed before it: the dialog never outlives the engine
    // it refers to.
    std::unique_ptr<frmSetup> m_dialog;

private:
    // Taken when the fixture is built, before a start window can change the current folder.
    // TearDown goes back to it, so the next test does not start in this one's folder.
    QString m_startFolder = QDir::currentPath();
};

} // namespace

// One settings file and one state of the machine, with what the dialog should show for them.
struct LoadRow
{
    const char *name;
    // As stored in the file: -1 detects, 0 is the network, 1 the modem. The list has another
    // order, with detection last at index 2, so -1 in the file gives 2 in "chosen".
    qint32 connectionType;
    bool modem;     // the connection runs over ppp0; otherwise over the local network
    bool installed; // dial-up networking
    // An index in the list; -1 means that nothing is selected, as for the stored value 7, which no
    // entry stands for.
    int chosen;
    const char *modemText;
    const char *detectText;
    bool hangUpShown;
};

// The hang-up box belongs to a modem connection, chosen or detected. With -1 stored it shows while
// ppp0 is the connection and stays away on the LAN. In the row "network" it is hidden although
// ppp0 is up, because the choice counts before the state. The detection entry names the present
// connection whatever is chosen.
const LoadRow loadRows[] = {
    {"detect_over_a_modem", -1, true, true, 2, "Via Modem", "Automatisch detecteren (Modem)", true},
    {"detect_over_the_network", -1, false, true, 2, "Via Modem", "Automatisch detecteren (LAN)",
     false},
    {"modem_without_dial_up", 1, false, false, 1, "Via Modem (zonder Ras)",
     "Automatisch detecteren (LAN)", true},
    {"network", 0, true, true, 0, "Via Modem", "Automatisch detecteren (Modem)", false},
    {"unknown_value", 7, false, true, -1, "Via Modem", "Automatisch detecteren (LAN)", false},
};

class SetupLoad : public SetupDialog, public testing::WithParamInterface<LoadRow>
{
};

TEST_P(SetupLoad, ShowsWhatTheSettingsFileHolds)
{
    const LoadRow &row = GetParam();
    writeFile([&](ClientSettings &s) {
        s.Username = "boer";
        s.Password = QLatin1String(canary::kClientPassword);
        s.ConnectionType = row.connectionType;
        s.TimeOut = 45;
        s.RasAutoDisconnect = true;
        s.Passive = false;
        s.CommInSystray = true;
    });
    if (row.modem)
        net.Write(NetFixture::ModemInterfaces(), true);
    // A name in memory that differs from the file's. The box must show "boer", which proves that
    // opening reads the file again.
    run.settings.Username = "niet uit het bestand";

    frmSetup &dialog = open(row.installed);
    EXPECT_EQ(dialog.windowTitle(), "Instellingen communicatie via internet");
    EXPECT_EQ(items(dialog.lstConnectionType),
              QStringList({"Via LAN (Local Area Network)", row.modemText, row.detectText}));
    EXPECT_EQ(dialog.lstConnectionType->currentIndex(), row.chosen);
    EXPECT_EQ(dialog.chkRasAutoDisconnect->isVisible(), row.hangUpShown);
    EXPECT_EQ(dialog.TxtSrvrUr->text(), "boer");
    EXPECT_EQ(dialog.TxtSrvrPwd->text(), QLatin1String(canary::kClientPassword));
    EXPECT_EQ(dialog.TxtSrvrPwd->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.TxtTimeOut->text(), "45");
    EXPECT_TRUE(dialog.chkRasAutoDisconnect->isChecked());
    EXPECT_FALSE(dialog.chkPassive->isChecked());
    EXPECT_TRUE(dialog.chkCommInSystray->isChecked());
    testsupport::keepScreenshot(&dialog, QStringLiteral("frmSetup-") + row.name);
}

INSTANTIATE_TEST_SUITE_P(Rows, SetupLoad, testing::ValuesIn(loadRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SetupDialog, TheHangUpChoiceFollowsTheEntryAndDetectionFollowsTheConnection)
{
    writeFile([](ClientSettings &s) { s.ConnectionType = -1; });
    // The fixture starts on a LAN, so detection finds no modem and the hang-up box starts out
    // hidden.
    frmSetup &dialog = open();
    EXPECT_FALSE(dialog.chkRasAutoDisconnect->isVisible());
    dialog.lstConnectionType->setCurrentIndex(SetupChoices::ViaModem);
    EXPECT_TRUE(dialog.chkRasAutoDisconnect->isVisible());
    dialog.lstConnectionType->setCurrentIndex(SetupChoices::ViaLan);
    EXPECT_FALSE(dialog.chkRasAutoDisconnect->isVisible());

    // While the dialog shows, its poll names the connection there is now; hidden, it stops.
    dialog.lstConnectionType->setCurrentIndex(SetupChoices::Detect);
    EXPECT_TRUE(dialog.tmrConnection->isActive());
    net.Write(NetFixture::ModemInterfaces(), true);
    // The text changes on a tick of the dialog's timer, not at the moment the network does, hence
    // the wait. The entry keeps its place at index 2 and just its text changes.
    EXPECT_TRUE(testsupport::waitFor([&] {
        return dialog.lstConnectionType->itemText(2) == "Automatisch detecteren (Modem)";
    })) << dialog.lstConnectionType->itemText(2).toStdString();
    // With no interface left there is nothing to name, and the part between brackets disappears.
    net.Write({}, true);
    EXPECT_TRUE(testsupport::waitFor([&] {
        return dialog.lstConnectionType->itemText(2) == "Automatisch detecteren";
    })) << dialog.lstConnectionType->itemText(2).toStdString();
    dialog.hide();
    EXPECT_FALSE(dialog.tmrConnection->isActive());
}

class SetupTimeOut : public SetupDialog, public testing::WithParamInterface<TimeOutRow>
{
};

TEST_P(SetupTimeOut, LeavingTheBoxCorrectsItAndWarnsOutsideTenToTwoHundred)
{
    const TimeOutRow &row = GetParam();
    frmSetup &dialog = open();
    activate();
    // The check hangs on leaving the box, so it has to have the focus first. Setting the text
    // alone does nothing; moving on to the user name sets off the correction and the warning.
    dialog.TxtTimeOut->setFocus(Qt::TabFocusReason);
    dialog.TxtTimeOut->setText(row.typed);
    dialog.TxtSrvrUr->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(dialog.TxtTimeOut->text(), row.shown);
    if (row.warned) {
        ASSERT_EQ(run.boxes.shown.size(), 1u);
        EXPECT_EQ(run.boxes.shown[0].prompt,
                  "De ingevoerde waarde is onjuist.\n\nWaarde moet tussen 10 en 200 liggen.");
        EXPECT_EQ(run.boxes.shown[0].style, MessageBoxes::Exclamation);
        EXPECT_EQ(run.boxes.shown[0].title, ""); // the program's title
    } else {
        EXPECT_TRUE(run.boxes.shown.empty());
    }
    EXPECT_TRUE(dialog.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Rows, SetupTimeOut, testing::ValuesIn(timeOutRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SetupDialog, TextBoxesSelectTheirWholeTextOnGettingTheFocus)
{
    frmSetup &dialog = open();
    activate();
    // The time-out comes last on purpose: going on from it with "twaalf" inside would set off its
    // correction and a warning.
    for (QLineEdit *box : {dialog.TxtSrvrUr, dialog.TxtSrvrPwd, dialog.TxtTimeOut}) {
        // The focus is put elsewhere first, otherwise setting it on the box would be no change and
        // no focus event would come.
        dialog.cmdOK->setFocus(Qt::TabFocusReason);
        box->setText("twaalf");
        box->deselect();
        // A QLineEdit selects its text by itself when reached with Tab, but not with the mouse.
        // With the mouse as the reason, the selection can come from the dialog alone.
        box->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(testsupport::waitFor([&] { return box->selectedText() == "twaalf"; }, 30000))
            << box->objectName().toStdString();
    }
}

// One way of closing the dialog, with what it should do to the file and to the run.
struct CloseRow
{
    const char *name;
    bool startedByCommand;
    // Apart from "close" this is an object name, which the test looks up to find the button.
    const char *how; // the button pressed, or "close" for the window's close box
    bool writes;
    bool ends;
};

// Two questions are kept apart: OK writes and the other ways do not; a run started by a command
// ends, and any other returns to the window that opened the dialog.
const CloseRow closeRows[] = {
    {"ok", false, "cmdOK", true, false},
    {"ok_under_setup", true, "cmdOK", true, true},
    {"cancel", false, "cmdCancel", false, false},
    {"cancel_under_setup", true, "cmdCancel", false, true},
    {"close_box", false, "close", false, false},
};

class SetupClose : public SetupDialog, public testing::WithParamInterface<CloseRow>
{
};

TEST_P(SetupClose, OkWritesTheFileCancelWritesNothingAndASetupRunEnds)
{
    const CloseRow &row = GetParam();
    writeFile([](ClientSettings &s) {
        s.Username = "boer";
        s.Password = QLatin1String(canary::kPlaceholderPassword);
        s.ConnectionType = 0;
        s.TimeOut = 60;
        s.RasAutoDisconnect = false;
        s.RasNoCheckDisconnect = false;
    });
    // Kept as bytes, so that even a rewrite with the same values in another form would show after
    // Cancel.
    const QByteArray before = testsupport::readFile(iniPath());
    frmSetup &dialog = open();
    // These are set after open(), because opening reads the file into run.settings and could
    // replace what was put there earlier.
    run.settings.StartedByCommand = row.startedByCommand;
    run.settings.SetupWait = true;
    // As the log viewer keeps the mail settings: in memory until the file is written.
    run.settings.SMTPServer = "smtp.boer.nl";

    dialog.TxtSrvrUr->setText("akker");
    dialog.TxtSrvrPwd->setText(QLatin1String(canary::kClientTypedPassword));
    dialog.lstConnectionType->setCurrentIndex(SetupChoices::ViaModem);
    dialog.chkRasAutoDisconnect->setChecked(true);
    dialog.TxtTimeOut->setText("120");
    dialog.chkPassive->setChecked(true);
    if (QString(row.how) == "close")
        dialog.close();
    else
        dialog.findChild<QPushButton *>(row.how)->click();

    if (row.writes) {
        const ClientSettings stored = fileSettings();
        EXPECT_EQ(stored.Username, "akker");
        EXPECT_EQ(stored.Password, QLatin1String(canary::kClientTypedPassword));
        // The list's modem entry is stored as 1; the file started at 0, so the value must have
        // come from the dialog.
        EXPECT_EQ(stored.ConnectionType, 1);
        EXPECT_EQ(stored.TimeOut, 120);
        EXPECT_TRUE(stored.RasAutoDisconnect);
        // The test never touches this setting directly. It was written as false and becomes true
        // along with the hang-up box, so OK derives both from that one box.
        EXPECT_TRUE(stored.RasNoCheckDisconnect);
        EXPECT_TRUE(stored.Passive);
        EXPECT_EQ(stored.SMTPServer, "smtp.boer.nl");
        // The password is stored enciphered only.
        EXPECT_FALSE(readText(iniPath()).contains(QLatin1String(canary::kClientTypedPassword)));
    } else {
        EXPECT_EQ(testsupport::readFile(iniPath()), before);
    }
    if (row.ends) {
        // OK and Cancel both end a command's run with code 0; the code does not tell them apart.
        EXPECT_EQ(ended, 0);
        // A cancelled run ends before it takes anything over.
        if (!row.writes) {
            EXPECT_EQ(run.settings.Username, "boer");
        }
    } else {
        EXPECT_FALSE(ended);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(returned, 1);
        // Set to true above. Closing has to clear it, as it marks that the settings dialog is
        // still being waited for.
        EXPECT_FALSE(run.settings.SetupWait);
        // After OK the settings are read back from the file.
        EXPECT_EQ(run.settings.Username, row.writes ? "akker" : "boer");
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SetupClose, testing::ValuesIn(closeRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SetupDialog, OkWithATimeOutOutOfRangeWarnsAndTakesNothingOver)
{
    writeFile([](ClientSettings &s) { s.Username = "boer"; });
    const QByteArray before = testsupport::readFile(iniPath());
    frmSetup &dialog = open();
    dialog.TxtSrvrUr->setText("akker");
    dialog.TxtTimeOut->setText("abc"); // OK from the keyboard: the box was never left
    // click() does not move the focus, so the correction that belongs to leaving the box plays no
    // part. OK has to check the time-out by itself.
    dialog.cmdOK->click();
    ASSERT_EQ(run.boxes.shown.size(), 1u);
    EXPECT_TRUE(run.boxes.shown[0].prompt.startsWith("De ingevoerde waarde is onjuist."));
    // Text that is no number becomes 10, the lower bound. The user name was changed as well but is
    // not taken over: a refusal holds for the dialog as a whole.
    EXPECT_EQ(dialog.TxtTimeOut->text(), "10");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(run.settings.Username, "boer");
    EXPECT_EQ(testsupport::readFile(iniPath()), before);
    EXPECT_EQ(returned, 0);

    // The corrected value goes through.
    dialog.cmdOK->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(fileSettings().TimeOut, 10);
    EXPECT_EQ(fileSettings().Username, "akker");
}

namespace {

// Typed as the keyboard does, one character at a time.
void type(QLineEdit *box, const QString &text)
{
    // The box takes the focus and is emptied first, so that nothing of the loaded value is left in
    // front of the typed text.
    box->setFocus(Qt::MouseFocusReason);
    box->clear();
    for (const QChar c : text) {
        // The character travels as the event's text, which is what a line edit inserts, so 'ł' and
        // '€' need no key code of their own. sendEvent delivers at once; the box is complete when
        // the function returns.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &release);
    }
}

} // namespace

// One pair of log-in values, with the warning that OK should give and the box it should point to.
struct LogInValueRow
{
    const char *name;
    const char *user;     // typed, UTF-8
    const char *password; // typed after the marker, UTF-8
    const char *warning;  // "" when OK takes them
    // The object name of the box that should have the focus after the warning; unused when the
    // values are accepted.
    const char *refusedBox;
};

// The two values have different limits. 'ł' is refused in a user name because it lies outside
// Windows-1252. '€' does belong to Windows-1252 but is still refused in a password, which has a
// narrower set. 'ë' passes in both, and the last row checks that it comes back whole from the
// file.
const LogInValueRow logInValueRows[] = {
    {"user_name_outside_windows_1252", "łukasz", "",
     "De gebruikersnaam bevat het teken 'ł', dat niet naar de KDX Server verzonden kan "
     "worden.\n\nVul de gebruikersnaam in zoals u die van KDX heeft gekregen.",
     "TxtSrvrUr"},
    {"password_outside_the_cipher", "akker", "€10",
     "Het wachtwoord bevat een teken dat niet kan worden opgeslagen. Gebruik alleen letters "
     "(a-z, A-Z), cijfers, spaties, leestekens, ë en ï.",
     "TxtSrvrPwd"},
    {"both_within_what_is_carried_whole", "jeroën", "ë", "", ""},
};

class SetupLogInValues : public SetupDialog, public testing::WithParamInterface<LogInValueRow>
{
};

// A value that the settings file or the server cannot carry whole is refused where it is
// typed: the dialog stays open on it and nothing is taken over or written.
TEST_P(SetupLogInValues, OkTakesOnlyWhatIsCarriedWhole)
{
    const LogInValueRow &row = GetParam();
    writeFile([](ClientSettings &s) {
        s.Username = "boer";
        s.Password = QLatin1String(canary::kPlaceholderPassword);
    });
    const QByteArray before = testsupport::readFile(iniPath());
    frmSetup &dialog = open();
    activate();
    // The marker comes in front of the row's own characters. In the first row it is the whole
    // password, so that the user name alone is at fault there.
    const QString password =
        QLatin1String(canary::kRefusedPassword) + QString::fromUtf8(row.password);
    type(dialog.TxtSrvrUr, QString::fromUtf8(row.user));
    type(dialog.TxtSrvrPwd, password);
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);

    if (*row.warning) {
        // All prompts are joined before the comparison, so a second, unexpected box makes the test
        // fail and its text appears in the message.
        ASSERT_EQ(run.boxes.Prompts().join(" / ").toStdString(), row.warning);
        EXPECT_EQ(run.boxes.shown[0].style, MessageBoxes::Exclamation);
        EXPECT_EQ(run.boxes.shown[0].title, ""); // the program's title
        EXPECT_TRUE(dialog.isVisible());
        // Typing ended in the password box and the click went to OK, so for a refused user name
        // the dialog itself must have brought the focus back.
        EXPECT_EQ(QApplication::focusWidget(), dialog.findChild<QLineEdit *>(row.refusedBox));
        EXPECT_EQ(returned, 0);
        EXPECT_EQ(run.settings.Username, "boer");
        EXPECT_EQ(testsupport::readFile(iniPath()), before);
    } else {
        EXPECT_TRUE(run.boxes.shown.empty()) << run.boxes.Prompts().join(" / ").toStdString();
        EXPECT_FALSE(dialog.isVisible());
        const ClientSettings stored = fileSettings();
        EXPECT_EQ(stored.Username, QString::fromUtf8(row.user));
        EXPECT_EQ(stored.Password, password);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SetupLogInValues, testing::ValuesIn(logInValueRows),
                         [](const auto &info) { return std::string(info.param.name); });

// One state of the desktop and one stored choice, with how the box looks, what it explains and
// what is saved.
struct HiddenRunRow
{
    const char *name;
    // True leaves the question to the real desktop; false keeps the fixture's answer that there is
    // a notification area.
    bool desktopAsked; // the desktop the test runs on, which has no notification area
    bool stored;
    bool shownChecked;
    bool offered;
    const char *toolTip;
    bool afterClick; // what a click on the box leaves, shown and saved at Ok
};

const char kNoTrayTip[] = "Niet beschikbaar: dit bureaublad heeft geen plaats voor een pictogram "
                          "naast het klokje, dus het venster blijft tijdens het communiceren "
                          "zichtbaar.";

// Without a notification area a stored "on" is shown as off, and OK then saves off: the row
// "stored_on" begins with true and ends with false in the file. In the last row the click lands on
// a disabled box and changes nothing.
const HiddenRunRow hiddenRunRows[] = {
    {"with_a_notification_area", false, true, true, true, "", false},
    {"without_a_notification_area_stored_on", true, true, false, false, kNoTrayTip, false},
    {"without_a_notification_area_clicked", true, false, false, false, kNoTrayTip, false},
};

class SetupHiddenRun : public SetupDialog, public testing::WithParamInterface<HiddenRunRow>
{
};

// The rule of the session window: the hidden run is chosen only where its icon can be shown,
// and the greyed box says why.
TEST_P(SetupHiddenRun, IsOfferedOnlyWhereTheIconCanBeShown)
{
    const HiddenRunRow &row = GetParam();
    writeFile([&](ClientSettings &s) { s.CommInSystray = row.stored; });
    if (row.desktopAsked) {
        // Checks the condition these rows depend on. On a desktop that does have a notification
        // area they would test something else.
        ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
        trayAvailable.reset();
    }
    frmSetup &dialog = open();
    activate();
    testsupport::keepScreenshot(&dialog, QStringLiteral("frmSetup-hidden-run-") + row.name);
    EXPECT_EQ(dialog.chkCommInSystray->isChecked(), row.shownChecked);
    EXPECT_EQ(dialog.chkCommInSystray->isEnabled(), row.offered);
    EXPECT_EQ(clientwindowstest::HoverToolTip(dialog.chkCommInSystray, *row.toolTip ? 3000 : 1000)
                  .toStdString(),
              row.toolTip);

    // On the box itself, at the caption's left: it turns the choice over where it is offered.
    QTest::mouseClick(dialog.chkCommInSystray, Qt::LeftButton, Qt::NoModifier,
                      QPoint(8, dialog.chkCommInSystray->height() / 2));
    EXPECT_EQ(dialog.chkCommInSystray->isChecked(), row.afterClick);
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // What was on show when OK was pressed is what the file gets, also where the box was greyed
    // and the user could not have changed it.
    EXPECT_EQ(fileSettings().CommInSystray, row.afterClick);
}

INSTANTIATE_TEST_SUITE_P(Rows, SetupHiddenRun, testing::ValuesIn(hiddenRunRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SetupDialog, ConfigureOpensTheDialUpDialogForAModemAndTheNetworkSettingsOtherwise)
{
    const QString record = program.filePath("netsettings.args");
    const QString tool = program.filePath("netsettings");
    // A small script stands in for the network settings. It writes its arguments to a file, so the
    // test can see that it was started and with what.
    ASSERT_TRUE(
        testsupport::writeFile(tool, "#!/bin/sh\necho \"$@\" > \"" + record.toUtf8() + "\"\n"));
    // The owner's execute permission is needed, or the script could not be started as a program.
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The first element is the program, the rest are its arguments.
    installation.InternetSettings = {tool, "--netwerk"};
    frmSetup &dialog = open();

    dialog.lstConnectionType->setCurrentIndex(SetupChoices::ViaModem);
    dialog.CmdProperties->click();
    ASSERT_NE(dialog.DialUpDialog(), nullptr);
    EXPECT_TRUE(dialog.DialUpDialog()->isVisible());
    // The settings dialog makes room while the dial-up dialog is open and comes back when that one
    // closes.
    EXPECT_FALSE(dialog.isVisible());
    testsupport::keepScreenshot(dialog.DialUpDialog(), "frmRas-from-settings");
    dialog.DialUpDialog()->close();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(returned, 0); // hidden for a while, not closed
    // The modem route must not start the network settings as well.
    EXPECT_FALSE(QFileInfo::exists(record));

    dialog.lstConnectionType->setCurrentIndex(SetupChoices::ViaLan);
    dialog.CmdProperties->click();
    ASSERT_TRUE(testsupport::waitFor([&] { return QFileInfo::exists(record); }, 30000));
    // The shell creates the file before echo fills it, so existing is not enough; the second wait
    // is for the complete line.
    ASSERT_TRUE(testsupport::waitFor([&] { return readText(record) == "--netwerk\n"; }, 30000));
    EXPECT_TRUE(dialog.isVisible());

    // A command that cannot be started gives a message box with the name of the failing routine as
    // its title. The same step shows that detection on a LAN leads to the network settings too.
    installation.InternetSettings = {program.filePath("bestaat-niet")};
    // This replaces the first dialog, so "dialog" may not be used from here on.
    frmSetup &other = open();
    other.lstConnectionType->setCurrentIndex(SetupChoices::Detect);
    other.CmdProperties->click();
    ASSERT_EQ(run.boxes.shown.size(), 1u);
    EXPECT_EQ(run.boxes.shown[0].title, "frmSetup!cmdProperties");
}

TEST_F(SetupDialog, WithoutDialUpNetworkingConfigureOpensTheNetworkSettings)
{
    const QString record = program.filePath("netsettings.args");
    const QString tool = program.filePath("netsettings");
    ASSERT_TRUE(testsupport::writeFile(tool, "#!/bin/sh\ntouch \"" + record.toUtf8() + "\"\n"));
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    installation.InternetSettings = {tool};
    // False stands for a machine without dial-up networking. "Via Modem" can still be chosen
    // there, but there is no dial-up dialog to configure.
    frmSetup &dialog = open(false);
    dialog.lstConnectionType->setCurrentIndex(SetupChoices::ViaModem);
    dialog.CmdProperties->click();
    // The missing dialog is checked at once, while the started script gets time to leave its file.
    EXPECT_EQ(dialog.DialUpDialog(), nullptr);
    EXPECT_TRUE(testsupport::waitFor([&] { return QFileInfo::exists(record); }, 30000));
}

// One desktop with the settings programs found on it, and the one that should be started.
struct DesktopRow
{
    const char *name;
    const char *desktops; // XDG_CURRENT_DESKTOP
    std::vector<const char *> installed;
    // Compared with what the script writes, its path, a space and its arguments. A program started
    // without arguments therefore ends in a space, as "nm-connection-editor " does.
    const char *started; // the program and its arguments; nullptr: none
};

class NetworkSettings : public SetupDialog, public testing::WithParamInterface<DesktopRow>
{
};

// No command of the installation's own: "Configureren..." opens the network settings that the
// desktop has, and says plainly when it has none.
TEST_P(NetworkSettings, ConfigureOpensTheDesktopsOwnOrSaysThereIsNone)
{
    const DesktopRow &row = GetParam();
    const QString bin = program.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString record = program.filePath("started");
    for (const char *name : row.installed) {
        const QString tool = bin + "/" + name;
        // Each script records the path it was started by, so the test can tell which of several
        // installed programs was chosen.
        ASSERT_TRUE(testsupport::writeFile(tool, "#!/bin/sh\necho \"$0 $*\" > \"" +
                                                     record.toUtf8() + "\"\n"));
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The search path holds just the test's own folder, so a settings program that the machine
    // really has cannot be found. The scripts still run: they name /bin/sh in full and echo is
    // built into the shell.
    testsupport::ScopedEnv path("PATH", bin);
    testsupport::ScopedEnv desktop("XDG_CURRENT_DESKTOP", row.desktops);
    frmSetup &dialog = open();
    dialog.lstConnectionType->setCurrentIndex(SetupChoices::ViaLan);
    dialog.CmdProperties->click();

    if (row.started) {
        // Waits for the line's end, as the file exists and is still empty for a moment after the
        // script starts.
        ASSERT_TRUE(testsupport::waitFor(
            [&] { return QFileInfo(record).size() > 0 && readText(record).endsWith("\n"); },
            30000));
        EXPECT_EQ(readText(record), bin + "/" + row.started + "\n");
        EXPECT_TRUE(run.boxes.shown.empty());
    } else {
        ASSERT_EQ(run.boxes.shown.size(), 1u);
        EXPECT_EQ(run.boxes.shown[0].prompt, "Op deze computer is geen programma gevonden "
                                             "waarmee de netwerkinstellingen kunnen worden "
                                             "geopend.");
        // Having no such program is a fact about the computer and not a mistake of the user, hence
        // Information where the refusals of input use Exclamation.
        EXPECT_EQ(run.boxes.shown[0].style, MessageBoxes::Information);
        EXPECT_FALSE(QFileInfo::exists(record));
    }
    EXPECT_TRUE(dialog.isVisible());
}

// The desktop's own program goes before the general connection editor. "ubuntu:GNOME" counts as
// GNOME, so one name in the list is enough. On XFCE gnome-control-center is passed over although
// it is installed, and a GNOME without its own settings falls back to the editor.
const DesktopRow desktopRows[] = {
    {"gnome",
     "ubuntu:GNOME",
     {"gnome-control-center", "nm-connection-editor"},
     "gnome-control-center network"},
    {"kde",
     "KDE",
     {"systemsettings", "nm-connection-editor"},
     "systemsettings kcm_networkmanagement"},
    {"cinnamon", "X-Cinnamon", {"cinnamon-settings"}, "cinnamon-settings network"},
    {"other_desktop_network_manager",
     "XFCE",
     {"gnome-control-center", "nm-connection-editor"},
     "nm-connection-editor "},
    {"gnome_without_its_settings", "GNOME", {"nm-connection-editor"}, "nm-connection-editor "},
    {"none", "GNOME", {}, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Rows, NetworkSettings, testing::ValuesIn(desktopRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SetupDialog, FileLocationsListTheOwnersOneBelowTheOther)
{
    writeFile([&](ClientSettings &s) {
        // Slots 0, 5 and 25 leave gaps between them. The dialog must close those up: three rows in
        // slot order, each 240 below the one before.
        s.DefaultPath[0] = {"Weer", program.filePath("weer") + "/", ""};
        s.DefaultPath[5] = {"Radar", program.filePath("radar") + "/", ""};
        s.DefaultPath[25] = {"TRV", program.filePath("inbox") + "/", "replace"};
    });
    frmSetup &dialog = open();
    // Filled while the locations dialog is open and compared after it has closed, when its labels
    // can no longer be relied on.
    struct Seen
    {
        QStringList names, locations;
        std::vector<int> tops;
        QString title;
    } seen;
    // Arranged before the click, because the click does not return until the modal dialog has been
    // closed, and closing it is the task of this callback.
    testsupport::whenModal<frmFileLocations>([&](frmFileLocations *locations) {
        ControlFamilies &families = ControlFamilies::Of(locations);
        seen.title = locations->windowTitle();
        // Looks one row further than the three expected, so a row too many would show up in the
        // lists. The first absent or hidden label ends the search.
        for (int n = 0; n < 4; ++n) {
            QWidget *name = families.Element("LblName", n);
            QWidget *location = families.Element("LblLocation", n);
            if (!name || !location || !FormControl::Visible(name))
                break;
            seen.names << *FormControl::Text(name);
            seen.locations << *FormControl::Text(location);
            seen.tops.push_back(FormControl::Top(name));
        }
        EXPECT_EQ(FormControl::Left(locations->cmdClose) + FormControl::Width(locations->cmdClose),
                  FormControl::Width(locations->picBottom) - 120);
        // The bottom strip follows the number of rows: it starts 360 below the top of the last
        // one, which is one row of 240 and a margin of 120.
        EXPECT_EQ(FormControl::Top(locations->picBottom), seen.tops.back() + 360);
        testsupport::keepScreenshot(locations, "frmFileLocations");
        locations->cmdClose->click();
    });
    dialog.CmdShowLocations->click();
    EXPECT_EQ(seen.title, "Bestandslocaties");
    EXPECT_EQ(seen.names, QStringList({"Weer", "Radar", "TRV"}));
    EXPECT_EQ(seen.locations,
              QStringList({program.filePath("weer") + "/", program.filePath("radar") + "/",
                           program.filePath("inbox") + "/"}));
    // Asserted, because the lines after it index the three positions.
    ASSERT_EQ(seen.tops.size(), 3u);
    EXPECT_EQ(seen.tops[1] - seen.tops[0], 240);
    EXPECT_EQ(seen.tops[2] - seen.tops[1], 240);
    EXPECT_TRUE(run.boxes.shown.empty());
}

namespace {

// The rightmost column of the picture, within the band, that holds a dark pixel; -1 for none.
int rightmostInk(const QImage &picture, const QRect &band)
{
    // Clipping to the picture keeps each pixel read inside it. A band wholly outside gives an
    // empty area, and the answer is then -1.
    const QRect area = band.intersected(picture.rect());
    // Goes from right to left, so the first column with a dark pixel is the answer.
    for (int x = area.right(); x >= area.left(); --x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            // qGray runs from 0 for black to 255 for white. The limit of 100 leaves out the
            // background and the paler edges of smoothed letters.
            if (qGray(picture.pixel(x, y)) < 100)
                return x;
        }
    }
    return -1;
}

// Where the text's last ink falls, counted from its label's left edge.
int inkEnd(const QLabel *like, const QString &text)
{
    // Draws the text by itself, in the same font and as wide as it asks to be. That gives the
    // place where the text ends when nothing cuts it off, to compare with the real window.
    QLabel alone(text);
    alone.setFont(like->font());
    alone.resize(alone.sizeHint());
    return rightmostInk(alone.grab().toImage(), alone.rect());
}

} // namespace

// One length of folder name, and whether the window then needs to scroll sideways.
struct WideRow
{
    const char *name;
    int folderLength; // characters
    bool scrolls;
};

class WideFolders : public SetupDialog, public testing::WithParamInterface<WideRow>
{
};

// A folder is read whole as the window draws it: where the window can be wide enough, in it;
// where not, scrolled sideways to its end.
TEST_P(WideFolders, FileLocationsDrawEveryFolderToItsEnd)
{
    const WideRow &row = GetParam();
    QString folder = program.filePath("Tarvola/");
    // Parts of five characters are added until at most six are lacking, the length of "InBox/".
    // For 70 the loop stops between 64 and 68 and the folder ends up between 70 and 74 long,
    // unless the program folder is longer by itself.
    while (folder.size() < row.folderLength - 6)
        folder += "deel/";
    folder += "InBox/";
    writeFile([&](ClientSettings &s) {
        // A short folder goes first, so the long one is in the second row, which is why the test
        // asks for label number 1.
        s.DefaultPath[0] = {"Weer", program.filePath("weer") + "/", ""};
        s.DefaultPath[25] = {"Corvell", folder, "replace"};
    });
    ASSERT_TRUE(QDir().mkpath(folder));
    frmSetup &dialog = open();
    struct Seen
    {
        QString text;
        // Starts at -1, which no drawn text can match: should the dialog never open, the
        // comparisons fail.
        int drawnTo = -1, expectedTo = 0, viewportRight = 0;
        bool scrollBar = false;
        int width = 0;
    } seen;
    testsupport::whenModal<frmFileLocations>([&](frmFileLocations *locations) {
        auto *label =
            qobject_cast<QLabel *>(ControlFamilies::Of(locations).Element("LblLocation", 1));
        ASSERT_NE(label, nullptr);
        seen.text = label->text();
        // The rows' own area, where they have one.
        auto *area = locations->findChild<QScrollArea *>();
        if (QScrollBar *bar = area ? area->horizontalScrollBar() : nullptr) {
            seen.scrollBar = bar->isVisible();
            // Scrolls to the far end, since the end of the folder is what is measured. Without
            // anything to scroll the maximum is 0 and nothing moves. The events are processed so
            // that the new position is in force before measuring.
            bar->setValue(bar->maximum());
            QApplication::processEvents();
        }
        // Taken after scrolling, because that shifts the label within the window. Everything below
        // is in the window's own coordinates.
        const QRect band(label->mapTo(locations, QPoint(0, 0)), label->size());
        const QWidget *viewport = area ? area->viewport() : locations;
        // The last column that can be seen, so the width less one. The label itself may reach
        // beyond it when the area scrolls.
        seen.viewportRight = viewport->mapTo(locations, QPoint(viewport->width() - 1, 0)).x();
        seen.drawnTo = rightmostInk(locations->grab().toImage(), band);
        seen.expectedTo = band.left() + inkEnd(label, label->text());
        seen.width = locations->width();
        testsupport::keepScreenshot(locations, QString("frmFileLocations-") + row.name);
        locations->cmdClose->click();
    });
    dialog.CmdShowLocations->click();

    EXPECT_EQ(seen.text, folder);
    EXPECT_EQ(seen.scrollBar, row.scrolls);
    // A folder that is cut short ends its ink further to the left than the same text drawn alone.
    // One pixel of difference is allowed.
    EXPECT_NEAR(seen.drawnTo, seen.expectedTo, 1);
    // The true end of the text must also lie inside the visible part; together with the width
    // check below this forbids solving it with a window wider than the screen.
    EXPECT_LE(seen.expectedTo, seen.viewportRight);
    EXPECT_LE(seen.width, dialog.screen()->availableGeometry().width());
}

const WideRow wideRows[] = {
    {"wider_than_designed", 70, false},
    {"wider_than_the_screen", 300, true},
};

INSTANTIATE_TEST_SUITE_P(Rows, WideFolders, testing::ValuesIn(wideRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SetupDialog, AnEmptyOwnerTableGivesAMessageAndNoDialog)
{
    // No settings file was written, so there are no owners to list.
    frmSetup &dialog = open();
    dialog.CmdShowLocations->click(); // returns at once: nothing modal to close
    ASSERT_EQ(run.boxes.shown.size(), 1u);
    EXPECT_EQ(run.boxes.shown[0].prompt, "Er zijn geen directories aanwezig.");
    EXPECT_EQ(run.boxes.shown[0].style, MessageBoxes::Exclamation);
}

TEST_F(SetupDialog, LogsOpensTheLogViewerOverTheDialog)
{
    frmSetup &dialog = open();
    QWidget *owner = nullptr;
    QString title;
    // The callback both looks and closes; without its click on the close button the call below
    // would not return. Title and owner are copied out, since the viewer may be gone afterwards.
    testsupport::whenModal<frmLog>([&](frmLog *log) {
        owner = log->parentWidget();
        title = log->windowTitle();
        log->cmdClose->click();
    });
    dialog.CmdShowLogs->click();
    EXPECT_EQ(owner, &dialog);
    EXPECT_EQ(title, "Logbestanden");
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(SetupDialog, TheStartWindowOpensItAndShowsItselfAgainWhenItCloses)
{
    writeFile([](ClientSettings &s) {
        s.Username = "boer";
        s.Password = QLatin1String(canary::kClientPassword);
    });
    // This test does not use open(): the route builds the dialog, so the way from the start window
    // and back is part of what is tested.
    m_engine = engine(FakePpp::Dial::Up);
    frmManual start(run.main);
    SetupRoute route(run.main, start, *m_engine, installation, modIsNetConnect(net.sources));
    // Installed before the start window loads, so that its button already leads to the settings
    // dialog when it is clicked.
    route.Install();
    start.Form_Load();
    // The start window's own timer has to have finished before the button is used, otherwise its
    // start and the click could mix.
    ASSERT_TRUE(testsupport::waitFor([&] { return !start.Timer1->isActive(); }));

    start.CmdSetup->click();
    ASSERT_NE(route.Dialog(), nullptr);
    EXPECT_TRUE(route.Dialog()->isVisible());
    EXPECT_FALSE(start.isVisible());
    // True for as long as the settings dialog is open, and false again as soon as it has closed.
    EXPECT_TRUE(run.settings.SetupWait);
    EXPECT_EQ(route.Dialog()->TxtSrvrUr->text(), "boer");
    testsupport::keepScreenshot(route.Dialog(), "frmSetup");

    route.Dialog()->cmdCancel->click();
    // The route lets go of the dialog when it closes. The next click therefore makes a new one,
    // which reads the file again.
    EXPECT_EQ(route.Dialog(), nullptr);
    EXPECT_TRUE(start.isVisible());
    EXPECT_FALSE(run.settings.SetupWait);
    EXPECT_FALSE(ended);

    // Opened again, it shows the file anew.
    writeFile([](ClientSettings &s) { s.Username = "akker"; });
    start.CmdSetup->click();
    ASSERT_NE(route.Dialog(), nullptr);
    EXPECT_EQ(route.Dialog()->TxtSrvrUr->text(), "akker");
    route.Dialog()->cmdOK->click();
    EXPECT_TRUE(start.isVisible());
    start.hide();
}

namespace {

// The settings dialog as an unattended run of TRV's opens it when the settings are incomplete.
class UnattendedSetup : public SetupDialog
{
protected:
    // The extra word on the command line makes this an unattended run, which starts communicating
    // without a click.
    UnattendedSetup() : SetupDialog(QStringLiteral(" COMM")) {}
};

} // namespace

// The user name and password typed in while TRV waits for the run cannot be kept: the run says
// so in its log and ends on it, so that TRV can tell the grower.
TEST_F(UnattendedSetup, SettingsThatCannotBeSavedEndTheRunOnThat)
{
    // A connection type but no user name: incomplete settings, which is what makes the run open
    // the dialog.
    writeFile([](ClientSettings &s) { s.ConnectionType = 0; });
    m_engine = engine(FakePpp::Dial::Up);
    frmManual start(run.main);
    SetupRoute route(run.main, start, *m_engine, installation, modIsNetConnect(net.sources));
    route.Install();
    // From here on a rename fails with "access denied", so this comes after the settings file has
    // been prepared. The refusal lasts until the test ends.
    fulldisk::RefuseCall refuse(faults::FaultKind::Rename, EACCES);
    // The dialog opens inside the start's check, which waits for it: the user types there.
    std::function<void()> user = [&] {
        frmSetup *dialog = route.Dialog();
        if (!dialog || !dialog->isVisible()) {
            QTimer::singleShot(10, &start, user);
            return;
        }
        QTest::keyClicks(dialog->TxtSrvrUr, "akker");
        QTest::keyClicks(dialog->TxtSrvrPwd, QLatin1String(canary::kClientTypedPassword));
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    };
    // Planned before the start window loads, because the loading waits for the dialog and nothing
    // after it would run in time to type.
    QTimer::singleShot(0, &start, user);
    start.Form_Load();
    ASSERT_TRUE(testsupport::waitFor([&] { return ended.has_value(); }, 30000));

    // Shows that a rename really was refused, so that the outcome below has the cause intended
    // here.
    EXPECT_GT(refuse.refused(), 0);
    EXPECT_EQ(ended, ClientOutcome::SettingsNotSaved);
    const QStringList errors = logLines().filter(QRegularExpression("^\\[ERROR\\] "));
    // Two errors in this order and no others: first the file that could not be saved, with the
    // reason, then the consequence that the settings are still incomplete.
    EXPECT_EQ(errors.join('\n').toStdString(),
              ("[ERROR] Instellingen niet opgeslagen: " + iniPath() +
               " (Toegang geweigerd)\n[ERROR] Instellingen niet compleet")
                  .toStdString())
        << log().toStdString();
    EXPECT_FALSE(log().contains(QLatin1String(canary::kClientTypedPassword)));
    // The old file is still in place with its empty user name: a save that fails leaves no
    // half-written settings behind.
    EXPECT_EQ(fileSettings().Username, "");
}
