#pragma once

#include <QImage>
#include <QSize>

class TSysInfo;

// The one off-screen bitmap on which the maps compose a frame before the visible part is copied
// to the screen. Made once at start-up, shared by every map window, never resized.
class TMemBitMap
{
public:
    TMemBitMap(int width, int height);
    TMemBitMap(const TMemBitMap &) = delete;
    TMemBitMap &operator=(const TMemBitMap &) = delete;

    // The screen as SysInfo reports it, plus 10 pixels each way.
    static QSize SizeForScreen(const TSysInfo &sysInfo);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    QImage &Bitmap() { return m_bitmap; }
    const QImage &Bitmap() const { return m_bitmap; }

private:
    int m_width;
    int m_height;
    QImage m_bitmap;
};
