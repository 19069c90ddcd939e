/*
 * Builds the client's objects on the stack, from environment and settings to the main object, the
 * window and the dial-up engine, then installs the setup and session routes and runs the event
 * loop. Later objects are handed the earlier ones, and destruction runs in reverse, so the
 * declaration order keeps what is passed alive longer than its receiver.
 */
#include "client/session/SessionRoute.h"
#include "client/shell/ClientEnvironment.h"
#include "client/shell/ClientInstallation.h"
#include "client/shell/ClientSettings.h"
#include "client/shell/QtMessageBoxes.h"
#include "client/shell/SetupRoute.h"
#include "client/shell/frmManual.h"
#include "client/shell/modMain.h"
#include "client/transport/QtRasPrompts.h"
#include "client/transport/clsRas.h"
#include "platform/registry/Registry.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KDXClient"));
    QApplication::setWindowIcon(frmManual::Logo());
    // Hidden windows stay loaded; the run ends only through ClientExit.
    QApplication::setQuitOnLastWindowClosed(false);

    const ClientEnvironment environment = ClientEnvironment::ForThisProgram();
    ClientSettings settings;
    QtMessageBoxes boxes(environment.ProgramTitle());
    modMain main(environment, settings, boxes);

    frmManual window(main);
    window.Form_Load();

    // The dial-up engine of the run, made once this is the one client that runs.
    const Registry registry;
    QtRasPrompts prompts;
    RasPlatform platform;
    platform.Dialup = clsRas::ConfigFromRegistry(registry);
    platform.Passwords = clsRas::OpenPasswordStore();
    // The platform carries a plain pointer, so prompts has to stay declared before the engine.
    platform.Prompts = &prompts;
    clsRas engine(main, std::move(platform));

    SetupRoute setup(main, window, engine, ClientInstallation::FromRegistry(registry));
    setup.Install();
    SessionRoute session(main, window, engine);
    session.Install();
    return app.exec();
}
