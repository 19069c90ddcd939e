#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtEndian>

#include <cstdint>

// Little-endian fields at fixed offsets of a binary record. Reads never go past the bytes given:
// a field outside them reads as zero (or empty) and clears ok(). Text fields are fixed-length,
// zero-terminated Windows-1252, read up to the terminator or the field's end.
class RecordReader
{
public:
    explicit RecordReader(QByteArrayView bytes) : m_bytes(bytes) {}

    qsizetype size() const { return m_bytes.size(); }
    bool ok() const { return m_ok; }

    std::uint8_t u8(qsizetype offset) const { return scalar<std::uint8_t>(offset); }
    std::int8_t i8(qsizetype offset) const { return scalar<std::int8_t>(offset); }
    std::uint16_t u16(qsizetype offset) const { return scalar<std::uint16_t>(offset); }
    std::int16_t i16(qsizetype offset) const { return scalar<std::int16_t>(offset); }
    std::uint32_t u32(qsizetype offset) const { return scalar<std::uint32_t>(offset); }
    std::int32_t i32(qsizetype offset) const { return scalar<std::int32_t>(offset); }
    std::int64_t i64(qsizetype offset) const { return scalar<std::int64_t>(offset); }
    float f32(qsizetype offset) const { return scalar<float>(offset); }
    double f64(qsizetype offset) const { return scalar<double>(offset); }
    bool boolean(qsizetype offset) const { return u8(offset) != 0; }
    QString text(qsizetype offset, qsizetype length) const;
    QByteArray bytes(qsizetype offset, qsizetype length) const;

private:
    bool fits(qsizetype offset, qsizetype length) const;
    template <typename T> T scalar(qsizetype offset) const;

    QByteArrayView m_bytes;
    mutable bool m_ok = true;
};

// Writes fields in place into a buffer of fixed size; a field outside it is not written and
// clears ok(). Bytes that no field covers are left as they are, so a record read from a file
// writes back byte for byte.
class RecordWriter
{
public:
    explicit RecordWriter(QByteArray &buffer) : m_buffer(buffer) {}

    bool ok() const { return m_ok; }

    void setU8(qsizetype offset, std::uint8_t v) { scalar(offset, v); }
    void setI8(qsizetype offset, std::int8_t v) { scalar(offset, v); }
    void setU16(qsizetype offset, std::uint16_t v) { scalar(offset, v); }
    void setI16(qsizetype offset, std::int16_t v) { scalar(offset, v); }
    void setU32(qsizetype offset, std::uint32_t v) { scalar(offset, v); }
    void setI32(qsizetype offset, std::int32_t v) { scalar(offset, v); }
    void setI64(qsizetype offset, std::int64_t v) { scalar(offset, v); }
    void setF32(qsizetype offset, float v) { scalar(offset, v); }
    void setF64(qsizetype offset, double v) { scalar(offset, v); }
    void setBool(qsizetype offset, bool v) { setU8(offset, v ? 1 : 0); }
    // Leaves the field untouched when it already reads as text (keeping whatever follows its
    // terminator); otherwise writes at most length-1 bytes, the terminator and zeros.
    void setText(qsizetype offset, qsizetype length, const QString &text);
    void setBytes(qsizetype offset, QByteArrayView bytes);

private:
    bool fits(qsizetype offset, qsizetype length) const;
    template <typename T> void scalar(qsizetype offset, T value);

    QByteArray &m_buffer;
    bool m_ok = true;
};

template <typename T> T RecordReader::scalar(qsizetype offset) const
{
    if (!fits(offset, sizeof(T)))
        return T{};
    return qFromLittleEndian<T>(m_bytes.data() + offset);
}

template <typename T> void RecordWriter::scalar(qsizetype offset, T value)
{
    if (!fits(offset, sizeof(T))) {
        m_ok = false;
        return;
    }
    qToLittleEndian<T>(value, m_buffer.data() + offset);
}
