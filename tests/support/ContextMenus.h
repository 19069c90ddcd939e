#pragma once

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace testsupport {

// Picks an item of a context menu as a user does: a right click on the widget, then a click on
// the item in the menu that opened.
inline void pickFromContextMenu(QWidget *widget, QMenu *menu, QAction *item,
                                QPoint at = QPoint(10, 10))
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    ASSERT_TRUE(menu->isVisible()) << item->objectName().toStdString();
    const QRect place = menu->actionGeometry(item);
    ASSERT_TRUE(place.isValid() && item->isVisible() && item->isEnabled())
        << item->objectName().toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, place.center());
    ASSERT_FALSE(menu->isVisible()) << item->objectName().toStdString();
    QApplication::processEvents();
}

} // namespace testsupport
