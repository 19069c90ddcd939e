#pragma once

#include "client/base/modIsNetConnect.h"
#include "platform/registry/Registry.h"

#include <functional>
#include <memory>

class TrayShell;
class clsRas;
class frmFeedback;
class frmManual;
class modMain;

// The start window's way to a session: loads a new session window, which runs the session by
// itself and hands back to the start window when it has unloaded; and tells the start window
// whether the dial-up entry a session would dial is missing.
class SessionRoute
{
public:
    // For tests: makes the tray shell of each new window; empty, the desktop's own.
    using TrayFactory = std::function<std::unique_ptr<TrayShell>()>;

    SessionRoute(modMain &main, frmManual &start, clsRas &engine,
                 modIsNetConnect net = modIsNetConnect(),
                 QString registryPath = Registry::defaultPath(), TrayFactory tray = {});
    ~SessionRoute();

    // Puts the session and the dial-up check into the start window's routes.
    void Install();
    void LoadSession();
    bool EntryMissing() const;
    // The last session's window; kept, hidden, once it has unloaded.
    frmFeedback *Window() const;

private:
    modMain &m_main;
    frmManual &m_start;
    clsRas &m_engine;
    modIsNetConnect m_net;
    QString m_registryPath;
    TrayFactory m_tray;
    std::unique_ptr<frmFeedback> m_window;
};
