#pragma once

#include <QMetaObject>
#include <QPointer>

class QObject;
class RasDialWindow;
class clsRas;

// Brings the progress of the session's dials to the session window while it is hooked; one
// window at a time.
class modRasSubClass
{
public:
    explicit modRasSubClass(clsRas &engine) : m_engine(engine) {}
    ~modRasSubClass() { UnhookRasDialEvents(); }
    modRasSubClass(const modRasSubClass &) = delete;
    modRasSubClass &operator=(const modRasSubClass &) = delete;

    // Hooking a second window first unhooks the first.
    void HookRasDialEvents(RasDialWindow *window);
    void UnhookRasDialEvents();
    // The hooked window, nothing when none is hooked or it has gone.
    RasDialWindow *RasHookedWindow() const { return m_context ? m_window : nullptr; }

private:
    clsRas &m_engine;
    RasDialWindow *m_window = nullptr;
    QPointer<QObject> m_context;
    QMetaObject::Connection m_connection;
};
