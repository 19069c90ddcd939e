#pragma once

#include "core/HalfByteRadarImage.h"
#include "core/MapCanvas.h"
#include "core/NlRadarColor.h"
#include "core/TNbImage.h"
#include "platform/colour/ColorRef.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <ostream>

// What the radar tests share: palettes in which every value or class has a colour of its own,
// the background they never paint, and painting a file into an image.
namespace radartest {

constexpr std::uint32_t kRed = 0x000000FF;
// Blue 255 occurs in no test palette.
constexpr std::uint32_t kBackground = colorref::make(255, 255, 255);

// Palette entry v of the NL test palette.
constexpr std::uint32_t P(int v)
{
    return colorref::make(v, 0x40 + (v & 0x3F), 0x80);
}
// Class k of the Germany and Great Britain test palette.
constexpr std::uint32_t C(int k)
{
    return colorref::make(30 * k, 200 - 20 * k, 0x60 + k);
}

inline NlRadarPalette nlPalette()
{
    NlRadarPalette palette{};
    for (int v = 0; v < 256; ++v)
        palette[static_cast<std::size_t>(v)] = P(v);
    return palette;
}

inline RadarClassPalette classPalette()
{
    RadarClassPalette palette{};
    for (int k = 1; k < 7; ++k)
        palette[static_cast<std::size_t>(k)] = C(k);
    palette[7] = kRed;
    return palette;
}

// "0D 00 12*00": hex bytes, a count after * repeats the byte before it.
inline QByteArray hex(const char *text)
{
    QByteArray out;
    for (const QByteArray &word : QByteArray(text).simplified().split(' ')) {
        const int star = word.indexOf('*');
        if (star < 0) {
            out += QByteArray::fromHex(word);
        } else {
            out +=
                QByteArray(word.mid(star + 1).toInt(), QByteArray::fromHex(word.left(star)).at(0));
        }
    }
    return out;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

struct View
{
    int scrollX = 0;
    int scrollY = 0;
    float zoomFactor = 1.0f;
};

inline QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colorref::toQColor(kBackground));
    return image;
}

template <typename Image, typename Palette>
QImage paint(const Image &image, const Palette &palette, const View &view, int width = 640,
             int height = 640)
{
    QImage target = blank(width, height);
    {
        MapCanvas canvas(target);
        image.Draw(canvas, palette, view.scrollX, view.scrollY, 1.0f, 1.0f, view.zoomFactor);
    }
    return target;
}

inline std::uint32_t pixel(const QImage &image, int x, int y)
{
    return colorref::fromQColor(image.pixelColor(x, y));
}

// A device that claims more than it gives, fails to read, or is too large for a buffer.
class FaultyDevice : public QIODevice
{
public:
    FaultyDevice(qint64 claimed, qint64 available, bool fails)
        : m_claimed(claimed), m_available(available), m_fails(fails)
    {
        open(QIODevice::ReadOnly);
    }
    qint64 size() const override { return m_claimed; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_fails)
            return -1;
        const qint64 n = std::min(maxSize, m_available - m_given);
        std::fill(data, data + n, '\x21');
        m_given += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_claimed, m_available, m_given = 0;
    bool m_fails;
};

// A fault for a FaultyDevice to play, and the message the load must show for it.
struct LoadFault
{
    const char *name;
    qint64 claimed;
    qint64 available;
    bool fails;
    const char *message;
};

inline void PrintTo(const LoadFault &c, std::ostream *os)
{
    *os << c.name;
}

} // namespace radartest
