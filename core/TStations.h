#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// One 76-byte little-endian record of "NlStat.dat".
struct StationRecord
{
    static constexpr qsizetype kSize = 76;
    static constexpr qsizetype kNameOffset = 4;
    static constexpr qsizetype kNameSize = 40;

    std::int32_t Number = 0;
    QString Name;
    // Handed to callers unchanged.
    std::int32_t FirstNumber = 0;
    std::int32_t SecondNumber = 0;
    // The position on the NL map; MapY as stored, before scaling.
    std::int32_t MapX = 0;
    std::int32_t MapY = 0;

    // bytes holds at least kSize bytes; the name is read up to its terminator or its field's end.
    static StationRecord FromBytes(QByteArrayView bytes);
};

// The station table of the Netherlands, read whole from "NlStat.dat" in a folder. A file that
// cannot be read is reported through the error box and leaves the table empty or as far as it
// was read.
class TStations
{
public:
    static const QString kFileName;

    struct Station
    {
        QString Name;
        std::int32_t FirstNumber = 0;
        std::int32_t SecondNumber = 0;
        std::int32_t MapX = 0;
        std::int32_t MapY = 0; // the stored value x 8 / 6, truncated towards zero
    };

    explicit TStations(const QString &folder);

    int Count() const { return int(m_records.size()); }
    // The first record of the number, in file order.
    std::optional<Station> Lookup(int number) const;

private:
    void read(const QString &path);

    std::vector<StationRecord> m_records;
};

// Made by the main window from the program folder.
extern TStations *Stations;
