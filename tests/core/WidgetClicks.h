#pragma once

#include "core/widgets/TUpDown.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// A press and release of a mouse button at a point of the widget, delivered as the window
// system would deliver them.
inline void click(QWidget *widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

inline void doubleClick(QWidget *widget, QPoint at)
{
    click(widget, at);
    const QPointF local(at);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, local, QPointF(widget->mapToGlobal(at)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &dbl);
    QMouseEvent release(QEvent::MouseButtonRelease, local, QPointF(widget->mapToGlobal(at)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// A click on the upper (clickUp) or the lower (clickDown) arrow of the pair.
inline void clickUp(TUpDown *u)
{
    click(u, QPoint(u->width() / 2, 2));
}

inline void clickDown(TUpDown *u)
{
    click(u, QPoint(u->width() / 2, u->height() - 2));
}
