/*
 * Converts between twips and pixels with the primary screen's vertical logical resolution, asked
 * afresh at each call, and rounds to the nearest whole unit.
 */
#include "client/windows/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

double Twips::PixelsPerInch()
{
    const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    const double dpi = screen ? screen->logicalDotsPerInchY() : 0.0;
    return dpi > 0.0 ? dpi : 96.0;
}

int Twips::ToPixels(int twips)
{
    return static_cast<int>(std::lround(twips * PixelsPerInch() / PerInch));
}

int Twips::FromPixels(int pixels)
{
    return static_cast<int>(std::lround(pixels * PerInch / PixelsPerInch()));
}

QRect Twips::ToPixels(const QRect &twips)
{
    // At 96 dpi a pixel is 15 twips: x 10 with width 10 gives edges 1 and 1, so width 0.
    const int left = ToPixels(twips.x());
    const int top = ToPixels(twips.y());
    return QRect(left, top, ToPixels(twips.x() + twips.width()) - left,
                 ToPixels(twips.y() + twips.height()) - top);
}
