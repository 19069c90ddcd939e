#pragma once

#include "core/NlRadarColor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>

class TSysInfo;

// How the three maps are drawn and played, and the observation and picture films: "mappres.ini"
// (3262 bytes), three map blocks of 1082 bytes and a trailer. Every byte belongs to a field; a
// flag byte other than 0 or 1 is kept as it stands unless its field is changed.
class MapSettings
{
public:
    static constexpr qsizetype kSize = 3262;
    static constexpr qsizetype kBlockSize = 1082;
    static constexpr std::uint32_t NlNoColor = ::NlNoColor;
    static const QString kFileName;

    enum Map { Nl = 0, Dl = 1, Gb = 2 };
    // The colours of a block in stored order.
    enum Colour {
        Land = 0,
        Water,
        Borders,
        Motorways,
        SecondaryRoads,
        Railways,
        PlaceNames,
        WeatherSymbols,
    };

    struct Block
    {
        bool DrawRoads = false;
        bool DrawRailways = false;
        bool DrawObsLayer = false;
        bool DrawGrid10km = false;
        bool DrawGrid25km = false;
        std::int32_t PlaceIndex = 0;
        std::array<std::uint32_t, 8> Colours{};
        std::int32_t FilmSpeed = 0;
        bool ShowForecast = false;
        std::int32_t ImageCount = 0;
        // Index into the store's radar-map element list.
        std::int32_t ElementIndex = 0;
        std::int32_t Interval = 0;
        // One colour per radar byte value.
        std::array<std::uint32_t, 256> Palette{};
    };

    // A zero-filled record.
    MapSettings();
    // The built-in defaults with their palettes: what "Standaard" restores.
    static MapSettings Standard(const TSysInfo &sysInfo);
    static MapSettings FromBytes(QByteArrayView bytes);
    QByteArray ToBytes() const;

    void FillMapPalettes(const TSysInfo &sysInfo);
    // The radar intervals of the standard copy once the fetch settings are known: NL follows
    // the fetch interval; Germany and Great Britain take 15 after a 5-minute NL interval
    // (which their images do not offer), otherwise the current copy's NL interval.
    void SetStandardIntervals(std::int32_t fetchInterval, std::int32_t currentNlInterval);

    std::array<Block, 3> Blocks;
    std::int32_t ObsFilmSpeed = 0;
    // Index into the store's observation-map element list.
    std::int32_t ObsElementIndex = 0;
    std::int32_t SatFilmSpeed = 0;
    std::int32_t SatPictureCount = 0;

private:
    QByteArray m_bytes;
};
