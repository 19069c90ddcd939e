/*
 * Tests a catalogue of weather elements whose records join a built-in part with values from the
 * Elements table. Lookups by element number fill an ElementInfo, and captions join its name to a
 * unit that may depend on the display settings. Tests that alter the table do so before they
 * construct the catalogue, and then show which values came from where: texts, limits and axis
 * flags go empty without a row, while kind and period stay. The last group checks the rule that
 * turns a value kind into a database field type.
 */
#include "core/ProgramSettings.h"
#include "core/TElementsInfo.h"
#include "tests/core/WeatherDbFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Adds display settings to the weather database fixture. Each test builds its own catalogue, so it
// can first change the table or the settings.
class Catalogue : public WeatherDb
{
protected:
    // The catalogue notices later changes to this object, so it must live as long as any catalogue
    // built on it. As a fixture member it outlives the locals of the test bodies.
    ProgramSettings display;
};

TEST_F(Catalogue, CompletesTheBuiltInSlotsFromTheTable)
{
    const TElementsInfo catalogue(module, display);

    ElementInfo wind;
    ASSERT_TRUE(catalogue.GetElement(69, wind));
    EXPECT_EQ(wind.Element, 69);
    EXPECT_EQ(wind.NameText(), "Windsnelheid 10m");
    EXPECT_EQ(wind.ShortNameText(), "snelheid");
    EXPECT_EQ(wind.UnitText(), "m/s");
    EXPECT_EQ(wind.ValueKind, 3);
    EXPECT_EQ(wind.PeriodHours, 1);
    EXPECT_TRUE(wind.FlagA);
    EXPECT_FALSE(wind.FlagB);
    EXPECT_FALSE(wind.UnitFixed);
    EXPECT_FALSE(wind.FlagD);
    EXPECT_EQ(wind.MinValue, 0.0f);
    EXPECT_EQ(wind.MaxValue, 32766.0f);
    EXPECT_EQ(wind.Margin, 1.0f);
    EXPECT_EQ(wind.Steps, 0.5f);

    ElementInfo temperature;
    ASSERT_TRUE(catalogue.GetElement(7, temperature));
    EXPECT_EQ(temperature.UnitText(), QString::fromUtf8("°C"));
    EXPECT_EQ(temperature.ValueKind, 4);
    EXPECT_TRUE(temperature.FlagD);
    EXPECT_EQ(temperature.Margin, 0.5f);

    ElementInfo direction;
    ASSERT_TRUE(catalogue.GetElement(5, direction));
    EXPECT_TRUE(direction.FlagA);
    EXPECT_TRUE(direction.FlagB);
    EXPECT_EQ(direction.Steps, 22.5f);

    ElementInfo radiation;
    ASSERT_TRUE(catalogue.GetElement(57, radiation));
    EXPECT_EQ(radiation.UnitText(), QString::fromUtf8("J/cm²/uur"));

    // The axis flags of the table are kept each on its own.
    ElementInfo deficit;
    ASSERT_TRUE(catalogue.GetElement(43, deficit));
    EXPECT_TRUE(deficit.MinOnAx);
    EXPECT_FALSE(deficit.MaxOnAx);
    ElementInfo gust;
    ASSERT_TRUE(catalogue.GetElement(165, gust));
    EXPECT_TRUE(gust.MinOnAx);
    EXPECT_FALSE(gust.MaxOnAx);
    // 166 is the highest number known here; the next test shows that 167 is refused.
    ElementInfo last;
    ASSERT_TRUE(catalogue.GetElement(166, last));
    EXPECT_EQ(last.PeriodHours, 6);
}

TEST_F(Catalogue, LeavesTheRecordAloneForAnElementItDoesNotKnow)
{
    const TElementsInfo catalogue(module, display);
    ElementInfo info;
    // A marker that no lookup would write: if a failed GetElement touched the record, the -7 would
    // be gone.
    info.Element = -7;
    // 6 has a table row but is not in the catalogue.
    for (int element : {6, 0, -1, 44, 167}) {
        // Besides 6, the numbers probe the edges: 0 and -1 lie below the range, 44 is a gap just
        // after the known 43, and 167 is one past the end.
        EXPECT_FALSE(catalogue.GetElement(element, info)) << element;
        EXPECT_EQ(info.Element, -7);
    }
}

TEST_F(Catalogue, TakesWhatTheTableHoldsNow)
{
    execute("update Elements set Name = 'Zicht op zee', MinOnAx = 1 where Element = 2");
    // One character more than the record keeps: 50 go into the table and 49 come back, so a long
    // name is cut and not refused.
    execute("update Elements set Name = '" + QString(50, 'x') + "' where Element = 9");
    execute("delete from Elements where Element = 4");
    const TElementsInfo catalogue(module, display);

    ElementInfo sight;
    ASSERT_TRUE(catalogue.GetElement(2, sight));
    EXPECT_EQ(sight.NameText(), "Zicht op zee");
    // Only MinOnAx was updated for element 2, so a reader that mixed up the two axis columns would
    // fail here.
    EXPECT_TRUE(sight.MinOnAx);
    EXPECT_FALSE(sight.MaxOnAx);

    ElementInfo humidity;
    ASSERT_TRUE(catalogue.GetElement(9, humidity));
    EXPECT_EQ(humidity.NameText(), QString(49, 'x'));

    // Without a row the built-in part stays and the rest is empty.
    ElementInfo cover;
    ASSERT_TRUE(catalogue.GetElement(4, cover));
    EXPECT_EQ(cover.NameText(), "");
    EXPECT_EQ(cover.UnitText(), "");
    EXPECT_EQ(cover.MaxValue, 0.0f);
    EXPECT_FALSE(cover.MinOnAx);
    EXPECT_EQ(cover.ValueKind, 3);
    EXPECT_TRUE(cover.FlagA);
}

TEST_F(Catalogue, KeepsTheBuiltInPartWhenTheTableIsMissing)
{
    // With the whole table gone, construction and lookup must still work. Period 6 for element 14
    // is therefore built in, not read.
    execute("drop table Elements");
    const TElementsInfo catalogue(module, display);
    ElementInfo rain;
    ASSERT_TRUE(catalogue.GetElement(14, rain));
    EXPECT_EQ(rain.NameText(), "");
    EXPECT_EQ(catalogue.GetPeriodHours(14), 6);
    // The caption is asked for with its unit, yet stays wholly empty: a missing unit must not
    // leave a pair of empty brackets behind.
    EXPECT_EQ(catalogue.GetCaption(14, true), "");
}

TEST_F(Catalogue, PeriodHoursOfKnownAndUnknownElements)
{
    const TElementsInfo catalogue(module, display);
    EXPECT_EQ(catalogue.GetPeriodHours(14), 6);
    EXPECT_EQ(catalogue.GetPeriodHours(138), 3);
    EXPECT_EQ(catalogue.GetPeriodHours(2), 1);
    EXPECT_EQ(catalogue.GetPeriodHours(153), 6);
    // Unknown numbers answer 1 hour, not 0 or an error. Since the known element 2 also gives 1,
    // callers cannot use this result to test whether an element exists.
    EXPECT_EQ(catalogue.GetPeriodHours(6), 1);
    EXPECT_EQ(catalogue.GetPeriodHours(-3), 1);
}

// One row of the caption table: the settings to apply, the call to make and the text expected from
// it.
struct CaptionCase
{
    const char *name;
    int element;
    bool withUnit;
    // In the rows below 1 gives m/s, 2 km/uur, 3 Bft and 4 knopen, while 0 gives no unit at all.
    int windUnit;
    // Numbered like the wind unit, except that 3 has no text for gusts, so the brackets disappear.
    int gustUnit;
    // 1 gives no unit, 2 gives 8-sten and 3 gives %.
    int cloudUnit;
    const char *caption; // UTF-8
};

class Captions : public Catalogue, public testing::WithParamInterface<CaptionCase>
{
};

TEST_P(Captions, FollowTheDisplayUnits)
{
    // All three settings are set in each case, so that no row leans on a default.
    display.WindSpeedUnit = GetParam().windUnit;
    display.GustUnit = GetParam().gustUnit;
    display.CloudUnit = GetParam().cloudUnit;
    const TElementsInfo catalogue(module, display);
    EXPECT_EQ(catalogue.GetCaption(GetParam().element, GetParam().withUnit),
              QString::fromUtf8(GetParam().caption));
}

// The rows also show which setting an element listens to. Element 147 gives m/s with wind unit 4
// and gust unit 1, so it follows the gust setting; element 70 stays at Bft although the wind unit
// is 1, because its unit is fixed.
const CaptionCase captionCases[] = {
    {"wind_beaufort", 69, true, 3, 1, 1, "Windsnelheid 10m (Bft)"},
    {"wind_without_unit", 69, false, 3, 1, 1, "Windsnelheid 10m"},
    {"night_wind_kmh", 75, true, 2, 1, 1, "Windsnelheid 10m 's nachts (km/uur)"},
    {"mean_wind_unset_unit", 163, true, 0, 1, 1, "Gemiddelde windsnelheid"},
    {"gust_knots", 78, true, 1, 4, 1, "Maximale windstoot 10m (knopen)"},
    {"gust_beaufort_has_no_text", 165, true, 1, 3, 1, "Maximale windstoot"},
    {"night_gust_metres", 147, true, 4, 1, 1, "Maximale windstoot 10m 's nachts (m/s)"},
    {"cloud_words_no_unit", 4, true, 1, 1, 1, "Effektieve bewolking"},
    {"cloud_octas", 4, true, 1, 1, 2, "Effektieve bewolking (8-sten)"},
    {"cloud_percent", 4, true, 1, 1, 3, "Effektieve bewolking (%)"},
    {"fixed_beaufort", 70, true, 1, 1, 1, "Windsnelheid 10m (Bft)"},
    {"fixed_degrees", 7, true, 3, 3, 3, "Temperatuur 1,5m (°C)"},
    {"empty_table_unit", 5, true, 1, 1, 1, "Windrichting 10m"},
    {"unknown", 6, true, 1, 1, 1, ""},
};
// The name of each row becomes part of the test name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, Captions, testing::ValuesIn(captionCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The catalogue is built once and never refreshed, so the unit has to be looked up in the settings
// at each GetCaption call and not stored at construction.
TEST_F(Catalogue, CaptionsFollowSettingsChangedLater)
{
    const TElementsInfo catalogue(module, display);
    display.WindSpeedUnit = 1;
    EXPECT_EQ(catalogue.GetCaption(69, true), "Windsnelheid 10m (m/s)");
    display.WindSpeedUnit = 4;
    EXPECT_EQ(catalogue.GetCaption(69, true), "Windsnelheid 10m (knopen)");
}

struct KindRow
{
    const char *name;
    std::int32_t kind;
    // An empty optional means that no data field may be made for this kind.
    std::optional<db::FieldType> field;
};

class DataFieldKinds : public testing::TestWithParam<KindRow>
{
};

// The one rule by which the graphs, the tables and the quick print make an element's data
// field: a kind they do not know gets none, in each of them alike.
TEST_P(DataFieldKinds, GiveTheFieldTypeOrNone)
{
    ElementInfo info;
    // Only the kind is filled in; the rest of the record keeps its defaults, so the answer has to
    // come from the kind.
    info.ValueKind = GetParam().kind;
    EXPECT_EQ(DataFieldType(info), GetParam().field);
}

// Kinds 1 to 5 each have a field type. 0 and 6 are the first values outside that range on either
// side, and -1 covers negative input.
const KindRow kindRows[] = {
    {"date_time", 1, db::FieldType::DateTime},
    {"integer", 2, db::FieldType::Integer},
    {"small_integer", 3, db::FieldType::Smallint},
    {"float", 4, db::FieldType::Float},
    {"text", 5, db::FieldType::String},
    {"none", 0, std::nullopt},
    {"past_the_kinds", 6, std::nullopt},
    {"negative", -1, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Kinds, DataFieldKinds, testing::ValuesIn(kindRows),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
