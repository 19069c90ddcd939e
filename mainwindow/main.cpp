#include "core/TNbFolders.h"
#include "core/widgets/StandardWidgets.h"
#include "platform/instance/SingleInstance.h"
#include "platform/registry/Registry.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvola"));

    Registry registry;
    TNbFolders::InstallDefaults(registry);
    auto folders = std::make_unique<TNbFolders>(registry);

    SingleInstance instance(QStringLiteral("Corvell_TRV"));
    if (!instance.acquire()) {
        ShowMessageBox(QStringLiteral("Er is al een Tarvola applicatie actief"),
                       QStringLiteral("Tarvola"), false, 0);
        return 0;
    }
    InstallMessageBoxErrorSink();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tarvola"));
    window.setCentralWidget(new QMdiArea(&window));
    window.resize(1024, 720);
    window.show();
    return app.exec();
}
