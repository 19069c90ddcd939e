/*
 * Moves text and raw bytes between fixed offsets of a record and Qt types, checking the bounds
 * before touching memory. A misfit clears m_ok, which later successful calls do not set again, so
 * one look at ok() after a series of fields is enough.
 */
#include "platform/record/RecordCodec.h"

#include "platform/text/Cp1252.h"

#include <cstring>

bool RecordReader::fits(qsizetype offset, qsizetype length) const
{
    // Subtracting avoids the overflow that offset + length could cause. For 10 bytes, offset 8 and
    // length 4 give 8 <= 6, which fails.
    const bool inside = offset >= 0 && length >= 0 && offset <= m_bytes.size() - length;
    if (!inside)
        m_ok = false;
    return inside;
}

QString RecordReader::text(qsizetype offset, qsizetype length) const
{
    if (!fits(offset, length))
        return QString();
    const char *start = m_bytes.data() + offset;
    const void *nul = std::memchr(start, 0, static_cast<size_t>(length));
    const qsizetype used = nul ? static_cast<const char *>(nul) - start : length;
    return cp1252::decode(start, used);
}

QByteArray RecordReader::bytes(qsizetype offset, qsizetype length) const
{
    if (!fits(offset, length))
        return QByteArray();
    return QByteArray(m_bytes.data() + offset, length);
}

bool RecordWriter::fits(qsizetype offset, qsizetype length) const
{
    return offset >= 0 && length >= 0 && offset <= m_buffer.size() - length;
}

void RecordWriter::setText(qsizetype offset, qsizetype length, const QString &text)
{
    if (!fits(offset, length) || length < 1) {
        m_ok = false;
        return;
    }
    QByteArray encoded = cp1252::encode(text);
    const qsizetype nul = encoded.indexOf('\0');
    if (nul >= 0)
        encoded.truncate(nul);
    // Compared before the cut below, so a 4-byte field holding ABCD without a terminator survives
    // being given ABCD again; otherwise it would become ABC.
    if (RecordReader(m_buffer).text(offset, length) == cp1252::decode(encoded))
        return;
    encoded.truncate(length - 1);
    char *field = m_buffer.data() + offset;
    std::memset(field, 0, static_cast<size_t>(length));
    std::memcpy(field, encoded.constData(), static_cast<size_t>(encoded.size()));
}

void RecordWriter::setBytes(qsizetype offset, QByteArrayView bytes)
{
    if (!fits(offset, bytes.size())) {
        m_ok = false;
        return;
    }
    // An empty view may have no data at all, which memcpy must not be given.
    if (!bytes.isEmpty())
        std::memcpy(m_buffer.data() + offset, bytes.data(), static_cast<size_t>(bytes.size()));
}
