/*
 * Lets a test wait for a condition while the event loop keeps running in short rounds.
 */
#include "tests/support/EventLoopWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace testsupport {

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        // Asked once more, as the condition may have come true since the last test.
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents();
        QThread::usleep(1000);
    }
    return true;
}

void processEventsFor(int milliseconds)
{
    waitFor([] { return false; }, milliseconds);
}

} // namespace testsupport
