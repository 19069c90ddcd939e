#include "core/TNbImage.h"

#include "core/MapCanvas.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr char kMagic[] = "cvr1.0";
constexpr int kMagicLength = 6;
constexpr std::uint32_t kRed = 0x000000FF;
} // namespace

TNbImage::TNbImage(int kind, bool forecast) : m_kind(kind), m_forecast(forecast) {}

bool TNbImage::LoadFromFile(const QString &path)
{
    if (!m_file.Load(path))
        return false;
    std::uint8_t *data = m_file.Data();
    const int length = m_file.Length();
    if (length >= kMagicLength && std::memcmp(data, kMagic, kMagicLength) == 0) {
        m_version = 2;
        m_originX = 19;
        m_originY = 20;
        if (length > kKeyOffset) {
            const std::uint8_t key = data[kKeyOffset];
            const int end = std::min(length, kRasterOffset + kRasterSide * kRasterSide);
            for (int i = kRasterOffset; i < end; ++i)
                data[i] ^= key;
        }
    } else {
        m_version = 1;
        m_originX = 99;
        m_originY = 59;
    }
    return true;
}

void TNbImage::Draw(MapCanvas &canvas, const NlRadarPalette &palette, int scrollX, int scrollY,
                    float zoomX, float zoomY, float zoomFactor) const
{
    if (m_version == 1)
        DrawRunRows(canvas, palette, scrollX, scrollY, zoomX, zoomY, zoomFactor);
    else if (m_version == 2)
        DrawRaster(canvas, palette, scrollX, scrollY, zoomX, zoomY, zoomFactor);
}

void TNbImage::DrawRunRows(MapCanvas &canvas, const NlRadarPalette &palette, int scrollX,
                           int scrollY, float zoomX, float zoomY, float zoomFactor) const
{
    const std::uint8_t *data = m_file.Data();
    const int length = m_file.Length();
    const float sx = zoomX * zoomFactor;
    const float sy = 2.0f * zoomY * zoomFactor;
    const int lastClass = m_forecast ? 7 : 6;
    for (int k = 1; k <= lastClass; ++k) {
        const std::uint32_t colour =
            k == 7 ? kRed : palette[NlRadarClassToValue(static_cast<std::int8_t>(k))];
        // An edited palette may leave a class without colour: such runs are not painted.
        if (colour == NlNoColor)
            continue;
        canvas.SetBrushColor(colour);
        float x = static_cast<float>(m_originX);
        float y = static_cast<float>(m_originY);
        int cells = 0;
        int position = kHeaderSize;
        while (position < length) {
            const std::uint8_t b = data[position++];
            if (b == 255)
                break;
            const int runClass = b >> 5;
            int count = b & 31;
            if (count == 0) {
                if (position >= length)
                    break;
                count = data[position++];
            }
            const float width = 2.0f * static_cast<float>(count);
            if (runClass == k) {
                canvas.FillRect(MapCanvas::Trunc(x * sx) - scrollX,
                                MapCanvas::Trunc((y - 0.5f) * sy) - scrollY,
                                MapCanvas::Trunc((x + width) * sx) - scrollX,
                                MapCanvas::Trunc((y + 0.5f) * sy) - scrollY);
            }
            cells += count;
            if (cells < kRowCells) {
                x += width;
            } else {
                cells = 0;
                x = static_cast<float>(m_originX);
                y += 1.0f;
            }
        }
    }
}

void TNbImage::DrawRaster(MapCanvas &canvas, const NlRadarPalette &palette, int scrollX,
                          int scrollY, float zoomX, float zoomY, float zoomFactor) const
{
    const std::uint8_t *data = m_file.Data();
    const int length = m_file.Length();
    const float sx = zoomX * zoomFactor;
    const float sy = zoomY * zoomFactor;
    canvas.SetBrushColor(0);
    std::uint32_t current = 0;
    int position = kRasterOffset;
    float y = static_cast<float>(m_originY);
    for (int row = 0; row < kRasterSide && position < length; ++row) {
        const int top = MapCanvas::Trunc((y - 1.0f) * sy) - scrollY;
        const int bottom = MapCanvas::Trunc((y + 1.0f) * sy) - scrollY;
        // Neighbouring cells of one colour are one fill: a cell's right edge is the next one's
        // left edge, so the pixels are those of cell-by-cell fills.
        bool open = false;
        std::uint32_t runColour = 0;
        int runLeft = 0;
        float x = static_cast<float>(m_originX);
        const auto close = [&](float right) {
            if (!open)
                return;
            if (runColour != current) {
                canvas.SetBrushColor(runColour);
                current = runColour;
            }
            canvas.FillRect(runLeft, top, MapCanvas::Trunc(right * sx) - scrollX, bottom);
            open = false;
        };
        for (int cell = 0; cell < kRasterSide && position < length; ++cell) {
            const std::uint8_t v = data[position++];
            const std::uint32_t colour = v < 255 ? palette[v] : kRed;
            const bool painted = v != 0 && colour != NlNoColor;
            if (open && (!painted || colour != runColour))
                close(x);
            if (painted && !open) {
                open = true;
                runColour = colour;
                runLeft = MapCanvas::Trunc(x * sx) - scrollX;
            }
            x += 2.0f;
        }
        close(x);
        y += 2.0f;
    }
}
