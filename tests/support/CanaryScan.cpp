/*
 * Turns each marker into the byte patterns it can take in a file and finds them in a buffer in a
 * single pass. The constructor feeds every form through add, which drops duplicates, and then
 * files the pattern numbers by first byte pair. Those numbers stay valid because no pattern is
 * added afterwards; scan only reads the tables, so one object can search many buffers.
 */
#include "tests/support/CanaryScan.h"

#include <QString>

#include <cstring>

namespace {

// The base64 characters that the marker's bytes alone decide when it starts `offset` bytes
// into a block of three: the first and last characters also carry bits of their neighbours.
QByteArray base64Core(const QByteArray &marker, int offset, QByteArray::Base64Options options)
{
    const QByteArray encoded = (QByteArray(offset, '\0') + marker).toBase64(options);
    // Rounding the start up and the end down drops characters shared with neighbouring bytes, and
    // any padding. A 14-byte marker at offset 1 covers bits 8 to 120, so characters 2 to 19
    // remain.
    const qsizetype firstBit = 8 * offset;
    const qsizetype endBit = 8 * (offset + marker.size());
    const qsizetype first = (firstBit + 5) / 6;
    const qsizetype end = endBit / 6;
    return encoded.mid(first, end - first);
}

QByteArray percentEncoded(const QByteArray &marker, bool upper)
{
    QByteArray out;
    for (const char c : marker) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out += c;
        } else {
            const QByteArray hex = QByteArray(1, c).toHex();
            out += '%' + (upper ? hex.toUpper() : hex);
        }
    }
    return out;
}

unsigned pairAt(const char *at)
{
    // The unsigned casts keep bytes above 0x7f from turning the index negative; "Cn" gives 0x436e.
    return unsigned(static_cast<unsigned char>(at[0])) << 8 | static_cast<unsigned char>(at[1]);
}

} // namespace

CanaryScan::CanaryScan(const QList<QByteArray> &markers)
{
    for (const QByteArray &marker : markers) {
        add(marker, marker, QStringLiteral("clear"));
        const QString text = QString::fromLatin1(marker);
        // The bytes are in the machine's own order, and are copied because text ends with this
        // round.
        add(QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2), marker,
            QStringLiteral("UTF-16"));
        for (int offset = 0; offset < 3; ++offset) {
            add(base64Core(marker, offset, QByteArray::Base64Encoding), marker,
                QStringLiteral("base64"));
            add(base64Core(marker, offset, QByteArray::Base64UrlEncoding), marker,
                QStringLiteral("base64url"));
        }
        add(percentEncoded(marker, true), marker, QStringLiteral("URL-encoded"));
        // Escapes without hex letters, such as %23 and %21, come out the same in both cases, and
        // add keeps one.
        add(percentEncoded(marker, false), marker, QStringLiteral("URL-encoded"));
    }
    // One slot for each value pairAt can give, so lookups need no range check.
    m_byFirstPair.resize(1 << 16);
    for (int i = 0; i < int(m_patterns.size()); ++i) {
        const QByteArray &bytes = m_patterns[i].bytes;
        if (bytes.size() < 2)
            m_short.push_back(i);
        else
            m_byFirstPair[pairAt(bytes.constData())].push_back(i);
    }
}

void CanaryScan::add(const QByteArray &bytes, const QByteArray &marker, const QString &form)
{
    // The first form added wins: a marker that needs no escaping stays labelled "clear".
    for (const Pattern &known : m_patterns) {
        if (known.bytes == bytes)
            return;
    }
    m_patterns.push_back({bytes, marker, form});
}

std::vector<CanaryScan::Hit> CanaryScan::scan(const QByteArray &bytes) const
{
    std::vector<bool> found(m_patterns.size());
    for (const int i : m_short)
        found[i] = bytes.contains(m_patterns[i].bytes);
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    // Stops one byte early because pairAt reads two; an empty buffer is never read.
    for (qsizetype at = 0; at + 1 < size; ++at) {
        const std::vector<int> &candidates = m_byFirstPair[pairAt(data + at)];
        for (const int i : candidates) {
            const QByteArray &pattern = m_patterns[i].bytes;
            // The length test must come before memcmp, which would otherwise read past the
            // buffer's end.
            if (!found[i] && pattern.size() <= size - at &&
                std::memcmp(data + at, pattern.constData(), pattern.size()) == 0)
                found[i] = true;
        }
    }
    std::vector<Hit> hits;
    for (std::size_t i = 0; i < m_patterns.size(); ++i) {
        if (found[i])
            hits.push_back({m_patterns[i].marker, m_patterns[i].form});
    }
    return hits;
}
