/*
 * Loads the places of one map from a file of 84-byte records and looks them up by index or by
 * nearness to a map point. The constructor builds the path and loads at once: LoadFromFile opens
 * the file and Load decodes the records and scales their map positions. The lookups read that one
 * vector and hand out copies, so a result outlives a later load.
 */
#include "core/TCity.h"

#include "core/Errorhandling.h"
#include "core/MapCanvas.h"
#include "core/RadarFileBuffer.h"
#include "platform/files/FileHelpers.h"
#include "platform/record/RecordCodec.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <new>

CityRecord CityRecord::FromBytes(QByteArrayView bytes)
{
    const RecordReader reader(bytes);
    CityRecord record;
    record.Code = reader.text(0, kCodeSize);
    record.Name = reader.text(6, kNameSize);
    record.Further = reader.text(56, kFurtherSize);
    record.MapX = reader.i16(66);
    record.MapY = reader.i16(68);
    // Bytes 70 and 71 are skipped: the map y ends at 69 and the longitude starts at 72.
    record.Longitude = reader.i32(72);
    record.Latitude = reader.i32(76);
    record.Region = reader.u16(80);
    record.SecondCode = reader.u16(82);
    return record;
}

namespace {

std::int16_t scaled(std::int16_t value, float scale)
{
    // Kept in the record's 16 bits, as the table always held it.
    return static_cast<std::int16_t>(MapCanvas::Trunc(static_cast<float>(value) * scale));
}

} // namespace

TCity::TCity(const QString &folder, const QString &fileName, float xScale, float yScale)
    : m_xScale(xScale), m_yScale(yScale)
{
    const QString root = files::toSlashes(folder);
    // An empty folder leaves the bare file name; a folder that already ends in a slash gets no
    // second one.
    const QString path = files::resolveCase(root.isEmpty() || root.endsWith(QLatin1Char('/'))
                                                ? root + fileName
                                                : root + QLatin1Char('/') + fileName);
    // Covers only a file that could not be opened, as LoadFromFile also returns true when Load
    // gives up later.
    if (!LoadFromFile(path))
        ShowLastError(QStringLiteral("File niet aanwezig:  "), path);
}

bool TCity::LoadFromFile(const QString &path)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return false;
    Load(file, QFileInfo(path).absoluteFilePath());
    return true;
}

void TCity::Load(QIODevice &device, const QString &fullPath)
{
    // Emptied before anything can fail, so a failed load never leaves the places of an earlier
    // file.
    m_records.clear();
    RadarFileBuffer file;
    if (!file.Load(device, fullPath))
        return;
    // Whole records only: 200 bytes give 2 records and the last 32 bytes are ignored.
    const qsizetype count = file.Length() / CityRecord::kSize;
    try {
        m_records.reserve(std::size_t(count));
    } catch (const std::bad_alloc &) {
        ShowLastError(QStringLiteral("Kan buffer niet allocceren  "), fullPath);
        return;
    }
    const char *bytes = reinterpret_cast<const char *>(file.Data());
    for (qsizetype i = 0; i < count; ++i) {
        CityRecord record =
            CityRecord::FromBytes(QByteArrayView(bytes + i * CityRecord::kSize, CityRecord::kSize));
        // Scaled on the freshly decoded record, so loading again starts from the file's values and
        // does not scale twice.
        record.MapX = scaled(record.MapX, m_xScale);
        record.MapY = scaled(record.MapY, m_yScale);
        m_records.push_back(std::move(record));
    }
}

std::optional<TCity::Place> TCity::GetPlace(std::int32_t index) const
{
    if (index < 0 || index >= Count())
        return std::nullopt;
    const CityRecord &r = m_records[std::size_t(index)];
    return Place{r.Code, r.Name, r.Further, r.MapX, r.MapY};
}

bool TCity::GetName(std::int32_t index, QString &name) const
{
    if (index < 0 || index >= Count())
        return false;
    // Trimmed in a copy, so the table keeps its blanks. A name of blanks only becomes empty, and
    // for a bad index the caller's string is left as it was.
    QString text = m_records[std::size_t(index)].Name;
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    text.truncate(end);
    name = text;
    return true;
}

std::optional<TCity::GeoPosition> TCity::GetGeoPosition(std::int32_t index) const
{
    if (index < 0 || index >= Count())
        return std::nullopt;
    const CityRecord &r = m_records[std::size_t(index)];
    return GeoPosition{r.Longitude, r.Latitude, r.MapX, r.MapY};
}

std::optional<TCity::RegionCodes> TCity::GetRegion(std::int32_t index) const
{
    if (index < 0 || index >= Count())
        return std::nullopt;
    const CityRecord &r = m_records[std::size_t(index)];
    return RegionCodes{r.Region, r.SecondCode, r.MapX, r.MapY};
}

std::optional<TCity::Nearest> TCity::FindNearest(std::int32_t x, std::int32_t y) const
{
    std::int64_t best = 0x7FFFFFFF;
    std::int32_t found = -1;
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        // Widened to 64 bits before subtracting, as the difference of two 32-bit values may not
        // fit in 32 bits.
        const std::int64_t dx = std::llabs(std::int64_t(m_records[i].MapX) - x);
        const std::int64_t dy = std::llabs(std::int64_t(m_records[i].MapY) - y);
        const std::int64_t d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            found = std::int32_t(i);
        }
    }
    // The limit is compared with the square, so no root is needed: a place 14 and 1 units off
    // gives 197 and is found, one 10 and 10 off gives 200 and is not.
    if (found < 0 || best >= kNearLimit)
        return std::nullopt;
    return Nearest{found, *GetPlace(found)};
}
