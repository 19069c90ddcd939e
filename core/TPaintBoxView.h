#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QImage;

// The paint box of a map or picture-film window as its controller sees it. The windows
// implement it on their widgets; the controllers size it, align it and copy composed images
// onto it.
class TPaintBoxView
{
public:
    virtual ~TPaintBoxView() = default;

    virtual QSize Size() const = 0;
    virtual void SetSize(const QSize &size) = 0;
    // On: the paint box fills its parent's client area and takes its size; off: it keeps the
    // size it has until it is given another.
    virtual void SetFillParent(bool on) = 0;
    virtual bool FillsParent() const = 0;
    virtual QSize ParentClientSize() const = 0;
    // The paint-box coordinates of the visible area's top-left corner.
    virtual QPoint VisibleTopLeft() const = 0;
    // The source part of image onto the target rectangle of the paint box: a plain copy when
    // the sizes agree, stretched when they differ.
    virtual void CopyImage(const QImage &image, const QRect &source, const QRect &target) = 0;

    int Width() const { return Size().width(); }
    int Height() const { return Size().height(); }
};
