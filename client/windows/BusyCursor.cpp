/*
 * Pairs one override with one restore on Qt's application-wide cursor stack, per object.
 */
#include "client/windows/BusyCursor.h"

#include <QApplication>

void BusyCursor::Set(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
