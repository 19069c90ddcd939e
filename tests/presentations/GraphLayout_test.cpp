/*
 * Checks how a window type's element tree, and the choices made in it, become the list of series a
 * graph draws. A Window builds the tree first and the layout from it; a click presses a node in
 * the tree and then hands the release to the layout, which answers what kind of change it made.
 * Expectations compare the used entries as text rows, so one comparison covers element, kind,
 * shown flag, colour and order. The last tests cover the series names and the packed bytes of the
 * record.
 */
#include "presentations/GraphElementTree.h"
#include "presentations/GraphLayoutRecord.h"
#include "presentations/GraphSeriesLayout.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Red sits in the low byte and blue in the high one, so 0x0000FF is red and 0xFF0000 is blue.
constexpr std::uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x008000, kLime = 0x00FF00;

// "element kind shown colour" per used entry.
std::vector<std::string> table(const GraphSeriesLayout &layout)
{
    std::vector<std::string> rows;
    for (int i = 0; i < layout.EntryCount(); ++i) {
        const GraphSeriesEntry &e = layout.Entry(i);
        char row[64];
        // Three numbers of at most 11 characters, three blanks, up to eight hex digits and the
        // closing zero need 45 bytes, so 64 do not cut a row.
        std::snprintf(row, sizeof row, "%d %d %d %06X", e.Element, e.SeriesKind, e.Shown, e.Colour);
        rows.emplace_back(row);
    }
    return rows;
}

// Gives the first slot holding the element, or -1 when this type's tree lacks it. Asking for 0 is
// of no use, since the root and the group node both answer 0.
int indexOf(const GraphElementTree &tree, int element)
{
    for (int i = 0; i < GraphElementTree::kSlots; ++i) {
        if (tree.ElementAt(i) == element)
            return i;
    }
    return -1;
}

// A window's tree and layout, clicked as the user does: press, then release on the node.
struct Window
{
    // The layout is built from the tree, so the tree has to be filled first. Captions are just the
    // element numbers.
    explicit Window(int type) : type(type)
    {
        tree.Build(type, [](int element) { return QString::number(element); });
        layout.Build(type, tree);
    }
    // A negative element stands for the group node, which has no number of its own and sits at
    // index 1. Press has to come before Released, and a GroupEntered answer needs FinishGroupEntry
    // with the same index to complete the change. The element must be in this type's tree, as a -1
    // from indexOf would go straight on to Press.
    GraphSeriesLayout::Release click(int element)
    {
        const int index = element < 0 ? 1 : indexOf(tree, element);
        tree.Press(index);
        const auto release = layout.Released(type, tree, index);
        if (release == GraphSeriesLayout::Release::GroupEntered)
            layout.FinishGroupEntry(tree, index);
        return release;
    }
    int type;
    GraphElementTree tree;
    GraphSeriesLayout layout;
};

struct NewWindowCase
{
    const char *name;
    int type;
    std::vector<std::string> entries;
};

// Type 7 differs from the rest: its group has four elements instead of three, so the fourth colour
// comes into use, and they are bars (kind 3).
const NewWindowCase newWindowCases[] = {
    {"hourly_forecast", 5, {"7 0 1 0000FF", "8 0 1 FF0000", "48 0 1 008000"}},
    {"three_hourly_forecast", 6, {"7 0 1 0000FF", "8 0 1 FF0000", "48 0 1 008000"}},
    {"daily_forecast_bars",
     7,
     {"45 3 1 0000FF", "46 3 1 FF0000", "134 3 1 008000", "162 3 1 00FF00"}},
    {"observations", 18, {"7 0 1 0000FF", "8 0 1 FF0000", "48 0 1 008000"}},
};

class NewGraphWindow : public testing::TestWithParam<NewWindowCase>
{
};

TEST_P(NewGraphWindow, DrawsTheTemperatureGroupInTheFirstColours)
{
    const Window window(GetParam().type);
    EXPECT_EQ(table(window.layout), GetParam().entries);
    EXPECT_EQ(window.layout.ExactTimeRange(), GetParam().type != 7);
    // Root and group chosen, the other elements not.
    EXPECT_TRUE(window.tree.Chosen(0));
    EXPECT_TRUE(window.tree.Chosen(1));
    EXPECT_FALSE(window.tree.Chosen(indexOf(window.tree, 4)));
}

INSTANTIATE_TEST_SUITE_P(Types, NewGraphWindow, testing::ValuesIn(newWindowCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(GraphElementTree, HoldsTheBuiltInListsByAbsoluteIndex)
{
    GraphElementTree tree;
    tree.Build(7, [](int element) { return QStringLiteral("E%1").arg(element); });
    // Indexes count through the whole tree and not within a parent. In type 7 the root is 0, the
    // group 1, the group's four elements end at 5 with 162 on level 2, and 6 is back on level 1.
    EXPECT_EQ(tree.Nodes()[0].caption, "Dagelijkse verwachting");
    EXPECT_EQ(tree.Nodes()[1].caption, "Temperatuur");
    EXPECT_EQ(tree.ElementAt(0), 0);
    EXPECT_EQ(tree.ElementAt(1), 0);
    EXPECT_EQ(tree.ElementAt(5), 162);
    EXPECT_EQ(tree.Nodes()[5].level, 2);
    EXPECT_EQ(tree.ElementAt(6), 128);
    EXPECT_EQ(tree.Nodes()[6].level, 1);
    EXPECT_EQ(tree.ElementAt(19), 156);
    EXPECT_EQ(tree.Nodes()[19].caption, "E156");
    // Building again replaces the earlier type's nodes, and the caption function may be left
    // empty. A slot without an element answers 0.
    tree.Build(18, {});
    EXPECT_EQ(tree.ElementAt(11), 14);
    EXPECT_EQ(tree.ElementAt(12), 0);
    // A type without a list leaves the tree empty, though type 18 had filled it just before.
    tree.Build(9, {});
    EXPECT_TRUE(tree.Nodes().empty());
}

struct WindCase
{
    const char *name;
    int type;
    int speed;
    std::vector<std::string> entries;
};

// The speed takes the first colour. Its direction follows as kind 3 in black (colour 0) instead of
// the second colour of the round; 69 brings 5 and the daily 163 brings 164.
const WindCase windCases[] = {
    {"hourly", 5, 69, {"69 0 1 0000FF", "5 3 1 000000"}},
    {"observations", 18, 69, {"69 0 1 0000FF", "5 3 1 000000"}},
    {"daily_average", 7, 163, {"163 3 1 0000FF", "164 3 1 000000"}},
};

class GraphWind : public testing::TestWithParam<WindCase>
{
};

TEST_P(GraphWind, TheSpeedBringsItsDirectionAfterIt)
{
    Window window(GetParam().type);
    EXPECT_EQ(window.click(GetParam().speed), GraphSeriesLayout::Release::LayoutRebuilt);
    EXPECT_EQ(table(window.layout), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(Types, GraphWind, testing::ValuesIn(windCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(GraphChoice, ASingleElementDropsTheGroupAndAGroupElementBringsItBackShowingOnlyItself)
{
    Window window(5);
    // 9 lies outside the group, so the three group series leave and 9 becomes the first entry,
    // with the first colour.
    window.click(9);
    EXPECT_EQ(table(window.layout), std::vector<std::string>{"9 0 1 0000FF"});
    EXPECT_FALSE(window.tree.Chosen(1));
    EXPECT_FALSE(window.tree.Chosen(indexOf(window.tree, 7)));

    // The three group series return in their usual order, so 8 is blue again as the second entry
    // although it is the one shown.
    EXPECT_EQ(window.click(8), GraphSeriesLayout::Release::GroupEntered);
    EXPECT_EQ(table(window.layout),
              (std::vector<std::string>{"7 0 0 0000FF", "8 0 1 FF0000", "48 0 0 008000"}));
    EXPECT_TRUE(window.tree.Chosen(indexOf(window.tree, 8)));
    EXPECT_FALSE(window.tree.Chosen(indexOf(window.tree, 7)));
    EXPECT_FALSE(window.tree.Chosen(indexOf(window.tree, 9)));

    // Another group element is only shown: its series is there already.
    EXPECT_EQ(window.click(48), GraphSeriesLayout::Release::ShownChanged);
    EXPECT_EQ(window.layout.Find(48)->Shown, 1);
    // 8 can be switched off because 48 is still shown; that leaves 48 as the last one for the next
    // click.
    EXPECT_EQ(window.click(8), GraphSeriesLayout::Release::ShownChanged);
    EXPECT_EQ(window.layout.Find(8)->Shown, 0);
    // The last chosen element of the group stays chosen and shown.
    EXPECT_EQ(window.click(48), GraphSeriesLayout::Release::ShownChanged);
    EXPECT_TRUE(window.tree.Chosen(indexOf(window.tree, 48)));
    EXPECT_EQ(window.layout.Find(48)->Shown, 1);
}

TEST(GraphChoice, TheGroupNodeChoosesTheWholeGroupAndAChosenSingleStays)
{
    Window window(7);
    window.click(141);
    // The second click lands on an element already chosen. It stays chosen, so the graph keeps its
    // one series.
    window.click(141);
    EXPECT_TRUE(window.tree.Chosen(indexOf(window.tree, 141)));
    EXPECT_EQ(table(window.layout), std::vector<std::string>{"141 3 1 0000FF"});
    // The group node answers LayoutRebuilt and not GroupEntered, so click leaves FinishGroupEntry
    // out here.
    EXPECT_EQ(window.click(-1), GraphSeriesLayout::Release::LayoutRebuilt);
    EXPECT_EQ(window.layout.EntryCount(), 4);
    EXPECT_FALSE(window.tree.Chosen(indexOf(window.tree, 141)));
}

TEST(GraphSeriesLayout, BarsForCloudRadiationAndPrecipitationInEveryType)
{
    for (int type : {5, 6, 7, 18}) {
        for (int element : {4, 57, 14, 23, 138, 69, 163}) {
            // Each pair gets a fresh window, so no earlier choice carries over.
            Window window(type);
            if (indexOf(window.tree, element) < 0)
                continue;
            SCOPED_TRACE(testing::Message() << "type " << type << " element " << element);
            window.click(element);
            for (int i = 0; i < window.layout.EntryCount(); ++i) {
                const GraphSeriesEntry &e = window.layout.Entry(i);
                // 5 and 164 are not clicked themselves: they come in as the directions of 69 and
                // 163. In type 7 the speed is a bar series too, elsewhere it has kind 0.
                const bool bars = e.Element == 5 || e.Element == 164 || e.Element == 4 ||
                                  e.Element == 57 || e.Element == 14 || e.Element == 23 ||
                                  e.Element == 138 || type == 7;
                EXPECT_EQ(e.SeriesKind, bars ? 3 : 0) << e.Element;
            }
        }
    }
}

TEST(GraphSeriesLayout, ColoursPastTheFifthEntryGoRound)
{
    // Five colours repeat by the remainder of the index: 5 gives red as 0 does, 6 blue as 1, 7
    // green as 2.
    EXPECT_EQ(GraphSeriesLayout::ColourOf(0), kRed);
    EXPECT_EQ(GraphSeriesLayout::ColourOf(3), kLime);
    EXPECT_EQ(GraphSeriesLayout::ColourOf(5), kRed);
    EXPECT_EQ(GraphSeriesLayout::ColourOf(6), kBlue);
    EXPECT_EQ(GraphSeriesLayout::ColourOf(7), kGreen);
}

TEST(GraphSeriesLayout, ASeriesBelongsToTheWholeNumberAfterItsFirstEl)
{
    // The number is read to its end, so El14 is not 1, and the digits after p do not count:
    // p12_El1 gives 1. Without El there is no element at all.
    EXPECT_EQ(GraphSeriesLayout::ElementOfSeriesName("frmGraphSeries_p0_El14"), 14);
    EXPECT_EQ(GraphSeriesLayout::ElementOfSeriesName("frmGraphSeries_p12_El1"), 1);
    EXPECT_EQ(GraphSeriesLayout::ElementOfSeriesName("frmGraphSeries_p0"), std::nullopt);
}

TEST(GraphLayoutRecord, HoldsTwentyOnePackedLittleEndianEntries)
{
    Window window(5);
    window.click(69);
    const QByteArray bytes = window.layout.Record().ToBytes();
    // An entry packs element (4 bytes), kind (4), shown (1) and colour (4) into 13 bytes, and 21 *
    // 13 = 273. Aligned entries would take 16 each and break the offsets below.
    ASSERT_EQ(bytes.size(), 273);
    // Packed entries start at odd offsets such as 13; qFromLittleEndian reads from unaligned
    // addresses.
    const auto i32 = [&](int at) { return qFromLittleEndian<std::int32_t>(bytes.data() + at); };
    EXPECT_EQ(i32(0), 69);
    EXPECT_EQ(i32(4), 0);
    EXPECT_EQ(bytes[8], 1);
    EXPECT_EQ(i32(9), 0x0000FF);
    EXPECT_EQ(i32(13), 5);
    EXPECT_EQ(i32(17), 3);
    EXPECT_EQ(bytes[21], 1);
    EXPECT_EQ(i32(22), 0);
    // Entry 2 is the first unused one: element 0 and kind -1, the same as in the last entry, 20.
    EXPECT_EQ(i32(13 * 2), 0);
    EXPECT_EQ(i32(13 * 2 + 4), -1);
    EXPECT_EQ(i32(13 * 20 + 4), -1);
    GraphLayoutRecord back;
    back.FromBytes(bytes);
    EXPECT_EQ(back.Entries, window.layout.Record().Entries);
}

} // namespace
