#pragma once

#include <QObject>
#include <QTimer>

namespace net {

// Counts a reply time-out in whole seconds: timeOut() is raised once when the interval passes
// after a start or restart without a stop. An interval of 0 never times out.
class TimeOutTimer : public QObject
{
    Q_OBJECT

public:
    explicit TimeOutTimer(QObject *parent = nullptr);

    void setInterval(int seconds);
    int interval() const { return m_seconds; }

    void start();
    void stop();
    // Counts the interval again from now, whether or not the count was running.
    void restart() { start(); }
    bool isActive() const { return m_timer.isActive(); }

signals:
    void timeOut();

private:
    QTimer m_timer;
    int m_seconds = 60;
};

} // namespace net
