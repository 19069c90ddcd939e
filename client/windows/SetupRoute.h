#pragma once

#include "client/base/ClientInstallation.h"
#include "client/base/modIsNetConnect.h"
#include "platform/registry/Registry.h"

#include <memory>

class clsRas;
class frmManual;
class frmSetup;
class modMain;

// The start window's way to the settings dialog: opens it without waiting, one at a time, and
// lets it hand back to the start window when it closes.
class SetupRoute
{
public:
    SetupRoute(modMain &main, frmManual &start, clsRas &engine, ClientInstallation installation,
               modIsNetConnect net = modIsNetConnect(),
               QString registryPath = Registry::defaultPath());
    ~SetupRoute();

    // Puts the route into the start window's routes.
    void Install();
    void ShowSetup();
    // The dialog while it is open.
    frmSetup *Dialog() const;

private:
    modMain &m_main;
    frmManual &m_start;
    clsRas &m_engine;
    ClientInstallation m_installation;
    modIsNetConnect m_net;
    QString m_registryPath;
    std::unique_ptr<frmSetup> m_dialog;
    bool m_open = false;
};
