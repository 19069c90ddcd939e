/*
 * A repeating timer polls for the modal window from inside the event loop, so the call returns at
 * once and can be made before the dialog's blocking exec().
 */
#include "tests/support/ModalDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

void whenModalWidget(const std::function<bool(QWidget *)> &matches,
                     const std::function<void(QWidget *)> &act, int timeoutMs)
{
    auto *timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, matches, act, timeoutMs] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && matches(modal)) {
            // Stopped before act runs, because act may spin the event loop and a further tick
            // would call it again.
            timer->stop();
            timer->deleteLater();
            act(modal);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window appeared within " << timeoutMs << " ms";
        }
    });
    timer->start(10);
}

} // namespace testsupport
