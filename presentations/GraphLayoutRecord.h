#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>

// One series of a graph: its element, kind (-1 unused, 0 line, 3 bar), whether it is drawn and
// its colour (0x00BBGGRR).
struct GraphSeriesEntry
{
    std::int32_t Element = 0;
    std::int32_t SeriesKind = -1;
    std::uint8_t Shown = 0;
    std::uint32_t Colour = 0;

    bool operator==(const GraphSeriesEntry &) const = default;
};

// The series layout of a graph window as it lies in memory and in "Graph0.ini": 21 packed
// little-endian entries of 13 bytes, entry i at byte 13 * i.
struct GraphLayoutRecord
{
    static constexpr int kEntries = 21;
    static constexpr int kEntrySize = 13;
    static constexpr int kSize = kEntries * kEntrySize;

    std::array<GraphSeriesEntry, kEntries> Entries{};

    QByteArray ToBytes() const;
    // A record of other size leaves the missing entries as they are.
    void FromBytes(const QByteArray &bytes);
};
