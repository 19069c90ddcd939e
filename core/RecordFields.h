#pragma once

#include "platform/record/RecordCodec.h"

#include <algorithm>

// Writing a settings record back over the bytes it was read from: a field is only written
// when its value differs, so a boolean byte of 2 or text after a terminator survive a save.
class RecordFields
{
public:
    // The first size bytes, padded with zeros when fewer are given.
    static QByteArray exactly(QByteArrayView bytes, qsizetype size)
    {
        QByteArray out = bytes.first(std::min(bytes.size(), size)).toByteArray();
        out.resize(size, '\0');
        return out;
    }

public:
    explicit RecordFields(QByteArray &bytes) : m_bytes(bytes), m_writer(bytes) {}

    void boolean(qsizetype offset, bool value)
    {
        if (RecordReader(m_bytes).boolean(offset) != value)
            m_writer.setBool(offset, value);
    }
    void text(qsizetype offset, qsizetype length, const QString &value)
    {
        m_writer.setText(offset, length, value);
    }
    RecordWriter &writer() { return m_writer; }

private:
    QByteArray &m_bytes;
    RecordWriter m_writer;
};
