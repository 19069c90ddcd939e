/*
 * Tests the form that moves items between a source and a destination list by buttons, double
 * clicks and drags. Fill loads both lists, takes the addresses of the result lists and the ok
 * flag, and optionally a minimum rule for either list. With a rule set, the form backs up its
 * lists before a move and restores them if too few items remain. Most drag tests call the form's
 * start, drop and end steps directly; one drags with a real pointer and is skipped where that
 * cannot work. Small helpers turn list contents and selections into values that can be compared.
 */
#include "core/widgets/TfrmDragDropForm.h"
#include "core/widgets/TwoListWidgets.h"
#include "tests/core/WidgetClicks.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/Screenshots.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Gives each item its text in upper case as its object, "a" with "A", so a test can tell whether
// the object travelled along with the text.
TwoListItems items(const QStringList &texts)
{
    TwoListItems result;
    for (const QString &t : texts)
        result.append({t, QVariant(t.toUpper())});
    return result;
}

QStringList texts(const QListWidget *list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result << list->item(i)->text();
    return result;
}

// Replaces the whole selection. The rows must exist, since item() gives null for a row outside the
// list.
void select(QListWidget *list, const QList<int> &rows)
{
    list->clearSelection();
    for (int row : rows)
        list->item(row)->setSelected(true);
}

QList<int> selected(const QListWidget *list)
{
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows << i;
    return rows;
}

const QStringList five{"1", "2", "3", "4", "5"};

} // namespace

TEST(TfrmDragDropForm, ExcludeButtonsDisabledAtStartAndFollowTheLists)
{
    TfrmDragDropForm form;
    EXPECT_EQ(form.size(), QSize(492, 279));
    EXPECT_EQ(form.frmDragDropSrcLabel->text(), "Beschikbare Elementen:");
    EXPECT_EQ(form.frmDragDropDstLabel->text(), "Geselecteerde elementen:");
    EXPECT_FALSE(form.frmDragDropExAllBtn->isEnabled());
    EXPECT_FALSE(form.frmDragDropExcludeBtn->isEnabled());

    bool ok = false;
    // A filled source and an empty destination: there is something to include and nothing to
    // exclude. Moving everything across turns all four buttons round.
    form.Fill(items({"a", "b"}), {}, nullptr, nullptr, &ok);
    EXPECT_TRUE(form.frmDragDropIncludeBtn->isEnabled());
    EXPECT_FALSE(form.frmDragDropExcludeBtn->isEnabled());
    form.frmDragDropInAllBtn->click();
    EXPECT_EQ(texts(form.frmDragDropDstList), (QStringList{"a", "b"}));
    EXPECT_FALSE(form.frmDragDropIncludeBtn->isEnabled());
    EXPECT_FALSE(form.frmDragDropInAllBtn->isEnabled());
    EXPECT_TRUE(form.frmDragDropExcludeBtn->isEnabled());
    EXPECT_TRUE(form.frmDragDropExAllBtn->isEnabled());
}

TEST(TfrmDragDropForm, IncludeAppendsInReverseAndReselectsWithObjects)
{
    TfrmDragDropForm form;
    bool ok = false;
    form.Fill(items(five), items({"x"}), nullptr, nullptr, &ok);
    // Rows 1 and 3 hold "2" and "4". The button appends them from the bottom up, so the
    // destination reads x, 4, 2, and afterwards row 1 of the source, now "3", is selected.
    select(form.frmDragDropSrcList, {1, 3});
    form.frmDragDropIncludeBtn->click();
    EXPECT_EQ(texts(form.frmDragDropDstList), (QStringList{"x", "4", "2"}));
    EXPECT_EQ(texts(form.frmDragDropSrcList), (QStringList{"1", "3", "5"}));
    EXPECT_EQ(selected(form.frmDragDropSrcList), QList<int>{1});
    EXPECT_EQ(form.Items(form.frmDragDropDstList).at(1).object.toString(), "4");
    // No minimum was given to Fill, so the move had no reason to keep a copy of the lists.
    EXPECT_FALSE(form.HasBackup());
}

TEST(TfrmDragDropForm, DoubleClicksMoveTheClickedItemEitherWay)
{
    TfrmDragDropForm form;
    bool ok = false;
    form.Fill(items({"a", "b", "c"}), {}, nullptr, nullptr, &ok);
    // Shown first so that the items are laid out and their rectangles are real places to click.
    form.show();
    QListWidget *src = form.frmDragDropSrcList;
    doubleClick(src->viewport(), src->visualItemRect(src->item(1)).center());
    EXPECT_EQ(texts(form.frmDragDropDstList), QStringList{"b"});
    QListWidget *dst = form.frmDragDropDstList;
    doubleClick(dst->viewport(), dst->visualItemRect(dst->item(0)).center());
    // The item that comes back is appended, not put back in its old row, so b now follows c.
    EXPECT_EQ(texts(src), (QStringList{"a", "c", "b"}));
    EXPECT_EQ(dst->count(), 0);
}

// One rule and one button press. onSource tells which list the minimum guards, and undone whether
// the press leaves too few items there, so that both lists must return to their earlier state.
struct MinimumCase
{
    const char *name;
    bool onSource;
    int minimum;
    const char *message;
    enum Action { ExcludeAll, IncludeAll, Include, Exclude } action;
    bool undone;
};

class MinimumCases : public testing::TestWithParam<MinimumCase>
{
};

TEST_P(MinimumCases, BrokenRuleShowsItsMessageAndRestoresBothLists)
{
    const MinimumCase &c = GetParam();
    TfrmDragDropForm form;
    bool ok = false;
    TwoListMinimum rule{true, c.minimum, QString::fromUtf8(c.message)};
    // The rule goes to one list and the other gets a default one, so a case tests a single
    // minimum.
    form.Fill(items({"a", "b"}), items({"x", "y"}), nullptr, nullptr, &ok,
              c.onSource ? rule : TwoListMinimum{}, c.onSource ? TwoListMinimum{} : rule);
    QString shown;
    QString caption;
    // A handler is armed just when a box is expected. An undo without a message is silent, and
    // then shown and caption have to stay empty.
    if (c.undone && *c.message) {
        testsupport::whenModal<QMessageBox>([&](QMessageBox *box) {
            shown = box->text();
            caption = box->windowTitle();
            box->accept();
        });
    }
    // Both rows are selected in both lists, so Include and Exclude move two items at once. With a
    // minimum of 2, excluding x and y leaves none and is undone.
    select(form.frmDragDropSrcList, {0, 1});
    select(form.frmDragDropDstList, {0, 1});
    switch (c.action) {
    case MinimumCase::ExcludeAll:
        form.frmDragDropExAllBtn->click();
        break;
    case MinimumCase::IncludeAll:
        form.frmDragDropInAllBtn->click();
        break;
    case MinimumCase::Include:
        form.frmDragDropIncludeBtn->click();
        break;
    case MinimumCase::Exclude:
        form.frmDragDropExcludeBtn->click();
        break;
    }
    // The copy is made whenever a rule is set, so it exists after an allowed move too.
    EXPECT_TRUE(form.HasBackup());
    if (c.undone) {
        EXPECT_EQ(texts(form.frmDragDropSrcList), (QStringList{"a", "b"}));
        EXPECT_EQ(texts(form.frmDragDropDstList), (QStringList{"x", "y"}));
        // Compares the objects as well as the texts, since a restore that brought back bare texts
        // would lose the callers' data.
        EXPECT_EQ(form.Items(form.frmDragDropDstList), items({"x", "y"}));
        EXPECT_TRUE(form.frmDragDropExAllBtn->isEnabled());
    } else {
        // An allowed move must neither lose nor double an item: two in each list at the start make
        // four in total.
        EXPECT_EQ(form.frmDragDropSrcList->count() + form.frmDragDropDstList->count(), 4);
        EXPECT_NE(texts(form.frmDragDropSrcList), (QStringList{"a", "b"}));
    }
    EXPECT_EQ(shown, QString::fromUtf8(c.undone ? c.message : ""));
    EXPECT_EQ(caption, QString::fromLatin1(c.undone && *c.message ? "Fout" : ""));
}

// The minimum is the lowest count still allowed. Including all with a source minimum of 1 leaves 0
// and is undone, while with a minimum of 0 the source may be emptied and its message is not shown.
const MinimumCase minimumCases[] = {
    {"selected_minimum_1_exclude_all", false, 1, "Kies minstens één element",
     MinimumCase::ExcludeAll, true},
    {"selected_minimum_without_message_undone_silently", false, 1, "", MinimumCase::ExcludeAll,
     true},
    {"selected_minimum_2_exclude_one", false, 2, "Te weinig", MinimumCase::Exclude, true},
    {"selected_minimum_kept_by_include_all", false, 1, "Te weinig", MinimumCase::IncludeAll, false},
    {"source_minimum_1_include_all", true, 1, "Laat er één staan", MinimumCase::IncludeAll, true},
    {"source_minimum_0_allows_emptying", true, 0, "Nooit", MinimumCase::Include, false},
};
INSTANTIATE_TEST_SUITE_P(Rules, MinimumCases, testing::ValuesIn(minimumCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TfrmDragDropForm, WithoutRulesNothingIsBackedUpOrUndone)
{
    TfrmDragDropForm form;
    bool ok = false;
    form.Fill(items({"a"}), items({"x"}), nullptr, nullptr, &ok);
    form.frmDragDropExAllBtn->click();
    // A drag that starts and ends without a rule must not make a backup either, nor bring back the
    // lists from before the button press.
    form.ListStartDrag();
    form.ListEndDrag(form.frmDragDropSrcList);
    EXPECT_FALSE(form.HasBackup());
    EXPECT_EQ(texts(form.frmDragDropSrcList), (QStringList{"a", "x"}));
    EXPECT_EQ(form.frmDragDropDstList->count(), 0);
}

TEST(TfrmDragDropForm, DropInsertsInOrderAtTheRowOrAppendsBelowTheLast)
{
    TfrmDragDropForm form;
    bool ok = false;
    form.Fill(items(five), items({"x", "y"}), nullptr, nullptr, &ok);
    select(form.frmDragDropSrcList, {1, 3});
    // A drop on row 1 inserts before "y" and keeps the items in list order, 2 then 4, unlike the
    // include button, which reverses them.
    form.ListDragDrop(form.frmDragDropSrcList, form.frmDragDropDstList, 1);
    EXPECT_EQ(texts(form.frmDragDropDstList), (QStringList{"x", "2", "4", "y"}));
    EXPECT_EQ(texts(form.frmDragDropSrcList), (QStringList{"1", "3", "5"}));

    select(form.frmDragDropSrcList, {0});
    // The destination holds four items, so row 4 is one past the last and the item is appended.
    form.ListDragDrop(form.frmDragDropSrcList, form.frmDragDropDstList, 4);
    EXPECT_EQ(texts(form.frmDragDropDstList), (QStringList{"x", "2", "4", "y", "1"}));

    select(form.frmDragDropDstList, {4});
    // Source and target may be the same list: "1" moves from row 4 to row 0 and nothing is
    // doubled.
    form.ListDragDrop(form.frmDragDropDstList, form.frmDragDropDstList, 0);
    EXPECT_EQ(texts(form.frmDragDropDstList), (QStringList{"1", "x", "2", "4", "y"}));
}

namespace {

// The arrow's tip in a cursor picture: the first clearly drawn pixel from the top left.
QPoint arrowTip(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Pixels at most half opaque are passed over, so a faint shadow or soft edge is not
            // taken for the tip.
            if (qAlpha(image.pixel(x, y)) > 0x80)
                return {x, y};
        }
    }
    return {};
}

// The destination row to aim at and the order the destination should have after the drop.
struct AimRow
{
    const char *name;
    int row;
    QStringList chosen;
};

class RealDrag : public testing::TestWithParam<AimRow>
{
};

} // namespace

// Qt's drag loop only starts from the window system's own input, so this one runs on a real X
// server (its own ctest entry runs it under xvfb-run) and moves the pointer with xdotool. The
// user aims the arrow of the drag cursor at the row: the pointer goes where that puts the
// arrow's tip on the row, by the cursor the drag shows and its hot spot.
TEST_P(RealDrag, TheItemLandsOnTheRowTheArrowPointsAt)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the xcb platform on a real X server";
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        GTEST_SKIP() << "needs xdotool";

    TfrmDragDropForm form;
    bool ok = false;
    form.Fill(items(five), items({"x", "y"}), nullptr, nullptr, &ok);
    form.move(40, 40);
    form.show();
    // Screen positions are worked out below, so the window has to be on the screen at its final
    // place first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();

    const auto centre = [](QListWidget *list, int row) {
        const QRect rect = list->visualItemRect(list->item(row));
        return list->viewport()->mapToGlobal(rect.center());
    };
    // Row 2 of the source is "3", the item that every case drags.
    const QPoint from = centre(form.frmDragDropSrcList, 2);
    const QPoint aim = centre(form.frmDragDropDstList, GetParam().row);
    // One xdotool call takes a chain of commands as its arguments, so these pieces are joined into
    // a single script.
    const auto at = [](QPoint p) {
        return QStringList{"mousemove", QString::number(p.x()), QString::number(p.y())};
    };
    const auto pause = [](const char *seconds) { return QStringList{"sleep", seconds}; };
    // Small steps past the drag distance: the drag starts and shows its cursor.
    QStringList pull = at(from) + pause("0.3") + QStringList{"mousedown", "1"};
    // Moves the pointer down by 5, 10, 15 and 20 pixels with the button held. The script ends
    // without a release, which is left to the second one.
    for (int step = 1; step <= 4; ++step)
        pull += pause("0.1") + at(from + QPoint(0, 5 * step));
    QProcess pulling;
    pulling.start(xdotool, pull);
    ASSERT_TRUE(pulling.waitForStarted());

    // Inside the drag's own loop: once the cursor for one item shows, bring its tip onto the
    // row, with a few steps over the target so that it hears the drag before the release.
    const QImage single = DragCursorPixmap(DragCursorKind::Single).toImage();
    QProcess aiming;
    QPoint tipToPointer;
    bool aimed = false;
    QTimer watch;
    // A timer still fires inside the drag's event loop, where the code below has no chance to run.
    // It waits for the first script to end, so the two never move the pointer at the same time,
    // and aimed makes the second script start once.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        if (aimed || pulling.state() != QProcess::NotRunning || !cursor ||
            cursor->pixmap().toImage().convertToFormat(single.format()) != single)
            return;
        aimed = true;
        // The pointer sits at the hot spot, so this is the step from the tip to the pointer. With
        // a hot spot at (5, 5) and a tip at (2, 1), the pointer must go 3 to the right of and 4
        // below the aim.
        tipToPointer = cursor->hotSpot() - arrowTip(cursor->pixmap().toImage());
        const QPoint pointer = aim + tipToPointer;
        QStringList script;
        for (int step = 0; step <= 4; ++step)
            script += pause("0.2") + at(pointer + QPoint(0, 2 * (step - 4)));
        script += pause("0.3") + QStringList{"mouseup", "1"};
        aiming.start(xdotool, script);
    });
    watch.start(20);
    // The time limit is generous because both scripts contain pauses, and it keeps the test from
    // waiting forever if the cursor does not appear.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return aimed && aiming.state() == QProcess::NotRunning; }, 30000));
    watch.stop();
    (void)QTest::qWaitFor([&] { return form.frmDragDropDstList->count() == 3; });
    EXPECT_EQ(pulling.exitCode(), 0) << pulling.readAllStandardError().toStdString();
    EXPECT_EQ(aiming.exitCode(), 0) << aiming.readAllStandardError().toStdString();

    // On failure the offset is printed, because a wrong row may come from the hot spot as well as
    // from the drop itself.
    EXPECT_EQ(texts(form.frmDragDropDstList), GetParam().chosen)
        << "pointer " << tipToPointer.x() << "," << tipToPointer.y() << " from the arrow's tip";
    EXPECT_EQ(texts(form.frmDragDropSrcList), (QStringList{"1", "2", "4", "5"}));
    EXPECT_TRUE(form.frmDragDropExcludeBtn->isEnabled());
}

// The item lands in front of the row pointed at, so aiming at y puts "3" between x and y.
const AimRow aimRows[] = {
    {"onto_x", 0, {"3", "x", "y"}},
    {"onto_y", 1, {"x", "3", "y"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, RealDrag, testing::ValuesIn(aimRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TfrmDragDropForm, EndOfADragUndoesADropThatBrokeARule)
{
    TfrmDragDropForm form;
    bool ok = false;
    form.Fill(items({"a"}), items({"x"}), nullptr, nullptr, &ok, {}, {true, 1, QString()});
    // Starting the drag is what saves the lists, so it has to come before the drop.
    form.ListStartDrag();
    select(form.frmDragDropDstList, {0});
    form.ListDragDrop(form.frmDragDropDstList, form.frmDragDropSrcList, 0);
    // The drop itself goes through although the destination is now empty and its minimum is 1. The
    // rule is applied at the end of the drag, and with an empty message the undo shows no box.
    EXPECT_EQ(texts(form.frmDragDropSrcList), (QStringList{"x", "a"}));
    form.ListEndDrag(form.frmDragDropDstList);
    EXPECT_EQ(texts(form.frmDragDropSrcList), QStringList{"a"});
    EXPECT_EQ(texts(form.frmDragDropDstList), QStringList{"x"});
}

TEST(TfrmDragDropForm, OkFillsBothResultListsAndCancelLeavesThem)
{
    TfrmDragDropForm form;
    // Both result lists start with a marker, so an unwanted write on Cancel would be seen. They
    // must outlive exec, as the form fills them through the pointers given to Fill.
    QStringList source{"old"};
    QStringList chosen{"old"};
    bool ok = false;
    EXPECT_TRUE(form.Fill(items({"a", "b", "c"}), items({"x"}), &source, &chosen, &ok));
    select(form.frmDragDropSrcList, {2});
    form.frmDragDropIncludeBtn->click();
    testsupport::whenModal<TfrmDragDropForm>(
        [](TfrmDragDropForm *f) { f->frmDragDropAnnulerenBtn->click(); });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_FALSE(ok);
    EXPECT_EQ(source, QStringList{"old"});
    EXPECT_EQ(chosen, QStringList{"old"});

    testsupport::whenModal<TfrmDragDropForm>([](TfrmDragDropForm *f) {
        testsupport::keepScreenshot(f, QStringLiteral("TfrmDragDropForm"));
        f->frmDragDropOKBtn->click();
    });
    // The form is run again without a new Fill. The move made before the Cancel is still in its
    // lists, so Ok now reports c as chosen.
    form.exec();
    EXPECT_TRUE(ok);
    EXPECT_EQ(source, (QStringList{"a", "b"}));
    EXPECT_EQ(chosen, (QStringList{"x", "c"}));
}

TEST(TfrmDragDropForm, FillWithoutAnOkFlagReportsIt)
{
    TfrmDragDropForm form;
    // Without a flag there is nowhere to report Ok, so Fill returns false, even though the items
    // are valid; the result lists may be null, as the other tests show.
    EXPECT_FALSE(form.Fill(items({"a"}), {}, nullptr, nullptr, nullptr));
}
