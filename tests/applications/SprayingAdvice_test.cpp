/*
 * Checks how weather becomes spraying advice: an hour gets a class and perhaps a reason, and the
 * class and reason give a cell its colour and letters. Three-hourly rows are spread to hours
 * before they are classified, and each hour is judged with the highest temperature of a day. The
 * result is indexed by hour first and day second, with a missing marker where no advice is
 * possible. The night frost column is read separately and matched to the days by their labels.
 */
#include "applications/ForecastValues.h"
#include "applications/SprayingAdvice.h"
#include "applications/StationRuns.h"
#include "core/TSysInfo.h"
#include "tests/applications/SprayingDb.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using S = SprayingAdvice;
constexpr int kMissing = ForecastValues::kMissing;

// One hour in the units of the forecast; what a row leaves out is as in the first row.
struct ClassCase
{
    // Also becomes the name of the test, so it must be unique and hold no spaces or punctuation.
    const char *name;
    int wind = 30;
    int probability = 10;
    double amount = 0.0;
    int cloud = 8;
    double temperature = 15.0;
    double dewPoint = 10.0;
    // In degrees here; the test converts it to tenths for the classifier, so 8.9 is passed as 89.
    double dayMaximum = 18.0;
    // Empty means that the hour can't be classified, which differs from the worst class.
    std::optional<int> adviceClass;
    const char *letters = "";
};

// Builds a case from the defaults and lets set change what differs. The parameter is a plain
// function pointer, so the lambdas passed to it can't capture anything.
ClassCase row(const char *name, std::optional<int> adviceClass, const char *letters,
              void (*set)(ClassCase &))
{
    ClassCase c;
    c.name = name;
    c.adviceClass = adviceClass;
    c.letters = letters;
    set(c);
    return c;
}

// Half a degree between temperature and dew point under a nearly clear sky. Used by cases that
// differ only in wind, rain or maximum.
void withDew(ClassCase &c)
{
    c.cloud = 2;
    c.temperature = 10.0;
    c.dewPoint = 9.5;
}

// The cases come in pairs around the limits. A maximum of 9.0 and one of 8.9 both end at Poor, but
// only the lower one gets LT; 21.0 and 21.1 do the same for HT. Dew and a cold day together cost
// one class, not two: the case with wind 20 and probability 70 goes from Good to Moderate. The
// last two cases have one missing field each, which is enough for no verdict.
const ClassCase kClassCases[] = {
    row("CalmDryAndMildIsVeryGood", S::VeryGood, "", [](ClassCase &) {}),
    row("SomeWindAndSomeRainIsPoor", S::Poor, "WR",
        [](ClassCase &c) { c.wind = 40, c.probability = 30, c.amount = 0.5, c.dayMaximum = 15; }),
    row("StrongWindIsVeryPoor", S::VeryPoor, "W", [](ClassCase &c) { c.wind = 60; }),
    row("LikelyRainWithAmountIsVeryPoor", S::VeryPoor, "R",
        [](ClassCase &c) { c.probability = 70, c.wind = 20, c.amount = 1.0; }),
    row("LikelyRainWithoutAmountIsGood", S::Good, "",
        [](ClassCase &c) { c.probability = 70, c.wind = 20, c.amount = 0.0; }),
    row("DewCostsAClass", S::Good, "", [](ClassCase &c) { c.wind = 20, withDew(c); }),
    row("MaximumOfNineLowersWithoutLetters", S::Poor, "",
        [](ClassCase &c) { c.wind = 40, c.probability = 30, c.dayMaximum = 9.0; }),
    row("MaximumBelowNineIsTooCold", S::Poor, "LT",
        [](ClassCase &c) { c.wind = 40, c.probability = 30, c.dayMaximum = 8.9; }),
    row("MaximumOfTwentyOneLowersWithoutLetters", S::Poor, "",
        [](ClassCase &c) { c.wind = 40, c.probability = 30, c.dayMaximum = 21.0; }),
    row("MaximumAboveTwentyOneIsTooHot", S::Poor, "HT",
        [](ClassCase &c) { c.wind = 40, c.probability = 30, c.dayMaximum = 21.1; }),
    row("DewOnAColdDayLowersOnce", S::Moderate, "",
        [](ClassCase &c) { c.wind = 20, c.probability = 70, withDew(c), c.dayMaximum = 8.0; }),
    row("DewOnAColdDayAtScoreTwoIsD", S::Poor, "D",
        [](ClassCase &c) { c.wind = 40, c.probability = 30, withDew(c), c.dayMaximum = 8.0; }),
    row("MissingWindIsNoData", std::nullopt, "", [](ClassCase &c) { c.wind = kMissing; }),
    row("MissingAmountIsNoData", std::nullopt, "", [](ClassCase &c) { c.amount = 3276.6; }),
};

class ClassifyHour : public testing::TestWithParam<ClassCase>
{
};

TEST_P(ClassifyHour, GivesTheClassAndTheFirstReasonThatHolds)
{
    const ClassCase &c = GetParam();
    const auto verdict =
        S::ClassifyHour(ForecastValues::Tenths(c.dayMaximum),
                        {c.temperature, c.dewPoint, c.wind, c.cloud, c.amount, c.probability});
    // Checked first and fatally, because the lines below dereference both optionals.
    ASSERT_EQ(verdict.has_value(), c.adviceClass.has_value());
    if (!verdict)
        return;
    EXPECT_EQ(verdict->adviceClass, *c.adviceClass);
    EXPECT_EQ(S::LettersOf(verdict->reason), c.letters);
}

INSTANTIATE_TEST_SUITE_P(SprayingAdvice, ClassifyHour, testing::ValuesIn(kClassCases),
                         [](const testing::TestParamInfo<ClassCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(SprayingAdvice, CellsTakeTheClassColourAndWhiteLetters)
{
    const std::array<std::uint32_t, 6> legend{0x10, 0x11, 0x12, 0x13, 0x14, 0x15};
    // The legend starts with the colour for no data, so the classes use entries 1 to 5. The
    // missing marker and values just outside the classes, -1 and 5, fall back to entry 0.
    const std::pair<int, std::uint32_t> colours[] = {
        {S::VeryGood, 0x11}, {S::Good, 0x12},  {S::Moderate, 0x13}, {S::Poor, 0x14},
        {S::VeryPoor, 0x15}, {kMissing, 0x10}, {-1, 0x10},          {5, 0x10}};
    for (const auto &[adviceClass, colour] : colours)
        EXPECT_EQ(S::CellOf(adviceClass, S::NoReason, legend).background, colour) << adviceClass;
    const S::Cell wind = S::CellOf(S::VeryPoor, S::WindRain, legend);
    EXPECT_EQ(wind.letters, "WR");
    EXPECT_EQ(wind.text, 0xFFFFFFu);
    EXPECT_EQ(S::CellOf(S::Poor, S::Dew, legend).letters, "D");
    // A missing reason gives no letters, just as no reason does.
    EXPECT_EQ(S::CellOf(S::Good, kMissing, legend).letters, "");
}

TEST(SprayingAdvice, StandaardIsWhiteAndTheNearestScreenColours)
{
    // Red is in the lowest byte, so 0x0000FFFF is yellow.
    const std::array<std::uint32_t, 6> exact{0xFFFFFF,   0x0000FFFF, 0x0011BCEE,
                                             0x001775E8, 0x001D35E2, 0x001628A9};
    EXPECT_EQ(S::DefaultColours(nullptr), exact);
    const TSysInfo trueColour;
    EXPECT_EQ(S::DefaultColours(&trueColour), exact);
}

// The last argument is the weight in thirds of the first value: (2 x 30 + 45) / 3 = 35 one hour on
// and (30 + 2 x 45) / 3 = 40 two hours on. A missing value on either side makes the result
// missing.
TEST(SprayingAdvice, IntegersSpreadRoundedAndFloatsByThirds)
{
    // 30 to 45 tenths of m/s: the next hour already blows 3.5 m/s.
    EXPECT_EQ(S::SpreadInt(30, 45, 2), 35);
    EXPECT_EQ(S::SpreadInt(30, 45, 1), 40);
    EXPECT_DOUBLE_EQ(S::SpreadFloat(9.0, 12.0, 2), 10.0);
    EXPECT_DOUBLE_EQ(S::SpreadFloat(9.0, 12.0, 1), 11.0);
    // Spread as written a missing wind would become 10942, "W".
    EXPECT_EQ(S::SpreadInt(kMissing, 20, 2), kMissing);
    EXPECT_EQ(S::SpreadInt(20, kMissing, 1), kMissing);
    EXPECT_TRUE(ForecastValues::IsMissing(S::SpreadFloat(10.0, kMissing, 2)));
}

// Spreading three-hourly rows of a real FcstMid to hours.
class SprayingRows : public testing::Test
{
protected:
    // Takes the same path as real data: read the run's rows, copy them into rows of the advice,
    // spread them to hours.
    S::Result advise()
    {
        std::vector<StationRuns::Row> rows;
        db::Query query(db.module.NimbarDatabase);
        // No station table is passed; reading rows by station number works without one.
        const StationRuns runs(&db.module, "FcstMid", nullptr);
        const db::Result read = runs.ReadRows(query, kStation, kRun, S::Columns(), &rows);
        EXPECT_TRUE(read.ok()) << read.error.toStdString();
        std::vector<S::Row> hours;
        for (const auto &r : rows) {
            const auto &v = r.values;
            // The values arrive in the order of S::Columns(), and S::Row is filled by position.
            // The two orders must stay equal, or one quantity would be judged as another.
            hours.push_back({r.dtg, v[0], v[1], v[2], v[3], v[4], v[5]});
        }
        return S::Spread(hours);
    }
    void mid(int day, int hour, const SprayingDb::Weather &weather = {})
    {
        db.mid(kRun, kStation, ForecastDb::at(2001, 6, day, hour), weather);
    }

    static constexpr int kStation = 6260;
    const double kRun = ForecastDb::at(2001, 6, 21, 6);
    SprayingDb db;
};

TEST_F(SprayingRows, ThePairBetweenTwoRowsFillsTheHoursBetween)
{
    SprayingDb::Weather calm;
    SprayingDb::Weather breezy;
    // A wind of 45 is no longer very good, so the two hours between the rows show whether their
    // wind was spread or copied from the 09:00 row.
    breezy.el69 = 45;
    mid(21, 9, calm);
    mid(21, 12, breezy);
    const S::Result r = advise();
    EXPECT_EQ(r.classes[9][0], S::VeryGood);
    // 35 and 40 tenths of m/s between 30 and 45.
    EXPECT_EQ(r.classes[10][0], S::Good);
    EXPECT_EQ(r.classes[11][0], S::Good);
    EXPECT_EQ(r.classes[12][0], S::Good);
    // The last row fills only its own hour, since there is no later row to spread towards; hours
    // before the first row stay missing too.
    EXPECT_EQ(r.classes[13][0], kMissing);
    EXPECT_EQ(r.reasons[13][0], kMissing);
    EXPECT_EQ(r.classes[8][0], kMissing);
    EXPECT_EQ(r.dayLabels, QStringList{"21 jun"});
    // One row for the hours and one for the single day.
    EXPECT_EQ(r.gridRows, 2);
    EXPECT_EQ(r.dayMaxima[0], 150);
    EXPECT_EQ(r.dayMaxima[1], S::kNoMaximum);
}

TEST_F(SprayingRows, EmptyFieldsAreNoDataAndSoIsWhatIsSpreadFromThem)
{
    SprayingDb::Weather noWind;
    noWind.el69 = QVariant();
    const SprayingDb::Weather empty{QVariant(), QVariant(), QVariant(),
                                    QVariant(), QVariant(), QVariant()};
    mid(21, 9, noWind);
    mid(21, 12);
    // Read as 0 this hour would be "Goed": calm, dry, dew lowering it once.
    mid(21, 18, empty);
    const S::Result r = advise();
    // The missing wind at 09:00 also spoils 10:00 and 11:00, which are spread from it, although
    // the row at 12:00 is complete.
    for (int hour : {9, 10, 11})
        EXPECT_EQ(r.classes[hour][0], kMissing) << hour;
    EXPECT_EQ(r.classes[12][0], S::VeryGood);
    EXPECT_EQ(r.classes[18][0], kMissing);
}

// Midnight is spread from the row at 22:00 and keeps that row's maximum of 15.0, so it stays very
// good. 01:00 is a row of 22 June itself, whose maximum of 8.0 costs a class.
TEST_F(SprayingRows, AnHourAfterMidnightTakesTheMaximumOfItsRowsDay)
{
    mid(21, 19);
    mid(21, 22);
    SprayingDb::Weather cold;
    cold.el7 = 8.0;
    cold.el8 = 3.0;
    mid(22, 1, cold);
    const S::Result r = advise();
    EXPECT_EQ(r.dayMaxima[0], 150);
    EXPECT_EQ(r.dayMaxima[1], 80);
    // From the 22:00 row of a mild day.
    EXPECT_EQ(r.classes[0][1], S::VeryGood);
    // The 01:00 row's own hour on a cold day.
    EXPECT_EQ(r.classes[1][1], S::Good);
    EXPECT_EQ(r.reasons[1][1], S::NoReason);
}

TEST(SprayingAdvice, NineDaysShowSevenAndClassifyEight)
{
    // Rows at 01:00, 04:00 .. 22:00 for nine days; the ninth is hot.
    std::vector<S::Row> rows;
    for (int step = 0; step < 9 * 8; ++step) {
        // step / 8 is an integer division and counts days, so the first eight days are at 15 to 22
        // degrees. The times below divide by 8.0 to move three hours a step.
        const double temperature = step < 8 * 8 ? 15.0 + step / 8 : 30.0;
        rows.push_back(
            {ForecastDb::at(2001, 6, 21, 1) + step / 8.0, temperature, 10.0, 30, 8, 0.0, 10});
    }
    const S::Result r = S::Spread(rows);
    // Seven days and the row of hours. The eighth day is still classified, one more than there are
    // labels.
    EXPECT_EQ(r.gridRows, 8);
    ASSERT_EQ(r.dayLabels.size(), 7);
    EXPECT_EQ(r.dayLabels.back(), "27 jun");
    EXPECT_EQ(r.dayMaxima[0], 150);
    EXPECT_EQ(r.dayMaxima[7], 220) << "the ninth day counts in none";
    // The eighth day's 22:00 and the ninth's 01:00 fill 22 and 23 with the eighth's maximum
    // of 22.0, which costs a class.
    EXPECT_EQ(r.classes[23][7], S::Good);
    EXPECT_EQ(r.reasons[23][7], S::NoReason);
    // The first row is at 01:00, so the midnight before it has nothing to be spread from.
    EXPECT_EQ(r.classes[0][0], kMissing);
    EXPECT_EQ(r.classes[1][0], S::VeryGood);
}

TEST_F(SprayingRows, TheNewestRunOfADateGivesItsNightFrost)
{
    const double older = ForecastDb::at(2001, 6, 20, 0);
    const double newer = ForecastDb::at(2001, 6, 21, 0);
    // Written newest first: the order is the query's.
    db.lng(newer, kStation, ForecastDb::at(2001, 6, 21, 0), 40);
    db.lng(older, kStation, ForecastDb::at(2001, 6, 21, 0), 10);
    db.lng(older, kStation, ForecastDb::at(2001, 6, 22, 0), 20);
    // An empty field of the newest run leaves the cell empty.
    db.lng(newer, kStation, ForecastDb::at(2001, 6, 23, 0), QVariant());
    db.lng(older, kStation, ForecastDb::at(2001, 6, 23, 0), 5);
    db.lng(newer, kStation, ForecastDb::at(2001, 6, 30, 0), 99);
    db.lng(newer, 6380, ForecastDb::at(2001, 6, 24, 0), 77);
    std::vector<S::FrostRow> rows;
    db::Query query(db.module.NimbarDatabase);
    const db::Result read = S::ReadNightFrost(query, kStation, &rows);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    // All rows of the station are returned, older runs included; only the row of station 6380 is
    // left out. Picking one run per date is left to NightFrostColumn.
    ASSERT_EQ(rows.size(), 6u);
    // 21 June has two runs and takes 40 from the newer; 22 June has only the older run's 20. 24
    // June exists only for the other station, and the 99 of 30 June has no label to go with.
    EXPECT_EQ(S::NightFrostColumn(rows, {"21 jun", "22 jun", "23 jun", "24 jun"}),
              (QStringList{"40", "20", "", ""}));
}

} // namespace
