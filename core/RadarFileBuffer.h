#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class QIODevice;

// A map file (radar image, overlay, place table) read whole into one buffer of its length + 2
// bytes (the two spare bytes zero), with the error boxes of the map readers. A file that cannot
// be opened fails without a word.
class RadarFileBuffer
{
public:
    bool Load(const QString &path);
    // From an open device; fullPath names it in the error boxes.
    bool Load(QIODevice &device, const QString &fullPath);

    std::uint8_t *Data() { return m_data.get(); }
    const std::uint8_t *Data() const { return m_data.get(); }
    // Bytes read; 0 until a file has been read whole.
    int Length() const { return m_length; }

private:
    std::unique_ptr<std::uint8_t[]> m_data;
    int m_length = 0;
};
