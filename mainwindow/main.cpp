#include "core/TNbDbShareMod.h"
#include "core/TNbFolders.h"
#include "core/TNimbarDbModule.h"
#include "core/widgets/StandardWidgets.h"
#include "platform/instance/SingleInstance.h"
#include "platform/registry/Registry.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

#include <memory>

namespace {

// A data folder without a database file is a first start: its database is made at once. A
// module that cannot connect, or a database that lacks tables, ends the program.
std::unique_ptr<TNimbarDbModule> openWeatherDatabase(const TNbFolders &folders, const QString &name)
{
    const QString folder = folders.DataFolder();
    const bool firstStart = !db::Database::fileExistsIn(folder);
    auto module = std::make_unique<TNimbarDbModule>(folder, folders.NetFileDir(), name);
    if (!module->NimbarDatabase.isConnected()) {
        ShowMessageBox(QStringLiteral("Kan de databse niet initialiseren"), QStringLiteral("Fout"),
                       false, 2);
        return nullptr;
    }
    if (firstStart && module->CreateDatabase(folder).ok())
        module->OpenDatabase(folder, name);
    if (!module->CheckTables(folder, false))
        return nullptr;
    return module;
}

} // namespace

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

    const auto aktModule = openWeatherDatabase(*folders, QStringLiteral("NimbdAkt"));
    const auto curModule =
        aktModule ? openWeatherDatabase(*folders, QStringLiteral("NimbdCur")) : nullptr;
    if (!curModule)
        return 1;
    const bool firstShare = !db::Database::fileExistsIn(folders->CommonFolder());
    TNbDbShareMod share(folders->CommonFolder(), folders->NetFileDir(),
                        QStringLiteral("NimbdShare"));
    if (firstShare) {
        share.OpenOrCreateTable(share.TableEpsInfo, true);
        share.CloseTable(share.TableEpsInfo);
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tarvola"));
    window.setCentralWidget(new QMdiArea(&window));
    window.resize(1024, 720);
    window.show();
    return app.exec();
}
