/*
 * Checks the pair that turns typed text into a number and a number into text for the screen. Two
 * tables run one parameterised test each: the first feeds text to the reader and expects a value
 * or a refusal, the second feeds a value and a count of decimals to the writer and expects exact
 * text. The tests after them send the writer's text back through the reader under several locales,
 * so the two have to agree. Each case sets its locale before it calls either function.
 */
#include "core/ScreenNumbers.h"
#include "tests/support/TestSupport.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Dutch writes a decimal comma and groups thousands with a point, and English does the reverse.
// The tables run under both because a sign that groups in one locale is the decimal sign in the
// other.
QLocale dutch()
{
    return QLocale(QLocale::Dutch, QLocale::Netherlands);
}

QLocale english()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

struct ReadCase
{
    const char *name;
    QLocale locale;
    const char *typed;
    std::optional<double> value;
};

class ReadCases : public testing::TestWithParam<ReadCase>
{
};

TEST_P(ReadCases, TheTypedDecimalSignIsReadAsMeantAndNothingIsCut)
{
    const ReadCase &c = GetParam();
    const testsupport::ScopedLocale locale(c.locale);
    const std::optional<double> read = ReadScreenNumber(QString::fromUtf8(c.typed));
    // The assert ends the test when one side is refused and the other is not, so the comparison
    // below runs only when both hold a number.
    ASSERT_EQ(read.has_value(), c.value.has_value()) << c.typed;
    if (read)
        EXPECT_DOUBLE_EQ(*read, *c.value);
}

// Either sign counts as the decimal sign under either locale, but a second sign is refused, so
// "1.000,5" gives nothing instead of 1 or 1000.5. Blanks drop out wherever they stand: " - 5 0,0 "
// reads as -50. A field of blanks gives 0, while a lone comma or minus is refused.
const ReadCase readCases[] = {
    {"dutch_comma", dutch(), "12,5", 12.5},
    {"dutch_point", dutch(), "12.5", 12.5},
    {"english_point", english(), "12.5", 12.5},
    {"english_comma", english(), "12,5", 12.5},
    {"negative", dutch(), "-3,2", -3.2},
    {"plus_sign", english(), "+2.5", 2.5},
    {"blanks_anywhere", dutch(), " - 5 0,0 ", -50.0},
    {"trailing_sign", dutch(), "12,", 12.0},
    {"leading_sign", english(), ",5", 0.5},
    {"whole", dutch(), "15", 15.0},
    {"empty_is_zero", dutch(), "   ", 0.0},
    {"two_signs", dutch(), "1,2.5", std::nullopt},
    {"two_commas", english(), "1,2,5", std::nullopt},
    {"thousands_and_decimals", dutch(), "1.000,5", std::nullopt},
    {"lone_comma", dutch(), ",", std::nullopt},
    {"lone_minus", english(), "-", std::nullopt},
    {"letters_after", english(), "7.5mm", std::nullopt},
    {"exponent", english(), "1e3", std::nullopt},
    {"letters", dutch(), "abc", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Typed, ReadCases, testing::ValuesIn(readCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct TextCase
{
    const char *name;
    QLocale locale;
    double value;
    int decimals;
    const char *shown;
};

class TextCases : public testing::TestWithParam<TextCase>
{
};

TEST_P(TextCases, WrittenWithTheSystemsDecimalSign)
{
    const TextCase &c = GetParam();
    const testsupport::ScopedLocale locale(c.locale);
    EXPECT_EQ(ScreenNumberText(c.value, c.decimals), QString::fromUtf8(c.shown));
}

// A minus goes when rounding leaves zero: -0.04 with one decimal shows "0,0", but -0.06 rounds to
// "-0,1" and keeps it.
const TextCase textCases[] = {
    {"dutch", dutch(), 17.06, 1, "17,1"},
    {"english", english(), 17.06, 1, "17.1"},
    {"no_group_separator", dutch(), 1000.0, 1, "1000,0"},
    {"no_english_group_separator", english(), 7500.0, 1, "7500.0"},
    {"rounds_to_zero_unsigned", dutch(), -0.04, 1, "0,0"},
    {"tiny_negative_unsigned", english(), -1e-15, 1, "0.0"},
    {"negative", dutch(), -0.06, 1, "-0,1"},
    {"two_decimals", dutch(), 2.5, 2, "2,50"},
};
INSTANTIATE_TEST_SUITE_P(Values, TextCases, testing::ValuesIn(textCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ScreenNumbers, WhatIsWrittenIsReadBackUnderEitherLocale)
{
    for (const QLocale &l : {dutch(), english()}) {
        const testsupport::ScopedLocale locale(l);
        // These values have at most one decimal, so nothing is lost in writing and exact equality
        // can be asked. A refused read compares unequal and fails too.
        for (const double value : {-49.9, 0.1, 15.0, 999.9, 7500.0})
            EXPECT_EQ(ReadScreenNumber(ScreenNumberText(value, 1)), value)
                << l.name().toStdString() << " " << value;
    }
}

// Locales that write a minus of their own (U+2212) or digits of their own script: what the
// fields show, the spinners step and Bereken reads back is the program's own text.
TEST(ScreenNumbers, WhatIsWrittenIsReadBackUnderLocalesWithTheirOwnSignsAndDigits)
{
    for (const char *name : {"sv_SE", "ar_EG", "nl_NL", "en_GB"}) {
        const testsupport::ScopedLocale locale{QLocale(QString::fromLatin1(name))};
        for (const double value : {-5.0, 0.5, 1000.0}) {
            const QString shown = ScreenNumberText(value, 1);
            EXPECT_EQ(ReadScreenNumber(shown), value) << name << " " << shown.toStdString();
        }
    }
}

TEST(ScreenNumbers, TheMessageNamesTheFieldAndTheText)
{
    // The typed text is quoted without the blanks around it.
    EXPECT_EQ(NotANumberMessage(QStringLiteral("Diepte (cm)"), QStringLiteral(" 1,2.5 ")),
              QStringLiteral("Diepte (cm): \"1,2.5\" is geen getal"));
}

} // namespace
