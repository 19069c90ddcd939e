/*
 * Checks what a table shows and what it asks the database for. A stored cell value becomes a text
 * in the user's units for display, and a plain number in the same units for the colouring rules to
 * compare. Further tests cover the titles, widths and order of the columns, and the statements
 * with the values they bind. The value tests run over tables of cases giving element, stored
 * value, unit setting and expected result.
 */
#include "core/ProgramSettings.h"
#include "core/TElementsInfo.h"
#include "core/WeatherTexts.h"
#include "presentations/TableCellTexts.h"
#include "presentations/TableColumnLayout.h"
#include "presentations/TableQueries.h"
#include "tests/presentations/GraphDbFixture.h"

#include <QFont>
#include <QFontMetrics>
#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Makes Dutch the default locale for as long as it lives, which gives the texts their decimal
// comma, and then puts the former one back, since the default holds for the whole process.
class DutchLocale
{
public:
    DutchLocale() { QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands)); }
    ~DutchLocale() { QLocale::setDefault(m_saved); }

private:
    // A QLocale made without arguments copies the current default. Members are initialised before
    // the constructor's body, so this still gets the former locale.
    QLocale m_saved;
};

// In the cases below wind and gust count 1 for m/s, 2 for km/uur, 3 for Beaufort and 4 for knots;
// cloud counts 1 for a text, 2 for octas and 3 for percent. The direction unit is the same for all
// of them.
ProgramSettings unitsOf(int wind, int gust, int cloud)
{
    ProgramSettings units;
    units.WindSpeedUnit = wind;
    units.GustUnit = gust;
    units.CloudUnit = cloud;
    units.WindDirectionUnit = 1;
    return units;
}

struct TextRow
{
    const char *name;
    int element;
    QVariant stored;
    int windUnit;
    const char *shown;
};

// Speeds and precipitation are stored in tenths: 54 is 5.4 m/s, which gives 19.44 km/uur, about
// 10.5 knots or force 4. Ranges hold the high value times 100 plus the low one, so 1510 reads
// 15-10, while 400 has a low of 0 and reads 4. A speed drops a zero decimal (50 reads 5) but
// precipitation keeps it (0 reads 0,0), and precipitation below one tenth, negative amounts
// included, reads "< 0,1".
const TextRow textRows[] = {
    {"calm", 69, 0, 1, "0"},
    {"calm_in_beaufort", 69, 0, 3, "0"},
    {"calm_gust_in_knots", 78, 0, 4, "0"},
    {"tenths_with_a_comma", 69, 54, 1, "5,4"},
    {"three_digits", 69, 123, 1, "12,3"},
    {"no_trailing_zero", 69, 50, 1, "5"},
    {"km_per_hour", 69, 54, 2, "19,4"},
    {"knots", 163, 54, 4, "10,5"},
    {"beaufort", 75, 54, 3, "4"},
    {"gust_follows_its_own_unit", 165, 54, 2, "19,4"},
    {"very_light_keeps_one_digit", 69, 1, 1, "0,1"},
    {"precipitation_zero", 159, 0, 1, "0,0"},
    {"precipitation_just_above_a_tenth", 159, 1, 1, "0,1"},
    {"precipitation", 159, 25, 1, "2,5"},
    {"precipitation_below_a_tenth", 159, 0.5, 1, "< 0,1"},
    {"precipitation_negative", 159, -3, 1, "< 0,1"},
    {"sunshine_tenths", 56, 54, 1, "5,4"},
    {"range_high_and_low", 137, 1510.0, 1, "15-10"},
    {"range_high_alone", 70, 400.0, 1, "4"},
    {"beaufort_range", 145, 302.0, 1, "3-2"},
    {"direction", 5, 180, 1, "  Z"},
    {"variable_direction", 164, 999, 1, "VAR"},
    {"empty", 69, QVariant(), 1, ""},
    {"duration_as_stored", 161, 2, 1, "2"},
};

class CalculatedTexts : public testing::TestWithParam<TextRow>
{
};

TEST_P(CalculatedTexts, ShowTheStoredValueInTheUsersUnit)
{
    const DutchLocale dutch;
    const TextRow &row = GetParam();
    // Wind and gust get the same unit, so a row need not say which of the two settings its element
    // follows.
    const ProgramSettings units = unitsOf(row.windUnit, row.windUnit, 2);
    EXPECT_EQ(TableCellTexts::CalculatedText(row.element, row.stored, units), row.shown);
}

INSTANTIATE_TEST_SUITE_P(Rows, CalculatedTexts, testing::ValuesIn(textRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CalculatedTexts, WeatherTypesAndCloudCoverReadAsTexts)
{
    const ProgramSettings units = unitsOf(1, 1, 1);
    // The expected texts come from the shared text functions, so this checks that the table passes
    // them on and not how they are worded.
    EXPECT_EQ(TableCellTexts::CalculatedText(16, 95, units), WeatherTypeText(95));
    EXPECT_EQ(TableCellTexts::CalculatedText(150, 3, units), WeatherTypeTextExtended(3));
    EXPECT_EQ(TableCellTexts::CalculatedText(4, 8, units), CloudCoverText(8, 1).text);
    // Without this, two empty texts would count as equal.
    EXPECT_FALSE(TableCellTexts::CalculatedText(4, 8, units).isEmpty());
}

struct RuleRow
{
    const char *name;
    int element;
    QVariant stored;
    int unit;
    std::optional<float> value;
};

// 1510 compares as the mean of 15 and 10, but 300, with a low of 0, as 3 and not 1.5. Four octas
// of eight make 50 percent. Element 70 is titled in Beaufort, yet its rule value is the speed in
// the user's unit: 5.4 * 3.6 = 19.44.
const RuleRow ruleRows[] = {
    {"wind_speed_converted", 69, 54, 2, float(5.4 * 3.6)},
    {"beaufort_wind_as_a_speed", 70, 54, 2, float(5.4 * 3.6)},
    {"gust_in_beaufort", 78, 54, 3, 4.0f},
    {"range_mean", 138, 1510.0, 1, 12.5f},
    {"range_high_only", 141, 300.0, 1, 3.0f},
    {"sunshine_tenths", 56, 54, 1, float(5.4)},
    {"cloud_in_percent", 4, 4, 1, 50.0f},
    {"temperature_as_stored", 7, 12.5, 1, 12.5f},
    {"empty_has_none", 7, QVariant(), 1, std::nullopt},
};

class RuleValues : public testing::TestWithParam<RuleRow>
{
};

TEST_P(RuleValues, AreWhatTheRulesCompare)
{
    const RuleRow &row = GetParam();
    // The row's unit applies to wind and gust; the cloud row needs percent, so the cloud setting
    // depends on the element.
    const ProgramSettings units = unitsOf(row.unit, row.unit, row.element == 4 ? 3 : 2);
    const std::optional<float> value = TableCellTexts::RuleValue(row.element, row.stored, units);
    // Ends the test when just one side has a value, so both can be read below.
    ASSERT_EQ(value.has_value(), row.value.has_value());
    if (value) {
        EXPECT_NEAR(*value, *row.value, 1e-4);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, RuleValues, testing::ValuesIn(ruleRows),
                         [](const auto &info) { return std::string(info.param.name); });

class ColumnTitles : public GraphDb
{
protected:
    QString title(int element, const ProgramSettings &units)
    {
        ElementInfo info;
        // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in
        // a function that returns a text.
        EXPECT_TRUE(catalogue->GetElement(element, info)) << element;
        return TableCellTexts::ColumnTitle(info, units);
    }
};

TEST_F(ColumnTitles, FollowTheDisplayUnitsWhereTheUnitIsNotFixed)
{
    // Wind and gust get different units, so a title that follows the wrong setting shows up.
    const ProgramSettings kmh = unitsOf(2, 4, 1);
    EXPECT_TRUE(title(69, kmh).endsWith(" (km/uur)")) << title(69, kmh).toStdString();
    EXPECT_TRUE(title(78, kmh).endsWith(" (knopen)")) << title(78, kmh).toStdString();
    // The unit of 70 is fixed: it stays Bft with the wind set to km/uur and, in the next line, to
    // m/s.
    EXPECT_EQ(title(70, kmh), "Windsnelheid 10m (Bft)");
    EXPECT_EQ(title(70, unitsOf(1, 1, 2)), "Windsnelheid 10m (Bft)");
    // The cloud unit as a text shows no unit; as octas it does.
    EXPECT_EQ(title(4, kmh), "Effektieve bewolking");
    EXPECT_EQ(title(4, unitsOf(1, 1, 2)), "Effektieve bewolking (8-sten)");
    EXPECT_EQ(title(7, kmh), "Temperatuur 1,5m (°C)");
    EXPECT_EQ(title(16, kmh), "Weertype");
}

TEST(TitleWidth, TakesTheWidestOfTheTwoNameLinesAndTheUnit)
{
    const QFont font(QStringLiteral("DejaVu Sans"), 10);
    // Both sides of the comparison use these metrics, so the test also holds where another font
    // takes the place of this one.
    const QFontMetrics m(font);
    struct Case
    {
        const char *title;
        QString widest;
    };
    // A name breaks at its first blank and the unit has a line of its own: "Minimum", "temperatuur
    // 10cm" and "(°C)". In the last case the unit is wider than the name. The 2 passed in is added
    // to the widest line.
    const Case cases[] = {
        {"Temperatuur", "Temperatuur"},
        {"Minimum temperatuur 10cm (°C)", "temperatuur 10cm"},
        {"Kans op nachtvorst (%)", "op nachtvorst"},
        {"Zicht (kilometers ver)", "(kilometers ver)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TableColumnLayout::TitleWidth(c.title, m, 2), m.horizontalAdvance(c.widest) + 2)
            << c.title;
}

TEST(ColumnOrder, ReadsTheElementOfEveryColumnAfterTheFirst)
{
    const PresentationSets::ElementList order =
        TableColumnLayout::ReadColumnOrder({"Dtg", "El7", "cEl16", "El8", "Nothing"});
    // The number counts from El onwards, so the letter before it in cEl16 does no harm. Places
    // that no column fills stay 0.
    EXPECT_EQ(order[0], 7);
    EXPECT_EQ(order[1], 16);
    EXPECT_EQ(order[2], 8);
    EXPECT_EQ(order[3], 0);
    EXPECT_EQ(order[49], 0);
}

TEST(TableQueries, StatementsBindTheirValuesInOrder)
{
    const TableQueries::Period period{10.0, 11.0};
    const auto tabs17 = TableQueries::TabQuery(17, 0, period);
    // simplified folds line breaks and runs of blanks, so the layout of the statement does not
    // matter, only its words.
    EXPECT_EQ(tabs17.lines.join("\n").simplified(),
              "Select distinct Station from ObsRo where El152 IS NOT NULL and El154 > 0 and dtg "
              ">= :MinDtg and dtg <= :MaxDtg order by Station asc;");
    // Values are listed in the order in which their names stand in the statement.
    EXPECT_EQ(tabs17.params, QList<QVariant>({10.0, 11.0}));
    const auto rows3 = TableQueries::RowQuery(3, 6260, 0, 5.5, period);
    EXPECT_EQ(rows3.lines, QStringList({"Select * from FcstMid where Station = :Station and "
                                        "FileTime = :FileTime order by Dtg asc;"}));
    // A forecast's rows go by station and file time; the period is passed but not bound.
    EXPECT_EQ(rows3.params, QList<QVariant>({6260, 5.5}));
    const auto rows20 = TableQueries::RowQuery(20, 0, 7.0, 0, period);
    EXPECT_EQ(rows20.params, QList<QVariant>{7.0});
    EXPECT_EQ(TableQueries::FileTimeSql(4),
              "Select distinct FileTime from FcstLng order by FileTime desc;");
    // Observations are not chosen by issue, so there is no statement for their file times.
    EXPECT_TRUE(TableQueries::FileTimeSql(17).isEmpty());
}

TEST(TableQueries, TheDailyObservationsLookBackThirtyDays)
{
    const TableQueries::Period period = TableQueries::ObservationPeriod(20, 45000.25, nullptr);
    EXPECT_DOUBLE_EQ(period.maxDtg, 45000.25);
    // 45000.25 - 30 = 44970.25: the time of day is kept, unlike in the hourly case.
    EXPECT_DOUBLE_EQ(period.minDtg, 44970.25);
    // The hourly ones: the day up to the whole hour.
    const TableQueries::Period hourly =
        TableQueries::ObservationPeriod(17, 45000 + (14 * 60 + 20) / 1440.0, nullptr);
    // 14:20 goes down to 14:00, and the period starts at 14:00 the day before.
    EXPECT_NEAR((hourly.maxDtg - 45000) * 24, 14, 1e-6);
    EXPECT_NEAR(hourly.maxDtg - hourly.minDtg, 1, 1e-9);
}

} // namespace
