/*
 * Builds zip archives in memory field by field, so that an entry can carry a name, a link mode or
 * a stated size that an ordinary zip tool would not write. Both public methods pass their entries
 * to build, which has entry() grow two buffers in step: headers with data in one, directory
 * entries pointing back into it in the other. Then build joins the two and closes with the end
 * record, or cuts the directory and leaves that record out. Names go in exactly as given.
 */
#include "tests/reliability/HostileZipWriter.h"

#include <QtEndian>

#include <zlib.h>

namespace {

// Both the limit from which a size needs the 64-bit extra field and the marker put in the 32-bit
// fields to point there.
constexpr std::uint32_t kZip64 = 0xFFFFFFFFu;
// 2024-03-05 14:03 in the DOS form of the headers.
constexpr std::uint16_t kDosTime = (14 << 11) | (3 << 5);
// Years count from 1980 in the top seven bits, then four bits of month and five of day: 44, 3 and
// 5 give 22629.
constexpr std::uint16_t kDosDate = ((2024 - 1980) << 9) | (3 << 5) | 5;

void put16(QByteArray &out, std::uint16_t value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, std::uint32_t value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void put64(QByteArray &out, std::uint64_t value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    out.append(bytes, 8);
}

QByteArray deflated(const QByteArray &data)
{
    z_stream stream{};
    // The negative window bits make zlib write a raw deflate stream without its own header and
    // trailer, as zip entries require.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // With room for deflateBound bytes, the single Z_FINISH call below can complete; the unused
    // tail is cut off afterwards.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))),
                   '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// The bytes of the fixed part of a local header and of a central directory entry, without
// the name and the extra field.
constexpr qsizetype kLocalHeader = 30;
constexpr qsizetype kCentralHeader = 46;
// Two 16-bit fields and two 64-bit sizes: 2 + 2 + 8 + 8.
constexpr qsizetype kZip64Extra = 20;
constexpr qsizetype kEndRecord = 22;

// Appends the entry's local header and data to body and its directory entry to directory.
void entry(const HostileZipWriter::Entry &e, QByteArray &body, QByteArray &directory)
{
    // Taken before anything is appended, so it is where this entry's local header starts.
    const auto offset = static_cast<std::uint32_t>(body.size());
    const QByteArray stored = e.deflate ? deflated(e.data) : e.data;
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(
        0, reinterpret_cast<const Bytef *>(e.data.constData()), static_cast<uInt>(e.data.size())));
    // Only the uncompressed size can be falsified; the checksum and the compressed size still
    // describe the real data. With 1024 stated for 32 MB of zeros, both headers say 1024.
    const std::uint64_t size = e.statedSize.value_or(static_cast<std::uint64_t>(e.data.size()));
    const bool zip64 = size >= kZip64;
    const std::uint16_t method = e.deflate ? 8 : 0;
    const std::uint32_t size32 = zip64 ? kZip64 : static_cast<std::uint32_t>(size);
    // Once the stated size needs 64 bits, the compressed size moves to the extra field too,
    // however small it is.
    const std::uint32_t stored32 = zip64 ? kZip64 : static_cast<std::uint32_t>(stored.size());

    const auto extra = [&](QByteArray &out) {
        if (!zip64)
            return;
        put16(out, 0x0001);
        put16(out, 16);
        put64(out, size);
        put64(out, static_cast<std::uint64_t>(stored.size()));
    };
    // The fields both headers share, from the version needed to the extra field's length.
    const auto shared = [&](QByteArray &out) {
        put16(out, zip64 ? 45 : 20);
        put16(out, 0);
        put16(out, method);
        put16(out, kDosTime);
        put16(out, kDosDate);
        put32(out, crc);
        put32(out, stored32);
        put32(out, size32);
        put16(out, static_cast<std::uint16_t>(e.name.size()));
        put16(out, zip64 ? kZip64Extra : 0);
    };
    put32(body, 0x04034b50);
    shared(body);
    body += e.name;
    extra(body);
    body += stored;

    put32(directory, 0x02014b50);
    // Made on UNIX, so that the mode in the external attributes counts.
    put16(directory, (3 << 8) | (zip64 ? 45 : 20));
    shared(directory);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    const std::uint32_t mode = e.link ? 0120777 : 0100644;
    // The UNIX mode sits in the upper 16 bits; 0120777 marks a symbolic link, whose data is the
    // target path.
    put32(directory, mode << 16);
    put32(directory, offset);
    directory += e.name;
    extra(directory);
}

// Written into buffers of their final size: the fuzz targets make an archive for every input.
QByteArray build(const QList<HostileZipWriter::Entry> &entries, bool cutDirectory)
{
    qsizetype bodySize = 0;
    qsizetype directorySize = 0;
    for (const HostileZipWriter::Entry &e : entries) {
        // Counts the extra field for each entry, though only those with a 64-bit size write it;
        // this is a reservation, not an exact length.
        bodySize += kLocalHeader + e.name.size() + kZip64Extra + e.data.size();
        directorySize += kCentralHeader + e.name.size() + kZip64Extra;
    }
    QByteArray body;
    body.reserve(bodySize + directorySize + kEndRecord);
    QByteArray directory;
    directory.reserve(directorySize);
    for (const HostileZipWriter::Entry &e : entries)
        entry(e, body, directory);
    // Returns before the end record is written, so a reader finds neither a full directory nor a
    // pointer to it.
    if (cutDirectory)
        return body + directory.left(directory.size() / 2);
    // Must be read before the directory is appended, as the end record stores it as the
    // directory's start.
    const auto bodyBytes = static_cast<std::uint32_t>(body.size());
    body += directory;
    put32(body, 0x06054b50);
    put16(body, 0);
    put16(body, 0);
    // The count field has 16 bits, so the number of entries must stay below 65536.
    put16(body, static_cast<std::uint16_t>(entries.size()));
    put16(body, static_cast<std::uint16_t>(entries.size()));
    put32(body, static_cast<std::uint32_t>(directory.size()));
    put32(body, bodyBytes);
    put16(body, 0);
    return body;
}

} // namespace

QByteArray HostileZipWriter::archive(const QList<Entry> &entries)
{
    return build(entries, false);
}

QByteArray HostileZipWriter::withDirectoryCut(const QList<Entry> &entries)
{
    return build(entries, true);
}
