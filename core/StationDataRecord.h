#pragma once

#include <QByteArrayView>
#include <QVariant>

#include <array>
#include <cstdint>

// One 168-byte record of a fetched station file: station, valid date and time, and the 39
// element values in the column order of the station tables, each a 32-bit integer for a
// Smallint column or a 32-bit float for a Float column.
class StationDataRecord
{
public:
    static constexpr int kSize = 168;
    static constexpr int kElements = 39;
    static constexpr std::int32_t kMissing = 32766;

    std::int32_t Station = 0;
    std::int32_t Date = 0; // yyyymmdd
    std::int32_t Time = 0; // hhmmss
    std::array<std::uint32_t, kElements> Raw{};

    // The first 168 bytes; the caller gives at least that many.
    static StationDataRecord Decode(QByteArrayView bytes);

    // Column k as its type reads it: an int or a double (widened from the float); null for the
    // missing value 32766 (or exactly 32766.0).
    QVariant Value(int k) const;
};
