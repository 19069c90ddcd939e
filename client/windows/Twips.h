#pragma once

#include <QRect>

// The client's windows are laid out in twips, 1440 to the inch. This is the one place where
// twips become the screen's pixels and back.
class Twips
{
public:
    static constexpr int PerInch = 1440;

    // The primary screen's logical dots per inch; 96 while there is no screen.
    static double PixelsPerInch();
    static int ToPixels(int twips);
    static int FromPixels(int pixels);
    // Edges are converted, not sizes, so that rows laid end to end in twips meet in pixels.
    static QRect ToPixels(const QRect &twips);
};
