/*
 * Loads fixed-size station records into memory and answers lookups by station number from there.
 * The constructor builds the path and reads the file once; Lookup only scans the records in
 * memory. A failed open, allocation or read is shown in an error box and leaves the table empty,
 * so a lookup then returns nothing.
 */
#include "core/TStations.h"

#include "core/Errorhandling.h"
#include "platform/files/FileHelpers.h"
#include "platform/record/RecordCodec.h"

#include <QFile>

#include <new>

TStations *Stations = nullptr;

const QString TStations::kFileName = QStringLiteral("NlStat.dat");

// The name fills bytes 4 to 43, so the next integer starts at 44. Bytes 60 to 75 of the record are
// not decoded.
StationRecord StationRecord::FromBytes(QByteArrayView bytes)
{
    const RecordReader reader(bytes);
    StationRecord record;
    record.Number = reader.i32(0);
    record.Name = reader.text(kNameOffset, kNameSize);
    record.FirstNumber = reader.i32(44);
    record.SecondNumber = reader.i32(48);
    record.MapX = reader.i32(52);
    record.MapY = reader.i32(56);
    return record;
}

TStations::TStations(const QString &folder)
{
    const QString root = files::toSlashes(folder);
    const QString joined = root.isEmpty() || root.endsWith(QLatin1Char('/'))
                               ? root + kFileName
                               : root + QLatin1Char('/') + kFileName;
    read(files::resolveCase(joined));
}

void TStations::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowLastError(QStringLiteral("File niet aanwezig:  "), path);
        return;
    }
    const qint64 size = file.size();
    QByteArray bytes;
    try {
        bytes.resize(size);
        m_records.reserve(std::size_t(size / StationRecord::kSize));
    } catch (const std::bad_alloc &) {
        ShowLastError(QStringLiteral("Kan buffer niet allocceren  "), path);
        m_records.clear();
        return;
    }
    const qint64 read = file.read(bytes.data(), size);
    if (read < 0) {
        ShowLastError(QStringLiteral("Algemene leesfout  "), path);
        return;
    }
    // A short read is reported but not fatal: with 200 bytes read, the loop below still stores two
    // records and drops the last 48 bytes.
    if (read < size)
        ShowLastError(QStringLiteral("Filelengte niet OK  "), path);
    // Whole records only: a remainder is ignored.
    for (qint64 offset = 0; offset + StationRecord::kSize <= read; offset += StationRecord::kSize)
        m_records.push_back(
            StationRecord::FromBytes(QByteArrayView(bytes).sliced(offset, StationRecord::kSize)));
}

std::optional<TStations::Station> TStations::Lookup(int number) const
{
    for (const StationRecord &record : m_records) {
        // MapY is widened to 64 bits so that the multiplication cannot overflow; a stored 100
        // comes out as 100 * 8 / 6 = 133.
        if (record.Number == number)
            return Station{record.Name, record.FirstNumber, record.SecondNumber, record.MapX,
                           int(std::int64_t(record.MapY) * 8 / 6)};
    }
    return std::nullopt;
}
