#pragma once

#include <QEvent>
#include <QObject>

#include <cstdint>

// A window message posted to an object's event queue: the message number (WM_USER + n, the
// numbers the programs have always used), wParam and lParam. Receivers test the event type in
// event() and read the three values.
constexpr int WM_USER = 0x0400;

class PostedMessage : public QEvent
{
public:
    PostedMessage(int msg, std::intptr_t wParam, std::intptr_t lParam)
        : QEvent(eventType()), m_msg(msg), m_wParam(wParam), m_lParam(lParam)
    {
    }

    static QEvent::Type eventType();

    int msg() const { return m_msg; }
    std::intptr_t wParam() const { return m_wParam; }
    std::intptr_t lParam() const { return m_lParam; }

private:
    int m_msg;
    std::intptr_t m_wParam;
    std::intptr_t m_lParam;
};

// Thread-safe: the receiver handles the message on its own thread.
void postMessage(QObject *receiver, int msg, std::intptr_t wParam = 0, std::intptr_t lParam = 0);
