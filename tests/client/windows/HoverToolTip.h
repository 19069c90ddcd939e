#pragma once

#include "tests/support/EventLoopWait.h"

#include <QString>
#include <QTest>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

namespace clientwindowstest {

// Rests the pointer on the control once its window is on the screen, and gives the tool tip
// that comes up; empty when none does within waitMs.
inline QString HoverToolTip(QWidget *control, int waitMs = 3000)
{
    QToolTip::hideText();
    QWidget *window = control->window();
    if (!QTest::qWaitForWindowExposed(window, waitMs))
        return QString();
    // Into the window, then onto the control, as a pointer comes.
    QWindow *handle = window->windowHandle();
    QTest::mouseMove(handle, QPoint(1, 1));
    QTest::mouseMove(handle, control->mapTo(window, control->rect().center()));
    testsupport::waitFor([] { return QToolTip::isVisible(); }, waitMs);
    const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return text;
}

} // namespace clientwindowstest
