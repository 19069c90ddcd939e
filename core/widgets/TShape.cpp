/*
 * Paints a flat swatch from two stored colours and turns any mouse press into a signal.
 */
#include "core/widgets/TShape.h"

#include <QMouseEvent>
#include <QPainter>

TShape::TShape(QWidget *parent) : QWidget(parent) {}

void TShape::SetShapeColor(const QColor &colour)
{
    m_brush = colour;
    m_pen = colour;
    update();
}

void TShape::SetBrushColor(const QColor &colour)
{
    m_brush = colour;
    update();
}

void TShape::SetPenColor(const QColor &colour)
{
    m_pen = colour;
    update();
}

void TShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_brush);
    painter.setPen(QPen(m_pen, 0));
    painter.setBrush(Qt::NoBrush);
    // QPainter outlines a rectangle one pixel beyond its width and height, hence the shrink by one
    // that keeps the right and bottom border inside.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TShape::mousePressEvent(QMouseEvent *)
{
    // Any button: the colour dialogs open on a right or middle press as well.
    emit pressed();
}
