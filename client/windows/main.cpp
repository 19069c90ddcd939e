#include "client/base/ClientEnvironment.h"
#include "client/base/ClientInstallation.h"
#include "client/base/ClientSettings.h"
#include "client/base/modMain.h"
#include "client/transport/clsRas.h"
#include "client/windows/QtMessageBoxes.h"
#include "client/windows/QtRasPrompts.h"
#include "client/windows/SessionRoute.h"
#include "client/windows/SetupRoute.h"
#include "client/windows/frmManual.h"
#include "platform/registry/Registry.h"
#include "platform/translations/QtTranslations.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KDXClient"));
    InstallQtTranslations(app);
    QApplication::setWindowIcon(frmManual::Logo());
    // Hidden windows stay loaded; the run ends only through ClientExit.
    QApplication::setQuitOnLastWindowClosed(false);

    const ClientEnvironment environment = ClientEnvironment::ForThisProgram();
    ClientSettings settings;
    // Started with COMM, the run is TRV's, which waits for its end.
    QtMessageBoxes boxes(environment.ProgramTitle(),
                         environment.CommandLineHas(QStringLiteral("COMM")));
    modMain main(environment, settings, boxes);

    frmManual window(main);
    window.Form_Load();

    // The dial-up engine of the run, made once this is the one client that runs.
    const Registry registry;
    QtRasPrompts prompts;
    RasPlatform platform;
    platform.Dialup = clsRas::ConfigFromRegistry(registry);
    platform.Passwords = clsRas::OpenPasswordStore();
    platform.Prompts = &prompts;
    clsRas engine(main, std::move(platform));

    SetupRoute setup(main, window, engine, ClientInstallation::FromRegistry(registry));
    setup.Install();
    SessionRoute session(main, window, engine);
    session.Install();
    return app.exec();
}
