// The session window on real sessions: its controls mid-transfer, the tray, the top-most and
// debug runs, the logo's menu, the hang-up dialog and the manual session from the start window.
#include "client/base/ClientExit.h"
#include "client/base/ClientSettingsFile.h"
#include "client/transport/clsFTP.h"
#include "client/windows/SessionRoute.h"
#include "client/windows/TrayShell.h"
#include "client/windows/Twips.h"
#include "client/windows/frmCloseConn.h"
#include "client/windows/frmFeedback.h"
#include "client/windows/frmManual.h"
#include "platform/messages/PostedMessage.h"

#include "tests/client/session/FeedbackHarness.h"
#include "tests/client/windows/HoverToolTip.h"
#include "tests/fixtures/SampleFiles.h"
#include "tests/fixtures/TaskFileWriter.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace feedbacktest;
using testsupport::readFile;

namespace {

// The notification area as the test sees it: whether the icon is shown and its tool tips.
class TrayRecord
{
public:
    bool shown = false;
    // Filled by RecordingTray just while the icon is shown, so a text missing here means that the
    // user could not have read it in the tray.
    QStringList tips;
};

// Takes the place of the desktop's notification area. The window owns the shell through a
// unique_ptr, so what happened is written to a record shared with the test, which can read it at
// any time, also after the session.
class RecordingTray : public TrayShell
{
public:
    explicit RecordingTray(std::shared_ptr<TrayRecord> record) : m_record(std::move(record)) {}
    // The icon's state is updated before the tip is looked at: a tip that comes with NIM_ADD is
    // recorded, one that comes with NIM_DELETE is not. Any other message leaves the state alone
    // and records its tip if the icon is shown.
    qint32 Shell_NotifyIcon(int message, const NotifyIconData &data) override
    {
        if (message == NIM_DELETE)
            m_record->shown = false;
        else if (message == NIM_ADD)
            m_record->shown = true;
        if (m_record->shown && (data.uFlags & NotifyIconData::NIF_TIP))
            m_record->tips << data.szTip;
        // Nonzero is success, as with the Windows call of this name, so the window takes it that
        // the icon was really added.
        return 1;
    }

private:
    std::shared_ptr<TrayRecord> m_record;
};

// Runs one frmFeedback on the engine of SessionFixture. The helpers below act on the window from
// timers and signals while runToEnd waits, since a test's own code gets no turn in between.
class Window : public testing::Test, public SessionFixture
{
protected:
    explicit Window(const QString &commandLine = QString()) : SessionFixture(commandLine) {}

    // The window on the fixture's engine; its unload counted.
    frmFeedback &window()
    {
        // Engine and window are made on the first call, so settings, server and desktopTray have
        // to be set before it; a change of desktopTray afterwards has no effect on the window.
        if (!engine)
            makeEngine();
        if (!m_window) {
            // The desktop's own notification area, or the recording one.
            m_window = std::make_unique<frmFeedback>(
                run.main, *engine, [this] { ++returned; }, modIsNetConnect(),
                Registry::defaultPath(),
                desktopTray ? nullptr : std::make_unique<RecordingTray>(tray));
        }
        return *m_window;
    }
    // Starts the session and waits until the window's unload callback has counted up returned.
    // False means that the time ran out first. Watchers have to be set with when or whenProgress
    // before this call.
    bool runToEnd(int timeoutMs = 30000)
    {
        window().Form_Load();
        return testsupport::waitFor([this] { return returned > 0; }, timeoutMs);
    }
    // Acts once, from inside the session's waits, when the condition holds.
    void when(const std::function<bool()> &condition, const std::function<void()> &act)
    {
        // Owned by m_context, so a timer whose condition never held goes with the fixture.
        // Condition and act are copied into the slot, but what they refer to in the test has to
        // last while events are handled.
        auto *timer = new QTimer(&m_context);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, condition, act] {
            if (condition()) {
                // Stopped before the act: a timer still running would call the act again at a
                // later tick for as long as the condition held.
                timer->stop();
                act();
            }
        });
        timer->start(10);
    }
    // Acts once, after the window has shown a transfer's progress report that makes the
    // condition hold; the act runs on the next turn of the session's wait.
    void whenProgress(const std::function<bool(qint64 bytes)> &condition,
                      const std::function<void()> &look, const std::function<void()> &act)
    {
        // The session's FTP object exists from before the log-in; the reports come later.
        auto *finder = new QTimer(&m_context);
        // Looks every millisecond for the session's FTP object and hooks on to its progress signal
        // once it is there. A null pointer just means that the session has not come that far, and
        // the next tick tries again.
        QObject::connect(finder, &QTimer::timeout, finder, [this, finder, condition, look, act] {
            clsFTP *ftp = window().Sequencer().Ftp();
            if (!ftp)
                return;
            finder->stop();
            // The connection stays after the first hit, so this flag makes the later reports pass
            // without effect. It is shared because the slot holds its own copy of what it
            // captures.
            auto done = std::make_shared<bool>(false);
            QObject::connect(
                ftp, &clsFTP::Progress, &m_context,
                [this, done, condition, look, act](int, const QString &, qint64 bytes) {
                    if (*done || !condition(bytes))
                        return;
                    *done = true;
                    // Called inside the signal, while the window still shows this very report. Qt
                    // runs slots in the order of their connection, so what is seen here includes
                    // what earlier connected slots have done.
                    look();
                    // Put off to the next turn of the event loop, so that an act such as the click
                    // on quit does not end the session from within the FTP object's own signal.
                    QTimer::singleShot(0, &m_context, act);
                });
        });
        finder->start(1);
    }
    // The visible segments as a count, -1 when they are not the first ones without a gap.
    int visibleSegments()
    {
        // Counts the visible segments from the left, then looks for a visible one beyond the first
        // gap. With 0 to 9 and 12 visible the count stops at 10 and segment 12 makes the result
        // -1. isVisibleTo asks about the segment within the window, so the count still works after
        // the session, when the window itself is hidden.
        const std::vector<QFrame *> &segments = window().MyPbarFill;
        size_t count = 0;
        while (count < segments.size() && segments[count]->isVisibleTo(&window()))
            ++count;
        for (size_t i = count; i < segments.size(); ++i) {
            if (segments[i]->isVisibleTo(&window()))
                return -1;
        }
        return static_cast<int>(count);
    }
    void makeBigFile(int bytes)
    {
        // A failed ASSERT in a helper leaves just the helper: the test is marked as failed but
        // runs on.
        ASSERT_TRUE(
            SampleFiles::make(remote("big.bin"), SampleFiles::noise(bytes, 3), kServerTime));
    }

    std::shared_ptr<TrayRecord> tray = std::make_shared<TrayRecord>();
    // True hands the window no shell of the test's, so it works with the desktop's own
    // notification area.
    bool desktopTray = false;
    // How often the window has reported its unload. The tests expect exactly 1, which also catches
    // a session that ends twice.
    int returned = 0;

private:
    // Parent of the timers and context of the connections. Declared before m_window, so it is
    // destroyed after it.
    QObject m_context;
    std::unique_ptr<frmFeedback> m_window;
};

// The same fixture with COMM on the command line, the run in which the window may go to the tray.
class CommWindow : public Window
{
protected:
    CommWindow() : Window("COMM") {}
};

} // namespace

// The file is 98304 bytes, 96.0 kB, and the state is judged at 65536: two of the three bursts are
// in and the bar has to be partly filled. The quit is clicked right after, before the third burst,
// so the amounts on the screen and on the disk are known exactly.
TEST_F(Window, ShowsTheTransferItsAmountRateAndBarAndUnloadsAfterTheQuit)
{
    // Sent in bursts of 32 kB two seconds apart: the rate is known from the second one on.
    makeBigFile(98304);
    ASSERT_TRUE(startServer({"--throttle", "16384"})) << server.error().toStdString();
    frmFeedback &w = window();
    // Found by object name, so the controls have to keep these names as well as their members.
    for (const char *name : {"LblStatus", "txtFileName", "txtFileNo", "lblProgress", "txtKbRate",
                             "Mypbar", "LstDebug", "picLogo", "Picz", "Picuz", "PicDl", "PicUl",
                             "CmdQuit", "chkCommInSystray", "mnudebug", "mnudebugmsg"})
        EXPECT_NE(w.findChild<QObject *>(name), nullptr) << name;
    EXPECT_EQ(w.windowTitle(), "Communiceren");
    EXPECT_EQ(w.CmdQuit->text(), "&Afbreken");

    // A snapshot of the window midway. It has to be taken then, because after the quit the title
    // and status read "Afronden...". The assignment below fills the members by position, so their
    // order here and there must stay the same.
    struct Seen
    {
        QString caption, fileName, fileNo, amount, rate, status;
        int segments = 0;
        bool amountShown = false, quitEnabled = false;
        QLabel *front = nullptr;
    } seen;
    bool midway = false;
    int atQuit = -1;
    // Judged at each progress report the window has shown, so that the end of the second burst
    // is not missed.
    whenProgress(
        [&](qint64 bytes) {
            // Takes a comma or a point as the decimal mark, so the snapshot is made either way;
            // the exact text is judged after the run.
            static const QRegularExpression amount("^[0-9.,]+ / 96[.,]0 kB$");
            return bytes == 65536 && w.lblProgress->isVisibleTo(&w) &&
                   amount.match(w.lblProgress->text()).hasMatch() &&
                   !w.txtKbRate->text().isEmpty() && visibleSegments() >= 10 &&
                   visibleSegments() <= 90;
        },
        [&] {
            midway = true;
            seen = {w.windowTitle(),        w.txtFileName->text(),
                    w.txtFileNo->text(),    w.lblProgress->text(),
                    w.txtKbRate->text(),    w.LblStatus->text(),
                    visibleSegments(),      w.lblProgress->isVisibleTo(&w),
                    w.CmdQuit->isEnabled(), w.PictureInFront()};
            testsupport::keepScreenshot(&w, "session-progress");
        },
        // Enough seen: the quit button ends the session without waiting for the rest.
        [&] {
            // Counted again just before the click, because more progress may have been shown since
            // the snapshot was taken.
            atQuit = visibleSegments();
            w.CmdQuit->click();
        });

    ASSERT_TRUE(runToEnd());

    // Without this the checks below would judge the empty snapshot and report a row of misleading
    // differences.
    ASSERT_TRUE(midway);
    EXPECT_EQ(seen.caption, "Ophalen berichten");
    EXPECT_EQ(seen.fileName, "Ophalen berichten");
    EXPECT_EQ(seen.fileNo, "big.bin");
    EXPECT_TRUE(seen.amountShown);
    EXPECT_TRUE(seen.amount.endsWith(" / 96.0 kB")) << seen.amount.toStdString();
    EXPECT_TRUE(seen.rate.endsWith(" kB/sec")) << seen.rate.toStdString();
    EXPECT_EQ(seen.status, "Bezig met ophalen bestand...");
    EXPECT_TRUE(seen.quitEnabled);
    EXPECT_EQ(seen.front, w.PicDl);
    EXPECT_GE(seen.segments, 10);
    EXPECT_LT(seen.segments, 101);
    // One segment more than a hundred; the snapshot has to stay below this number, as a transfer
    // that is not complete may not show a full bar.
    ASSERT_EQ(w.MyPbarFill.size(), 101u);
    // From the quit on the window keeps what the transfer showed.
    EXPECT_GE(atQuit, seen.segments);
    EXPECT_EQ(visibleSegments(), atQuit);

    EXPECT_EQ(returned, 1);
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(w.LblStatus->text(), "Afronden...");
    EXPECT_EQ(w.windowTitle(), "Afronden...");
    EXPECT_FALSE(w.CmdQuit->isEnabled());
    EXPECT_EQ(w.PictureInFront(), w.Picuz);
    // What arrived waits for the next session to be resumed.
    EXPECT_FALSE(QFileInfo::exists(path("In/big.bin")));
    // Exactly the two bursts that had arrived at the quit, kept under a hidden name with .part
    // behind it, while the final name does not exist.
    EXPECT_EQ(QFileInfo(path("In/.big.bin.part")).size(), 65536);
    EXPECT_TRUE(logLines().contains("FTP: Actie geannuleerd door gebruiker."));
    // The debug list holds the newest line first; the session's last lines may still be on
    // their way to both.
    ASSERT_GT(w.LstDebug->count(), 0);
    // The list has its newest line at 0 and the log file at the end, so these two are compared.
    // Waiting lets a line that has reached just one of them arrive in the other.
    EXPECT_TRUE(testsupport::waitFor(
        [&] { return w.LstDebug->item(0)->text() == logLines().last(); }, 30000))
        << w.LstDebug->item(0)->text().toStdString() << " / " << logLines().last().toStdString();
    EXPECT_LE(w.LstDebug->count(), 99);
}

// The window goes hidden, shown, hidden and shown again in one session. Each step waits for the
// one before in a nested watcher, and the setting and the tray icon have to follow each time.
TEST_F(CommWindow, RunsInTheTrayAndComesOutOnAClickAndGoesBackThroughTheCheckBox)
{
    run.settings.CommInSystray = true;
    // At 100000 bytes a second this takes about four seconds, long enough for the steps below to
    // happen during the transfer.
    makeBigFile(400000);
    ASSERT_TRUE(startServer({"--throttle", "100000"})) << server.error().toStdString();
    frmFeedback &w = window();
    // Each flag starts at the value that fails its check, so a watcher that did not run cannot
    // pass for a good result.
    bool visibleInTheTray = true, visibleAfterClick = false, hiddenAgain = false;
    bool choiceEnabled = false;
    when([&] { return w.txtFileNo->text() == "big.bin"; },
         [&] {
             visibleInTheTray = w.isVisible();
             choiceEnabled = w.chkCommInSystray->isEnabled();
             // Posted, so the window handles it on a later turn of the loop; the next watcher
             // therefore waits until the window is visible before it looks.
             postMessage(&w, 512, 0, 514);
             when([&] { return w.isVisible(); },
                  [&] {
                      // Coming out takes the icon away and also clears the setting: the user's
                      // choice is now the shown window.
                      visibleAfterClick = !tray->shown && !run.settings.CommInSystray;
                      w.chkCommInSystray->click();
                      // The click sends the window back to the tray and sets the setting again,
                      // yet the box itself is left unticked, so that it offers the choice afresh
                      // when the window comes out.
                      hiddenAgain = w.isHidden() && tray->shown && run.settings.CommInSystray &&
                                    !w.chkCommInSystray->isChecked();
                      // A click while it is hidden brings it back; the quit ends the session.
                      postMessage(&w, 512, 0, 517);
                      when([&] { return w.isVisible(); }, [&] { w.CmdQuit->click(); });
                  });
         });

    ASSERT_TRUE(runToEnd());

    EXPECT_FALSE(visibleInTheTray);
    EXPECT_TRUE(choiceEnabled);
    EXPECT_TRUE(visibleAfterClick);
    EXPECT_TRUE(hiddenAgain);
    // The second click on the icon brought the window out before the quit, so the setting is off
    // at the end, and off is what the ini file has to hold.
    EXPECT_FALSE(run.settings.CommInSystray);
    EXPECT_FALSE(tray->shown);
    EXPECT_TRUE(tray->tips.contains("Inloggen op KDX Server"));
    EXPECT_TRUE(tray->tips.contains("Ophalen berichten"));
    // By the time the session is being rounded off the window is out and the icon gone, so this
    // text may not have reached the tray.
    EXPECT_FALSE(tray->tips.contains("Afronden..."));
    // Stored for the next run.
    EXPECT_TRUE(readFile(path("kdxclient.ini")).contains("CommInSystray=0"));
    EXPECT_EQ(returned, 1);
}

// The offscreen platform, like a stock GNOME desktop, has no notification area: the icon cannot
// be added, so the window may never go.
TEST_F(CommWindow, WithoutANotificationAreaTheCheckBoxLeavesTheWindowShown)
{
    // Where the platform did offer a notification area the icon could be added and the test would
    // prove nothing, so it stops here.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    desktopTray = true;
    makeBigFile(400000);
    ASSERT_TRUE(startServer({"--throttle", "100000"})) << server.error().toStdString();
    frmFeedback &w = window();
    bool clicked = false, shownAfterClick = false, choiceTaken = true, offered = true;
    // Also waits for the window to be visible, since the click goes to the real position of the
    // box on it.
    when([&] { return w.txtFileNo->text() == "big.bin" && w.isVisible(); },
         [&] {
             // On the box itself, at the caption's left.
             QTest::mouseClick(w.chkCommInSystray, Qt::LeftButton, Qt::NoModifier,
                               QPoint(8, w.chkCommInSystray->height() / 2));
             clicked = true;
             shownAfterClick = w.isVisible();
             // True if either the setting or the tick stayed behind. Both have to be undone when
             // the icon cannot be added, and the box is greyed so that it is not tried again.
             choiceTaken = run.settings.CommInSystray || w.chkCommInSystray->isChecked();
             offered = w.chkCommInSystray->isEnabled();
             testsupport::keepScreenshot(&w, "session-without-tray");
             w.CmdQuit->click();
         });

    ASSERT_TRUE(runToEnd());

    ASSERT_TRUE(clicked);
    EXPECT_TRUE(shownAfterClick);
    EXPECT_FALSE(choiceTaken);
    EXPECT_FALSE(offered);
    EXPECT_TRUE(readFile(path("kdxclient.ini")).contains("CommInSystray=0"));
    EXPECT_EQ(returned, 1);
}

// The parameter is the stored CommInSystray. Both values have to give the same visible window and
// the same greyed, unticked box.
class CommWindowWithoutTray : public CommWindow, public testing::WithParamInterface<bool>
{
};

// Greyed from the start and saying why, whether the settings ask for the hidden run or not: the
// rule of the settings dialog.
TEST_P(CommWindowWithoutTray, ShowsTheWindowAndTheGreyedChoiceSaysWhy)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    desktopTray = true;
    run.settings.CommInSystray = GetParam();
    makeBigFile(400000);
    ASSERT_TRUE(startServer({"--throttle", "100000"})) << server.error().toStdString();
    frmFeedback &w = window();
    bool shown = false, offered = true, checked = true;
    QString tip;
    // While the session runs, as a user would look at it.
    when([&] { return w.txtFileNo->text() == "big.bin"; },
         [&] {
             shown = w.isVisible();
             offered = w.chkCommInSystray->isEnabled();
             checked = w.chkCommInSystray->isChecked();
             // Read by hovering, as a user gets to see it, because a tip on a greyed control is of
             // use only if it really appears.
             tip = clientwindowstest::HoverToolTip(w.chkCommInSystray);
             w.CmdQuit->click();
         });

    ASSERT_TRUE(runToEnd());

    EXPECT_TRUE(shown);
    EXPECT_FALSE(offered);
    EXPECT_FALSE(checked);
    EXPECT_FALSE(w.Tray().Shown());
    EXPECT_EQ(tip.toStdString(),
              "Niet beschikbaar: dit bureaublad heeft geen plaats voor een pictogram naast het "
              "klokje, dus het venster blijft tijdens het communiceren zichtbaar.");
}

INSTANTIATE_TEST_SUITE_P(Rows, CommWindowWithoutTray, testing::Bool(), [](const auto &info) {
    return std::string(info.param ? "hidden_run_asked" : "hidden_run_not_asked");
});

// One command line with the stored tray setting, and what it has to make of the window: on top or
// not, debug list shown or not.
struct WordsRow
{
    const char *name;
    const char *commandLine;
    bool commInSystray;
    bool onTop, debugList;
};

// The first row stores the hidden run as well, to show that ONTOP goes before it: the window is
// visible and the tray choice greyed.
const WordsRow wordsRows[] = {
    {"on_top_never_in_the_tray", "COMM ONTOP", true, true, false},
    {"debug_list", "COMM DEBUG", false, false, true},
};

class WindowWords : public testing::TestWithParam<WordsRow>
{
};

TEST_P(WindowWords, ShapeTheWindowWhileTheSessionRuns)
{
    const WordsRow &row = GetParam();
    // Made in the test itself, because the command line differs per row and is given to the
    // fixture when it is constructed.
    SessionFixture fixture(row.commandLine);
    fixture.run.settings.CommInSystray = row.commInSystray;
    // The log-in then fails and asks for a box, which gives a fixed moment in the running session
    // to look at the window.
    fixture.pointAtNoServer();
    fixture.makeEngine();
    int returned = 0;
    frmFeedback w(
        fixture.run.main, *fixture.engine, [&] { ++returned; }, modIsNetConnect(),
        Registry::defaultPath(), std::make_unique<RecordingTray>(std::make_shared<TrayRecord>()));
    bool visible = false, listVisible = false, choiceEnabled = true;
    int height = 0;
    // The log-in failure's box comes in the middle of the session.
    fixture.run.client.boxes.answers.push_back([&] {
        visible = w.isVisible();
        listVisible = w.LstDebug->isVisible();
        choiceEnabled = w.chkCommInSystray->isEnabled();
        height = w.height();
        return 1;
    });
    w.Form_Load();
    ASSERT_TRUE(testsupport::waitFor([&] { return returned > 0; }));
    EXPECT_TRUE(visible);
    EXPECT_EQ(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint), row.onTop);
    EXPECT_EQ(choiceEnabled, !row.onTop);
    EXPECT_EQ(listVisible, row.debugList);
    // In twips: 5085 without the debug list and 7215 with it. At 15 twips to the pixel that is 339
    // and 481 pixels.
    EXPECT_EQ(height, Twips::ToPixels(row.debugList ? 7635 - 420 : 5505 - 420));
}

INSTANTIATE_TEST_SUITE_P(Rows, WindowWords, testing::ValuesIn(wordsRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Window, TheLogoOpensTheDebugMenuWithTheNewestLineOnlyOnAnAltRightClick)
{
    pointAtNoServer();
    // A whole session is run first, though it fails, because the menu shows the newest line of the
    // debug list and needs one to be there.
    ASSERT_TRUE(runToEnd());
    frmFeedback &w = window();
    // Delivers the press straight to the logo and tells whether the menu came up. This works
    // because the menu is shown without waiting for a choice; it is hidden again so that the next
    // press starts from the same state.
    const auto press = [&](Qt::MouseButton button, Qt::KeyboardModifiers keys) {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5),
                          w.picLogo->mapToGlobal(QPointF(5, 5)), button, button, keys);
        QCoreApplication::sendEvent(w.picLogo, &event);
        const bool shown = w.mnudebug->isVisible();
        w.mnudebug->hide();
        return shown;
    };
    EXPECT_FALSE(press(Qt::RightButton, Qt::NoModifier));
    // Alt has to be the one modifier: with Ctrl added the press does nothing.
    EXPECT_FALSE(press(Qt::RightButton, Qt::AltModifier | Qt::ControlModifier));
    EXPECT_FALSE(press(Qt::LeftButton, Qt::AltModifier));
    EXPECT_TRUE(press(Qt::RightButton, Qt::AltModifier));
    EXPECT_EQ(w.mnudebugmsg->text(), w.LstDebug->item(0)->text());
    EXPECT_EQ(w.mnudebug->title(), "debug");
}

// How the dialog is closed and whether its box is ticked, with the stored answer before and both
// settings after.
struct CloseRow
{
    const char *name;
    enum Action { Yes, No, CloseBox } action;
    bool tick;
    bool autoBefore;
    bool autoAfter, noCheckAfter;
};

// Yes and No write the answer, the close box leaves it: it stays true in the third row and false
// in the fourth. The tick is stored in each case, so noCheckAfter equals tick in every row.
const CloseRow closeRows[] = {
    {"yes", CloseRow::Yes, false, false, true, false},
    {"no_and_never_again", CloseRow::No, true, true, false, true},
    {"closed_keeps_the_answer", CloseRow::CloseBox, true, true, true, true},
    {"closed_unticked", CloseRow::CloseBox, false, false, false, false},
};

class CloseQuestion : public testing::TestWithParam<CloseRow>
{
};

TEST_P(CloseQuestion, SetsTheAnswerByItsButtonsAndTheQuestionByItsBoxHoweverItCloses)
{
    const CloseRow &row = GetParam();
    SessionFixture fixture;
    fixture.makeEngine();
    ClientSettings &settings = fixture.run.settings;
    settings.RasAutoDisconnect = row.autoBefore;
    // Starts as the opposite of what is expected, so the row passes only if the dialog really
    // writes it. Where it starts as true, the check on checkedAtStart also shows that the box does
    // not take over the stored value.
    settings.RasNoCheckDisconnect = !row.noCheckAfter;
    frmFeedback w(
        fixture.run.main, *fixture.engine, [] {}, modIsNetConnect(), Registry::defaultPath(),
        std::make_unique<RecordingTray>(std::make_shared<TrayRecord>()));
    bool checkedAtStart = true;
    // Set up before Ask, which does not return until the dialog is closed.
    testsupport::whenModal<frmCloseConn>([&](frmCloseConn *dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Verbinding afsluiten?");
        EXPECT_EQ(dialog->LblTxt->text(), "De communicatie is voltooid, wilt u de "
                                          "telefoonverbinding met het internet verbreken?");
        EXPECT_EQ(dialog->Check1->text(), "Deze vraag in het vervolg niet meer stellen");
        checkedAtStart = dialog->Check1->isChecked();
        dialog->Check1->setChecked(row.tick);
        if (row.action == CloseRow::Yes)
            dialog->CmdYes->click();
        else if (row.action == CloseRow::No)
            dialog->CmdNo->click();
        else
            dialog->close();
    });
    w.Ask(settings);
    EXPECT_FALSE(checkedAtStart);
    EXPECT_EQ(settings.RasAutoDisconnect, row.autoAfter);
    EXPECT_EQ(settings.RasNoCheckDisconnect, row.noCheckAfter);
}

INSTANTIATE_TEST_SUITE_P(Rows, CloseQuestion, testing::ValuesIn(closeRows),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- from the start window

class StartWindow : public testing::Test
{
protected:
    // Puts back the folder the process was in when the fixture was made, so that a change of it
    // during the test does not reach the next one.
    void TearDown() override { QDir::setCurrent(m_folder); }

    // Stays empty unless the client asks to exit. The handler writes to it, so it is declared
    // first and outlives the handler.
    std::optional<int> ended;
    ClientExit::ScopedHandler handler{[this](int code) { ended = code; }};

private:
    QString m_folder = QDir::currentPath();
};

TEST_F(StartWindow, CommuniceerenRunsASessionAndShowsTheStartWindowAgain)
{
    SessionFixture fixture;
    ASSERT_TRUE(SampleFiles::make(fixture.remote("CVSAT/sat.jpg"), SampleFiles::noise(2000, 1),
                                  kServerTime));
    ASSERT_TRUE(fixture.startServer()) << fixture.server.error().toStdString();
    // In place before the second client run is made on the same folder, since that is the run the
    // start window and the sessions work with.
    fixture.writeSettingsFile();
    TaskFileWriter tasks(fixture.path("Task"));
    ASSERT_FALSE(tasks.AddFile(5, "sat.jpg", QDateTime::currentDateTime()).isEmpty());

    basetest::ClientRun run(fixture.run.dir.path());
    fixture.makeEngine();
    frmManual start(run.main);
    // The last argument is a factory instead of a single shell, because every session gets a new
    // window and each window owns its shell.
    SessionRoute route(
        run.main, start, *fixture.engine, modIsNetConnect(), Registry::defaultPath(),
        [] { return std::make_unique<RecordingTray>(std::make_shared<TrayRecord>()); });
    route.Install();
    start.Form_Load();
    // Timer1 stops when the start window has finished loading; a click before that would come too
    // early.
    ASSERT_TRUE(testsupport::waitFor([&] { return !start.Timer1->isActive(); }));
    ASSERT_TRUE(start.isVisible());

    start.CmdComm->click();
    EXPECT_FALSE(start.isVisible());
    ASSERT_NE(route.Window(), nullptr);
    ASSERT_TRUE(testsupport::waitFor([&] { return start.isVisible(); }));
    EXPECT_TRUE(route.Window()->isHidden());
    EXPECT_EQ(readFile(fixture.path("TrvInBox/sat.jpg")), SampleFiles::noise(2000, 1));
    EXPECT_FALSE(ended);
    EXPECT_TRUE(run.boxes.shown.empty()) << run.boxes.Prompts().join("\n").toStdString();

    // A second session gets a window of its own.
    const QPointer<frmFeedback> first = route.Window();
    start.CmdComm->click();
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(route.Window(), nullptr);
    ASSERT_TRUE(testsupport::waitFor([&] { return start.isVisible(); }));
    EXPECT_FALSE(ended);
}

// The settings are changed under one and the same route, so the answer has to be worked out at
// each call: no dialling with type 0, dialling without an entry with type 1, and found once the
// entry is added.
TEST(SessionRouteCheck, FindsTheDialUpEntryMissingOnlyWhenTheSessionWouldDial)
{
    SessionFixture fixture;
    fixture.makeEngine();
    frmManual start(fixture.run.main);
    SessionRoute route(fixture.run.main, start, *fixture.engine);
    fixture.run.settings.ConnectionType = 0;
    EXPECT_FALSE(route.EntryMissing());
    fixture.run.settings.ConnectionType = 1;
    EXPECT_TRUE(route.EntryMissing());
    fixture.ppp.addPeer("kdx inbellen");
    EXPECT_FALSE(route.EntryMissing());
}
