#pragma once

#include <QColor>

#include <cstdint>

// Colours are stored as 0x00BBGGRR (red in the low byte).
namespace colorref {

QColor toQColor(std::uint32_t stored);
std::uint32_t fromQColor(const QColor &colour);
constexpr std::uint32_t make(int red, int green, int blue)
{
    return static_cast<std::uint32_t>(red & 0xFF) | (static_cast<std::uint32_t>(green & 0xFF) << 8) |
           (static_cast<std::uint32_t>(blue & 0xFF) << 16);
}
constexpr int red(std::uint32_t c) { return static_cast<int>(c & 0xFF); }
constexpr int green(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int blue(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }

} // namespace colorref
