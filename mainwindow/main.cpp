#include "core/TElementsInfo.h"
#include "core/TInit.h"
#include "core/TNbFolders.h"
#include "core/TSysInfo.h"
#include "core/widgets/StandardWidgets.h"
#include "core/widgets/TfrmChooseCity.h"
#include "core/widgets/TfrmDatumInstelling.h"
#include "core/widgets/TfrmDragDropForm.h"
#include "core/widgets/TfrmPeriodeInstellingen.h"
#include "core/widgets/TfrmPeriodeObs.h"
#include "core/widgets/TfrmPeriodeObsDag.h"
#include "mainwindow/ApplicationFactories.h"
#include "mainwindow/TfrmAbout.h"
#include "mainwindow/TfrmCommLog.h"
#include "mainwindow/TfrmInstellingenCommBronnen.h"
#include "mainwindow/TfrmInstellingenCommOphalen.h"
#include "mainwindow/TfrmMain.h"
#include "mainwindow/TfrmProxyServerSettings.h"
#include "mainwindow/TfrmSplashScreen.h"
#include "platform/instance/SingleInstance.h"
#include "platform/registry/Registry.h"
#include "presentations/TfrmTableSettings.h"

#include <QApplication>

#include <exception>
#include <memory>

namespace {

// The forms made once at start-up, in their order, and freed in the reverse order.
int runForms(QApplication &app, const TNbFolders &folders, TfrmSplashScreen &splash)
{
    auto main = std::make_unique<TfrmMain>();
    main->FormCreate(folders);
    RegisterApplicationFactories(main->Openers());
    frmAbout = new TfrmAbout(main.get());
    frmPeriodeInstellingen = new TfrmPeriodeInstellingen(main.get());
    frmChooseCity = new TfrmChooseCity(main.get());
    frmDragDropForm = new TfrmDragDropForm(main.get());
    frmInstellingenCommOphalen = new TfrmInstellingenCommOphalen(*IniT, *SysInfo, main.get());
    frmInstellingenCommBronnen = new TfrmInstellingenCommBronnen(*IniT, main.get());
    frmDatumInstelling = new TfrmDatumInstelling(main.get());
    frmPeriodeObs = new TfrmPeriodeObs(*SysInfo, main.get());
    frmPeriodeObsDag = new TfrmPeriodeObsDag(main.get());
    // The colour legends join here as they become part of the build.
    frmProxyServerSettings = new TfrmProxyServerSettings(main.get());
    frmCommLog = new TfrmCommLog(IniT, main.get());
    main->SetCommLog([](const QString &line) {
        if (frmCommLog)
            frmCommLog->AddLine(line);
    });
    frmTableSettings = new TfrmTableSettings(IniT ? &IniT->GetPresentationSets() : nullptr,
                                             ElementsInfo, folders.DesktopFolder(), main.get());

    splash.hide();
    main->show();
    app.exec();
    frmTableSettings = nullptr;
    frmCommLog = nullptr;
    frmProxyServerSettings = nullptr;
    frmPeriodeObsDag = nullptr;
    frmPeriodeObs = nullptr;
    frmDatumInstelling = nullptr;
    frmInstellingenCommBronnen = nullptr;
    frmInstellingenCommOphalen = nullptr;
    frmDragDropForm = nullptr;
    frmChooseCity = nullptr;
    frmPeriodeInstellingen = nullptr;
    frmAbout = nullptr;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvola"));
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
