/*
 * Loads a radar frame and paints its run-length rows straight from the file bytes. LoadFromFile
 * takes the stream's start from byte 0 and has ReadHeader decode the bounds, leaving m_nibbleIndex
 * at the first row. Draw decodes the rows from there through Nibbles and decodeRun, once for each
 * class, and changes no state, so it can be repeated after one load.
 */
#include "core/HalfByteRadarImage.h"

#include "core/MapCanvas.h"
#include "core/Standard.h"

namespace {

// Half-bytes of the stream, each read only while it lies inside the file.
class Nibbles
{
public:
    // A start at or past the end gives an empty stream, so the first Next fails without touching
    // memory.
    Nibbles(const std::uint8_t *data, int length, int start)
        : m_stream(data + (start < length ? start : length)),
          m_count(start < length ? 2 * static_cast<qint64>(length - start) : 0)
    {
    }
    bool Next(int &index, int &value) const
    {
        if (index < 0 || index >= m_count)
            return false;
        value = GetNibble(m_stream, index++);
        return true;
    }

private:
    const std::uint8_t *m_stream;
    qint64 m_count;
};

// Past every column a 12-bit bound can name: a longer run ends its row all the same.
constexpr int kLengthCap = 1 << 20;

// One run code of a row whose highest class is m; false at the end of the file.
bool decodeRun(const Nibbles &nibbles, int &index, int m, int &runClass, int &cells)
{
    int h = 0;
    if (!nibbles.Next(index, h))
        return false;
    // The first half-byte holds a "more" bit, the class and, if bits are left, the top of the
    // length: two bits when m is 1, one when m is 2 or 3, none above that. Each further half-byte
    // adds three bits. With m 1, the half-bytes 13 and 2 mean class 1 and length 1 * 8 + 2 = 10,
    // so 11 cells.
    int length = 0;
    if (m == 1) {
        runClass = (h >> 2) & 1;
        length = h & 3;
    } else if (m <= 3) {
        runClass = (h >> 1) & 3;
        length = h & 1;
    } else {
        runClass = h & 7;
    }
    bool more = (h & 8) != 0;
    while (more) {
        int g = 0;
        if (!nibbles.Next(index, g))
            return false;
        // The cap keeps a long chain of half-bytes from overflowing the int.
        length = length < kLengthCap ? length * 8 + (g & 7) : kLengthCap;
        more = (g & 8) != 0;
    }
    cells = length + 1;
    return true;
}

} // namespace

HalfByteRadarImage::HalfByteRadarImage(bool forecast, int offsetX, int offsetY)
    : m_forecast(forecast), m_offsetX(offsetX), m_offsetY(offsetY)
{
}

bool HalfByteRadarImage::LoadFromFile(const QString &path)
{
    // Cleared before loading, so a failed load does not leave the bounds of the previous frame.
    m_streamStart = m_nibbleIndex = 0;
    m_firstColumn = m_lastColumn = m_firstRow = m_lastRow = 0;
    if (!m_file.Load(path))
        return false;
    if (m_file.Length() > 0)
        m_streamStart = m_file.Data()[0];
    if (m_streamStart >= kMinStreamStart)
        ReadHeader();
    return true;
}

void HalfByteRadarImage::ReadHeader()
{
    const Nibbles nibbles(m_file.Data(), m_file.Length(), m_streamStart);
    int values[12] = {};
    int index = 0;
    bool whole = true;
    for (int &value : values)
        whole = whole && nibbles.Next(index, value);
    const auto bound = [&](int i) {
        // Three half-bytes, highest first: 1, 2 and 12 make 256 + 32 + 12 = 300.
        return whole ? values[3 * i] * 256 + values[3 * i + 1] * 16 + values[3 * i + 2] : 0;
    };
    m_firstColumn = bound(0);
    m_lastColumn = bound(1);
    m_firstRow = bound(2);
    m_lastRow = bound(3);
    m_nibbleIndex = 12;
}

void HalfByteRadarImage::Draw(MapCanvas &canvas, const RadarClassPalette &palette, int scrollX,
                              int scrollY, float zoomX, float zoomY, float zoomFactor) const
{
    const Nibbles nibbles(m_file.Data(), m_file.Length(), m_streamStart);
    const float sx = zoomX * zoomFactor;
    const float sy = zoomY * zoomFactor;
    const float ox = static_cast<float>(m_offsetX);
    const float oy = static_cast<float>(m_offsetY);
    const int lastClass = m_forecast ? 7 : 6;
    for (int k = 1; k <= lastClass; ++k) {
        canvas.SetBrushColor(palette[static_cast<std::size_t>(k)]);
        // Each class pass starts again at the first row, so the brush is set once per class and
        // higher classes are painted later.
        int index = m_nibbleIndex;
        bool inFile = true;
        for (int r = m_firstRow; inFile && r <= m_lastRow; ++r) {
            // The row opens with its highest class; 0 means an empty row with no runs after it.
            int m = 0;
            if (!nibbles.Next(index, m))
                break;
            const float row = static_cast<float>(r);
            const int top = MapCanvas::Trunc((row + oy) * sy) - scrollY;
            const int bottom = MapCanvas::Trunc((row + oy + 1.0f) * sy) - scrollY;
            float x = static_cast<float>(m_firstColumn);
            int column = m_firstColumn;
            while (m > 0 && column <= m_lastColumn) {
                int runClass = 0;
                int cells = 0;
                if (!decodeRun(nibbles, index, m, runClass, cells)) {
                    inFile = false;
                    break;
                }
                // A class above the row's highest ends the row, and the next half-byte is read as
                // the start of the following row.
                if (runClass > m)
                    break;
                const float n = static_cast<float>(cells);
                if (runClass == k) {
                    // The right edge is computed just as the next run's left edge is, so
                    // neighbouring runs meet without a gap or an overlap at any zoom. The offset
                    // counts in cells and is scaled; the scroll is in pixels and is not.
                    canvas.FillRect(MapCanvas::Trunc((x + ox) * sx) - scrollX, top,
                                    MapCanvas::Trunc((x + n + ox) * sx) - scrollX, bottom);
                }
                x += n;
                column += cells;
            }
        }
    }
}
