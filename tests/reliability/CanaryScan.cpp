/*
 * Finds known markers in raw bytes, also where they were encoded on the way. The constructor turns
 * each marker into the byte patterns it can leave behind, and scan() then needs only plain
 * substring searches, without decoding the content. add() keeps the patterns distinct, and the
 * order in which they are added is the order of the hits.
 */
#include "tests/reliability/CanaryScan.h"

#include <QString>

namespace {

// The base64 characters that the marker's bytes alone decide when it starts `offset` bytes
// into a block of three: the first and last characters also carry bits of their neighbours.
QByteArray base64Core(const QByteArray &marker, int offset, QByteArray::Base64Options options)
{
    const QByteArray encoded = (QByteArray(offset, '\0') + marker).toBase64(options);
    const qsizetype firstBit = 8 * offset;
    const qsizetype endBit = 8 * (offset + marker.size());
    // Rounds the start up and the end down to whole characters of six bits. Four bytes at offset 1
    // cover bits 8 to 39: first is 13 / 6 = 2 and end is 40 / 6 = 6, so characters 2 to 5 remain.
    // This also drops any padding.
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
            // Encoders differ in the case of the digits, so a slash may appear as %2F or as %2f;
            // the constructor adds both.
            const QByteArray hex = QByteArray(1, c).toHex();
            out += '%' + (upper ? hex.toUpper() : hex);
        }
    }
    return out;
}

} // namespace

CanaryScan::CanaryScan(const QList<QByteArray> &markers)
{
    for (const QByteArray &marker : markers) {
        add(marker, marker, QStringLiteral("clear"));
        const QString text = QString::fromLatin1(marker);
        // The size counts UTF-16 units of two bytes each, in the byte order of this machine.
        add(QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2), marker,
            QStringLiteral("UTF-16"));
        for (int offset = 0; offset < 3; ++offset) {
            add(base64Core(marker, offset, QByteArray::Base64Encoding), marker,
                QStringLiteral("base64"));
            add(base64Core(marker, offset, QByteArray::Base64UrlEncoding), marker,
                QStringLiteral("base64url"));
        }
        add(percentEncoded(marker, true), marker, QStringLiteral("URL-encoded"));
        add(percentEncoded(marker, false), marker, QStringLiteral("URL-encoded"));
    }
}

void CanaryScan::add(const QByteArray &bytes, const QByteArray &marker, const QString &form)
{
    // The first form added keeps the pattern. A marker of unreserved characters only is the same
    // when URL-encoded, so it is reported as "clear" and not twice.
    for (const Pattern &known : m_patterns) {
        if (known.bytes == bytes)
            return;
    }
    m_patterns.push_back({bytes, marker, form});
}

std::vector<CanaryScan::Hit> CanaryScan::scan(const QByteArray &bytes) const
{
    std::vector<Hit> hits;
    for (const Pattern &pattern : m_patterns) {
        // One hit for each pattern found, however often it occurs.
        if (bytes.contains(pattern.bytes))
            hits.push_back({pattern.marker, pattern.form});
    }
    return hits;
}
