/*
 * Checks moving items between two lists by selected rows, by whole list and by dropping at a row.
 * Moving appends the picked items last row first and returns the row to select next, while
 * dropping inserts them in source order. The two table-driven tests compare only the texts; a
 * third test follows the object attached to each item.
 */
#include "core/widgets/TwoListMove.h"

#include <gtest/gtest.h>

namespace {

TwoListItems listItems(const QStringList &texts)
{
    TwoListItems result;
    // The object is derived from the text, so a test can tell whether it came along with its item.
    for (const QString &t : texts)
        result.append({t, QVariant(QStringLiteral("obj-") + t)});
    return result;
}

QStringList listTexts(const TwoListItems &list)
{
    QStringList result;
    for (const TwoListItem &item : list)
        result << item.text;
    return result;
}

struct MoveCase
{
    const char *name;
    QStringList from;
    QList<int> selected;
    QStringList to;
    QStringList fromAfter;
    QStringList toAfter;
    // The row to select afterwards: the first valid row that was selected, or the last remaining
    // one when that lies past the end; 0 when nothing was selected and -1 when the list is left
    // empty.
    int reselect;
};

class MoveSelectedCases : public testing::TestWithParam<MoveCase>
{
};

} // namespace

TEST_P(MoveSelectedCases, AppendsLastFirstAndReselects)
{
    const MoveCase &c = GetParam();
    TwoListItems from = listItems(c.from);
    TwoListItems to = listItems(c.to);
    EXPECT_EQ(MoveSelectedItems(from, c.selected, to), c.reselect);
    EXPECT_EQ(listTexts(from), c.fromAfter);
    EXPECT_EQ(listTexts(to), c.toAfter);
}

// In the first case rows 1 and 3 hold 2 and 4. The 4 goes over first, and row 1, now holding 3, is
// selected again.
const MoveCase moveCases[] = {
    {"items_2_and_4_arrive_4_then_2",
     {"1", "2", "3", "4", "5"},
     {1, 3},
     {"x"},
     {"1", "3", "5"},
     {"x", "4", "2"},
     1},
    {"nothing_selected_reselects_first", {"1", "2"}, {}, {}, {"1", "2"}, {}, 0},
    {"first_row_past_end_reselects_last", {"1", "2", "3"}, {2}, {}, {"1", "2"}, {"3"}, 1},
    {"emptied_list_selects_nothing", {"1"}, {0}, {"x"}, {}, {"x", "1"}, -1},
    {"rows_outside_the_list_ignored", {"1", "2"}, {5, -1, 0}, {}, {"2"}, {"1"}, 0},
};
INSTANTIATE_TEST_SUITE_P(Lists, MoveSelectedCases, testing::ValuesIn(moveCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TwoListMove, ObjectsTravelWithTheirItems)
{
    TwoListItems from = listItems({"a", "b"});
    TwoListItems to;
    MoveSelectedItems(from, {1}, to);
    ASSERT_EQ(to.size(), 1);
    EXPECT_EQ(to.first().object.toString(), "obj-b");
    MoveAllItems(from, to);
    EXPECT_TRUE(from.isEmpty());
    EXPECT_EQ(to, listItems({"b", "a"}));
}

struct DropCase
{
    const char *name;
    bool sameList;
    QStringList from;
    QList<int> selected;
    QStringList to;
    int row;
    // Left empty when both are one list, since it is not compared then.
    QStringList fromAfter;
    QStringList toAfter;
};

class DropCases : public testing::TestWithParam<DropCase>
{
};

TEST_P(DropCases, InsertsInSourceOrderAtTheRow)
{
    const DropCase &c = GetParam();
    TwoListItems from = listItems(c.from);
    TwoListItems to = listItems(c.to);
    // For a drop within one list both arguments are the same object, as target refers to from.
    TwoListItems &target = c.sameList ? from : to;
    DropSelectedItems(from, c.selected, target, c.row);
    EXPECT_EQ(listTexts(target), c.toAfter);
    if (!c.sameList) {
        EXPECT_EQ(listTexts(from), c.fromAfter);
    }
}

// The drop row counts after the picked items have been taken out: with 1 removed from 1, 2, 3, 4,
// row 2 lies between 3 and 4, which gives 2, 3, 1, 4. A row of -1 or one past the end appends.
const DropCase dropCases[] = {
    {"items_2_and_4_inserted_2_then_4",
     false,
     {"1", "2", "3", "4"},
     {3, 1},
     {"a", "b", "c"},
     1,
     {"1", "3"},
     {"a", "2", "4", "b", "c"}},
    {"below_the_last_item_appends", false, {"1", "2"}, {0}, {"a", "b"}, 7, {"2"}, {"a", "b", "1"}},
    {"no_row_appends", false, {"1", "2"}, {0, 1}, {"a"}, -1, {}, {"a", "1", "2"}},
    {"onto_an_empty_list", false, {"1", "2"}, {1}, {}, 0, {"1"}, {"2"}},
    {"within_one_list_to_the_top",
     true,
     {"1", "2", "3", "4"},
     {2, 3},
     {},
     0,
     {},
     {"3", "4", "1", "2"}},
    {"within_one_list_row_counted_after_removal",
     true,
     {"1", "2", "3", "4"},
     {0},
     {},
     2,
     {},
     {"2", "3", "1", "4"}},
    {"nothing_selected_changes_nothing", false, {"1"}, {}, {"a"}, 0, {"1"}, {"a"}},
};
INSTANTIATE_TEST_SUITE_P(Lists, DropCases, testing::ValuesIn(dropCases),
                         [](const auto &info) { return std::string(info.param.name); });
