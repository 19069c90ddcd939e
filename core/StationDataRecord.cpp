/*
 * Splits a fetched station record into its station, date, time and raw 32-bit elements, which stay
 * undecoded until Value looks up the column's type.
 */
#include "core/StationDataRecord.h"

#include "core/WeatherSchema.h"
#include "platform/record/RecordCodec.h"

#include <bit>

StationDataRecord StationDataRecord::Decode(QByteArrayView bytes)
{
    const RecordReader reader(bytes);
    StationDataRecord record;
    record.Station = reader.i32(0);
    record.Date = reader.i32(4);
    record.Time = reader.i32(8);
    // The elements follow the 12 bytes read above; element 38 starts at 12 + 4 * 38 = 164 and ends
    // the 168 bytes.
    for (int k = 0; k < kElements; ++k)
        record.Raw[k] = reader.u32(12 + 4 * k);
    return record;
}

QVariant StationDataRecord::Value(int k) const
{
    if (WeatherSchema::StationElements()[k].type == db::FieldType::Float) {
        const float value = std::bit_cast<float>(Raw[k]);
        return value == float(kMissing) ? QVariant() : QVariant(double(value));
    }
    const auto value = std::bit_cast<std::int32_t>(Raw[k]);
    return value == kMissing ? QVariant() : QVariant(value);
}
