/*
 * Checks the frame that moves items between two lists, by buttons, double clicks and drags, and
 * the layout and cursors it uses. The Chooser fixture fills two item lists and passes their
 * addresses to Setup; the widgets then change alone until GetLists writes their contents back.
 * Most drag tests call the start, drop and end handlers directly, and one performs a drag with the
 * mouse to see its cursors.
 */
#include "core/widgets/TwoListWidgets.h"
#include "presentations/components/DragDropLayout.h"
#include "presentations/components/TfrmDragDrop.h"
#include "tests/core/WidgetClicks.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/Screenshots.h"

#include <QApplication>
#include <QDrag>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Each item gets a number from 1 as its object, so a test can see that GetLists returns texts
// without objects.
TwoListItems items(std::initializer_list<const char *> texts)
{
    TwoListItems list;
    int n = 0;
    for (const char *t : texts)
        list.append({QString::fromLatin1(t), QVariant(++n)});
    return list;
}

QStringList texts(const QListWidget *list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result << list->item(i)->text();
    return result;
}

QStringList selected(const QListWidget *list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            result << list->item(i)->text();
    return result;
}

void select(QListWidget *list, std::initializer_list<int> rows)
{
    list->clearSelection();
    for (int r : rows)
        list->item(r)->setSelected(true);
}

// A chooser on its owner, shown, with the given lists.
class Chooser : public testing::Test
{
protected:
    // Called by the tests themselves, as each needs its own lists; a second call in one test
    // replaces the contents. The frame gets pointers to the two members, so these have to stay in
    // place while it is used.
    void setUp(TwoListItems left, TwoListItems right, bool checkDest = false, int minDest = 0,
               const QString &messageDest = {})
    {
        available = std::move(left);
        chosen = std::move(right);
        ASSERT_TRUE(frame->Setup("Beschikbare elementen:", "Geselecteerde elementen:", "Fout", true,
                                 true, &available, &chosen, false, 0, {}, checkDest, minDest,
                                 messageDest, 475, 233));
        owner.show();
    }

    QWidget owner;
    TfrmDragDrop *frame = new TfrmDragDrop(&owner);
    TwoListItems available;
    TwoListItems chosen;
};

// Closes every message box that comes up while it lives and keeps their texts.
class MessageWatch
{
public:
    MessageWatch()
    {
        // A modal box keeps its caller waiting but runs an event loop, in which this timer still
        // fires. The watch must therefore exist before the click that brings up the box.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts << box->windowTitle() + ": " + box->text();
                box->accept();
            }
        });
        m_timer.start(10);
    }
    QStringList texts;

private:
    QTimer m_timer;
};

} // namespace

TEST(DragDropLayout, SharesTheSurplusOfTheWishedWidthBetweenTheLists)
{
    // Texts of 140 need 26 + 2 * 140 + 70 = 376. The surplus 475 - 376 = 99 is halved and rounded
    // up to 50, so each list gets 190 and the owner 26 + 380 + 70 = 476. The panel is centred
    // beside the lists: 42 + (177 - 143) / 2 = 59.
    const DragDropLayout l = DragDropLayout::Compute(140, 475, 233, QSize(26, 143), 42);
    EXPECT_EQ(l.ownerClientWidth, 476);
    EXPECT_EQ(l.frameWidth, 466);
    EXPECT_EQ(l.frameHeight, 233);
    EXPECT_EQ(l.source, QRect(10, 42, 190, 177));
    EXPECT_EQ(l.panel, QRect(220, 59, 26, 143));
    EXPECT_EQ(l.dest, QRect(266, 42, 190, 177));

    // No wish, or one the texts already pass: no surplus; a low height is raised.
    const DragDropLayout wide = DragDropLayout::Compute(300, 475, 100, QSize(26, 143), 42);
    EXPECT_EQ(wide.ownerClientWidth, 26 + 600 + 70);
    EXPECT_EQ(wide.source.width(), 300);
    EXPECT_EQ(wide.frameHeight, 233);
    EXPECT_EQ(DragDropLayout::Compute(140, -1, 344, QSize(26, 143), 42).dest.height(), 288);
}

// B and D arrive behind X as D, B. The selection left behind goes to C, the item that followed the
// first one moved. Moving all items, further on, keeps their order: A, C, X.
TEST_F(Chooser, IncludeMovesTheSelectionToTheEndInReverseAndSelectsTheNext)
{
    setUp(items({"A", "B", "C", "D"}), items({"X"}));
    select(frame->tlstSource, {1, 3});
    QTest::mouseClick(frame->spbtnInclude, Qt::LeftButton);
    EXPECT_EQ(texts(frame->tlstSource), QStringList({"A", "C"}));
    EXPECT_EQ(selected(frame->tlstSource), QStringList({"C"}));
    EXPECT_EQ(texts(frame->tlstDest), QStringList({"X", "D", "B"}));

    // A double click on the right list moves its selection back.
    select(frame->tlstDest, {0});
    const QRect x = frame->tlstDest->visualItemRect(frame->tlstDest->item(0));
    doubleClick(frame->tlstDest->viewport(), x.center());
    EXPECT_EQ(texts(frame->tlstSource), QStringList({"A", "C", "X"}));

    QTest::mouseClick(frame->spbtnIncludeAll, Qt::LeftButton);
    EXPECT_EQ(texts(frame->tlstDest), QStringList({"D", "B", "A", "C", "X"}));
    EXPECT_EQ(frame->tlstSource->count(), 0);
    EXPECT_FALSE(frame->spbtnInclude->isEnabled());
    EXPECT_FALSE(frame->spbtnIncludeAll->isEnabled());
    EXPECT_TRUE(frame->spbtnExclude->isEnabled());

    // GetLists gives what the lists show, texts only.
    frame->GetLists();
    EXPECT_TRUE(available.isEmpty());
    ASSERT_EQ(chosen.size(), 5);
    EXPECT_EQ(chosen[0].text, "D");
    EXPECT_FALSE(chosen[0].object.isValid());
}

TEST_F(Chooser, AnEmptyLeftListDisablesItsButtonsAndADoubleClickMovesNothing)
{
    setUp({}, items({"A", "B", "C"}));
    EXPECT_FALSE(frame->spbtnInclude->isEnabled());
    EXPECT_FALSE(frame->spbtnIncludeAll->isEnabled());
    EXPECT_TRUE(frame->spbtnExclude->isEnabled());
    EXPECT_TRUE(frame->spbtnExcludeAll->isEnabled());
    doubleClick(frame->tlstSource->viewport(), QPoint(5, 5));
    // A disabled button ignores the mouse, so the handler is called directly to show that it also
    // copes with an empty list.
    frame->spbtnIncludeClick();
    EXPECT_EQ(frame->tlstSource->count(), 0);
    EXPECT_EQ(texts(frame->tlstDest), QStringList({"A", "B", "C"}));
}

// The drop lands on Y, so the items go in before it, and unlike with the button they keep their
// order: X, B, D, Y. Below the last item a drop appends, also when source and target are the same
// list.
TEST_F(Chooser, DropsPlaceTheItemsAtTheRowUnderThePoint)
{
    setUp(items({"A", "B", "C", "D"}), items({"X", "Y"}));
    select(frame->tlstSource, {1, 3});
    frame->ListStartDrag(frame->tlstSource);
    const QRect second = frame->tlstDest->visualItemRect(frame->tlstDest->item(1));
    frame->ListDragDrop(frame->tlstDest, frame->tlstSource, second.center());
    frame->ListEndDrag(frame->tlstSource);
    EXPECT_EQ(texts(frame->tlstDest), QStringList({"X", "B", "D", "Y"}));
    EXPECT_EQ(texts(frame->tlstSource), QStringList({"A", "C"}));

    // Within one list, below the last item.
    setUp(items({"A", "B", "C"}), {});
    select(frame->tlstSource, {0});
    frame->ListDragDrop(frame->tlstSource, frame->tlstSource,
                        QPoint(5, frame->tlstSource->viewport()->height() - 2));
    EXPECT_EQ(texts(frame->tlstSource), QStringList({"B", "C", "A"}));
}

// With a minimum of two, taking X away would leave one item. The undo restores the order of both
// lists, not just their contents.
TEST_F(Chooser, AMoveBelowTheMinimumIsUndoneAfterItsMessage)
{
    setUp(items({"A"}), items({"X", "Y"}), true, 2, QStringLiteral("Minimaal twee elementen"));
    {
        MessageWatch watch;
        select(frame->tlstDest, {0});
        QTest::mouseClick(frame->spbtnExclude, Qt::LeftButton);
        EXPECT_EQ(watch.texts, QStringList({"Fout: Minimaal twee elementen"}));
    }
    EXPECT_EQ(texts(frame->tlstSource), QStringList({"A"}));
    EXPECT_EQ(texts(frame->tlstDest), QStringList({"X", "Y"}));

    // A drop is checked when the drag ends; without a message the undo is silent.
    setUp(items({"A"}), items({"X", "Y"}), true, 2, {});
    MessageWatch watch;
    select(frame->tlstDest, {1});
    frame->ListStartDrag(frame->tlstDest);
    frame->ListDragDrop(frame->tlstSource, frame->tlstDest, QPoint(5, 5));
    // The drop alone lets the move stand; only ListEndDrag checks the minimum and takes it back.
    EXPECT_EQ(texts(frame->tlstSource), QStringList({"Y", "A"}));
    frame->ListEndDrag(frame->tlstDest);
    EXPECT_TRUE(watch.texts.isEmpty());
    EXPECT_EQ(texts(frame->tlstSource), QStringList({"A"}));
    EXPECT_EQ(texts(frame->tlstDest), QStringList({"X", "Y"}));
}

TEST_F(Chooser, AWishedWidthSizesTheOwnerAndBothListsAlike)
{
    available = items({"A", "B"});
    chosen = items({"C"});
    ASSERT_TRUE(frame->Setup("Links:", "Rechts:", "Fout", true, true, &available, &chosen, false, 0,
                             {}, false, 0, {}, 475, 233));
    owner.show();
    EXPECT_GE(owner.width(), 475);
    // One pixel more than wished is possible, because both lists get the same rounded half of the
    // surplus.
    EXPECT_LE(owner.width(), 476);
    EXPECT_EQ(frame->width(), owner.width() - 10);
    EXPECT_EQ(frame->tlstSource->width(), frame->tlstDest->width());
    EXPECT_EQ(frame->tlstSource->height(), 177);
    // QRect's right() is the last pixel inside, so 21 means a gap of 20 pixels.
    EXPECT_EQ(frame->PanelBut->x(), frame->tlstSource->geometry().right() + 21);
    testsupport::keepScreenshot(&owner, QStringLiteral("TfrmDragDrop"));

    // Without a left list Setup fails and empties the right one, even though that one was given.
    EXPECT_FALSE(frame->Setup("a", "b", "c", false, false, nullptr, &chosen, false, 0, {}, false, 0,
                              {}, 475, 233));
    EXPECT_EQ(frame->tlstDest->count(), 0);
    EXPECT_FALSE(frame->spbtnIncludeAll->isVisibleTo(frame));
}

TEST(TfrmDragDrop, TheDragCursorFollowsTheNumberOfItems)
{
    EXPECT_EQ(TfrmDragDrop::DragCursor(0), Qt::ForbiddenCursor);
    EXPECT_EQ(TfrmDragDrop::DragCursor(1), Qt::DragMoveCursor);
    EXPECT_EQ(TfrmDragDrop::DragCursor(3), Qt::DragCopyCursor);
}

namespace {

struct DragCase
{
    const char *name;
    // The list does not own its numbers: copies made for the tests point to the same array, which
    // lives as long as dragCases. Every case includes row 1, where the mouse is pressed.
    std::initializer_list<int> rows;
    DragCursorKind cursor;
};

const DragCase dragCases[] = {
    {"one_item", {1}, DragCursorKind::Single},
    {"three_items", {0, 1, 2}, DragCursorKind::Multi},
};

class DragCursors : public Chooser, public testing::WithParamInterface<DragCase>
{
};

bool samePicture(const QPixmap &a, const QPixmap &b)
{
    // Both pictures go through one format so that only their pixels count; an empty first picture
    // never matches.
    return !a.isNull() && a.toImage().convertToFormat(QImage::Format_ARGB32) ==
                              b.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// A drag started with the mouse shows the cursor for the items dragged, and no-drop where the
// drop is refused.
TEST_P(DragCursors, ADragShowsTheCursorForItsItems)
{
    setUp(items({"a", "b", "c", "d"}), items({"x"}));
    QListWidget *list = frame->tlstSource;
    select(list, GetParam().rows);
    const QPoint from = list->visualItemRect(list->item(1)).center();
    // The drag's own loop ends at Escape, if it runs one.
    QTimer::singleShot(50, list, [list] { QTest::keyClick(list, Qt::Key_Escape); });
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
    // Four steps of 5 pixels pass the distance from which Qt takes a press for a drag.
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(list->viewport(), from + QPoint(0, 5 * step));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, from + QPoint(0, 20));

    // A QDrag is a child of the list it started from, so one child means that one drag began.
    const QList<QDrag *> drags = list->findChildren<QDrag *>();
    ASSERT_EQ(drags.size(), 1);
    EXPECT_TRUE(
        samePicture(drags[0]->dragCursor(Qt::MoveAction), DragCursorPixmap(GetParam().cursor)));
    EXPECT_TRUE(samePicture(drags[0]->dragCursor(Qt::IgnoreAction),
                            DragCursorPixmap(DragCursorKind::NoDrop)));
}

INSTANTIATE_TEST_SUITE_P(Counts, DragCursors, testing::ValuesIn(dragCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The comparison in DragCursors can tell the cases apart only if these pictures differ.
TEST(DragCursorPixmaps, TheThreeCursorsDiffer)
{
    const QPixmap none = DragCursorPixmap(DragCursorKind::NoDrop);
    const QPixmap one = DragCursorPixmap(DragCursorKind::Single);
    const QPixmap many = DragCursorPixmap(DragCursorKind::Multi);
    EXPECT_FALSE(samePicture(none, one));
    EXPECT_FALSE(samePicture(one, many));
    EXPECT_FALSE(samePicture(none, many));
}
