#pragma once

#include "core/TPaintBoxView.h"

#include <QImage>
#include <QRect>
#include <QWidget>

class QScrollArea;

// The paint box of the film windows: an opaque widget inside a scroll area that shows the last
// picture composed for it and nothing else. Its paint only copies that image, since Qt lets no
// paint event run the event loop that a composition needs; what it finds not yet composed is
// filled grey and reported, so the window can compose it afterwards.
class TScrollPaintBox : public QWidget, public TPaintBoxView
{
    Q_OBJECT

public:
    // reportEmpty: a paint before the first composition is reported too.
    TScrollPaintBox(QScrollArea &area, bool reportEmpty);

    QSize Size() const override { return size(); }
    void SetSize(const QSize &size) override;
    void SetFillParent(bool on) override;
    bool FillsParent() const override;
    QSize ParentClientSize() const override;
    QPoint VisibleTopLeft() const override;
    void CopyImage(const QImage &image, const QRect &source, const QRect &target) override;

    // The composed part and where it lies in the paint box.
    const QImage &Composed() const { return m_image; }
    const QRect &ComposedRect() const { return m_target; }

signals:
    // The visible part shows something not composed (first paint, scrolled or grown).
    void exposedUncomposed();
    void pressed(QPoint point, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QScrollArea &m_area;
    bool m_reportEmpty;
    QImage m_image;
    QRect m_target;
};
