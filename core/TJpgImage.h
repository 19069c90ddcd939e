#pragma once

#include <QImage>
#include <QString>

class QPainter;
class QRect;

// One decoded satellite picture or weather chart, kept whole in memory and stretched when it
// is drawn.
class TJpgImage
{
public:
    // A file that cannot be read or decoded is reported with its path as
    // "Algemene leesfout  ", an empty picture or one without memory as
    // "Kan buffer niet allocceren  "; false then, and no picture.
    bool Load(const QString &path);
    // Stretched, smoothly, over the rectangle; nothing without a picture.
    void Draw(QPainter &canvas, const QRect &rect) const;

    // Null until Load succeeded.
    const QImage &Bitmap() const { return m_bitmap; }

    static const QString kReadError;
    static const QString kAllocateError;

private:
    QImage m_bitmap;
};
