/*
 * Counts locks in m_depth, so that just the steps from 0 to 1 and from 1 to 0 touch the cursor and
 * the window.
 */
#include "presentations/components/RedrawLock.h"

#include <QApplication>
#include <QWidget>

RedrawLock::~RedrawLock()
{
    // The override cursor belongs to the whole application, so locks still open are released here.
    while (m_depth > 0)
        Unlock();
}

void RedrawLock::Lock()
{
    if (m_depth++ > 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_window)
        m_window->setUpdatesEnabled(false);
}

void RedrawLock::Unlock()
{
    if (m_depth == 0 || --m_depth > 0)
        return;
    QApplication::restoreOverrideCursor();
    if (!m_window)
        return;
    m_window->setUpdatesEnabled(true);
    m_window->update();
    for (QWidget *child : m_window->findChildren<QWidget *>())
        child->update();
}
