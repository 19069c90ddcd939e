#include "platform/colour/ColorRef.h"

namespace colorref {

QColor toQColor(std::uint32_t stored)
{
    return QColor(red(stored), green(stored), blue(stored));
}

std::uint32_t fromQColor(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return make(rgb.red(), rgb.green(), rgb.blue());
}

} // namespace colorref
