/*
 * Runs the communication log window against a real settings store and checks what the user sees,
 * what lands on disk and what is kept after a refusal. The fixture opens the store, builds the
 * window on it and fixes its clock, so proposed file names can be predicted. Lines go in through
 * AddLine and are read back from Lines, the list widget or the saved file. Dialogs block their
 * caller, so each test registers the answer with whenModal before it triggers the action. Failed
 * saves are read from the error list that the settings fixture collects.
 */
#include "mainwindow/TfrmCommLog.h"

#include "core/ProgramSettings.h"
#include "core/TInit.h"
#include "tests/core/SettingsFixture.h"
#include "tests/support/FullDisk.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/Screenshots.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace settingstest;

namespace {

// 14 December 2026, 09:05 local time.
constexpr double kSaveTime = 46370.0 + (9 * 60 + 5) / 1440.0;

// Each test gets a fresh window that has not been shown, so lines added before show() reach a
// hidden list.
class CommLog : public Settings
{
protected:
    void SetUp() override
    {
        // The base comes first: open() and the window both build on what it prepares.
        Settings::SetUp();
        store = open();
        window = std::make_unique<TfrmCommLog>(store.get());
        // A fixed clock makes the minute in the proposed file name the same on every run.
        window->SetClock([] { return kSaveTime; });
    }

    QListWidget *list() { return window->findChild<QListWidget *>("lbLog"); }
    QAction *action(const char *name) { return window->findChild<QAction *>(name); }
    // Both ends count: fill(1, 2001) adds 2001 lines, "regel 1" to "regel 2001".
    void fill(int from, int to)
    {
        for (int i = from; i <= to; ++i)
            window->AddLine(QStringLiteral("regel %1").arg(i));
    }

    // Declared before the window, so it is destroyed after it: the window was given a raw pointer
    // to this store.
    std::unique_ptr<TInit> store;
    std::unique_ptr<TfrmCommLog> window;
};

TEST_F(CommLog, KeepsTheLatestTwoThousandLinesAndADoubleClickEmptiesIt)
{
    EXPECT_EQ(window->windowTitle(), "Communicatie log");
    EXPECT_EQ(window->size(), QSize(394, 517));
    auto *pages = window->findChild<QTabWidget *>();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->tabText(0), "Log");
    EXPECT_EQ(action("mnuSaveToFile")->text(), "&Opslaan als...");
    EXPECT_EQ(action("mnuStayOnTop")->text(), "Altijd op voorgrond");
    EXPECT_EQ(action("mnuDebugLevel")->text(), "Debug Niveau...");

    // One line more than the log holds, so "regel 1" drops out and 2000 remain. Rows count from 0,
    // which makes the selected last row 1999.
    fill(1, 2001);
    const QStringList lines = window->Lines();
    ASSERT_EQ(lines.size(), 2000);
    EXPECT_EQ(lines.front(), "regel 2");
    EXPECT_EQ(lines.back(), "regel 2001");
    EXPECT_EQ(list()->currentRow(), 1999);

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(list()->updatesEnabled());
    testsupport::keepScreenshot(window.get(), "TfrmCommLog");
    // Sent to the viewport, the child widget through which an item view takes its mouse events.
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(list()->count(), 0);
}

// Whether the user reads every line of the list whole: its row gives the text the room it needs
// in the font it is drawn in, and the scroll bar brings the row's end into view.
testing::AssertionResult ShowsEveryLineWhole(const QListWidget *list)
{
    const QStyle *style = list->style();
    // Qt's common style draws item text this far in from both sides of the text rectangle, so the
    // room for the text is the width less twice the margin.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    const QScrollBar *bar = list->horizontalScrollBar();
    // The first x beyond what scrolling can show. With a maximum of 200 and a viewport 370 wide,
    // pixels 0 to 569 can be seen and reach is 570.
    const int reach = bar->maximum() + list->viewport()->width();
    for (int i = 0; i < list->count(); ++i) {
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.widget = list;
        option.rect = list->visualItemRect(list->item(i));
        option.text = list->item(i)->text();
        // Text alone, with no icon or check box, so the style sets no room aside for them.
        option.features = QStyleOptionViewItem::HasDisplay;
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, list);
        const int needed = list->fontMetrics().horizontalAdvance(option.text);
        if (needed > text.width() - 2 * margin) {
            return testing::AssertionFailure()
                   << "\"" << option.text.toStdString() << "\" needs " << needed
                   << " pixels, its row gives " << text.width() - 2 * margin;
        }
        // Where the row ends in the list's contents, counted from its left edge.
        const int end = text.right() + bar->value();
        // right() is the last pixel inside the rectangle, not the one after it, so an end equal to
        // reach is already one pixel out of view.
        if (end >= reach) {
            return testing::AssertionFailure() << "\"" << option.text.toStdString() << "\" ends at "
                                               << end << ", scrolling reaches " << reach;
        }
    }
    // An empty list passes too, so callers add their lines first.
    return testing::AssertionSuccess();
}

// A failed connection's line is far wider than the window, written while the log was closed, and
// a wider one comes while it is open; the list scrolls to the end of each, and the short lines
// around them lose nothing either.
TEST_F(CommLog, EveryLineCanBeReadWhole)
{
    window->AddLine("12:00:00 Communicatie : internettoegang (ftp) gestart");
    window->AddLine("12:00:01 Fout : Couldn't connect to server: Failed to connect to 127.0.0.1 "
                    "port 2121 after 0 ms: Couldn't connect to server");
    window->AddLine("12:00:01 Geen bestanden opgehaald");
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
    EXPECT_TRUE(ShowsEveryLineWhole(list()));
    // Proves that the long line really overflows the window; if everything fitted, the check above
    // would say nothing about scrolling.
    EXPECT_GT(list()->horizontalScrollBar()->maximum(), 0);

    // Arrives while the window is open, so the scroll range has to grow without the help of a new
    // show().
    window->AddLine("12:15:00 Fout : Couldn't resolve host name: Could not resolve host: "
                    "kdxserver.invalid (Name or service not known), tried three times");
    window->AddLine("12:15:01 Klaar met ophalen");
    QApplication::processEvents();
    EXPECT_TRUE(ShowsEveryLineWhole(list()));

    // Scrolled to the end, as the user reads the reason.
    list()->horizontalScrollBar()->setValue(list()->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    // Row rectangles have now moved left by the scroll value, which the helper adds back; the
    // verdict must not depend on the scroll position.
    EXPECT_TRUE(ShowsEveryLineWhole(list()));
    testsupport::keepScreenshot(window.get(), "TfrmCommLog-long-line");
}

TEST_F(CommLog, TheListDoesNotRepaintWhileNobodySeesIt)
{
    EXPECT_FALSE(list()->updatesEnabled());
    window->show();
    EXPECT_TRUE(list()->updatesEnabled());
    window->hide();
    EXPECT_FALSE(list()->updatesEnabled());
    // Added while repainting is off: the lines must still be stored, and be there at the next
    // show().
    fill(1, 10);
    window->show();
    EXPECT_EQ(list()->count(), 10);
}

TEST_F(CommLog, SavesTheLinesUnderTheProposedName)
{
    fill(1, 3);
    // The dash and the accented letters show that the file is written as UTF-8.
    window->AddLine("Verbinding met Corvell om 09:04:59 – één");
    // The digits are the fixed clock's year, month, day, hour and minute: 2026 12 14 09 05.
    EXPECT_EQ(window->ProposedFileName(), "Gebruiker202612140905.txt");

    const QString folder = dir.filePath("docs");
    ASSERT_TRUE(QDir().mkpath(folder));
    QString title, proposed, suffix;
    QStringList filters;
    testsupport::whenModal<QFileDialog>([&](QFileDialog *dialog) {
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
        proposed = name->text();
        // Typed as a user would: selectFile would race the dialog's own folder listing.
        name->setText(folder + "/log");
        // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the file
        // dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept();
    });
    window->mnuSaveToFileClick();
    EXPECT_EQ(title, "Opslaan Als...");
    EXPECT_EQ(filters, (QStringList{"Tekst (*.txt)", "Komma gescheiden tekst (*.csv)"}));
    EXPECT_EQ(suffix, "txt");
    EXPECT_EQ(proposed, "Gebruiker202612140905.txt");
    // The name was typed without an extension, so the default suffix makes it log.txt. Every line
    // ends in a newline, the last one included.
    EXPECT_EQ(
        readFile(folder + "/log.txt"),
        QString("regel 1\nregel 2\nregel 3\nVerbinding met Corvell om 09:04:59 – één\n").toUtf8());
    EXPECT_TRUE(reports.errors.isEmpty());
}

TEST_F(CommLog, ASaveThatFailsSaysSoAndKeepsTheListAndTheFolder)
{
    fill(1, 5);
    // A folder where the file should be, and a folder that is not there.
    const QString taken = dir.filePath("taken");
    // The subfolder keeps "taken" from being empty, so it cannot simply be replaced by a file, and
    // its survival can be checked afterwards.
    ASSERT_TRUE(QDir().mkpath(taken + "/inside"));
    for (const QString &path : {taken, dir.filePath("missing/log.txt")}) {
        SCOPED_TRACE(path.toStdString());
        reports.errors.clear();
        EXPECT_FALSE(window->SaveLines(path));
        EXPECT_EQ(reports.errors, QStringList{" Kan het bestand niet opslaan: (" + path + ") "});
        EXPECT_EQ(window->Lines().size(), 5);
    }
    EXPECT_TRUE(QDir(taken + "/inside").exists());
    // No file with "taken" in its name may stay behind, hidden ones included. The folder itself is
    // not listed, because the filter asks for files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter("taken"),
              QStringList());
}

class CommLogRefused : public CommLog, public testing::WithParamInterface<fulldisk::Refusal>
{
protected:
    // The save as the user makes it: the menu item, a name typed into the dialog.
    void save(const QString &stem)
    {
        testsupport::whenModal<QFileDialog>([stem](QFileDialog *dialog) {
            dialog->findChild<QLineEdit *>("fileNameEdit")->setText(stem);
            static_cast<QDialog *>(dialog)->accept();
        });
        // The dialog asks before it lets a file be replaced; the user says yes.
        QTimer replace;
        // While the file dialog is on top the cast gives null and nothing happens. A message box
        // without a Yes button is left alone as well.
        QObject::connect(&replace, &QTimer::timeout, [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box && box->button(QMessageBox::Yes))
                box->button(QMessageBox::Yes)->click();
        });
        // Started before the trigger, which returns when the dialog has closed; the ticks arrive
        // in the dialog's own event loop.
        replace.start(10);
        action("mnuSaveToFile")->trigger();
    }
};

// Each call of the save refused in turn: the box each time, the older log byte for byte and
// nothing beside it; once the disk takes writes again the save completes.
TEST_P(CommLogRefused, SaysItCannotSaveKeepsTheOlderLogAndTheNextSaveCompletes)
{
    fill(1, 3);
    const QString folder = dir.filePath("docs");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/log.txt";
    const QByteArray older = "een oudere log\n";
    ASSERT_TRUE(testsupport::writeFile(path, older));
    for (const fulldisk::Call &call : fulldisk::kWriteCalls) {
        SCOPED_TRACE(call.name);
        reports.errors.clear();
        {
            // Lives for this block, so the checks below and the next round run with the refusal
            // lifted.
            fulldisk::RefuseCall refuse(call.kind, GetParam().error);
            save(folder + "/log");
            // Shows that the save really made the refused call, so the error comes from this
            // refusal.
            EXPECT_GT(refuse.refused(), 0);
        }
        EXPECT_EQ(reports.errors, QStringList{" Kan het bestand niet opslaan: (" + path + ") "});
        EXPECT_EQ(readFile(path), older);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"log.txt"});
        EXPECT_EQ(window->Lines().size(), 3);
    }
    reports.errors.clear();
    // The window kept its three lines through every failure, so the same save can be repeated. The
    // older text must be replaced, not added to.
    save(folder + "/log");
    EXPECT_TRUE(reports.errors.isEmpty()) << reports.errors.join('\n').toStdString();
    EXPECT_EQ(readFile(path), QByteArray("regel 1\nregel 2\nregel 3\n"));
}

INSTANTIATE_TEST_SUITE_P(Disks, CommLogRefused, testing::ValuesIn(fulldisk::kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CommLog, TheDebugLevelIsAskedSavedAndHandedToTheThread)
{
    // -1 stands for "not called"; 0 would not do, because it is the level the dialog starts with.
    int handed = -1;
    window->SetDebugLevelSink([&](int level) { handed = level; });
    QString caption, prompt;
    int preset = -1;
    testsupport::whenModal<QInputDialog>([&](QInputDialog *dialog) {
        caption = dialog->windowTitle();
        prompt = dialog->labelText();
        preset = dialog->intValue();
        dialog->setIntValue(30);
        dialog->accept();
    });
    window->mnuDebugLevelClick();
    EXPECT_EQ(caption, "Debug Niveau");
    EXPECT_EQ(prompt, "Geef een waarde voor het debug niveau");
    EXPECT_EQ(preset, 0);
    EXPECT_EQ(handed, 30);
    EXPECT_EQ(store->GetProgramSettings(TInit::Current)->DebugLevel, 30);
    // The level must reach the file as well as the settings in memory: it is the 32-bit value at
    // byte 540.
    EXPECT_EQ(get32(readFile(file(ProgramSettings::kFileName)), 540), 30);

    // Cancelled: nothing changes.
    handed = -1;
    testsupport::whenModal<QInputDialog>([](QInputDialog *dialog) { dialog->reject(); });
    window->mnuDebugLevelClick();
    // Still -1: a cancelled dialog must not call the sink, not even with the old level.
    EXPECT_EQ(handed, -1);
    EXPECT_EQ(store->GetProgramSettings(TInit::Current)->DebugLevel, 30);
}

TEST_F(CommLog, StayOnTopTogglesWithItsCheckMark)
{
    window->show();
    window->mnuStayOnTopClick();
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(action("mnuStayOnTop")->isChecked());
    // Changing the window flags hides a visible Qt widget, so the window has to be shown again
    // after the switch.
    EXPECT_TRUE(window->isVisible());
    window->mnuStayOnTopClick();
    EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(action("mnuStayOnTop")->isChecked());
}

} // namespace
