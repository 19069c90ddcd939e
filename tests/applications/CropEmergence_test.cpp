/*
 * Checks on which day a sown crop comes up, by adding up daily warmth until the crop's sum is
 * reached. The fixture fills a test database with normals, observations and a long-range forecast;
 * each test then computes from a sowing day and compares the day found and each source's share.
 * Today is a fixed date handed to the computation, so the outcome does not hang on the clock. Sums
 * are in tenths of a degree.
 */
#include "applications/CropEmergence.h"

#include "platform/db/Query.h"
#include "tests/applications/SoilDb.h"

#include <gtest/gtest.h>

namespace {

// An index into CropEmergence::Crops; the CropTable test below holds Biet to this place.
constexpr int kBiet = 0;

// Biet (sum 1000 above 3.0) in wet sand at 15 cm: a day of 15.0 and 5.0 adds 70.
class Emergence : public testing::Test
{
protected:
    // Expects the reading to succeed even where no emergence is found: a sum that is not reached,
    // or a missing value, is a result with reached false and not an error.
    CropEmergence::Result compute(double sowing, int crop = kBiet)
    {
        db::Query query(db.module.NimbarDatabase);
        CropEmergence::Result result;
        const db::Result read =
            CropEmergence::Compute(query, kStation, run, sowing, today, crop, {}, &result);
        EXPECT_TRUE(read.ok()) << read.error.toStdString();
        return result;
    }
    // Both ends are included. A null tx stores a day without a maximum; the minimum stays 5.0.
    void observations(double from, double to, const QVariant &tx = 15.0)
    {
        EXPECT_TRUE(db.module.NimbarDatabase.beginWrite().ok());
        for (double d = from; d <= to; d += 1)
            db.observation(kStation, d, tx, 5.0);
        EXPECT_TRUE(db.module.NimbarDatabase.commitWrite().ok());
    }
    // The run's days from today up to the limit and a day more, which is never read.
    void forecast()
    {
        for (double d = today; d <= today + 5; d += 1)
            db.longRange(run, kStation, d, 15.0, 5.0);
    }

    static double day(int y, int m, int d) { return SoilDb::day(y, m, d); }

    const double today = day(2001, 6, 21);
    const double run = SoilDb::at(2001, 6, 21, 0);
    SoilDb db;
};

TEST_F(Emergence, FifteenObservedDaysReachTheSumOfBiet)
{
    db.normalYear(kStation, 15.0, 5.0);
    observations(day(2001, 6, 1), day(2001, 6, 20));
    // 14 days give 980; the 15th reaches 1050.
    const CropEmergence::Result result = compute(day(2001, 6, 1));
    ASSERT_TRUE(result.reached);
    EXPECT_EQ(result.emergenceDay, day(2001, 6, 15));
    EXPECT_EQ(result.total, 1050);
    EXPECT_EQ(result.observed, 1050);
    EXPECT_EQ(result.forecast, 0);
    EXPECT_EQ(result.climate(), 0);
}

TEST_F(Emergence, ObservationsForecastAndNormalsFollowEachOther)
{
    db.normalYear(kStation, 15.0, 5.0);
    observations(day(2001, 6, 1), day(2001, 6, 20));
    forecast();
    // Every case needs 15 days of 70. Sown on 15 June, 420 observed and 350 forecast make 770, and
    // four normal days, 26 to 29 June, bring it to 1050. Sown on 23 June, three forecast days give
    // 210 and twelve normal days end on 7 July.
    struct Case
    {
        const char *name;
        double sowing;
        double emergence;
        int observed;
        int forecast;
    } cases[] = {
        // 6 observed and 5 forecast days, then normals from 26 June.
        {"SownAWeekAgo", day(2001, 6, 15), day(2001, 6, 29), 420, 350},
        {"SownTodaySkipsTheObservations", today, day(2001, 7, 5), 0, 350},
        {"SownInTwoDaysStartsTheForecastThen", today + 2, day(2001, 7, 7), 0, 210},
        {"SownAfterTheForecastUsesNormalsFromTheSowingDay", today + 10, today + 24, 0, 0},
        {"SownBeforeTheFirstObservationUsesNormalsFromTheNextDay", day(2001, 5, 20),
         day(2001, 6, 4), 0, 0},
    };
    for (const Case &c : cases) {
        const CropEmergence::Result result = compute(c.sowing);
        ASSERT_TRUE(result.reached) << c.name;
        EXPECT_EQ(result.emergenceDay, c.emergence) << c.name;
        EXPECT_EQ(result.total, 1050) << c.name;
        EXPECT_EQ(result.observed, c.observed) << c.name;
        EXPECT_EQ(result.forecast, c.forecast) << c.name;
    }
}

TEST_F(Emergence, ObservationsThatStopEarlyLeaveTheirDaysOut)
{
    db.normalYear(kStation, 15.0, 5.0);
    observations(day(2001, 6, 15), day(2001, 6, 17));
    forecast();
    // 3 observed days, then the forecast from today: 18 to 20 June are not counted.
    const CropEmergence::Result result = compute(day(2001, 6, 15));
    ASSERT_TRUE(result.reached);
    EXPECT_EQ(result.observed, 210);
    EXPECT_EQ(result.forecast, 350);
    // 210 and 350 make 560; seven normal days of 70 from 26 June lift that to 1050 on 2 July.
    EXPECT_EQ(result.emergenceDay, day(2001, 7, 2)) << "normals from 26 June";
}

TEST_F(Emergence, EarlyDecemberSowingComesUpInTheNextYear)
{
    // 8.0 and 2.0 add 20 a day: the 50th normal day.
    db.normalYear(kStation, 8.0, 2.0);
    observations(day(2001, 6, 1), day(2001, 6, 20));
    const CropEmergence::Result result = compute(day(2001, 12, 10));
    ASSERT_TRUE(result.reached);
    // Exactly the required sum, so reaching it is enough; it need not be passed.
    EXPECT_EQ(result.total, 1000);
    EXPECT_EQ(result.emergenceDay, day(2002, 1, 28));
}

TEST_F(Emergence, TheTwentyNinthOfFebruaryOutsideALeapYearIsTheFirstOfMarch)
{
    db.normalYear(kStation, 15.0, 5.0);
    observations(day(2000, 6, 1), day(2000, 6, 20));
    // 15 February to 29 February are fifteen normal days.
    const CropEmergence::Result result = compute(day(2002, 2, 15));
    ASSERT_TRUE(result.reached);
    EXPECT_EQ(result.emergenceDay, day(2002, 3, 1));
}

TEST_F(Emergence, NoResultWhenTheSumIsNeverReachedOrAValueIsMissing)
{
    // Too cold to add anything: a year of normals and the call gives up.
    db.normalYear(kStation, 2.0, 1.0);
    observations(day(2001, 6, 1), day(2001, 6, 10));
    // The ten observed days add 700, short of 1000, and the normals' mean of 1.5 lies under the
    // base of 3.0.
    EXPECT_FALSE(compute(day(2001, 6, 1)).reached);
    // No normals at all.
    ASSERT_TRUE(db.module.NimbarDatabase.execute("delete from Normalen").ok());
    EXPECT_FALSE(compute(today + 10).reached);

    db.normalYear(kStation, 15.0, 5.0);
    observations(day(2001, 6, 11), day(2001, 6, 11), QVariant());
    // The days from 5 to 10 June are still stored from above and would add 420, yet the total must
    // be 0: a gap drops the partial sum too.
    const CropEmergence::Result empty = compute(day(2001, 6, 5));
    EXPECT_FALSE(empty.reached) << "an empty maximum on 11 June";
    EXPECT_EQ(empty.total, 0);
}

// Pins the table by position, since callers choose a crop by its index. Bases are in tenths of a
// degree: 53 is 5.3. The loop runs over the table's own size, so a new crop needs an entry in all
// three arrays.
TEST(CropTable, NamesSumsAndBases)
{
    const char *names[] = {"Biet", "Wortel", "Ui",    "Witlof", "Rogge",
                           "Mais", "Tarwe",  "Gerst", "Haver"};
    const int sums[] = {1000, 850, 1500, 2200, 1000, 1000, 1000, 1000, 1000};
    const int bases[] = {30, 13, 14, 53, 10, 60, 10, 10, 10};
    for (std::size_t i = 0; i < CropEmergence::Crops.size(); ++i) {
        EXPECT_STREQ(CropEmergence::Crops[i].name, names[i]);
        EXPECT_EQ(CropEmergence::Crops[i].requiredSum, sums[i]);
        EXPECT_EQ(CropEmergence::Crops[i].baseTemperature, bases[i]);
    }
}

} // namespace
