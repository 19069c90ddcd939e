// Place tables read from files the fixture writes: scaling, texts, lookups, the nearest place
// and the files that cannot be read.
#include "core/TCity.h"
#include "tests/core/MapTestSupport.h"
#include "tests/core/RadarTestSupport.h"
#include "tests/fixtures/CityFileWriter.h"
#include "tests/fixtures/SampleMaps.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace maptest;

namespace {

// Builds a record for tests that care about name and position; code and further text are fixed so
// that Nearest can compare them. The casts narrow to 16 bits, so positions must lie within -32768
// to 32767.
CityFileWriter::Record at(const char *name, int x, int y)
{
    CityFileWriter::Record r;
    r.code = "C1";
    r.name = name;
    r.further = "extra";
    r.mapX = std::int16_t(x);
    r.mapY = std::int16_t(y);
    return r;
}

// Gives each test its own temporary folder and a record of the boxes shown. table() writes
// Places.dat and then builds a TCity from it, because the constructor is what reads the file.
class PlaceFiles : public testing::Test
{
protected:
    // Ends in a slash, whereas SamplePlaces passes its folder without one; a table has to open its
    // file either way.
    QString folder() const { return dir.path() + QStringLiteral("/"); }
    void write(const QString &name, const QList<CityFileWriter::Record> &records, int tail = 0)
    {
        // A fatal failure in this helper returns from the helper alone: the caller is marked
        // failed but runs on, so table() would still try to load.
        ASSERT_TRUE(CityFileWriter::write(dir.filePath(name), records, tail));
    }
    // tail is the number of loose bytes written after the last whole record.
    TCity table(const QList<CityFileWriter::Record> &records, float yScale = 1.0f, int tail = 0)
    {
        write(QStringLiteral("Places.dat"), records, tail);
        return TCity(folder(), QStringLiteral("Places.dat"), 1.0f, yScale);
    }

    QTemporaryDir dir;
    // A member, so that it exists before the test body loads its first table and catches the boxes
    // of that load.
    Boxes boxes;
};

// One query: places are written in order, and found is the index in that order which must come
// back.
struct NearCase
{
    const char *name;
    QList<QPoint> places;
    QPoint query;
    int found; // -1: none
};

// GoogleTest uses this to print the case name in place of the raw bytes of the struct.
void PrintTo(const NearCase &c, std::ostream *os)
{
    *os << c.name;
}

class Nearest : public PlaceFiles, public testing::WithParamInterface<NearCase>
{
};

} // namespace

TEST_P(Nearest, FindsThePlaceWithinTheSquaredDistanceLimit)
{
    const NearCase &c = GetParam();
    QList<CityFileWriter::Record> records;
    for (qsizetype i = 0; i < c.places.size(); ++i) {
        // The name repeats the index, so the name found proves that Index and Found belong to the
        // same record.
        const QByteArray name = "P" + QByteArray::number(i);
        records << at(name.constData(), c.places[i].x(), c.places[i].y());
    }
    const TCity places = table(records);
    const std::optional<TCity::Nearest> near = places.FindNearest(c.query.x(), c.query.y());
    if (c.found < 0) {
        EXPECT_FALSE(near);
        return;
    }
    ASSERT_TRUE(near);
    EXPECT_EQ(near->Index, c.found);
    EXPECT_EQ(near->Found.Name, "P" + QString::number(c.found));
    EXPECT_EQ(near->Found.Code, "C1");
    EXPECT_EQ(near->Found.Further, "extra");
    EXPECT_EQ(QPoint(near->Found.X, near->Found.Y), c.places[c.found]);
}

// The first two cases bracket the limit: (110, 109) is 10² + 9² = 181 from (100, 100) and is
// found, (110, 110) is 200 and is not. In the tie all three places are at 100, so index 0 wins.
// From (51, 50), place 2 is at 1 + 9 = 10 and place 3 at 1, so 3 wins. The far query gives
// differences of about 2e9, whose squares sum to about 8e18: too large for 32 bits but within a
// signed 64-bit integer.
const NearCase nearCases[] = {
    {"within_181", {{100, 100}}, {110, 109}, 0},
    {"at_200_too_far", {{100, 100}}, {110, 110}, -1},
    {"tie_goes_to_the_earlier", {{90, 100}, {110, 100}, {100, 90}}, {100, 100}, 0},
    {"nearest_of_several", {{0, 0}, {300, 300}, {52, 47}, {50, 50}}, {51, 50}, 3},
    {"negative_positions", {{-20, -30}}, {-25, -33}, 0},
    {"far_query_does_not_overflow", {{100, 100}}, {2000000000, -2000000000}, -1},
    {"empty_table", {}, {0, 0}, -1},
};

INSTANTIATE_TEST_SUITE_P(Points, Nearest, testing::ValuesIn(nearCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlaceFiles, NlPositionsAreScaledOnceInSinglePrecision)
{
    const TCity nl = table({at("a", 7, 300), at("b", -5, 1), at("c", 32000, -3)}, 1.3333334f);
    ASSERT_EQ(nl.Count(), 3);
    // Only y is scaled, as the x scale is 1. 300 x 1.3333334 gives 400, where a second scaling
    // would give 533; 1 becomes 1.33 and is cut to 1, and -3 becomes -4.
    const std::pair<int, int> wanted[] = {{7, 400}, {-5, 1}, {32000, -4}};
    for (int i = 0; i < 3; ++i) {
        const std::optional<TCity::Place> p = nl.GetPlace(i);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->X, wanted[i].first) << i;
        EXPECT_EQ(p->Y, wanted[i].second) << i;
    }
}

TEST_F(PlaceFiles, RecordsAreWholeAndTheirFieldsAsStored)
{
    CityFileWriter::Record full = at(" Den Haag   ", 1, 2);
    full.code = "NL0001";
    full.further = "0123456789";
    // The position is signed while the two region codes are unsigned 16-bit numbers: read as
    // signed, 65535 would become -1 and 40000 would become -25536.
    full.longitude = -511;
    full.latitude = 5206;
    full.region = 65535;
    full.second = 40000;
    CityFileWriter::Record wide = at("", 3, 4);
    wide.name = QByteArray(50, 'x');
    wide.name[0] = char(0xC9); // É in Windows-1252
    wide.name[1] = char(0x80); // €
    // 170 bytes: two places and two bytes that are not one.
    const TCity places = table({full, wide}, 1.0f, 2);
    ASSERT_EQ(places.Count(), 2);

    QString name;
    // GetName drops the trailing spaces but keeps the leading one; GetPlace below returns the same
    // name with its padding.
    ASSERT_TRUE(places.GetName(0, name));
    EXPECT_EQ(name, " Den Haag");
    const std::optional<TCity::Place> first = places.GetPlace(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Name, " Den Haag   ");
    // A code of all six bytes and a further text of all ten end at their fields.
    EXPECT_EQ(first->Code, "NL0001");
    EXPECT_EQ(first->Further, "0123456789");
    const std::optional<TCity::GeoPosition> geo = places.GetGeoPosition(0);
    ASSERT_TRUE(geo);
    EXPECT_EQ(geo->Longitude, -511);
    EXPECT_EQ(geo->Latitude, 5206);
    EXPECT_EQ(QPoint(geo->X, geo->Y), QPoint(1, 2));
    const std::optional<TCity::RegionCodes> region = places.GetRegion(0);
    ASSERT_TRUE(region);
    EXPECT_EQ(region->Region, 65535);
    EXPECT_EQ(region->SecondCode, 40000);

    // All 50 bytes of the name come back as 50 characters, since each Windows-1252 byte is one
    // character.
    ASSERT_TRUE(places.GetName(1, name));
    EXPECT_EQ(name, QString::fromUtf8("É€") + QString(48, 'x'));
}

TEST_F(PlaceFiles, IndexesOutsideTheTableAnswerNothing)
{
    const TCity places = table({at("a", 1, 1), at("b", 2, 2)});
    // One below the first index, one past the last of two, and far outside.
    for (int index : {-1, 2, 1000}) {
        QString name = "unchanged";
        EXPECT_FALSE(places.GetName(index, name)) << index;
        // A failed lookup must leave the caller's string as it was.
        EXPECT_EQ(name, "unchanged");
        EXPECT_FALSE(places.GetPlace(index)) << index;
        EXPECT_FALSE(places.GetGeoPosition(index)) << index;
        EXPECT_FALSE(places.GetRegion(index)) << index;
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(PlaceFiles, AMissingFileLeavesOnlyItsOwnTableEmpty)
{
    write(QStringLiteral("NlCity.dat"), {at("Utrecht", 1, 2)});
    // Found without regard to case.
    write(QStringLiteral("gbcity.DAT"), {at("York", 3, 4), at("Leeds", 5, 6)});
    const TCity nl(folder(), QStringLiteral("NlCity.dat"), 1.0f, 1.3333334f);
    // The missing table is loaded between the two good ones, so the counts show that its failure
    // disturbs neither the earlier table nor the later one.
    const TCity dl(folder(), QStringLiteral("DlCity.dat"), 1.0f, 1.0f);
    const TCity gb(folder(), QStringLiteral("GbCity.dat"), 1.0f, 1.0f);
    EXPECT_EQ(boxes.shown(),
              QStringList{LastErrorMessage("File niet aanwezig:  ", dir.filePath("DlCity.dat"))});
    EXPECT_EQ(nl.Count(), 1);
    EXPECT_EQ(dl.Count(), 0);
    EXPECT_EQ(gb.Count(), 2);
    QString name;
    EXPECT_FALSE(dl.GetName(0, name));
    EXPECT_FALSE(dl.FindNearest(0, 0));
    EXPECT_TRUE(gb.GetName(1, name));
    EXPECT_EQ(name, "Leeds");
}

namespace {

// Runs a load from a device that claims one length, delivers another or reports an error, as the
// LoadFault says.
class PlaceLoadFaults : public PlaceFiles, public testing::WithParamInterface<radartest::LoadFault>
{
};

} // namespace

TEST_P(PlaceLoadFaults, EmptyTheTableAfterOneBox)
{
    const radartest::LoadFault &c = GetParam();
    // Starts with one place loaded, so that a count of 0 afterwards shows the failed load threw
    // the old contents away instead of keeping them.
    TCity places = table({at("a", 1, 1)});
    ASSERT_EQ(places.Count(), 1);
    radartest::FaultyDevice device(c.claimed, c.available, c.fails);
    // The data comes from the device; the path given with it is the one the box has to name.
    places.Load(device, QStringLiteral("/prog/NlCity.dat"));
    EXPECT_EQ(places.Count(), 0);
    EXPECT_EQ(boxes.shown(), QStringList{LastErrorMessage(c.message, "/prog/NlCity.dat")});
}

// 168 bytes are two records of 84. The short read delivers 100 of them, the read error has them
// all but the device fails, and the last case claims 2^40 bytes, for which no buffer can be had.
const radartest::LoadFault placeFaults[] = {
    {"short_read", 168, 100, false, "Filelengte niet OK  "},
    {"read_error", 168, 168, true, "Algemene leesfout  "},
    {"no_buffer", qint64(1) << 40, 0, false, "Kan buffer niet allocceren  "},
};

INSTANTIATE_TEST_SUITE_P(Faults, PlaceLoadFaults, testing::ValuesIn(placeFaults),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SamplePlaces, HoldTheStandardPlacesOfEachMapWithTheirRegions)
{
    QTemporaryDir dir;
    QStringList failures;
    SampleMaps::layIn(dir.path(), &failures);
    ASSERT_TRUE(failures.isEmpty());
    // Made after the files are laid in and before the first load, so a box from any of the three
    // tables is caught.
    const Boxes boxes;
    const TCity nl(dir.path(), QStringLiteral("NlCity.dat"), 1.0f, 1.3333334f);
    const TCity dl(dir.path(), QStringLiteral("DlCity.dat"), 1.0f, 1.0f);
    const TCity gb(dir.path(), QStringLiteral("GbCity.dat"), 1.0f, 1.0f);
    EXPECT_TRUE(boxes.shown().isEmpty());
    // For each table: an index, the name expected there, and the x and y offset between the stored
    // positions and the map image.
    const std::tuple<const TCity *, int, const char *, int, int> maps[] = {
        {&nl, 853, "NL0853", 21, -88},
        {&dl, 129, "DL0129", -40, -40},
        {&gb, 1342, "GB1342", -5, -5}};
    for (const auto &[table, index, wanted, dx, dy] : maps) {
        QString name;
        ASSERT_TRUE(table->GetName(index, name)) << wanted;
        EXPECT_EQ(name, wanted);
        const std::optional<TCity::RegionCodes> region = table->GetRegion(index);
        ASSERT_TRUE(region);
        EXPECT_GE(region->Region, 1);
        EXPECT_LE(region->Region, 45);
        // Every place lies on its map's image area once its offset is taken off.
        for (int i = 0; i < table->Count(); ++i) {
            // For NL the offsets 21 and -88 mean that x must lie in 26 to 566 and y, already
            // scaled, in -83 to 517.
            const std::optional<TCity::Place> p = table->GetPlace(i);
            EXPECT_TRUE(p->X - dx >= 5 && p->X - dx <= 545 && p->Y - dy >= 5 && p->Y - dy <= 605)
                << wanted << " " << i;
        }
    }
}
