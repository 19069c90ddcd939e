/*
 * Wraps a precise single-shot QTimer; a new interval counts from the next start(), but 0 or less
 * stops a running count at once and makes start() do nothing.
 */
#include "platform/socket/TimeOutTimer.h"

namespace net {

TimeOutTimer::TimeOutTimer(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TimeOutTimer::timeOut);
}

void TimeOutTimer::setInterval(int seconds)
{
    m_seconds = seconds < 0 ? 0 : seconds;
    if (m_seconds == 0)
        m_timer.stop();
}

void TimeOutTimer::start()
{
    if (m_seconds > 0)
        m_timer.start(m_seconds * 1000);
}

void TimeOutTimer::stop()
{
    m_timer.stop();
}

} // namespace net
