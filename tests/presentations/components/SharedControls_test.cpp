/*
 * Checks three shared widgets: the string grid with its own cell colours and text layout, the
 * drop-down combo box and the nesting redraw lock. The grid is tested both by its computed line
 * positions and by drawing it into an image, where render supplies the pixels and hasInk looks for
 * dark ones. The other two are driven through their calls, signals and key presses, including
 * calls that must have no effect.
 */
#include "presentations/components/DropDownCombo.h"
#include "presentations/components/RedrawLock.h"
#include "presentations/components/TDerivedStringGrid.h"
#include "tests/support/Screenshots.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QImage render(TDerivedStringGrid &grid)
{
    QImage image(grid.viewport()->size(), QImage::Format_RGB32);
    // The grey background shows through wherever the grid paints nothing, so a white pixel proves
    // that the cell was drawn. It is lighter than the limit in hasInk and never counts as ink.
    image.fill(Qt::gray);
    grid.viewport()->render(&image);
    return image;
}

// Columns of the cell that hold a pixel darker than mid-grey, per line band.
bool hasInk(const QImage &image, const QRect &area)
{
    // QRect's bottom and right are the last row and column inside it, hence the inclusive bounds.
    // The area must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

TEST(StringGrid, ANewGridIsWhiteBlackAndEmpty)
{
    TDerivedStringGrid grid(nullptr);
    for (int c = 0; c < TDerivedStringGrid::kColumns; ++c) {
        for (int r = 0; r < TDerivedStringGrid::kRows; ++r) {
            EXPECT_EQ(grid.CellColor[c][r], 0xFFFFFF);
            EXPECT_EQ(grid.CellFontColor[c][r], 0);
        }
    }
    // ClearCells has to reset the background along with the text, so both are changed first.
    grid.SetCells(1, 1, "x");
    grid.CellColor[1][1] = 0x0000FF;
    grid.ClearCells();
    EXPECT_EQ(grid.Cells(1, 1), QString());
    EXPECT_EQ(grid.CellColor[1][1], 0xFFFFFF);
    grid.resize(400, 200);
    const QImage image = render(grid);
    // The model's index takes the row first, whereas CellColor and SetCells take the column first.
    const QRect cell = grid.visualRect(grid.model()->index(0, 0));
    EXPECT_EQ(QColor(image.pixel(cell.center())), QColor(Qt::white));
    EXPECT_FALSE(hasInk(image, cell.adjusted(0, 0, -1, -1)));
    EXPECT_EQ(grid.BackgroundOf(26, 0), 0xFFFFFF);
    EXPECT_EQ(grid.TextColourOf(0, 8), 0);
}

TEST(StringGrid, ATooWideTextBreaksAtBlanksIntoCentredLines)
{
    TDerivedStringGrid grid(nullptr);
    const QFontMetrics metrics(grid.font());
    // Wide enough for the longer of the two words plus 4 pixels, but too narrow for both together,
    // which the assertion makes sure of for the font in use.
    const int w =
        std::max(metrics.horizontalAdvance("Gewenste"), metrics.horizontalAdvance("temperatuur")) +
        4;
    ASSERT_LT(w, metrics.horizontalAdvance("Gewenste temperatuur"));
    const QRect cell(10, 20, w, 40);
    const auto lines = TDerivedStringGrid::LayoutCellText("Gewenste temperatuur", metrics, cell);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Gewenste");
    EXPECT_EQ(lines[1].text, "temperatuur");
    // Each line is centred on its own by halving the space that is left. The first starts a fifth
    // of the line height below the top of the cell and the second one line height lower: with a
    // height of 15 and the top at 20, y is 23 and then 38.
    EXPECT_EQ(lines[0].x, 10 + (w - metrics.horizontalAdvance("Gewenste")) / 2);
    EXPECT_EQ(lines[1].x, 10 + (w - metrics.horizontalAdvance("temperatuur")) / 2);
    EXPECT_EQ(lines[0].y, 20 + metrics.height() / 5);
    EXPECT_EQ(lines[1].y, 20 + metrics.height() / 5 + metrics.height());

    // A text exactly as wide as the cell stays on one line, centred both ways.
    const int exact = metrics.horizontalAdvance("Gewenste temperatuur");
    const auto one =
        TDerivedStringGrid::LayoutCellText("Gewenste temperatuur", metrics, QRect(0, 0, exact, 40));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].x, 0);
    EXPECT_EQ(one[0].y, (40 - metrics.height()) / 2);

    // A word wider than the cell is still shown, clipped and centred.
    const auto wide =
        TDerivedStringGrid::LayoutCellText("Luchtvochtigheid", metrics, QRect(0, 0, 20, 40));
    ASSERT_EQ(wide.size(), 1u);
    // Centring a word wider than the 20 pixels of the cell gives a negative offset, so it sticks
    // out equally on both sides.
    EXPECT_LT(wide[0].x, 0);

    // Drawn: ink in both line bands, none below them; no stripes between the lines.
    grid.setColumnWidth(1, w + 1);
    // Two lines and the fifth of a line above them fill about 2.2 of the three line heights, which
    // leaves an empty strip at the bottom to check.
    grid.setRowHeight(1, 3 * metrics.height());
    grid.SetCells(1, 1, "Gewenste temperatuur");
    grid.CellColor[1][1] = 0x00FFFF; // yellow
    grid.resize(400, 200);
    const QImage image = render(grid);
    const QRect drawn = grid.visualRect(grid.model()->index(1, 1));
    const int top = drawn.top() + metrics.height() / 5;
    EXPECT_TRUE(hasInk(image, QRect(drawn.left(), top, drawn.width() - 1, metrics.height())));
    EXPECT_TRUE(hasInk(
        image, QRect(drawn.left(), top + metrics.height(), drawn.width() - 1, metrics.height())));
    EXPECT_FALSE(
        hasInk(image, QRect(drawn.left(), top + 2 * metrics.height() + 1, drawn.width() - 2,
                            drawn.bottom() - top - 2 * metrics.height() - 2)));
    // The pixel sits where the two line bands meet, to the left of the text, as even the longer
    // word keeps a margin of 2 pixels. If the lines were painted as separate boxes, a gap in the
    // yellow would show here.
    EXPECT_EQ(QColor(image.pixel(drawn.left() + 1, top + metrics.height())), QColor(255, 255, 0));
    testsupport::keepScreenshot(&grid, "derived-string-grid");
}

TEST(StringGrid, AFixedCellShowsItsOwnColours)
{
    TDerivedStringGrid grid(nullptr);
    grid.resize(400, 200);
    // Colours hold red in the lowest byte, so 0x0000FF is red and 0x00FFFF yellow, the reverse of
    // Qt's own order.
    grid.CellColor[0][0] = 0x0000FF; // red
    grid.setCurrentCell(0, 0);       // selected and focused: drawn like the others
    const QImage image = render(grid);
    // The cell has no text, so its centre shows the plain background; a selection highlight would
    // change the colour.
    EXPECT_EQ(QColor(image.pixel(grid.visualRect(grid.model()->index(0, 0)).center())),
              QColor(255, 0, 0));
}

TEST(DropDownCombo, SaysWhenItOpensAndReportsOnlyTheUsersChoice)
{
    DropDownCombo combo;
    combo.addItems({"12:00", "18:00", "00:00"});
    QSignalSpy drop(&combo, &DropDownCombo::DropDown);
    QSignalSpy change(&combo, &DropDownCombo::Change);
    // No real count can be -1, so a handler that is never called would be noticed.
    int itemsWhenDropped = -1;
    QObject::connect(&combo, &DropDownCombo::DropDown, &combo, [&] {
        // Filling the list from the DropDown signal must work: three items become four. The new
        // one goes to the end and leaves the selection at index 1.
        combo.addItem("06:00");
        itemsWhenDropped = combo.count();
    });
    // A selection made by code sends no Change. The Down key later moves it from 1 to 2 as a user
    // would, and that is the one Change counted.
    combo.setCurrentIndex(1);
    EXPECT_EQ(change.count(), 0);
    combo.show();
    combo.showPopup();
    EXPECT_EQ(drop.count(), 1);
    EXPECT_EQ(itemsWhenDropped, 4);
    combo.hidePopup();
    combo.setFocus();
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(change.count(), 1);
    EXPECT_EQ(combo.currentIndex(), 2);
}

// Two locks need two unlocks: after the first, drawing is still off and the wait cursor still
// shows. Qt keeps override cursors on a stack, so the null pointer at the end proves that none was
// left behind.
TEST(RedrawLock, NestsAndRestoresCursorAndDrawingAtTheLastUnlock)
{
    QWidget window;
    // Qt passes the drawing state of a window on to its children, so the child must be able to
    // draw again too.
    QWidget child(&window);
    RedrawLock lock(&window);
    lock.Lock();
    lock.Lock();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_FALSE(window.updatesEnabled());
    lock.Unlock();
    EXPECT_FALSE(window.updatesEnabled());
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    lock.Unlock();
    EXPECT_TRUE(window.updatesEnabled());
    EXPECT_TRUE(child.updatesEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The depth must stop at 0. If it fell to -1, the next Lock would only bring it back to 0.
    lock.Unlock(); // an unlock without a lock is harmless
    EXPECT_EQ(lock.Depth(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
