/*
 * Allocates the shared frame bitmap, whose pixels are undefined until drawn, and derives its size
 * from the screen.
 */
#include "core/TMemBitMap.h"

#include "core/TSysInfo.h"

TMemBitMap::TMemBitMap(int width, int height)
    : m_width(width), m_height(height), m_bitmap(width, height, QImage::Format_RGB32)
{
}

QSize TMemBitMap::SizeForScreen(const TSysInfo &sysInfo)
{
    return {sysInfo.ScreenWidth() + 10, sysInfo.ScreenHeight() + 10};
}
