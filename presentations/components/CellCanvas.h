#pragma once

#include <QFont>

#include <cstdint>

// What a data cell is drawn with: the font (its style may change), the text colour and the
// background, both as stored colour values.
struct CellCanvas
{
    QFont Font;
    std::uint32_t FontColor = 0;
    std::uint32_t BrushColor = 0xFFFFFF;
};
