/*
 * Connects the start window to session windows and owns the latest of them. Install puts two
 * callbacks into the start window's routes; they capture this object, so it must outlive their
 * use. LoadSession then either brings a running session to the front or replaces an unloaded
 * window with a new one.
 */
#include "client/windows/SessionRoute.h"

#include "client/session/ServerConnection.h"
#include "client/windows/TrayShell.h"
#include "client/windows/frmFeedback.h"
#include "client/windows/frmManual.h"

SessionRoute::SessionRoute(modMain &main, frmManual &start, clsRas &engine, modIsNetConnect net,
                           QString registryPath, TrayFactory tray)
    : m_main(main), m_start(start), m_engine(engine), m_net(std::move(net)),
      m_registryPath(std::move(registryPath)), m_tray(std::move(tray))
{
}

// Defined here because unique_ptr needs the complete frmFeedback to delete it.
SessionRoute::~SessionRoute() = default;

void SessionRoute::Install()
{
    // Starts from the routes already set, so that those installed by others are kept.
    frmManual::Routes routes = m_start.CurrentRoutes();
    routes.LoadSession = [this] { LoadSession(); };
    routes.EntryMissing = [this] { return EntryMissing(); };
    m_start.SetRoutes(std::move(routes));
}

bool SessionRoute::EntryMissing() const
{
    const ServerConnection connection(m_main, m_engine, m_net, m_registryPath);
    // The entry is looked up only when the connection goes by dial-up; -1 means it was not found.
    return connection.ConnectRas() && connection.GetRasEntry() == -1;
}

void SessionRoute::LoadSession()
{
    if (m_window && !m_window->Sequencer().Unloaded()) {
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    // The last session's window, unloaded and idle, makes way for the new one.
    m_window.reset();
    m_window = std::make_unique<frmFeedback>(
        m_main, m_engine, [this] { m_start.ReturnFromWindow(); }, m_net, m_registryPath,
        m_tray ? m_tray() : nullptr);
    // Called after m_window is set, so that Window() already gives the new window while it loads.
    m_window->Form_Load();
}

frmFeedback *SessionRoute::Window() const
{
    return m_window.get();
}
