/*
 * Loads one radar frame into a byte buffer and paints it as filled rectangles on a canvas.
 * LoadFromFile settles the version and the origin from the first bytes and unscrambles a version 2
 * raster in place, so it has to succeed before Draw, which picks the painter by version. Both
 * painters walk the bytes while stepping a float position through the grid, then scale it,
 * truncate it and subtract the scroll. Neighbouring edges come from the same float value, so
 * adjoining rectangles meet without a gap or an overlap.
 */
#include "core/TNbImage.h"

#include "core/MapCanvas.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {
constexpr char kMagic[] = "cvr1.0";
constexpr int kMagicLength = 6;
// Takes the place of whatever the palette holds for class 7 and for raster value 255.
constexpr std::uint32_t kRed = 0x000000FF;
} // namespace

TNbImage::TNbImage(int kind, bool forecast) : m_kind(kind), m_forecast(forecast) {}

bool TNbImage::LoadFromFile(const QString &path)
{
    // After a failed first load the version is still 0, for which Draw paints nothing.
    if (!m_file.Load(path))
        return false;
    std::uint8_t *data = m_file.Data();
    const int length = m_file.Length();
    // The length is tested first so that the comparison stays inside the buffer; a file too short
    // for the six characters counts as version 1.
    if (length >= kMagicLength && std::memcmp(data, kMagic, kMagicLength) == 0) {
        m_version = 2;
        m_originX = 19;
        m_originY = 20;
        if (length > kKeyOffset) {
            const std::uint8_t key = data[kKeyOffset];
            // A short file is unscrambled as far as it goes: with 1000 bytes that is 18 to 999,
            // with a full raster 18 to 65553.
            const int end = std::min(length, kRasterOffset + kRasterSide * kRasterSide);
            // XOR with the same key undoes itself, so this may run only once per load; Data()
            // gives the unscrambled bytes afterwards.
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
    // The factor 2 makes a row, which is 1.0 high in y, as tall as a cell is wide, since a cell
    // takes 2.0 in x.
    const float sy = 2.0f * zoomY * zoomFactor;
    // Without forecast, class 7 keeps NlNoColor in the table below and its runs are dropped while
    // reading.
    const int lastClass = m_forecast ? 7 : 6;
    // A class is painted in a pass of its own, all its runs in file order and the classes in
    // turn; the runs are read once for all passes, as every pass would read them alike.
    std::array<std::uint32_t, 8> colours{};
    colours.fill(NlNoColor);
    for (int k = 1; k <= lastClass; ++k)
        colours[static_cast<std::size_t>(k)] =
            k == 7 ? kRed : palette[NlRadarClassToValue(static_cast<std::int8_t>(k))];
    struct Run
    {
        int runClass, left, top, right, bottom;
    };
    std::vector<Run> runs;
    // The count of class k is kept in slot k + 1, so that the running sums turn slot k into the
    // start of the class and slot k + 1 into its end; class 7 therefore needs a ninth slot.
    std::array<int, 9> firstOfClass{};
    float x = static_cast<float>(m_originX);
    float y = static_cast<float>(m_originY);
    int cells = 0;
    int position = kHeaderSize;
    while (position < length) {
        const std::uint8_t b = data[position++];
        if (b == 255)
            break;
        // The top three bits are the class and the low five the count: 101 is class 3 with 5
        // cells. A count of 0 puts the real one in the next byte, so 96 followed by 40 is class 3
        // with 40 cells. As 255 ends the data, 31 cells of class 7 can only be written as 224
        // followed by 31.
        const int runClass = b >> 5;
        int count = b & 31;
        if (count == 0) {
            if (position >= length)
                break;
            count = data[position++];
        }
        const float width = 2.0f * static_cast<float>(count);
        // An edited palette may leave a class without colour: such runs are not painted.
        if (colours[static_cast<std::size_t>(runClass)] != NlNoColor) {
            // With both scales at their base (sx 1, sy 2), 5 cells at the origin 99, 59 span 99 to
            // 109 across and 117 to 119 down.
            runs.push_back({runClass, MapCanvas::Trunc(x * sx) - scrollX,
                            MapCanvas::Trunc((y - 0.5f) * sy) - scrollY,
                            MapCanvas::Trunc((x + width) * sx) - scrollX,
                            MapCanvas::Trunc((y + 0.5f) * sy) - scrollY});
            ++firstOfClass[static_cast<std::size_t>(runClass) + 1];
        }
        // Unpainted runs are counted too, as they still take up their place in the row.
        cells += count;
        if (cells < kRowCells) {
            x += width;
        } else {
            cells = 0;
            x = static_cast<float>(m_originX);
            y += 1.0f;
        }
    }
    // Ordered by class, each class's runs as they came.
    for (std::size_t k = 1; k < firstOfClass.size(); ++k)
        firstOfClass[k] += firstOfClass[k - 1];
    // These point into runs, which must not grow from here on.
    std::vector<const Run *> ordered(runs.size());
    // A copy that moves on with each run placed, while firstOfClass keeps the bounds for painting.
    // With 2 runs of class 1 and 3 of class 2, they land in 0 to 1 and 2 to 4.
    std::array<int, 9> next = firstOfClass;
    for (const Run &run : runs)
        ordered[static_cast<std::size_t>(next[static_cast<std::size_t>(run.runClass)]++)] = &run;
    for (int k = 1; k <= lastClass; ++k) {
        const auto from = static_cast<std::size_t>(firstOfClass[static_cast<std::size_t>(k)]);
        const auto to = static_cast<std::size_t>(firstOfClass[static_cast<std::size_t>(k) + 1]);
        if (colours[static_cast<std::size_t>(k)] == NlNoColor)
            continue;
        canvas.SetBrushColor(colours[static_cast<std::size_t>(k)]);
        for (std::size_t i = from; i < to; ++i)
            canvas.FillRect(ordered[i]->left, ordered[i]->top, ordered[i]->right,
                            ordered[i]->bottom);
    }
}

void TNbImage::DrawRaster(MapCanvas &canvas, const NlRadarPalette &palette, int scrollX,
                          int scrollY, float zoomX, float zoomY, float zoomFactor) const
{
    const std::uint8_t *data = m_file.Data();
    const int length = m_file.Length();
    const float sx = zoomX * zoomFactor;
    const float sy = zoomY * zoomFactor;
    // NlNoColor for every value left unpainted, so that a cell asks one question: does its
    // colour end the run before it.
    std::array<std::uint32_t, 256> colours = palette;
    colours[0] = NlNoColor;
    colours[255] = kRed;
    // Brings the brush in step with current, so that a first run of colour 0 needs no change of
    // brush.
    canvas.SetBrushColor(0);
    std::uint32_t current = 0;
    int position = kRasterOffset;
    float y = static_cast<float>(m_originY);
    for (int row = 0; row < kRasterSide && position < length; ++row) {
        const int top = MapCanvas::Trunc((y - 1.0f) * sy) - scrollY;
        const int bottom = MapCanvas::Trunc((y + 1.0f) * sy) - scrollY;
        // Neighbouring cells of one colour are one fill: a cell's right edge is the next one's
        // left edge, so the pixels are those of cell-by-cell fills.
        std::uint32_t runColour = NlNoColor;
        int runLeft = 0;
        float x = static_cast<float>(m_originX);
        // Paints the pending run up to right, if it has a colour; the brush is changed only when
        // the colour differs from the last one painted.
        const auto close = [&](float right) {
            if (runColour == NlNoColor)
                return;
            if (runColour != current) {
                canvas.SetBrushColor(runColour);
                current = runColour;
            }
            canvas.FillRect(runLeft, top, MapCanvas::Trunc(right * sx) - scrollX, bottom);
        };
        // The last row of a short file is painted for the cells that are there.
        const int rowCells = std::min(kRasterSide, length - position);
        const std::uint8_t *cell = data + position;
        position += rowCells;
        for (const std::uint8_t *end = cell + rowCells; cell < end; ++cell) {
            const std::uint32_t colour = colours[*cell];
            // With two cells of one colour and one of another from x 19 at scale 1, the first fill
            // runs from 19 to 23 and the second from 23 to 25.
            if (colour != runColour) {
                close(x);
                runColour = colour;
                runLeft = MapCanvas::Trunc(x * sx) - scrollX;
            }
            x += 2.0f;
        }
        // The run that reaches the end of the row has no colour change after it to close it.
        close(x);
        y += 2.0f;
    }
}
