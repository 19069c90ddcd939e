#include "core/TNbFolders.h"
#include "core/widgets/StandardWidgets.h"
#include "mainwindow/TfrmMain.h"
#include "mainwindow/TfrmSplashScreen.h"
#include "mainwindow/TrvForms.h"
#include "platform/instance/SingleInstance.h"
#include "platform/registry/Registry.h"
#include "platform/translations/QtTranslations.h"

#include <QApplication>

#include <exception>
#include <memory>

namespace {

// The frame and the forms beside it, made once at start-up and freed in the reverse order.
void runForms(QApplication &app, const TNbFolders &folders, TfrmSplashScreen &splash)
{
    auto main = std::make_unique<TfrmMain>();
    main->FormCreate(folders);
    const TrvForms forms(*main, folders);
    splash.hide();
    main->show();
    app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvola"));
    InstallQtTranslations(app);
    QApplication::setQuitOnLastWindowClosed(true);

    Registry registry;
    auto folders = std::make_unique<TNbFolders>(registry);

    SingleInstance instance(QStringLiteral("Corvell_TRV"));
    if (!instance.acquire()) {
        ShowMessageBox(QStringLiteral("Er is al een Tarvola applicatie actief"),
                       QStringLiteral("Tarvola"), false, -1);
        return 0;
    }

    try {
        auto splash = std::make_unique<TfrmSplashScreen>(QCoreApplication::applicationDirPath() +
                                                         QLatin1Char('/'));
        if (!splash->Loaded()) {
            ShowMessageBox(QStringLiteral("File niet aanwezig:  ") + splash->PicturePath(),
                           QStringLiteral("Fout"), false, 2);
        } else {
            splash->show();
            splash->repaint();
            QCoreApplication::processEvents();
            InstallMessageBoxErrorSink();
            runForms(app, *folders, *splash);
        }
    } catch (const std::exception &error) {
        ShowMessageBox(QString::fromLocal8Bit(error.what()), QStringLiteral("Fout"), false, 2);
    }
    folders.reset();
    return 0;
}
