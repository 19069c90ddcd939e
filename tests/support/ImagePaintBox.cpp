/*
 * The box's pixels live in one RGB32 image, which resizing replaces and CopyImage paints into.
 * While the box fills its parent, a new parent size goes straight on to SetSize.
 */
#include "tests/support/ImagePaintBox.h"

#include <QPainter>

ImagePaintBox::ImagePaintBox(const QSize &size, const QSize &parentClientSize)
    : m_image(size, QImage::Format_RGB32), m_parentClientSize(parentClientSize)
{
    m_image.fill(Qt::white);
}

void ImagePaintBox::SetSize(const QSize &size)
{
    if (size == m_image.size())
        return;
    QImage resized(size, QImage::Format_RGB32);
    resized.fill(Qt::white);
    // Old pixels stay at the top left: growing adds white, shrinking crops.
    QPainter(&resized).drawImage(0, 0, m_image);
    m_image = resized;
}

void ImagePaintBox::SetFillParent(bool on)
{
    m_fillsParent = on;
    if (on)
        SetSize(m_parentClientSize);
}

void ImagePaintBox::SetParentClientSize(const QSize &size)
{
    m_parentClientSize = size;
    if (m_fillsParent)
        SetSize(size);
}

void ImagePaintBox::CopyImage(const QImage &image, const QRect &source, const QRect &target)
{
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Source mode overwrites the target's pixels instead of blending with them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(target, image, source);
}
