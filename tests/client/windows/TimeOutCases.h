/*
 * Supplies the typed texts and expected results for the time-out test, whose range is 10 to 200.
 */
#pragma once

// Entries of the settings dialog's time-out box and what the box then holds.
struct TimeOutRow
{
    const char *name;
    const char *typed;
    const char *shown;
    bool warned;
};

// The fraction is dropped before the range check: "200.7" becomes 200 and passes, while "9.99"
// becomes 9 and is raised to 10 with a warning.
inline constexpr TimeOutRow timeOutRows[] = {
    {"below_the_range", "5", "10", true},
    {"above_the_range", "300", "200", true},
    {"number_then_letters", "60abc", "60", false},
    {"empty", "", "10", true},
    {"letters_only", "abc", "10", true},
    {"fraction_dropped", "12.9", "12", false},
    {"fraction_dropped_before_the_check", "200.7", "200", false},
    {"fraction_below_ten", "9.99", "10", true},
    {"negative", "-20", "10", true},
    {"blanks_inside_skipped", " 1 5", "15", false},
    {"leading_zero", "060", "60", false},
    {"lowest", "10", "10", false},
    {"highest", "200", "200", false},
    {"huge", "1e30", "200", true},
};
