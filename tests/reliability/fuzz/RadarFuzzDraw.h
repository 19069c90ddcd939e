#pragma once

#include "core/MapCanvas.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

#include <QFile>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

// The radar targets' input: [view][the file]. The view byte's bit 0 makes the frame a forecast,
// bits 1 to 3 pick the zoom, bits 4 to 7 the scroll. Whatever the file holds it loads, and
// painting it twice gives the same picture.
template <typename Image, typename Palette>
int fuzzRadarImage(const std::uint8_t *data, std::size_t size, const char *name,
                   Image (*make)(bool forecast), const Palette &palette)
{
    if (size == 0)
        return 0;
    static constexpr float zooms[] = {1.0f, 0.5f, 1.2f, 1.44f, 2.0f, 3.3f, 8.0f, 21.0f};
    const std::uint8_t view = data[0];
    // The file stays open and is rewritten in place for each input.
    static const QString path =
        FuzzScratch::instance().folder() + QLatin1Char('/') + QLatin1String(name);
    static const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const auto length = static_cast<ssize_t>(size - 1);
    FUZZ_CHECK(fd >= 0 && ::ftruncate(fd, 0) == 0 && ::pwrite(fd, data + 1, size - 1, 0) == length);
    Image image = make((view & 1) != 0);
    FUZZ_CHECK(image.LoadFromFile(path));
    FUZZ_CHECK(image.DataLength() == length);
    const float zoom = zooms[(view >> 1) & 7];
    const int scroll = (view >> 4) * 40 - 100;
    // Made once and whitened for each input.
    static QImage first(160, 160, QImage::Format_RGB32);
    static QImage second(160, 160, QImage::Format_RGB32);
    for (QImage *target : {&first, &second}) {
        target->fill(Qt::white);
        MapCanvas canvas(*target);
        image.Draw(canvas, palette, scroll, scroll, 1.0f, 1.0f, zoom);
    }
    FUZZ_CHECK(first == second);
    return 0;
}
