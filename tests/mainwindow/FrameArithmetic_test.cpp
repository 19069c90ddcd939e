/*
 * Checks the main window's arithmetic against worked numbers: the status bar's panels, the split
 * of a hint, the log line's text, the area left for child windows, and their tiling and cascade.
 * Each function is called with plain values and its result compared, so no window is needed.
 */
#include "core/DateTimeHelpers.h"
#include "mainwindow/FrameArithmetic.h"

#include <gtest/gtest.h>

namespace {

struct PanelRow
{
    const char *name;
    int clientWidth, sampleWidth, fontSize;
    int panel0, panel1, panel2, barLeft, barWidth;
};

// In each row panel0 and panel1 share what is left after twice panel2: 401 + 335 = 1000 - 2 * 132.
// The bar starts 2 past both (738) and is 2 narrower than panel2 (130). A measured sample of 114
// gives 132, so 18 is added; the fallback of 19 * 8 = 152 is used as it is.
const PanelRow panelRows[] = {
    {"measured_sample", 1000, 114, 8, 401, 335, 132, 738, 130},
    // 19 characters of the font size: w = 152.
    {"unmeasurable_sample", 1000, 0, 8, 386, 310, 152, 698, 150},
    // Divisions round towards zero, also below zero.
    {"narrow_window", 100, 114, 8, -49, -115, 132, -162, 130},
};

class StatusPanels : public testing::TestWithParam<PanelRow>
{
};

TEST_P(StatusPanels, SplitTheClientWidthAroundTheDatePanel)
{
    const PanelRow &row = GetParam();
    const frame::PanelLayout layout =
        frame::LayoutStatusPanels(row.clientWidth, row.sampleWidth, row.fontSize);
    EXPECT_EQ(layout.panel0, row.panel0);
    EXPECT_EQ(layout.panel1, row.panel1);
    EXPECT_EQ(layout.panel2, row.panel2);
    EXPECT_EQ(layout.barLeft, row.barLeft);
    EXPECT_EQ(layout.barWidth, row.barWidth);
}

INSTANTIATE_TEST_SUITE_P(Rows, StatusPanels, testing::ValuesIn(panelRows),
                         [](const auto &info) { return std::string(info.param.name); });

struct HintRow
{
    const char *name;
    const char *hint, *status, *tooltip;
};

// The first bar splits, and blanks around both parts go. Without a bar the whole hint serves as
// both.
const HintRow hintRows[] = {
    {"blanks_around_bar", "Openen | Openen van een situatie", "Openen", "Openen van een situatie"},
    {"two_blanks_after_bar", "Weergeven knoppen |  Weergeven knoppen", "Weergeven knoppen",
     "Weergeven knoppen"},
    {"no_blanks", "Inzoomen|Inzoomen", "Inzoomen", "Inzoomen"},
    {"no_bar", "Help", "Help", "Help"},
    {"second_bar_stays_in_tooltip", "a | b | c", "a", "b | c"},
};

class Hints : public testing::TestWithParam<HintRow>
{
};

TEST_P(Hints, StatusTextBeforeTheBarTooltipAfterIt)
{
    const frame::HintParts parts = frame::SplitHint(QString::fromUtf8(GetParam().hint));
    EXPECT_EQ(parts.status, QString::fromUtf8(GetParam().status));
    EXPECT_EQ(parts.tooltip, QString::fromUtf8(GetParam().tooltip));
}

INSTANTIATE_TEST_SUITE_P(Rows, Hints, testing::ValuesIn(hintRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CommLogLine, StampsTheTimeBlanksLineBreaksAndEscapesOtherControlCharacters)
{
    const double t = *EncodeDateTime(2026, 3, 7, 9, 5, 3, 0);
    EXPECT_EQ(frame::CommLogLine(t, "Verbinding\nmaken\r\tklaar"),
              QStringLiteral("09:05:03 Verbinding maken  klaar"));
    EXPECT_EQ(frame::CommLogLine(t, QStringLiteral("Ophalen van één bestand")),
              QStringLiteral("09:05:03 Ophalen van één bestand"));
    // A terminal's sequences as a server may send them: ESC, BEL, NUL, DEL and C1's CSI.
    const QString sent = QStringLiteral("a\x1b[2Jb\x1b]0;t") + QChar(7) + u'c' + QChar(0) + u'd' +
                         QChar(0x7f) + QChar(0x9b) + QStringLiteral("31m");
    // Each control character here becomes a backslash, x and two hex digits, DEL and 0x9b
    // included; the printable rest of a sequence stays as text.
    EXPECT_EQ(frame::CommLogLine(t, sent).toStdString(),
              "09:05:03 a\\x1b[2Jb\\x1b]0;t\\x07c\\x00d\\x7f\\x9b31m");
}

// The width is 1632 - 4 = 1628. From the height 20 + 4 come off, and the 30 only when the last
// argument is true: 846 or 876.
TEST(ChildArea, LeavesTheBarsAndTheBorderOut)
{
    const frame::ChildArea shown = frame::ComputeChildArea(1632, 900, 20, 30, true);
    EXPECT_EQ(shown.width, 1628);
    EXPECT_EQ(shown.height, 900 - 24 - 30);
    EXPECT_EQ(frame::ComputeChildArea(1632, 900, 20, 30, false).height, 900 - 24);
}

TEST(Arrangement, TilesFillTheAreaWithoutOverlapAndCascadeSteps)
{
    const QSize area(1000, 601);
    for (const bool horizontal : {true, false}) {
        const QVector<QRect> tiles = frame::TileRects(3, area, horizontal);
        ASSERT_EQ(tiles.size(), 3);
        int covered = 0;
        for (qsizetype i = 0; i < tiles.size(); ++i) {
            covered += tiles[i].width() * tiles[i].height();
            for (qsizetype j = i + 1; j < tiles.size(); ++j)
                EXPECT_FALSE(tiles[i].intersects(tiles[j]));
        }
        // Neither 1000 nor 601 divides by 3, so the tiles must take in the remainder: three of 200
        // rows would cover 600000 of 601000.
        EXPECT_EQ(covered, area.width() * area.height());
        EXPECT_EQ(horizontal ? tiles[0].width() : tiles[0].height(),
                  horizontal ? area.width() : area.height());
    }
    const QVector<QRect> cascade = frame::CascadeRects(3, area, 25);
    ASSERT_EQ(cascade.size(), 3);
    EXPECT_EQ(cascade[1].topLeft(), QPoint(25, 25));
    EXPECT_EQ(cascade[2].topLeft(), QPoint(50, 50));
    for (const QRect &r : cascade)
        EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(r));
    // No windows give an empty list, not a division by zero.
    EXPECT_TRUE(frame::TileRects(0, area, true).isEmpty());
}

} // namespace
