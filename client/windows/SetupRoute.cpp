/*
 * Opens the settings dialog from the start window, one at a time, and gives control back when it
 * closes. Install adds a callback that captures this object, so it must outlive its use. The flag
 * m_open, not the pointer, tells whether the dialog is open, because the closed object is kept
 * until the next one replaces it.
 */
#include "client/windows/SetupRoute.h"

#include "client/windows/frmManual.h"
#include "client/windows/frmSetup.h"

SetupRoute::SetupRoute(modMain &main, frmManual &start, clsRas &engine,
                       ClientInstallation installation, modIsNetConnect net, QString registryPath)
    : m_main(main), m_start(start), m_engine(engine), m_installation(std::move(installation)),
      m_net(std::move(net)), m_registryPath(std::move(registryPath))
{
}

SetupRoute::~SetupRoute() = default;

void SetupRoute::Install()
{
    // Changes one route in a copy of the current set, so the others survive.
    frmManual::Routes routes = m_start.CurrentRoutes();
    routes.ShowSetup = [this] { ShowSetup(); };
    m_start.SetRoutes(std::move(routes));
}

void SetupRoute::ShowSetup()
{
    if (m_open && m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    // Made anew each time, so that it shows what the settings file holds now.
    m_dialog = std::make_unique<frmSetup>(
        m_main, m_engine, m_installation,
        [this] {
            // The dialog itself makes this call, so it is only marked as closed here; destroying
            // it now would pull it away under its own code.
            m_open = false;
            m_start.ReturnFromWindow();
        },
        m_net, m_registryPath);
    // Set before Form_Load, so that a dialog closing while it loads is not marked open again
    // afterwards.
    m_open = true;
    m_dialog->Form_Load();
    m_dialog->show();
}

frmSetup *SetupRoute::Dialog() const
{
    return m_open ? m_dialog.get() : nullptr;
}
