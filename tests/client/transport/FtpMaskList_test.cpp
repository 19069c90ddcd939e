// The file masks of the listings.
#include "client/transport/FtpMaskList.h"

#include <gtest/gtest.h>

struct MaskCase
{
    const char *name;
    const char *pattern;
    const char *fileName;
    bool matches;
};

class FtpMask : public testing::TestWithParam<MaskCase>
{
};

TEST_P(FtpMask, MatchesWithoutRegardToCase)
{
    const MaskCase &c = GetParam();
    // Mask and name often differ in case in the rows, so a match there also shows that case is
    // ignored.
    EXPECT_EQ(FtpMaskList(c.pattern).matches(c.fileName), c.matches);
}

// A # takes one digit, ! at the start of a list excludes it, and a semicolon separates masks of
// which one has to match. The mask *.* matches every name, even no_point, but a*.* does require a
// point, so abc fails. Characters with a meaning in regular expressions, such as + or $, and a
// bracket that is never closed stand for themselves.
INSTANTIATE_TEST_SUITE_P(
    Cases, FtpMask,
    testing::Values(MaskCase{"star_any_case", "*.txt", "README.TXT", true},
                    MaskCase{"star_needs_the_rest", "*.txt", "readme.txt.bak", false},
                    MaskCase{"question_one_character", "?.dat", "x.dat", true},
                    MaskCase{"question_not_two", "?.dat", "xy.dat", false},
                    MaskCase{"hash_digits", "data##.zip", "DATA01.zip", true},
                    MaskCase{"hash_no_letter", "data##.zip", "data1x.zip", false},
                    MaskCase{"list", "[abc]*", "Beta", true},
                    MaskCase{"range", "[m-p]*.zip", "nl.zip", true},
                    MaskCase{"outside_list", "[!a-c]*", "beta", false},
                    MaskCase{"outside_list_other", "[!a-c]*", "delta", true},
                    MaskCase{"unclosed_bracket_is_plain", "a[b", "A[B", true},
                    MaskCase{"pattern_characters_are_plain", "a+b(1)^$.txt", "A+B(1)^$.TXT", true},
                    MaskCase{"backslash_in_list", "[\\x]1", "\\1", true},
                    MaskCase{"everything", "*.*", "no_point", true},
                    MaskCase{"point_is_asked_for", "a*.*", "abc", false},
                    MaskCase{"second_mask", "*.txt;*.dat", "x.DAT", true},
                    MaskCase{"neither_mask", "*.txt;*.dat", "x.zip", false}),
    [](const auto &info) { return std::string(info.param.name); });
