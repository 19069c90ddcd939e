#pragma once

#include <QColor>

#include <cstdint>

// Colours are stored as 0x00BBGGRR (red in the low byte), or as 0x80000000 plus the index of a
// system colour, which comes from the application's palette when it is drawn.
namespace colorref {

constexpr std::uint32_t kSystemColour = 0x80000000u;

// The system colours the windows use, by their index.
enum SystemColourIndex : int {
    ScrollBar = 0,
    Menu = 4,
    Window = 5,
    WindowText = 8,
    Highlight = 13,
    HighlightText = 14,
    ButtonFace = 15,
    ButtonShadow = 16,
    ButtonHighlight = 20,
};

constexpr std::uint32_t fromSystem(int index)
{
    return kSystemColour | static_cast<std::uint32_t>(index & 0xFF);
}
constexpr bool isSystem(std::uint32_t c)
{
    return (c & kSystemColour) != 0;
}

// A system colour of the application's palette; an index without one gives the window colour.
QColor systemColour(int index);
// The red-green-blue value of a system colour now.
std::uint32_t sysColor(int index);

// The low 24 bits of a plain colour, the palette's colour of a system one.
QColor toQColor(std::uint32_t stored);
std::uint32_t fromQColor(const QColor &colour);
constexpr std::uint32_t make(int red, int green, int blue)
{
    return static_cast<std::uint32_t>(red & 0xFF) |
           (static_cast<std::uint32_t>(green & 0xFF) << 8) |
           (static_cast<std::uint32_t>(blue & 0xFF) << 16);
}
constexpr int red(std::uint32_t c)
{
    return static_cast<int>(c & 0xFF);
}
constexpr int green(std::uint32_t c)
{
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int blue(std::uint32_t c)
{
    return static_cast<int>((c >> 16) & 0xFF);
}

} // namespace colorref
