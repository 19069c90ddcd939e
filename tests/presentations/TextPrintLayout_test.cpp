/*
 * Checks the arithmetic of printing plain text: how many lines fit a page, how many pages result,
 * and in which order pages go out for a chosen range, copies and collation.
 */
#include "presentations/TextPrintLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(TextPrintLayout, AFontTooLargeForThePageStillPrintsOneLineAPage)
{
    // Ten line heights give 2 lines and eight whole ones give 1; a line taller than the page still
    // counts as 1.
    EXPECT_EQ(TextPrintLayout::LinesPerPage(7000, 700), 2);
    EXPECT_EQ(TextPrintLayout::LinesPerPage(7000, 800), 1);
    EXPECT_EQ(TextPrintLayout::LinesPerPage(7000, 8000), 1);
    EXPECT_EQ(TextPrintLayout::PageCount(3, 1), 3);
}

struct SequenceCase
{
    const char *name;
    PrintOptions options;
    int pageCount;
    QList<int> pages;
};

const SequenceCase sequenceCases[] = {
    {"all_pages_once", {true, 0, 0, 1, false}, 3, {1, 2, 3}},
    {"range_collated", {false, 2, 3, 2, true}, 4, {2, 3, 2, 3}},
    {"range_not_collated", {false, 2, 3, 2, false}, 4, {2, 2, 3, 3}},
    {"range_held_to_the_pages_there_are", {false, 0, 9, 1, false}, 2, {1, 2}},
};

class PageSequence : public testing::TestWithParam<SequenceCase>
{
};

TEST_P(PageSequence, RepeatsTheRangeAsCollationAsks)
{
    const SequenceCase &c = GetParam();
    EXPECT_EQ(TextPrintLayout::PageSequence(c.options, c.pageCount), c.pages);
}

INSTANTIATE_TEST_SUITE_P(Cases, PageSequence, testing::ValuesIn(sequenceCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
