/*
 * Opens the log viewer on folders of dated log files and checks its list, its scrolling, its
 * closing and what happens when a log is opened or mailed. The fixture gives the client a
 * temporary folder, and the tests write their logs there before the viewer opens, because it fills
 * its list on loading. Row controls are found by family name and a row number from 1. Programs
 * that the viewer starts are shell scripts in the one folder on the PATH. Mail goes to a local
 * SMTP script, whose stored messages are read back and compared with the log.
 */
#include "client/windows/ControlFamilies.h"
#include "client/windows/FormControl.h"
#include "client/windows/QtMessageBoxes.h"
#include "client/windows/clsHPX_ScrollFrame.h"
#include "client/windows/frmLog.h"
#include "client/windows/frmSMTP.h"
#include "tests/client/base/BaseTestSupport.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WholeTexts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace basetest;
using testsupport::ScopedEnv;

namespace {

// The content is the same for each log; the modification time is what the viewer sorts by and
// shows. A failure here ends this helper but not the calling test.
void writeAt(const QString &path, const QDateTime &modified)
{
    ASSERT_TRUE(writeFileAt(path, "Sessie gestart\r\n", modified));
}

// Sends one event straight to the control, by default a press without a release, which is enough
// to choose a row. The position is also given in screen coordinates, as a real mouse event has
// both.
void click(QWidget *control, QEvent::Type type = QEvent::MouseButtonPress)
{
    const QPointF at(2, 2);
    QMouseEvent event(type, at, control->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(control, &event);
}

// The log viewer of a client run whose log folder the test fills. No xdg-mime on the PATH:
// the desktop names no mail program, so the built-in client mails.
class LogViewer : public testing::Test
{
protected:
    // The bin folder is the whole PATH, so it has to exist before a test puts its scripts there.
    // The user name comes back later as the proposed sender of the mail.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(bin()));
        installation.ServiceDeskAddress = "servicedesk@kdx.nl";
        run.settings.Username = "jan";
    }

    QString bin() const { return dir.filePath("bin"); }
    QString log(const QString &name) const { return dir.filePath("log/" + name); }
    // Written as 3, 1 and 2 May on purpose, so that the order in the list has to come from the
    // viewer's sort and not from the order of creation.
    void addLogs()
    {
        ASSERT_TRUE(QDir().mkpath(dir.filePath("log")));
        writeAt(log("tr240503.000"), QDateTime(QDate(2024, 5, 3), QTime(16, 12, 3)));
        writeAt(log("tr240501.000"), QDateTime(QDate(2024, 5, 1), QTime(8, 0, 0)));
        writeAt(log("tr240502.000"), QDateTime(QDate(2024, 5, 2), QTime(23, 59, 59)));
    }
    // Loads the viewer and waits until Timer1 has stopped, the sign that the list is filled. It
    // uses EXPECT because a function that returns a reference cannot use ASSERT. Takes the modMain
    // as an argument so that a test can bring its own message boxes; a second call replaces the
    // first viewer.
    frmLog &open(modMain &main)
    {
        m_viewer = std::make_unique<frmLog>(main, installation);
        m_viewer->Form_Load();
        m_viewer->show();
        EXPECT_TRUE(testsupport::waitFor([&] { return !m_viewer->Timer1->isActive(); }, 30000));
        QApplication::processEvents();
        return *m_viewer;
    }
    frmLog &open() { return open(run.main); }
    // An SMTP server on 127.0.0.1 for the built-in client, keeping what it receives in received.
    void startMailServer()
    {
        // The ASSERTs leave just this helper, so tests call it within ASSERT_NO_FATAL_FAILURE to
        // stop as well. The port is known only once the server runs, and the tests call this
        // before they open the viewer.
        received = dir.filePath("received");
        ASSERT_TRUE(QDir().mkpath(received));
        ASSERT_TRUE(server.start(testsupport::PeerProcess::script("smtp_server.py"),
                                 {"--folder", received}))
            << server.error().toStdString();
        installation.MailPort = server.port();
    }
    QWidget *element(const char *family, int row)
    {
        return ControlFamilies::Of(m_viewer.get()).Element(family, row);
    }
    // Gives an empty string for a control without a text, so a failed comparison shows a
    // difference instead of ending the program.
    QString text(const char *family, int row)
    {
        return FormControl::Text(element(family, row)).value_or(QString());
    }

    // The order of these members matters: dir comes first because the PATH and the client run are
    // built from it, and m_viewer last, so that it is destroyed before the run and the
    // installation it was given.
    QTemporaryDir dir;
    ScopedEnv path{"PATH", dir.filePath("bin")};
    ClientRun run{dir.path()};
    ClientInstallation installation;
    testsupport::PeerProcess server;
    QString received;
    std::unique_ptr<frmLog> m_viewer;
};

} // namespace

TEST_F(LogViewer, ListsTheLogsNewestFirstWithTheNewestChosen)
{
    addLogs();
    frmLog &viewer = open();
    EXPECT_EQ(viewer.windowTitle(), "Logbestanden");
    EXPECT_EQ(viewer.lblTxt->text(),
              "De volgende logbestanden zijn gemaakt tijdens het communiceren:");
    ASSERT_EQ(viewer.Rows().Count("Err"), 3);
    EXPECT_EQ(text("lblFile", 1), "tr240503.000");
    EXPECT_EQ(text("lblFile", 2), "tr240502.000");
    EXPECT_EQ(text("lblFile", 3), "tr240501.000");
    EXPECT_EQ(text("lblDT", 1), "3 mei 2024 16:12:03");
    EXPECT_EQ(text("lblDT", 2), "2 mei 2024 23:59:59");
    // The label shows the bare name but carries the full path in its tag.
    EXPECT_EQ(FormControl::Tag(element("lblFile", 2)), log("tr240502.000"));
    EXPECT_EQ(FormControl::Height(element("frameErr", 1)), 280);
    EXPECT_EQ(viewer.Rows().Active("Err"), 1);
    EXPECT_EQ(viewer.ActivePath(), log("tr240503.000"));
    EXPECT_TRUE(viewer.cmdText->isVisible());
    EXPECT_TRUE(viewer.cmdEmail->isVisible());
    EXPECT_EQ(viewer.cmdText->toolTip(), "tr240503.000 openen...");
    EXPECT_EQ(viewer.cmdEmail->toolTip(), "tr240503.000 versturen naar servicedesk Corvell");
    EXPECT_FALSE(viewer.lblSMTPStatus->isVisible());
    // Empty means that no mail program was found, so the built-in client will do the mailing.
    EXPECT_EQ(viewer.MailCommand(), "");
    testsupport::keepScreenshot(&viewer, "frmLog");

    // A click on either label of a row, or on the row itself, chooses it.
    click(element("lblDT", 3));
    EXPECT_EQ(viewer.Rows().Active("Err"), 3);
    EXPECT_EQ(viewer.cmdEmail->toolTip(), "tr240501.000 versturen naar servicedesk Corvell");
    click(element("frameErr", 2));
    EXPECT_EQ(viewer.ActivePath(), log("tr240502.000"));
    click(element("lblFile", 1));
    EXPECT_EQ(viewer.cmdText->toolTip(), "tr240503.000 openen...");
    EXPECT_TRUE(run.boxes.shown.empty());
}

// In the screen's font (the test runs under an X server too): the longest dates of an hour's
// sessions and the names read whole, so that sessions of one hour are told apart.
TEST_F(LogViewer, EveryColumnReadsWhole)
{
    ASSERT_TRUE(QDir().mkpath(dir.filePath("log")));
    // Sorted by time these become rows 2, 1, 4 and 3: 12:28:59 comes before 12:23:45 of the same
    // day, then 30 November, then 28 September. The first two differ only in minutes and seconds,
    // which a cut-off column would hide.
    writeAt(log("tr261217.000"), QDateTime(QDate(2026, 12, 17), QTime(12, 23, 45)));
    writeAt(log("tr261217.001"), QDateTime(QDate(2026, 12, 17), QTime(12, 28, 59)));
    writeAt(log("tr260928.000"), QDateTime(QDate(2026, 9, 28), QTime(23, 58, 58)));
    writeAt(log("tr261130.000"), QDateTime(QDate(2026, 11, 30), QTime(22, 44, 48)));
    frmLog &viewer = open();
    // Widths are judged below, so the window first has to be on the screen with its final layout.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    testsupport::keepScreenshot(&viewer, "frmLog-whole-columns");
    ASSERT_EQ(viewer.Rows().Count("Err"), 4);
    EXPECT_EQ(text("lblDT", 1), "17 december 2026 12:28:59");
    EXPECT_EQ(text("lblDT", 3), "30 november 2026 22:44:48");
    for (int row = 1; row <= 4; ++row) {
        for (const char *column : {"lblDT", "lblFile"}) {
            const auto *label = qobject_cast<QLabel *>(element(column, row));
            ASSERT_NE(label, nullptr) << column << row;
            EXPECT_TRUE(testsupport::ShowsItsTextWhole(label)) << row;
        }
        // Side by side, apart.
        EXPECT_LT(element("lblDT", row)->geometry().right(), element("lblFile", row)->x()) << row;
    }
}

TEST_F(LogViewer, WithoutLogsTheListStaysEmptyAndTheActionsHidden)
{
    frmLog &viewer = open();
    EXPECT_EQ(viewer.Rows().Count("Err"), 0);
    EXPECT_FALSE(viewer.cmdText->isVisible());
    EXPECT_FALSE(viewer.cmdEmail->isVisible());
    EXPECT_EQ(viewer.ActivePath(), "");
    EXPECT_TRUE(run.boxes.shown.empty());
    // The folder was not made by the test: opening the viewer creates it and treats it as an empty
    // list, without a box.
    EXPECT_TRUE(QFileInfo(dir.filePath("log")).isDir());
}

TEST_F(LogViewer, ManyLogsScrollWithTheChosenRowInView)
{
    ASSERT_TRUE(QDir().mkpath(dir.filePath("log")));
    // The day is padded to two digits, tr240501 to tr240520. Day 20 is the newest and so row 1,
    // which makes row 6 the log of day 15.
    for (int i = 1; i <= 20; ++i)
        writeAt(log(QString("tr2405%1.000").arg(i, 2, 10, QChar('0'))),
                QDateTime(QDate(2024, 5, i), QTime(12, 0)));
    frmLog &viewer = open();
    EXPECT_TRUE(viewer.vscErr->isVisible());
    // Scrolling moves the choice along: value 5 skips five rows, so row 6 stands at the top of the
    // frame and becomes the chosen one.
    viewer.vscErr->setValue(5);
    EXPECT_EQ(viewer.Rows().Active("Err"), 6);
    EXPECT_EQ(FormControl::Top(element("frameErr", 6)), 0);
}

// Opened as the settings dialog opens it, and acted on at the first moment after its fill
// began at which the window stands on the screen.
class OpenedLogViewer : public LogViewer
{
protected:
    // Enough logs that the sort lets window events run several times.
    void addManyLogs(int count)
    {
        // The logs are a quarter of an hour apart and numbered from 0, so the highest number is
        // the newest: of 40 logs that is tr000039.000.
        ASSERT_TRUE(QDir().mkpath(dir.filePath("log")));
        const QDateTime start(QDate(2024, 5, 1), QTime(0, 0));
        for (int i = 0; i < count; ++i)
            writeAt(log(QString("tr%1.000").arg(i, 6, 10, QChar('0'))), start.addSecs(i * 900));
    }
    // Runs the viewer modally and acts on it from a timer. With interval 0 the timer fires on
    // every turn of the event loop, also in the turns that the fill itself allows. It goes through
    // three states: the fill has been seen to start, the window is visible and gets the act, and
    // any later sight of the window counts as shown again.
    int runActingOnce(frmLog &viewer, const std::function<void()> &act)
    {
        bool armed = false;
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            // Timer1 is also inactive before the viewer starts loading, so its being active has to
            // be seen once before its being inactive means anything.
            if (viewer.Timer1->isActive()) {
                armed = true;
            } else if (armed && viewer.isVisible() && !acted) {
                // Set before the act, so that a later turn goes to the branch below instead of
                // acting a second time.
                acted = true;
                act();
            } else if (acted && viewer.isVisible()) {
                // Shown again after the act: closed here, so that the test ends.
                shownAgain = true;
                viewer.reject();
            }
        });
        // Started before Run, which returns only when the viewer has closed.
        poll.start();
        return viewer.Run();
    }

    bool acted = false;
    bool shownAgain = false;
};

// One way for a user to close the viewer. A plain function pointer will do, since the lambdas in
// the rows capture nothing.
struct LogCloseRow
{
    const char *name;
    void (*close)(frmLog &viewer);
};

class ClosingLogViewer : public OpenedLogViewer, public testing::WithParamInterface<LogCloseRow>
{
};

// The sort lets window events run: a close among them once took the rows from under the fill.
TEST_P(ClosingLogViewer, ClosesAtOnceWithoutHarmAndLeavesTheOwnerUsable)
{
    // Three times as many logs as the test below uses, to give the closing more chance to fall
    // among the events that the sort lets through.
    addManyLogs(120);
    // A modal dialog blocks its owner while it runs. The owner is there to show that closing early
    // gives it back to the user.
    QWidget owner;
    owner.show();
    frmLog viewer(run.main, installation, &owner);
    const int result = runActingOnce(viewer, [&] { GetParam().close(viewer); });
    EXPECT_TRUE(acted);
    EXPECT_FALSE(shownAgain);
    EXPECT_EQ(result, QDialog::Rejected);
    // Handles what is still queued, so that anything which would bring the viewer back does so
    // before the check.
    QApplication::processEvents();
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_TRUE(run.boxes.shown.empty());
}

const LogCloseRow logCloseRows[] = {
    {"sluiten", [](frmLog &viewer) { QTest::mouseClick(viewer.cmdClose, Qt::LeftButton); }},
    {"escape", [](frmLog &viewer) { QTest::keyClick(&viewer, Qt::Key_Escape); }},
    {"close_box", [](frmLog &viewer) { viewer.close(); }},
};

INSTANTIATE_TEST_SUITE_P(Rows, ClosingLogViewer, testing::ValuesIn(logCloseRows),
                         [](const auto &info) { return std::string(info.param.name); });

// The count and the first name are taken at the first moment the window is visible. A window shown
// during the fill would have fewer than 40 rows, or another name on top.
TEST_F(OpenedLogViewer, StandsOnTheScreenOnlyOnceFilled)
{
    addManyLogs(40);
    frmLog viewer(run.main, installation);
    int rowsWhenShown = -1;
    QString newestWhenShown;
    runActingOnce(viewer, [&] {
        rowsWhenShown = viewer.Rows().Count("Err");
        newestWhenShown =
            FormControl::Text(ControlFamilies::Of(&viewer).Element("lblFile", 1)).value_or("");
        viewer.cmdClose->click();
    });
    EXPECT_EQ(rowsWhenShown, 40);
    EXPECT_EQ(newestWhenShown, "tr000039.000");
}

TEST_F(LogViewer, TextOpensTheChosenLogInTheViewerAndNamesAMissingOne)
{
    addLogs();
    const QString record = dir.filePath("viewer.args");
    const QString tool = bin() + "/toon";
    // The script stands in for a text viewer and writes the arguments it was given to a file,
    // where the test can read them.
    ASSERT_TRUE(
        testsupport::writeFile(tool, "#!/bin/sh\necho \"$@\" > \"" + record.toUtf8() + "\"\n"));
    // A file just written is not executable, and the viewer could not start it without this.
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The program followed by its own arguments; the viewer adds the path of the log behind them.
    installation.TextViewer = {tool, "--alleen-lezen"};
    frmLog &viewer = open();

    click(element("lblFile", 2));
    // A double click opens it as the button does.
    click(element("lblFile", 2), QEvent::MouseButtonDblClick);
    // Waits for content and not just for the file: the shell creates it empty before echo writes
    // to it.
    ASSERT_TRUE(testsupport::waitFor([&] { return QFileInfo(record).size() > 0; }, 30000));
    EXPECT_EQ(readText(record), "--alleen-lezen " + log("tr240502.000") + "\n");

    // Removed after the list was filled, so the row is still there and can be chosen. Opening and
    // mailing both have to notice it, which gives two boxes with the same text and starts nothing.
    ASSERT_TRUE(QFile::remove(log("tr240503.000")));
    click(element("lblFile", 1));
    for (QPushButton *button : {viewer.cmdText, viewer.cmdEmail})
        button->click();
    ASSERT_EQ(run.boxes.shown.size(), 2u);
    for (const auto &box : run.boxes.shown) {
        EXPECT_EQ(box.prompt, "Het bestand '" + log("tr240503.000") + "' bestaat niet.");
        EXPECT_EQ(box.style, MessageBoxes::Exclamation);
    }
}

namespace {

// A viewer as the desktop's opener is where the machine has no program that shows the file:
// xdg-open, finding no terminal emulator for the text editor, says so on its standard error.
struct FailingViewerRow
{
    const char *name;
    const char *script; // the viewer's body after "#!/bin/sh"
    const char *ending; // how the box says it ended; nullptr: it opened, no box
    const char *why;    // the line behind it
};

// Each row is a script that is put on the PATH as xdg-open. No TextViewer is set here, so that is
// the program the viewer turns to.
class FailingViewer : public LogViewer, public testing::WithParamInterface<FailingViewerRow>
{
};

} // namespace

// The log opens, or a box says why not.
TEST_P(FailingViewer, SaysInABoxWhyTheLogDidNotOpen)
{
    const FailingViewerRow &row = GetParam();
    addLogs();
    const QString tool = bin() + "/xdg-open";
    ASSERT_TRUE(testsupport::writeFile(tool, QByteArray("#!/bin/sh\n") + row.script + "\n"));
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    frmLog &viewer = open();

    click(element("lblFile", 2));
    viewer.cmdText->click();
    // The viewer keeps a child object of this name while it watches the started program. Once that
    // is gone the ending has been dealt with, and a box, if there is one, has been shown.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return viewer.findChild<QObject *>("WatchedProgram") == nullptr; }, 30000));

    if (!row.ending) {
        EXPECT_TRUE(run.boxes.shown.empty());
        return;
    }
    ASSERT_EQ(run.boxes.shown.size(), 1u);
    // The ending is closed with a full stop and the reason follows directly, so a row with a
    // reason brings its own blank line and a row without one leaves nothing behind the stop.
    EXPECT_EQ(run.boxes.shown[0].prompt, "Het logbestand '" + log("tr240502.000") +
                                             "' is niet geopend: het programma '" + "xdg-open' " +
                                             row.ending + "." + QString(row.why));
    EXPECT_EQ(run.boxes.shown[0].style, MessageBoxes::Exclamation);
}

// In the first row the script writes two lines to its standard error and the box has to give the
// last one alone. The third kills its own shell, so it ends by a signal and has no exit code. The
// last succeeds only if its argument is an existing file, which shows that the log's path was
// passed on.
const FailingViewerRow failingViewerRows[] = {
    {"no_terminal_emulator",
     "echo \"/usr/bin/xdg-open: 882: x-terminal-emulator: not found\" >&2\n"
     "echo \"xdg-open: x-terminal-emulator: not found\" >&2\nexit 3",
     "is geëindigd met foutcode 3", "\n\nxdg-open: x-terminal-emulator: not found"},
    {"fails_without_a_word", "exit 4", "is geëindigd met foutcode 4", ""},
    {"killed", "kill -9 $$", "is afgebroken (signaal 9)", ""},
    {"opens_it", "test -f \"$1\"", nullptr, ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, FailingViewer, testing::ValuesIn(failingViewerRows),
                         [](const auto &info) { return std::string(info.param.name); });

// From the button to the service desk's mailbox: the SMTP settings dialog and the boxes are
// the real ones, answered as a user would.
TEST_F(LogViewer, EmailMailsTheChosenLogByTheBuiltInClient)
{
    addLogs();
    ASSERT_NO_FATAL_FAILURE(startMailServer());
    // The other tests use boxes that just record their text. Here they are real, on a second
    // modMain with the same environment and settings, so the dialog's changes can be read from
    // run.settings.
    QtMessageBoxes boxes("KDXClient");
    modMain main(run.main.Environment(), run.settings, boxes);
    frmLog &viewer = open(main);
    click(element("lblFile", 2));

    QString proposedServer, proposedSender, confirmation;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Set up before the click on cmdEmail further down, because that click does not return until
    // the dialog has been closed.
    testsupport::whenModal<frmSMTP>([&](frmSMTP *dialog) {
        // The lists fill once the dialog runs.
        testsupport::waitFor([&] { return dialog->Tag() == "0"; }, 30000);
        auto *server = dialog->findChild<QComboBox *>("lstServer");
        auto *sender = dialog->findChild<QComboBox *>("lstEmail");
        proposedServer = server->currentText();
        proposedSender = sender->currentText();
        server->setEditText("127.0.0.1");
        sender->setEditText("jan@boer.nl");
        testsupport::keepScreenshot(dialog, "frmSMTP-from-log-viewer");
        // The confirmation comes as a result of the OK click, so its handler has to be waiting
        // before that click is made.
        testsupport::whenModal<QMessageBox>(
            [&](QMessageBox *box) {
                confirmation = box->text();
                icon = box->icon();
                testsupport::keepScreenshot(box, "log-mailed");
                box->accept();
            },
            30000);
        dialog->findChild<QPushButton *>("cmdOK")->click();
    });
    viewer.cmdEmail->click();

    // What the dialog offers by itself: a default server, and the bare user name of the run as
    // sender, because no address has been stored yet.
    EXPECT_EQ(proposedServer, "mail.kdxserver.example");
    EXPECT_EQ(proposedSender, "jan");
    EXPECT_EQ(confirmation, "De e-mail is verzonden.");
    EXPECT_EQ(icon, QMessageBox::Information);
    // The corrected values are kept in the settings as well as used for this one mail.
    EXPECT_EQ(run.settings.SMTPServer, "127.0.0.1");
    EXPECT_EQ(run.settings.Email, "jan@boer.nl");
    // The viewer is back as it was before the mailing: button usable, status line hidden and no
    // waiting cursor left over the application.
    EXPECT_TRUE(viewer.cmdEmail->isEnabled());
    EXPECT_FALSE(viewer.lblSMTPStatus->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The server's line tells that the message has been received; the file is read only after it.
    ASSERT_TRUE(server.waitForLine("MESSAGE 1")) << server.log().toStdString();
    const QJsonObject message =
        QJsonDocument::fromJson(testsupport::readFile(received + "/1.json")).object();
    EXPECT_EQ(message["rcpt_tos"].toArray().toVariantList(), QVariantList{"servicedesk@kdx.nl"});
    const QJsonArray attachments = message["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(attachments[0].toObject()["filename"].toString(), "tr240502.000");
    // Compared byte by byte, so a change of the line ends on the way would be noticed.
    EXPECT_EQ(testsupport::readFile(attachments[0].toObject()["file"].toString()),
              testsupport::readFile(log("tr240502.000")));
}

// A sender that the mail client would refuse is refused in the settings dialog, which stays
// open for the correction: one box says why, and the mail goes out with what was corrected.
TEST_F(LogViewer, ASenderTheMailClientRefusesIsRefusedWhereItIsTyped)
{
    addLogs();
    ASSERT_NO_FATAL_FAILURE(startMailServer());
    frmLog &viewer = open();

    bool stayedOpen = false;
    // Both attempts are made in one run of the dialog. The first OK has to leave it open with the
    // refused address, the second goes on to the mailing with the corrected one.
    testsupport::whenModal<frmSMTP>([&](frmSMTP *dialog) {
        testsupport::waitFor([&] { return dialog->Tag() == "0"; }, 30000);
        auto *ok = dialog->findChild<QPushButton *>("cmdOK");
        auto *sender = dialog->findChild<QComboBox *>("lstEmail");
        dialog->findChild<QComboBox *>("lstServer")->setEditText("127.0.0.1");
        sender->setEditText(QString::fromUtf8("jeroën@example.nl"));
        QTest::mouseClick(ok, Qt::LeftButton);
        stayedOpen = dialog->isVisible();
        sender->setEditText("jeroen@example.nl");
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    QTest::mouseClick(viewer.cmdEmail, Qt::LeftButton);

    EXPECT_TRUE(stayedOpen);
    // The recorded prompts are joined, so this one comparison checks their number, their order and
    // their texts: one refusal that names the character, then the confirmation.
    EXPECT_EQ(run.boxes.Prompts().join(" / ").toStdString(),
              "Het emailadres 'jeroën@example.nl' bevat het teken 'ë', dat niet verzonden kan "
              "worden. / De e-mail is verzonden.");
    EXPECT_EQ(run.settings.Email, "jeroen@example.nl");
    ASSERT_TRUE(server.waitForLine("MESSAGE 1")) << server.log().toStdString();
    const QJsonObject message =
        QJsonDocument::fromJson(testsupport::readFile(received + "/1.json")).object();
    // The corrected address has also reached the server as the sender of the message, so the
    // refused one was not kept anywhere on the way.
    EXPECT_EQ(message["mail_from"].toString(), "jeroen@example.nl");
}

// The close is asked for while the settings dialog still belongs to the viewer. The viewer has to
// stay until that dialog is gone and then close by itself, without a second click. No mail server
// is started, since the dialog is cancelled and nothing is sent.
TEST_F(LogViewer, ClosingWhileAMailGoesOutWaitsForIt)
{
    addLogs();
    frmLog &viewer = open();
    // The settings dialog is cancelled; the window is asked to close while it is open.
    testsupport::whenModal<frmSMTP>([&](frmSMTP *dialog) {
        viewer.cmdClose->click();
        EXPECT_TRUE(viewer.isVisible());
        dialog->reject();
    });
    viewer.cmdEmail->click();
    // The postponed close may come on a later turn of the event loop, so it is waited for.
    EXPECT_TRUE(testsupport::waitFor([&] { return !viewer.isVisible(); }, 30000));
    EXPECT_TRUE(run.boxes.shown.empty());
}
