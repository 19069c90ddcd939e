#pragma once

#include "core/Errorhandling.h"
#include "core/MapCanvas.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

#include <QImage>

#include <cstddef>
#include <cstdint>

// The overlay targets' input: [view][the file]. The view byte's bits 0 and 1 pick the layer's
// divisors and offsets (NL, NL roads, Germany lines, Great Britain), bits 2 to 4 the zoom, bits
// 5 to 7 the scroll. Whatever the file holds it loads, and drawing it twice gives the same
// picture.
template <typename Layer>
int fuzzOverlay(const std::uint8_t *data, std::size_t size, const char *name)
{
    if (size == 0)
        return 0;
    struct Scale
    {
        int xDivisor, yDivisor, xOffset, yOffset;
    };
    static constexpr Scale scales[] = {
        {8, 6, -169, 630}, {8, 6, -169, 526}, {50, 50, 2000, 2000}, {50, 50, 250, 250}};
    static constexpr float zooms[] = {1.0f, 0.5f, 1.2f, 1.44f, 2.0f, 3.3f, 8.0f, 21.0f};
    SetErrorSink([](const QString &, const QString &) {});
    const std::uint8_t view = data[0];
    const FuzzScratch &scratch = FuzzScratch::instance();
    FUZZ_CHECK(scratch.write(QLatin1String(name), FuzzScratch::bytes(data + 1, size - 1)));
    const Scale &s = scales[view & 3];
    Layer layer(s.xDivisor, s.yDivisor);
    FUZZ_CHECK(layer.LoadFromFile(scratch.folder() + QLatin1Char('/') + QLatin1String(name)));
    layer.SetOffsets(s.xOffset, s.yOffset);
    layer.SetColor(0x00336699);
    const float zoom = zooms[(view >> 2) & 7];
    const int scroll = (view >> 5) * 60 - 100;
    QImage first(160, 160, QImage::Format_RGB32);
    first.fill(Qt::white);
    QImage second = first.copy();
    for (QImage *target : {&first, &second}) {
        MapCanvas canvas(*target);
        layer.Draw(canvas, zoom, scroll, scroll, 1.0f, 1.0f);
    }
    FUZZ_CHECK(first == second);
    return 0;
}
