#pragma once

#include "core/Errorhandling.h"
#include "core/MapCanvas.h"
#include "platform/colour/ColorRef.h"

#include <QImage>
#include <QPoint>
#include <QSet>
#include <QStringList>

#include <cstdint>
#include <vector>

// What the overlay and place tests share: an error-box recorder, a background no drawing uses,
// and the pixels a drawing painted.
namespace maptest {

constexpr std::uint32_t kBackground = colorref::make(255, 255, 255);

// The error boxes shown for the life of the object, each as its message.
class Boxes
{
public:
    Boxes()
    {
        m_previous =
            SetErrorSink([this](const QString &, const QString &message) { m_shown << message; });
    }
    ~Boxes() { SetErrorSink(m_previous); }
    Boxes(const Boxes &) = delete;
    Boxes &operator=(const Boxes &) = delete;
    const QStringList &shown() const { return m_shown; }

private:
    QStringList m_shown;
    ErrorSink m_previous;
};

inline QImage blank(int width, int height, std::uint32_t colour = kBackground)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colorref::toQColor(colour));
    return image;
}

inline std::uint32_t pixel(const QImage &image, int x, int y)
{
    return colorref::fromQColor(image.pixelColor(x, y));
}

inline bool painted(const QImage &image, int x, int y)
{
    return pixel(image, x, y) != kBackground;
}

// Every pixel that is not the background, row by row.
inline std::vector<QPoint> paintedPixels(const QImage &image)
{
    std::vector<QPoint> points;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (painted(image, x, y))
                points.emplace_back(x, y);
        }
    }
    return points;
}

inline QSet<std::uint32_t> colours(const QImage &image)
{
    QSet<std::uint32_t> found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            found.insert(pixel(image, x, y));
    }
    return found;
}

} // namespace maptest
