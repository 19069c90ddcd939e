/*
 * Checks the map settings through the store that open() returns and the bytes of "mappres.ini".
 * Ending a store writes the file, and the next open() reads it, so the tests close one store
 * before they look at the file or open another. The byte tests pin the record's layout by offset,
 * while the others compare the Standard, Current and Edited copies held by a single store. The
 * last group follows how the standard intervals depend on the fetch settings and on the current
 * map record.
 */
#include "tests/core/SettingsFixture.h"

using namespace settingstest;

namespace {

// A block is 58 bytes of fields followed by a palette of 256 four-byte entries: 58 + 1024 = 1082.
// The three blocks stand in the order nl, dl, gb, so a gb field lies at 2 * kMapBlock plus its
// offset.
constexpr qsizetype kMapBlock = 1082;
constexpr qsizetype kNlPalette = 58;
constexpr qsizetype kDlPalette = kMapBlock + 58;
constexpr qsizetype kGbPalette = 2 * kMapBlock + 58;

// One 32-bit value expected at a byte offset of the file, with a label for the failure message.
struct Probe
{
    const char *what;
    qsizetype offset;
    std::uint32_t value;
};

} // namespace

// Without "mappres.ini" the standard copy is written at exit; probed where the record's layout
// and the radar scales put each value.
TEST_F(Settings, FirstStartWritesTheStandardMapRecord)
{
    // The expected colours go through the same NearestColor as the settings, so the test doesn't
    // depend on what that call returns for a given colour.
    const auto nearest = [this](int r, int g, int b) { return sysInfo.NearestColor(r, g, b); };
    // The store is opened and ended at once, with no change made, which is enough to have the file
    // written.
    open().reset();
    const QByteArray bytes = readFile(file("mappres.ini"));
    // Three blocks of 1082 bytes make 3246, and four 32-bit values after them bring the record to
    // 3262.
    ASSERT_EQ(bytes.size(), 3262);

    std::vector<Probe> probes = {
        {"nl place", 5, 853},
        {"dl place", kMapBlock + 5, 129},
        {"gb place", 2 * kMapBlock + 5, 1342},
        {"nl land", 9, nearest(0, 174, 0)},
        {"nl water", 13, nearest(70, 70, 255)},
        {"nl borders", 17, nearest(128, 255, 128)},
        {"nl motorways", 21, nearest(0, 0, 0)},
        {"nl secondary roads", 25, nearest(155, 78, 0)},
        {"nl railways", 29, nearest(98, 98, 98)},
        {"gb place names", 2 * kMapBlock + 33, 0x00FFFFFF},
        {"dl symbols", kMapBlock + 37, nearest(0, 0, 0)},
        {"gb film speed", 2 * kMapBlock + 41, 50},
        {"dl images", kMapBlock + 46, 6},
        {"nl element", 50, 0},
        {"gb interval", 2 * kMapBlock + 54, 15},
        {"obs film speed", 3246, 50},
        {"obs element", 3250, 0},
        {"sat film speed", 3254, 50},
        {"sat pictures", 3258, 3},
        {"nl 0 no colour", kNlPalette, 0x7FFFFFFF},
        {"nl 71 no colour", kNlPalette + 4 * 71, 0x7FFFFFFF},
        {"nl 72", kNlPalette + 4 * 72, 0x00E8E8E8},
        {"nl 77", kNlPalette + 4 * 77, 0x00E8E8E8},
        {"nl 78", kNlPalette + 4 * 78, 0x00D3D3D3},
        {"nl 87", kNlPalette + 4 * 87, 0x00BFBFBF},
        {"nl 100", kNlPalette + 4 * 100, 0x009A9A9A},
        {"nl 110", kNlPalette + 4 * 110, 0x0000FFFF},
        {"nl 119", kNlPalette + 4 * 119, 0x0001DEFE},
        {"nl 125", kNlPalette + 4 * 125, 0x00469EFF},
        {"nl 131", kNlPalette + 4 * 131, 0x00469EFF},
        {"nl 132", kNlPalette + 4 * 132, 0x00007AF4},
        {"nl 142", kNlPalette + 4 * 142, 0x000000FF},
        {"nl 148", kNlPalette + 4 * 148, 0x00FFFF00},
        {"nl 155", kNlPalette + 4 * 155, 0x00000000},
        {"nl 163", kNlPalette + 4 * 163, 0x00000000},
        {"nl 164", kNlPalette + 4 * 164, 0x00FFFFFF},
        {"nl 254", kNlPalette + 4 * 254, 0x00FFFFFF},
        {"nl 255 empty", kNlPalette + 4 * 255, 0},
    };
    // The colours for palette entries 1 to 7, so entry n takes classes[n - 1].
    const std::uint32_t classes[] = {
        nearest(255, 255, 0), nearest(238, 188, 17), nearest(232, 117, 23), nearest(226, 53, 29),
        nearest(169, 40, 22), nearest(102, 24, 13),  nearest(0, 0, 0)};
    for (qsizetype palette : {kDlPalette, kGbPalette}) {
        for (qsizetype entry = 0; entry < 256; ++entry) {
            // The dl and gb palettes are indexed by class instead of by the 0 to 255 scale of nl.
            // Entry 0 and entries 8 to 255 must be 0.
            const bool isClass = entry >= 1 && entry <= 7;
            probes.push_back({palette == kDlPalette ? "dl palette" : "gb palette",
                              palette + 4 * entry, isClass ? classes[entry - 1] : 0u});
        }
    }
    for (const Probe &p : probes)
        EXPECT_EQ(static_cast<std::uint32_t>(get32(bytes, p.offset)), p.value)
            << p.what << " at " << p.offset;
    // Bytes 0 to 4 of each block are the overlay flags, off by default, and the single byte at 45
    // is on. Both are read as bytes, since get32 would take in their neighbours.
    for (qsizetype map = 0; map < 3; ++map) {
        EXPECT_EQ(bytes.mid(map * kMapBlock, 5), QByteArray(5, '\0')) << "overlay flags " << map;
        EXPECT_EQ(bytes[map * kMapBlock + 45], 1) << "forecast image " << map;
    }
    EXPECT_TRUE(reports.errors.isEmpty());
}

// Values are changed in each block and after the blocks, so a field read or saved at a wrong
// offset shows either in the values or in the final byte comparison.
TEST_F(Settings, MapRecordWrittenByTheProgramReadsBackAndSavesByteForByte)
{
    {
        auto store = open();
        MapSettings *map = store->GetMapSettings(TInit::Current);
        map->Blocks[MapSettings::Dl].DrawGrid25km = true;
        map->Blocks[MapSettings::Gb].PlaceIndex = 7;
        map->Blocks[MapSettings::Gb].Colours[MapSettings::Railways] = 0x00123456;
        map->Blocks[MapSettings::Nl].Palette[200] = 0x7FFFFFFF;
        map->Blocks[MapSettings::Nl].Interval = 5;
        map->SatPictureCount = 12;
    }
    // A flag byte of 2 belongs to no value the program writes but must survive.
    QByteArray written = readFile(file("mappres.ini"));
    ASSERT_EQ(written.size(), 3262);
    // This is the flag that reads back as DrawObsLayer in the dl block. It must count as true and
    // still be saved as 2, so a plain conversion to bool and back, which gives 1, would fail the
    // comparison below.
    put8(written, kMapBlock + 2, 2);
    ASSERT_TRUE(writeFile(file("mappres.ini"), written));

    auto store = open();
    const MapSettings *map = store->GetMapSettings(TInit::Current);
    EXPECT_TRUE(map->Blocks[MapSettings::Dl].DrawGrid25km);
    EXPECT_TRUE(map->Blocks[MapSettings::Dl].DrawObsLayer);
    EXPECT_EQ(map->Blocks[MapSettings::Gb].PlaceIndex, 7);
    EXPECT_EQ(map->Blocks[MapSettings::Gb].Colours[MapSettings::Railways], 0x00123456u);
    EXPECT_EQ(map->Blocks[MapSettings::Nl].Palette[200], 0x7FFFFFFFu);
    EXPECT_EQ(map->SatPictureCount, 12);
    // Ending the store saves the record again, and only then can the file be compared with the
    // altered bytes.
    store.reset();
    EXPECT_EQ(readFile(file("mappres.ini")), written);
    EXPECT_TRUE(reports.errors.isEmpty());
}

TEST_F(Settings, StandardMapCopyRestoresIntoTheEditedCopyOnly)
{
    auto store = open();
    // An index that names none of the copies, here 7, gives the current one.
    EXPECT_EQ(store->GetMapSettings(7), store->GetMapSettings(TInit::Current));
    store->GetMapSettings(TInit::Current)->ObsFilmSpeed = 80;
    store->CopyMapSettings(TInit::Current, TInit::Edited);
    // Copying a set onto itself must leave it whole, so the 80 just copied is still there.
    store->CopyMapSettings(TInit::Edited, TInit::Edited);
    EXPECT_EQ(store->GetMapSettings(TInit::Edited)->ObsFilmSpeed, 80);

    // Only the target changes: Edited goes back to the standard 50 while Current keeps its 80.
    store->CopyMapSettings(TInit::Standard, TInit::Edited);
    EXPECT_EQ(store->GetMapSettings(TInit::Edited)->ObsFilmSpeed, 50);
    EXPECT_EQ(store->GetMapSettings(TInit::Current)->ObsFilmSpeed, 80);
    EXPECT_EQ(store->GetMapSettings(TInit::Standard)->ObsFilmSpeed, 50);
}

struct IntervalCase
{
    const char *name;
    std::int32_t fetchInterval;
    std::int32_t savedNlInterval; // 0: no "mappres.ini"
    std::int32_t nl, dl;
};

// Takes the temporary settings folder of the fixture and adds the parameter, which needs
// WithParamInterface because Settings is already a test class.
class StandardIntervals : public Settings, public testing::WithParamInterface<IntervalCase>
{
};

TEST_P(StandardIntervals, FollowTheFetchIntervalAndTheCurrentNlInterval)
{
    const IntervalCase &c = GetParam();
    {
        // The first store leaves both files behind for the second, which computes its standard
        // copy when it opens.
        auto first = open();
        first->GetFetchSettings(TInit::Current)->OphNslInterval = c.fetchInterval;
        first->GetMapSettings(TInit::Current)->Blocks[MapSettings::Nl].Interval = c.savedNlInterval;
    }
    if (c.savedNlInterval == 0) {
        // Ending the first store wrote the file with interval 0, so it has to go for the case
        // without one.
        ASSERT_TRUE(QFile::remove(file("mappres.ini")));
    }

    auto store = open();
    const MapSettings *standard = store->GetMapSettings(TInit::Standard);
    EXPECT_EQ(standard->Blocks[MapSettings::Nl].Interval, c.nl);
    EXPECT_EQ(standard->Blocks[MapSettings::Dl].Interval, c.dl);
    EXPECT_EQ(standard->Blocks[MapSettings::Gb].Interval, c.dl);
}

// The standard nl interval equals the fetch interval. A fetch interval of 5 gives 15 for dl and gb
// whatever is saved; with 60 they take the current nl interval, 30 in the third row, or 15 when
// there is no file.
const IntervalCase intervalCases[] = {
    {"five_minutes_gives_fifteen_abroad", 5, 0, 5, 15},
    {"five_minutes_ignores_the_current_copy", 5, 30, 5, 15},
    {"hour_takes_the_current_nl_interval", 60, 30, 60, 30},
    {"without_a_file_the_current_nl_is_fifteen", 60, 0, 60, 15},
};
INSTANTIATE_TEST_SUITE_P(Rows, StandardIntervals, testing::ValuesIn(intervalCases),
                         [](const auto &info) { return std::string(info.param.name); });
