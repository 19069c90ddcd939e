#include "client/shell/ClientEnvironment.h"
#include "client/shell/ClientSettings.h"
#include "client/shell/QtMessageBoxes.h"
#include "client/shell/frmManual.h"
#include "client/shell/modMain.h"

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
    return app.exec();
}
