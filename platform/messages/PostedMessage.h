#pragma once

#include <QEvent>
#include <QObject>
#include <QString>

#include <cstdint>
#include <utility>

// A window message posted to an object's event queue: the message number (WM_USER + n, the
// numbers the programs have always used), wParam and lParam. Receivers test the event type in
// event() and read the three values.
constexpr int WM_USER = 0x0400;

class PostedMessage : public QEvent
{
public:
    PostedMessage(int msg, std::intptr_t wParam, std::intptr_t lParam, QString text = {})
        : QEvent(eventType()), m_msg(msg), m_wParam(wParam), m_lParam(lParam),
          m_text(std::move(text))
    {
    }

    static QEvent::Type eventType();

    int msg() const { return m_msg; }
    std::intptr_t wParam() const { return m_wParam; }
    std::intptr_t lParam() const { return m_lParam; }
    // The text a message carries travels owned by the event: one still queued when its
    // receiver goes is freed with it, never leaked.
    const QString &text() const { return m_text; }

private:
    int m_msg;
    std::intptr_t m_wParam;
    std::intptr_t m_lParam;
    QString m_text;
};

// Thread-safe: the receiver handles the message on its own thread.
void postMessage(QObject *receiver, int msg, std::intptr_t wParam = 0, std::intptr_t lParam = 0);
void postTextMessage(QObject *receiver, int msg, std::intptr_t wParam, const QString &text);
