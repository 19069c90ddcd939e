/*
 * Turns the series layout into its packed bytes and back, at fixed offsets without padding, so
 * both methods must use the same ones: 0, 4, 8 and 9 within an entry.
 */
#include "presentations/GraphLayoutRecord.h"

#include "platform/record/RecordCodec.h"

QByteArray GraphLayoutRecord::ToBytes() const
{
    QByteArray bytes(kSize, '\0');
    RecordWriter writer(bytes);
    for (int i = 0; i < kEntries; ++i) {
        const qsizetype at = qsizetype(i) * kEntrySize;
        writer.setI32(at, Entries[i].Element);
        writer.setI32(at + 4, Entries[i].SeriesKind);
        writer.setU8(at + 8, Entries[i].Shown);
        writer.setU32(at + 9, Entries[i].Colour);
    }
    return bytes;
}

void GraphLayoutRecord::FromBytes(const QByteArray &bytes)
{
    const RecordReader reader(bytes);
    for (int i = 0; i < kEntries; ++i) {
        const qsizetype at = qsizetype(i) * kEntrySize;
        // Only whole entries are read: 30 bytes fill entries 0 and 1 (26 bytes) and leave the
        // rest.
        if (at + kEntrySize > bytes.size())
            return;
        Entries[i] = {reader.i32(at), reader.i32(at + 4), reader.u8(at + 8), reader.u32(at + 9)};
    }
}
