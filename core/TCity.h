#pragma once

#include "core/PlaceNameTable.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QIODevice;

// One 84-byte little-endian record of a place file; texts in Windows-1252, each read up to its
// zero byte or its field's end.
struct CityRecord
{
    static constexpr qsizetype kSize = 84;
    static constexpr qsizetype kCodeSize = 6;
    static constexpr qsizetype kNameSize = 50;
    static constexpr qsizetype kFurtherSize = 10;

    QString Code;
    QString Name;
    QString Further;
    // Map units once the table has scaled them.
    std::int16_t MapX = 0;
    std::int16_t MapY = 0;
    // Degrees x 100 + minutes; longitude counted positive to the west.
    std::int32_t Longitude = 0;
    std::int32_t Latitude = 0;
    // The forecast region; 65535 for none.
    std::uint16_t Region = 0;
    std::uint16_t SecondCode = 0;

    // bytes holds at least kSize bytes.
    static CityRecord FromBytes(QByteArrayView bytes);
};

// The place table of one map, read whole from its file at start and unchanged after. A file
// that cannot be read whole is reported through the error box and leaves the table empty.
class TCity : public PlaceNameTable
{
public:
    struct Place
    {
        QString Code;
        QString Name;
        QString Further;
        std::int16_t X = 0;
        std::int16_t Y = 0;
    };
    struct GeoPosition
    {
        std::int32_t Longitude = 0;
        std::int32_t Latitude = 0;
        std::int16_t X = 0;
        std::int16_t Y = 0;
    };
    struct RegionCodes
    {
        std::uint16_t Region = 0;
        std::uint16_t SecondCode = 0;
        std::int16_t X = 0;
        std::int16_t Y = 0;
    };
    struct Nearest
    {
        std::int32_t Index = -1;
        Place Found;
    };

    // Squared map units below which a place is near a point.
    static constexpr std::int64_t kNearLimit = 200;

    // The map x and y of every record are multiplied by the scales once, in single precision.
    TCity(const QString &folder, const QString &fileName, float xScale, float yScale);

    // False only when the file cannot be opened.
    bool LoadFromFile(const QString &path);
    // From an open device; fullPath names it in the error boxes.
    void Load(QIODevice &device, const QString &fullPath);

    int Count() const { return int(m_records.size()); }
    float XScale() const { return m_xScale; }
    float YScale() const { return m_yScale; }

    // Each lookup answers nothing for an index outside 0 to Count() - 1.
    std::optional<Place> GetPlace(std::int32_t index) const;
    // Without trailing blanks; leading ones stay.
    bool GetName(std::int32_t index, QString &name) const override;
    std::optional<GeoPosition> GetGeoPosition(std::int32_t index) const;
    std::optional<RegionCodes> GetRegion(std::int32_t index) const;
    // The place nearest to the map point, the earlier one of equals, when it lies less than
    // the square root of kNearLimit away.
    std::optional<Nearest> FindNearest(std::int32_t x, std::int32_t y) const;

private:
    std::vector<CityRecord> m_records;
    float m_xScale;
    float m_yScale;
};
