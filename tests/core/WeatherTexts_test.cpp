/*
 * Checks the functions that turn weather codes, wind directions, cloud covers, wind speeds and
 * packed ranges into Dutch texts and numbers. Each group has a row struct, a fixture that takes
 * this struct as its parameter, one test body, and a table whose rows googletest runs as separate
 * tests named by rowName. A global environment sets the Dutch locale before the first test and
 * resets it after the last, so number formatting that follows the locale would show up in the rows
 * that expect a decimal point.
 */
#include "core/Standard.h"
#include "core/WeatherTexts.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>

namespace {

// Every test of this binary runs under the Dutch locale, where the decimal sign is a comma:
// Qt's default locale and, where the system has it, the C library's.
class DutchLocale : public testing::Environment
{
public:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
        // setlocale returns null for a name the system lacks, and the second spelling is tried
        // when the first fails. With neither present the tests still run, but the C library then
        // keeps the locale it had.
        if (!std::setlocale(LC_ALL, "nl_NL.UTF-8") && !std::setlocale(LC_ALL, "nl_NL.utf8"))
            std::fprintf(stderr, "note: no nl_NL locale on this system; Qt's default only\n");
    }
    // Sets both locales to C outright; the values from before SetUp are not saved.
    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(QLocale::c());
    }
};

// The initialiser of a namespace-scope variable registers the environment before the tests start.
// Googletest takes ownership of the object, so nothing here may delete it.
testing::Environment *const dutch = testing::AddGlobalTestEnvironment(new DutchLocale);

// Googletest appends this name to the test's own, so the names within one table must be unique and
// made of letters, digits and underscores; a duplicate aborts the program when the tests are
// registered. A new row struct needs a name member to use it.
template <typename Row> std::string rowName(const testing::TestParamInfo<Row> &info)
{
    return info.param.name;
}

struct CodeCase
{
    const char *name;
    // A plain function pointer, so one table can hold rows for several functions that take just a
    // code. Functions that also take a unit have row structs of their own.
    QString (*function)(int);
    int code;
    const char *text;
};

class CodeTexts : public testing::TestWithParam<CodeCase>
{
};

TEST_P(CodeTexts, GiveTheTextOfTheirRowOrNone)
{
    // Qt's == treats a null and an empty QString as equal, so a row for an unlisted code passes
    // whichever of the two the function returns.
    EXPECT_EQ(GetParam().function(GetParam().code), QString::fromLatin1(GetParam().text));
}

// The first, the last and repeated rows of each table, and the codes just outside it.
const CodeCase codeCases[] = {
    {"symbol_first", WeatherCodeToSymbolCode, 0, "OB"},
    {"symbol_repeated_first", WeatherCodeToSymbolCode, 1, "OB"},
    {"symbol_before_gap", WeatherCodeToSymbolCode, 8, "ZB"},
    {"symbol_gap_9", WeatherCodeToSymbolCode, 9, ""},
    {"symbol_after_gap", WeatherCodeToSymbolCode, 10, "MI"},
    {"symbol_repeated_mist_49", WeatherCodeToSymbolCode, 49, "MI"},
    {"symbol_drizzle_freezing", WeatherCodeToSymbolCode, 57, "YZ"},
    {"symbol_thunder_95", WeatherCodeToSymbolCode, 95, "ON"},
    {"symbol_last", WeatherCodeToSymbolCode, 99, "HA"},
    {"symbol_above", WeatherCodeToSymbolCode, 100, ""},
    {"symbol_negative", WeatherCodeToSymbolCode, -1, ""},
    {"type_below", WeatherTypeText, -9, ""},
    {"type_first_warning", WeatherTypeText, -8, "Doorschijnende bewolking"},
    {"type_last_warning", WeatherTypeText, -1, "Water overlast"},
    {"type_clear", WeatherTypeText, 0, "Onbewolkt"},
    {"type_repeated_2", WeatherTypeText, 2, "Licht bewolkt"},
    {"type_repeated_3", WeatherTypeText, 3, "Licht bewolkt"},
    {"type_gap_9", WeatherTypeText, 9, ""},
    {"type_after_gap", WeatherTypeText, 10, "Nevel"},
    {"type_fog_40", WeatherTypeText, 40, "Mist"},
    {"type_fog_banks_between", WeatherTypeText, 41, "Mistbanken"},
    {"type_fog_47", WeatherTypeText, 47, "Mist"},
    {"type_longest", WeatherTypeText, 57, "Matige of zware motregen met ijzel"},
    {"type_capital_ij", WeatherTypeText, 67, "IJzel"},
    {"type_last", WeatherTypeText, 99, "Zwaar onweer met hagel"},
    {"type_above", WeatherTypeText, 100, ""},
    {"extended_below", WeatherTypeTextExtended, -9, ""},
    {"extended_first", WeatherTypeTextExtended, -8, "Half bewolkt"},
    {"extended_unlisted_0", WeatherTypeTextExtended, 0, ""},
    {"extended_clear_1", WeatherTypeTextExtended, 1, "Onbewolkt"},
    {"extended_clear_1000", WeatherTypeTextExtended, 1000, "Onbewolkt"},
    {"extended_unlisted_2", WeatherTypeTextExtended, 2, ""},
    {"extended_comma_text", WeatherTypeTextExtended, 440, "Opklaringen, eerst nog mist"},
    {"extended_rain_631", WeatherTypeTextExtended, 631, "Matige regen"},
    {"extended_rain_1063", WeatherTypeTextExtended, 1063, "Matige regen"},
    {"extended_thunder_951", WeatherTypeTextExtended, 951, "Onweer"},
    {"extended_thunder_1095", WeatherTypeTextExtended, 1095, "Onweer"},
    {"extended_unlisted_1096", WeatherTypeTextExtended, 1096, ""},
    {"extended_last", WeatherTypeTextExtended, 1097, "Zware regen met onweer"},
    {"extended_above", WeatherTypeTextExtended, 1098, ""},
    {"precipitation_first", PrecipitationTypeText, 2, "-"},
    {"precipitation_rain", PrecipitationTypeText, 61, "Regen"},
    {"precipitation_mixed", PrecipitationTypeText, 68, "Regen en sneeuw"},
    {"precipitation_last", PrecipitationTypeText, 87, "Hagel"},
    {"precipitation_unlisted", PrecipitationTypeText, 62, ""},
    {"precipitation_zero", PrecipitationTypeText, 0, ""},
    {"road_first", RoadConditionText, 0, "Droog"},
    {"road_freezing", RoadConditionText, 11, "Bevriezing"},
    {"road_condensation", RoadConditionText, 13, "Condensatie"},
    {"road_freezing_fast", RoadConditionText, 15, "Bevriezing snel"},
    {"road_last", RoadConditionText, 21, "Zeer gevaarlijke gladheid"},
    {"road_above", RoadConditionText, 22, ""},
    {"road_negative", RoadConditionText, -1, ""},
};
// Rows becomes the prefix of the full name: the first row runs as
// Rows/CodeTexts.GiveTheTextOfTheirRowOrNone/symbol_first, the form that a test filter matches.
// ValuesIn takes the row count from the array, so a new row needs no other change.
INSTANTIATE_TEST_SUITE_P(Rows, CodeTexts, testing::ValuesIn(codeCases), rowName<CodeCase>);

struct DirectionCase
{
    const char *name;
    int degrees;
    // The rows expect compass texts for 0 and 1, and a number of degrees for 2.
    int unit;
    // Compass texts are padded on the left to three characters, so N has two blanks before it and
    // NO has one. Numbers of degrees are not padded.
    const char *text;
};

class WindDirections : public testing::TestWithParam<DirectionCase>
{
};

TEST_P(WindDirections, GiveCompassTextsOrDegrees)
{
    EXPECT_EQ(WindDirectionText(GetParam().degrees, GetParam().unit),
              QString::fromLatin1(GetParam().text));
}

// Sixteen compass points lie 22.5 degrees apart, so each sector reaches 11.25 degrees to either
// side of its point: 11 is still north and 12 is NNO, while 348 is NNW and 349, past 348.75, is
// north again. 360 is accepted as well as 0. 999 stands for variable in both units, and 998 and
// 1000 show that it is a single value, not a range.
const DirectionCase directionCases[] = {
    {"north_0", 0, 1, "  N"},
    {"north_11", 11, 1, "  N"},
    {"nno_12", 12, 1, "NNO"},
    {"ne_45", 45, 1, " NO"},
    {"east_90", 90, 1, "  O"},
    {"south_180", 180, 1, "  Z"},
    {"sw_225", 225, 1, " ZW"},
    {"west_270", 270, 1, "  W"},
    {"nnw_348", 348, 1, "NNW"},
    {"north_349", 349, 1, "  N"},
    {"north_360", 360, 1, "  N"},
    {"variable", 999, 1, "VAR"},
    {"unit_0_compass", 90, 0, "  O"},
    {"too_large", 400, 1, ""},
    {"negative", -1, 1, ""},
    {"below_variable", 998, 1, ""},
    {"above_variable", 1000, 1, ""},
    {"degrees_225", 225, 2, "225"},
    {"degrees_0", 0, 2, "0"},
    {"degrees_360", 360, 2, "360"},
    {"degrees_variable", 999, 2, "VAR"},
    {"degrees_too_large", 361, 2, ""},
    {"degrees_negative", -5, 2, ""},
};
INSTANTIATE_TEST_SUITE_P(Rows, WindDirections, testing::ValuesIn(directionCases),
                         rowName<DirectionCase>);

struct CloudCase
{
    const char *name;
    int octas;
    // 1 gives words, 2 octas and 3 a percentage; for 0 and 4 the value stays the number of octas.
    int unit;
    const char *text;
    // Expected even where the octas are out of range: 9 in unit 1 still carries the value 9. In
    // unit 3 it is octas times 12.5, so 3 gives 37.5.
    double value;
};

class CloudCovers : public testing::TestWithParam<CloudCase>
{
};

TEST_P(CloudCovers, GiveTextAndValueInTheUnit)
{
    const CloudCover cover = CloudCoverText(GetParam().octas, GetParam().unit);
    EXPECT_EQ(cover.text, QString::fromLatin1(GetParam().text));
    EXPECT_DOUBLE_EQ(cover.value, GetParam().value);
    // The number texts are read back with the point whatever the locale.
    if (GetParam().unit > 1 && !cover.text.isEmpty()) {
        // A negative cover is written as 0 but keeps its sign in value: -1 octa in unit 3 gives
        // the text 0 beside -12.5. The text must then read back as 0, not as the value.
        EXPECT_DOUBLE_EQ(TextToFloat(cover.text), cover.value > 0 ? cover.value : 0);
    }
}

const CloudCase cloudCases[] = {
    {"words_first", 0, 1, "Onbewolkt", 0},
    {"words_one", 1, 1, "Vrijwel onbewolkt", 1},
    {"words_repeated_2", 2, 1, "Licht bewolkt", 2},
    {"words_repeated_3", 3, 1, "Licht bewolkt", 3},
    {"words_repeated_5", 5, 1, "Half bewolkt", 5},
    {"words_repeated_7", 7, 1, "Zwaar bewolkt", 7},
    {"words_last", 8, 1, "Geheel bewolkt", 8},
    {"words_above", 9, 1, "", 9},
    {"words_negative", -1, 1, "", -1},
    {"octas", 3, 2, "3", 3},
    {"percent_one", 1, 3, "12.5", 12.5},
    {"percent_two", 2, 3, "25", 25},
    {"percent_three", 3, 3, "37.5", 37.5},
    {"percent_seven", 7, 3, "87.5", 87.5},
    {"percent_full", 8, 3, "100", 100},
    {"percent_none", 0, 3, "0", 0},
    {"percent_negative", -1, 3, "0", -12.5},
    {"unit_unknown", 5, 4, "", 5},
    {"unit_unset", 5, 0, "", 5},
};
INSTANTIATE_TEST_SUITE_P(Rows, CloudCovers, testing::ValuesIn(cloudCases), rowName<CloudCase>);

struct SpeedCase
{
    const char *name;
    double metresPerSecond;
    // 1 keeps metres per second, 2 gives km/h, 3 the Beaufort number and 4 knots. The unknown
    // units 0 and 5 give 0, which no Beaufort row expects.
    int unit;
    double expected;
};

class WindSpeeds : public testing::TestWithParam<SpeedCase>
{
};

TEST_P(WindSpeeds, ConvertIntoTheUnit)
{
    EXPECT_DOUBLE_EQ(ConvertWindSpeed(GetParam().metresPerSecond, GetParam().unit),
                     GetParam().expected);
}

// A Beaufort bound belongs to the lower force: 1.5 is force 1 and 1.6 is force 2, 28.3 is 10 and
// 28.300001 is 11. The scale starts at 1, even for 0.0 m/s, and stops at 12, even for 60. For km/h
// the factor is 3.6, so 10 gives 36.
const SpeedCase speedCases[] = {
    {"metres", 7.3, 1, 7.3},       {"kmh", 10, 2, 36},
    {"knots", 10, 4, 19.45525292}, {"bft_calm", 0.0, 3, 1},
    {"bft_1_bound", 1.5, 3, 1},    {"bft_2", 1.6, 3, 2},
    {"bft_3_bound", 3.0, 3, 2},    {"bft_3", 3.01, 3, 3},
    {"bft_6_bound", 10.8, 3, 5},   {"bft_6", 10.9, 3, 6},
    {"bft_11_bound", 28.3, 3, 10}, {"bft_11_just_above", 28.300001, 3, 11},
    {"bft_12_bound", 32.4, 3, 11}, {"bft_12", 32.5, 3, 12},
    {"bft_hurricane", 60, 3, 12},  {"unit_unset", 10, 0, 0},
    {"unit_unknown", 10, 5, 0},
};
INSTANTIATE_TEST_SUITE_P(Rows, WindSpeeds, testing::ValuesIn(speedCases), rowName<SpeedCase>);

struct RangeCase
{
    const char *name;
    // Two numbers packed as high times 100 plus low: 1520 holds 15 and 20.
    double value;
    const char *text;
    double mean;
};

class RangeValues : public testing::TestWithParam<RangeCase>
{
};

TEST_P(RangeValues, SplitHighAndLow)
{
    const RangeValue range = DecodeRangeValue(GetParam().value);
    EXPECT_EQ(range.text, QString::fromLatin1(GetParam().text));
    EXPECT_DOUBLE_EQ(range.mean, GetParam().mean);
}

// A low part of 0 means there is no range: 1500 gives 15 with mean 15, not 7.5. A high part of 0
// does count beside another low part: 5 gives 0-5 with mean (0 + 5) / 2 = 2.5. The low part is not
// padded, so 1501 reads 15-1, with mean 8. A fraction has no effect on text or mean.
const RangeCase rangeCases[] = {
    {"range", 1520, "15-20", 17.5},
    {"high_only", 1500, "15", 15},
    {"fraction_dropped", 1520.9, "15-20", 17.5},
    {"low_only", 5, "0-5", 2.5},
    {"zero", 0, "0", 0},
    {"odd_sum", 1501, "15-1", 8},
    {"largest_low", 99, "0-99", 49.5},
};
INSTANTIATE_TEST_SUITE_P(Rows, RangeValues, testing::ValuesIn(rangeCases), rowName<RangeCase>);

} // namespace
