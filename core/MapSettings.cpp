/*
 * Converts the map display settings between a fixed 3262-byte record and typed fields, and builds
 * the default settings. The tables of offsets and member pointers are walked by both FromBytes and
 * ToBytes, so a field added to one of them is read and written alike. The record that was read
 * stays in m_bytes, and ToBytes writes the fields over a copy of it. Standard starts from a
 * zero-filled record and fills the blocks, then the palettes, then the trailer.
 */
#include "core/MapSettings.h"

#include "core/RecordFields.h"
#include "core/TSysInfo.h"
#include "platform/colour/ColorRef.h"

#include <algorithm>

const QString MapSettings::kFileName = QStringLiteral("mappres.ini");

namespace {

namespace at {
// Offsets up to Palette count from the start of a map block, the last four from the start of the
// record. Flags take one byte and numbers four, so the numbers are not aligned. A block ends after
// 58 + 256 x 4 = 1082 bytes, and the trailer starts at 3 x 1082 = 3246.
enum : qsizetype {
    DrawRoads = 0,
    DrawRailways = 1,
    DrawObsLayer = 2,
    DrawGrid10km = 3,
    DrawGrid25km = 4,
    PlaceIndex = 5,
    Colours = 9,
    FilmSpeed = 41,
    ShowForecast = 45,
    ImageCount = 46,
    ElementIndex = 50,
    Interval = 54,
    Palette = 58,
    ObsFilmSpeed = 3246,
    ObsElementIndex = 3250,
    SatFilmSpeed = 3254,
    SatPictureCount = 3258,
};
} // namespace at

using Flag = bool MapSettings::Block::*;
using Number = std::int32_t MapSettings::Block::*;

const std::pair<qsizetype, Flag> kFlags[] = {
    {at::DrawRoads, &MapSettings::Block::DrawRoads},
    {at::DrawRailways, &MapSettings::Block::DrawRailways},
    {at::DrawObsLayer, &MapSettings::Block::DrawObsLayer},
    {at::DrawGrid10km, &MapSettings::Block::DrawGrid10km},
    {at::DrawGrid25km, &MapSettings::Block::DrawGrid25km},
    {at::ShowForecast, &MapSettings::Block::ShowForecast},
};

const std::pair<qsizetype, Number> kNumbers[] = {
    {at::PlaceIndex, &MapSettings::Block::PlaceIndex},
    {at::FilmSpeed, &MapSettings::Block::FilmSpeed},
    {at::ImageCount, &MapSettings::Block::ImageCount},
    {at::ElementIndex, &MapSettings::Block::ElementIndex},
    {at::Interval, &MapSettings::Block::Interval},
};

using Trailer = std::int32_t MapSettings::*;
const std::pair<qsizetype, Trailer> kTrailer[] = {
    {at::ObsFilmSpeed, &MapSettings::ObsFilmSpeed},
    {at::ObsElementIndex, &MapSettings::ObsElementIndex},
    {at::SatFilmSpeed, &MapSettings::SatFilmSpeed},
    {at::SatPictureCount, &MapSettings::SatPictureCount},
};

qsizetype blockStart(size_t map)
{
    return static_cast<qsizetype>(map) * MapSettings::kBlockSize;
}

// Offset of a four-byte entry: the last palette entry of a block is at slot(58, 255) = 1078 and
// ends exactly at kBlockSize.
qsizetype slot(qsizetype first, size_t index)
{
    return first + 4 * static_cast<qsizetype>(index);
}

} // namespace

MapSettings::MapSettings() : m_bytes(kSize, '\0') {}

MapSettings MapSettings::Standard(const TSysInfo &sysInfo)
{
    MapSettings s;
    // One starting place per map, in the order Nl, Dl, Gb.
    const std::int32_t places[] = {853, 129, 1342};
    for (size_t map = 0; map < s.Blocks.size(); ++map) {
        Block &b = s.Blocks[map];
        b.PlaceIndex = places[map];
        // In the order of the Colour enum; PlaceNames is plain white, without a NearestColor
        // lookup.
        b.Colours = {sysInfo.NearestColor(0, 174, 0),
                     sysInfo.NearestColor(70, 70, 255),
                     sysInfo.NearestColor(128, 255, 128),
                     sysInfo.NearestColor(0, 0, 0),
                     sysInfo.NearestColor(155, 78, 0),
                     sysInfo.NearestColor(98, 98, 98),
                     0x00FFFFFF,
                     sysInfo.NearestColor(0, 0, 0)};
        b.FilmSpeed = 50;
        b.ShowForecast = true;
        b.ImageCount = 6;
        b.Interval = 15;
    }
    s.FillMapPalettes(sysInfo);
    s.ObsFilmSpeed = 50;
    s.SatFilmSpeed = 50;
    s.SatPictureCount = 3;
    return s;
}

void MapSettings::FillMapPalettes(const TSysInfo &sysInfo)
{
    const std::array<std::uint32_t, 7> classes = {
        sysInfo.NearestColor(255, 255, 0),  sysInfo.NearestColor(238, 188, 17),
        sysInfo.NearestColor(232, 117, 23), sysInfo.NearestColor(226, 53, 29),
        sysInfo.NearestColor(169, 40, 22),  sysInfo.NearestColor(102, 24, 13),
        sysInfo.NearestColor(0, 0, 0)};
    for (Map map : {Dl, Gb}) {
        auto &palette = Blocks[map].Palette;
        // Entry 0 and entries 8 to 255 stay 0; the seven colours go to entries 1 to 7, hence the
        // begin() + 1.
        palette.fill(0);
        std::copy(classes.begin(), classes.end(), palette.begin() + 1);
    }
    auto &nl = Blocks[Nl].Palette;
    for (int value = 0; value < 255; ++value)
        nl[static_cast<size_t>(value)] = NlRadarDefaultColor12(static_cast<std::uint8_t>(value));
    // The scale gives NlNoColor for 255, so the loop stops at 254 and this entry is set to 0
    // separately.
    nl[255] = 0;
}

void MapSettings::SetStandardIntervals(std::int32_t fetchInterval, std::int32_t currentNlInterval)
{
    Blocks[Nl].Interval = fetchInterval;
    // A fetch interval of 5 gives the three maps 5, 15, 15; a fetch interval of 10 with a current
    // NL interval of 30 gives 10, 30, 30.
    const std::int32_t others = fetchInterval == 5 ? 15 : currentNlInterval;
    Blocks[Dl].Interval = others;
    Blocks[Gb].Interval = others;
}

MapSettings MapSettings::FromBytes(QByteArrayView bytes)
{
    MapSettings s;
    s.m_bytes = RecordFields::exactly(bytes, kSize);
    // Reads from the member copy, not the argument, so that the fields and m_bytes describe the
    // same record.
    const RecordReader r(s.m_bytes);
    for (size_t map = 0; map < s.Blocks.size(); ++map) {
        Block &b = s.Blocks[map];
        const qsizetype start = blockStart(map);
        for (const auto &[offset, flag] : kFlags)
            b.*flag = r.boolean(start + offset);
        for (const auto &[offset, number] : kNumbers)
            b.*number = r.i32(start + offset);
        for (size_t i = 0; i < b.Colours.size(); ++i)
            b.Colours[i] = r.u32(slot(start + at::Colours, i));
        for (size_t i = 0; i < b.Palette.size(); ++i)
            b.Palette[i] = r.u32(slot(start + at::Palette, i));
    }
    for (const auto &[offset, field] : kTrailer)
        s.*field = r.i32(offset);
    return s;
}

QByteArray MapSettings::ToBytes() const
{
    // Starting from the kept bytes is what lets an unusual flag byte survive; a blank buffer would
    // lose it.
    QByteArray bytes = m_bytes;
    RecordFields f(bytes);
    RecordWriter &w = f.writer();
    for (size_t map = 0; map < Blocks.size(); ++map) {
        const Block &b = Blocks[map];
        const qsizetype start = blockStart(map);
        for (const auto &[offset, flag] : kFlags)
            f.boolean(start + offset, b.*flag);
        for (const auto &[offset, number] : kNumbers)
            w.setI32(start + offset, b.*number);
        for (size_t i = 0; i < b.Colours.size(); ++i)
            w.setU32(slot(start + at::Colours, i), b.Colours[i]);
        for (size_t i = 0; i < b.Palette.size(); ++i)
            w.setU32(slot(start + at::Palette, i), b.Palette[i]);
    }
    for (const auto &[offset, field] : kTrailer)
        w.setI32(offset, this->*field);
    return bytes;
}
