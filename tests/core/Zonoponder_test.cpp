/*
 * Tests the sunrise and sunset calculation and the drawing of its times on a station map. SunTimes
 * compares the UTC results both with exact expected values and, more loosely, with reference
 * times. The SunMap fixture writes a station file, loads it into TStations and passes a callback
 * to DrawSunriseSunsetTimes that collects the texts, so positions, local times and skipped
 * stations can be checked without a screen. One last test paints the sunset map into an image.
 */
#include "core/TStations.h"
#include "core/TSysInfo.h"
#include "core/Zonoponder.h"
#include "tests/core/ScopedZone.h"
#include "tests/fixtures/StationFileWriter.h"
#include "tests/support/Screenshots.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using namespace Zonoponder;

// Degrees times 100 plus minutes, not decimal degrees: 5206 is 52 degrees 6 minutes, or 52.1.
constexpr int kBiltLatitude = 5206;
constexpr int kBiltLongitude = -511; // west-positive: 5 deg 11' east

struct SunCase
{
    const char *name;
    int latitude;
    // Year, month, day and hour run together: 2001062112 is 21 June 2001, hour 12.
    int day;
    // Hours with the minutes as hundredths, so 3.19 is 3:19 and not a decimal fraction of an hour.
    double rise;
    double set;
    // The NOAA solar-position algorithm's times in UTC minutes (zenith 90.833 degrees),
    // -1 where the sun does not rise or set; the compact model stays within kTolerance.
    int referenceRise;
    int referenceSet;
};

constexpr int kTolerance = 3; // minutes

int minutesOf(double time)
{
    const double hours = std::trunc(time);
    // Rounded, not cut, since a fraction such as 0.19 times 100 can come out just under 19. 20.03
    // gives 20 * 60 + 3 = 1203.
    return int(hours) * 60 + int(std::lround((time - hours) * 100));
}

class SunTimes : public testing::TestWithParam<SunCase>
{
};

TEST_P(SunTimes, MatchTheModelAndAStandardAlgorithm)
{
    const SunCase &c = GetParam();
    // No row expects -1, so the 0.0 of the two polar rows has to be written by the call.
    double rise = -1.0;
    double set = -1.0;
    SunriseSunset(c.latitude, kBiltLongitude, c.day, rise, set);
    EXPECT_NEAR(rise, c.rise, 1e-9);
    EXPECT_NEAR(set, c.set, 1e-9);
    // Midsummer's 3.19 and 20.03 are the 199th and 1203rd minute of the day.
    if (c.referenceRise >= 0) {
        // The largest gap in the rows is 2 minutes, at the equinox: 5.42 is minute 342 against a
        // reference of 344.
        EXPECT_NEAR(minutesOf(rise), c.referenceRise, kTolerance);
        EXPECT_NEAR(minutesOf(set), c.referenceSet, kTolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Zonoponder, SunTimes,
    testing::Values(SunCase{"Midsummer", kBiltLatitude, 2001062112, 3.19, 20.03, 198, 1203},
                    SunCase{"Midwinter", kBiltLatitude, 2001122112, 7.46, 15.29, 465, 929},
                    SunCase{"DayCountZero", kBiltLatitude, 1980010112, 7.48, 15.37, 468, 937},
                    SunCase{"Equinox", kBiltLatitude, 2001032012, 5.42, 17.52, 344, 1070},
                    SunCase{"DayBeforeMidsummer", kBiltLatitude, 2001062012, 3.18, 20.03, 198,
                            1203},
                    SunCase{"MidnightSun", 8000, 2001062112, 0.0, 0.0, -1, -1},
                    SunCase{"PolarNight", 8000, 2001122112, 0.0, 0.0, -1, -1}),
    [](const testing::TestParamInfo<SunCase> &info) { return std::string(info.param.name); });

TEST(Zonoponder, PositionsAndAnglesConvertAsWritten)
{
    // The sign covers the minutes too: -(5 + 11 / 60) is -5.18333.
    EXPECT_NEAR(PositionDegrees(-511), -5.18333, 1e-5);
    EXPECT_NEAR(PositionDegrees(5206), 52.1, 1e-9);

    // Angles are counted from 0 up to a full turn, so straight down is three quarters of a turn,
    // not minus a quarter.
    EXPECT_NEAR(ArcTan2Positive(-1.0, 0.0), 1.5 * 3.141592654, 1e-9);
    EXPECT_NEAR(ArcTan2Positive(1.0, 1.0), 3.141592654 / 4, 1e-9);

    // The half minute added before truncation carries an angle just short of a full turn
    // into the next day's first minute count.
    EXPECT_NEAR(ClockTimeOfAngle(2 * 3.141592654 - 0.001), 24.00, 1e-9);
    // A full turn is 1440 minutes, so 0.00218 radians is about 0.4996 minute; 1439.5004 plus the
    // half minute just reaches 1440, which is 24.00.
    EXPECT_NEAR(ClockTimeOfAngle(2 * 3.141592654 - 0.00218), 24.00, 1e-9);
    EXPECT_NEAR(ClockTimeOfAngle(3.14159265 / 2), 6.00, 1e-9);
}

struct DrawnText
{
    float x;
    float y;
    QString text;
    std::uint32_t colour;
};

class SunMap : public testing::Test
{
protected:
    static constexpr int kAbsent = 106330;
    static constexpr int kNoPosition = 106344;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QList<StationFileWriter::Record> records;
        int i = 0;
        for (const int number : kStations) {
            // Counted before the skip, so each station's map position follows its place in
            // kStations even after the absent one.
            ++i;
            if (number == kAbsent)
                continue;
            const int latitude = number == kNoPosition ? 0 : kBiltLatitude;
            records.append({number, "Station " + QByteArray::number(i), kBiltLongitude, latitude,
                            10 * i, 6 * i});
        }
        ASSERT_TRUE(StationFileWriter::write(dir.filePath(TStations::kFileName), records));
        // An optional, because the station file must be written before the object that reads it is
        // built.
        stations.emplace(dir.path());
    }

    QList<DrawnText> draw(int selector, double moment, int xOffset = 21, int yOffset = -88)
    {
        QList<DrawnText> texts;
        DrawSunriseSunsetTimes(
            [&texts](float x, float y, const QString &text, std::uint32_t colour) {
                texts.append({x, y, text, colour});
            },
            selector, moment, xOffset, yOffset, *stations, sysInfo);
        return texts;
    }

    static double at(int month, int day, int hour, int minute)
    {
        return *EncodeDateTime(2001, month, day, hour, minute, 0, 0);
    }

    // Declared before the other members, so it is built first and destroyed last.
    ScopedZone zone{"Europe/Amsterdam"};
    QTemporaryDir dir;
    std::optional<TStations> stations;
    TSysInfo sysInfo{[] { return 0.0; }};
};

struct MapCase
{
    const char *name;
    int month;
    int day;
    int hour;
    int minute;
    const char *rise;
    const char *set;
};

class SunMapTimes : public SunMap, public testing::WithParamInterface<MapCase>
{
};

TEST_P(SunMapTimes, EveryStationWithAPositionShowsTheLocalTime)
{
    const MapCase &c = GetParam();
    const double moment = at(c.month, c.day, c.hour, c.minute);
    for (const auto &[selector, expected] : {std::pair{0, c.rise}, {1, c.set}}) {
        const auto texts = draw(selector, moment);
        ASSERT_EQ(texts.size(), 36) << "one absent and one at latitude 0 are skipped";
        for (const DrawnText &t : texts) {
            EXPECT_EQ(t.text, expected);
            EXPECT_EQ(t.colour, 0u);
        }
    }
}

// Local times are the UTC results plus the zone's offset: 3.19 plus two hours is 5:19 in summer,
// 7.46 plus one is 8:46 in winter. At 0:30 on 21 June it is 22:30 UTC on the 20th, so the sunrise
// is that day's 3.18, shown as 5:18.
INSTANTIATE_TEST_SUITE_P(
    Zonoponder, SunMapTimes,
    testing::Values(MapCase{"Summer", 6, 21, 14, 0, "5:19", "22:03"},
                    MapCase{"Winter", 12, 21, 14, 0, "8:46", "16:29"},
                    MapCase{"AfterMidnightStillYesterdayInUtc", 6, 21, 0, 30, "5:18", "22:03"}),
    [](const testing::TestParamInfo<MapCase> &info) { return std::string(info.param.name); });

TEST_F(SunMap, TextsGoToTheMapPositionLessTheOffsetsInListOrder)
{
    const auto texts = draw(0, at(6, 21, 14, 0), 21, -88);
    ASSERT_EQ(texts.size(), 36);
    // The first station is number 1 of the list: map x 10, stored map y 6 (scaled 8).
    EXPECT_EQ(texts[0].x, 10.0f - 21.0f);
    // Offsets are subtracted, so an offset of -88 moves the text down, to 96.
    EXPECT_EQ(texts[0].y, 8.0f + 88.0f);
    // The last is number 38, after the two skipped ones.
    EXPECT_EQ(texts[35].x, 380.0f - 21.0f);
    // The stored y is 38 * 6 = 228; scaled by 4/3 it is 304, and less the offset 392.
    EXPECT_EQ(texts[35].y, 38.0f * 8 + 88.0f);
}

TEST_F(SunMap, WithoutADrawFunctionNothingIsDrawnAndNothingFails)
{
    // The braces make an empty std::function, and calling one throws std::bad_function_call.
    EXPECT_NO_THROW(DrawSunriseSunsetTimes({}, 0, at(6, 21, 14, 0), 21, -88, *stations, sysInfo));
}

TEST_F(SunMap, RenderingOfTheSunsetMap)
{
    QImage image(420, 420, QImage::Format_RGB32);
    // A new QImage has undefined pixels, which would spoil the count of dark ones.
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawSunriseSunsetTimes(
        [&painter](float x, float y, const QString &text, std::uint32_t) {
            painter.setPen(Qt::black);
            painter.drawText(QPointF(x, y), text);
        },
        1, at(6, 21, 14, 0), 0, 0, *stations, sysInfo);
    painter.end();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += image.pixelColor(x, y).lightness() < 128 ? 1 : 0;
    // The count runs over the whole image: 36 texts are drawn, so this asks for more than one dark
    // pixel per text on average.
    EXPECT_GT(dark, 36) << "every drawn time leaves ink";
    QLabel label;
    label.setPixmap(QPixmap::fromImage(image));
    label.resize(image.size());
    testsupport::keepScreenshot(&label, "sunset-map");
}

} // namespace
