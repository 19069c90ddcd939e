/*
 * Draws two stacked arrow buttons and turns a left press into a signal of +1 or -1. m_pressed
 * holds that direction from press to release, and the paint reads it to sink the matching half.
 */
#include "core/widgets/TUpDown.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

TUpDown::TUpDown(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

QSize TUpDown::sizeHint() const
{
    return {16, 21};
}

QRect TUpDown::upperHalf() const
{
    return {0, 0, width(), height() / 2};
}

QRect TUpDown::lowerHalf() const
{
    // Takes the odd pixel: at a height of 21 the upper half gets 10 rows and this one 11, without
    // a gap.
    return {0, height() / 2, width(), height() - height() / 2};
}

void TUpDown::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const auto drawHalf = [&](const QRect &rect, bool sunken, QStyle::PrimitiveElement arrow) {
        QStyleOption option;
        option.initFrom(this);
        option.rect = rect;
        option.state |= QStyle::State_Raised;
        if (sunken)
            option.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
        option.rect = rect.adjusted(3, 2, -3, -2);
        style()->drawPrimitive(arrow, &option, &painter, this);
    };
    drawHalf(upperHalf(), m_pressed > 0, QStyle::PE_IndicatorArrowUp);
    drawHalf(lowerHalf(), m_pressed < 0, QStyle::PE_IndicatorArrowDown);
}

void TUpDown::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    // Splits where the painted halves meet: at height 21 a press at y 9 gives 1, at y 10 it gives
    // -1.
    m_pressed = event->position().y() < height() / 2 ? 1 : -1;
    update();
    emit clicked(m_pressed);
}

void TUpDown::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = 0;
    update();
}
