/*
 * Converts between stored colour numbers and QColor, looking up system colours in the
 * application's palette at the moment of the call. A system colour that goes through toQColor and
 * fromQColor comes back as a plain one, as its index is lost on the way.
 */
#include "platform/colour/ColorRef.h"

#include <QGuiApplication>
#include <QPalette>

namespace colorref {

namespace {

// Index Window gives the Base role, while Menu and unlisted indexes give the role called Window.
QPalette::ColorRole roleOf(int index)
{
    switch (index) {
    case ScrollBar:
    case ButtonFace:
        return QPalette::Button;
    case Window:
        return QPalette::Base;
    case WindowText:
        return QPalette::Text;
    case Highlight:
        return QPalette::Highlight;
    case HighlightText:
        return QPalette::HighlightedText;
    case ButtonShadow:
        return QPalette::Dark;
    case ButtonHighlight:
        return QPalette::Light;
    case Menu:
    default:
        return QPalette::Window;
    }
}

} // namespace

QColor systemColour(int index)
{
    // Without an application there is no palette but Qt's built-in one.
    const QPalette palette = qGuiApp ? QGuiApplication::palette() : QPalette();
    return palette.color(QPalette::Active, roleOf(index));
}

std::uint32_t sysColor(int index)
{
    return fromQColor(systemColour(index));
}

QColor toQColor(std::uint32_t stored)
{
    // 0x8000000F is index 15, ButtonFace; 0x000000FF is plain red.
    if (isSystem(stored))
        return systemColour(static_cast<int>(stored & 0xFF));
    return QColor(red(stored), green(stored), blue(stored));
}

std::uint32_t fromQColor(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return make(rgb.red(), rgb.green(), rgb.blue());
}

} // namespace colorref
