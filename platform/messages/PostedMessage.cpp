/*
 * Carries window-style messages through Qt's event queue as events of one registered type.
 */
#include "platform/messages/PostedMessage.h"

#include <QCoreApplication>

QEvent::Type PostedMessage::eventType()
{
    // Registered once, on first use; later calls return the same number.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void postMessage(QObject *receiver, int msg, std::intptr_t wParam, std::intptr_t lParam)
{
    QCoreApplication::postEvent(receiver, new PostedMessage(msg, wParam, lParam));
}

void postTextMessage(QObject *receiver, int msg, std::intptr_t wParam, const QString &text)
{
    QCoreApplication::postEvent(receiver, new PostedMessage(msg, wParam, 0, text));
}
