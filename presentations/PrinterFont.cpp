/*
 * Converts a pixel size to points; a font already in points passes unchanged.
 */
#include "presentations/PrinterFont.h"

#include "core/FontRecord.h"

QFont PrinterFont(const QFont &screenFont)
{
    QFont font = screenFont;
    if (font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize() * 72.0 / FontRecord::kPixelsPerInch);
    return font;
}
