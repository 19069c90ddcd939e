/*
 * Forwards the dial-up service's dial events to modRas for the one hooked window, over a
 * connection that is dropped before another is made.
 */
#include "client/transport/modRasSubClass.h"

#include "client/transport/RasDialWindow.h"
#include "client/transport/clsRas.h"
#include "client/transport/modRas.h"
#include "platform/dialup/DialupService.h"

void modRasSubClass::HookRasDialEvents(RasDialWindow *window)
{
    UnhookRasDialEvents();
    if (!window)
        return;
    m_window = window;
    m_context = window->DialEventContext();
    // Without dial-up networking there is nothing to report; the window still counts as hooked.
    if (DialupService *service = m_engine.Service()) {
        // The context object bounds the connection's life: once it is destroyed Qt drops the
        // connection, so the lambda no longer uses the raw window pointer.
        m_connection =
            QObject::connect(service, &DialupService::dialEvent, m_context.data(),
                             [this, window](quint32, int state, int error) {
                                 modRas(m_engine).ShowRasDialState(*window, state, error);
                             });
    }
}

void modRasSubClass::UnhookRasDialEvents()
{
    QObject::disconnect(m_connection);
    m_connection = {};
    m_window = nullptr;
    m_context = nullptr;
}
