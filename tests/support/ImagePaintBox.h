#pragma once

#include "core/TPaintBoxView.h"

#include <QImage>

// A paint box that is an image inside a parent of a given client size, scrolled to a given
// point: what the controllers' tests draw onto.
class ImagePaintBox : public TPaintBoxView
{
public:
    ImagePaintBox(const QSize &size, const QSize &parentClientSize);

    QSize Size() const override { return m_image.size(); }
    void SetSize(const QSize &size) override;
    void SetFillParent(bool on) override;
    bool FillsParent() const override { return m_fillsParent; }
    QSize ParentClientSize() const override { return m_parentClientSize; }
    QPoint VisibleTopLeft() const override { return m_visibleTopLeft; }
    void CopyImage(const QImage &image, const QRect &source, const QRect &target) override;

    // The parent resized: a paint box that fills it follows.
    void SetParentClientSize(const QSize &size);
    void SetVisibleTopLeft(const QPoint &point) { m_visibleTopLeft = point; }
    const QImage &Image() const { return m_image; }

private:
    QImage m_image;
    QSize m_parentClientSize;
    QPoint m_visibleTopLeft;
    bool m_fillsParent = false;
};
