/*
 * Takes the program from the single-instance lock through account set-up and splash window to the
 * event loop. Run does the preparation and hands over to runForms, which returns when the event
 * loop ends. The folder layout is passed by reference to the frame and the forms, so it is
 * released only after both are gone.
 */
#include "mainwindow/TrvStartUp.h"

#include "core/TNbFolders.h"
#include "core/widgets/StandardWidgets.h"
#include "mainwindow/TfrmMain.h"
#include "mainwindow/TfrmSplashScreen.h"
#include "mainwindow/TrvForms.h"
#include "platform/instance/SingleInstance.h"
#include "platform/registry/Registry.h"
#include "setup/AccountSetup.h"

#include <QApplication>

#include <exception>
#include <memory>

const QString TrvStartUp::kAccountFailedText =
    QStringLiteral("Kan Tarvola voor deze gebruiker niet inrichten:");

namespace {

// The frame and the forms beside it, made once at start-up and freed in the reverse order.
void runForms(QApplication &app, const TNbFolders &folders, const QString &programFolder,
              TfrmSplashScreen &splash)
{
    auto main = std::make_unique<TfrmMain>();
    main->FormCreate(folders, programFolder);
    // Declared after the frame and therefore destroyed before it, which clears the form globals
    // while the forms still exist.
    const TrvForms forms(*main, folders);
    splash.hide();
    main->show();
    app.exec();
}

} // namespace

// Looking up the application's own folder needs the QApplication, so that must exist before this
// object is made.
TrvStartUp::TrvStartUp(const QString &programFolder)
    : m_programFolder(programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                              : programFolder)
{
    // File names are appended without a separator elsewhere: "/opt/trv" becomes "/opt/trv/", and
    // adding the picture name then gives a valid path.
    if (!m_programFolder.endsWith(QLatin1Char('/')))
        m_programFolder += QLatin1Char('/');
}

int TrvStartUp::Run(QApplication &app)
{
    Registry registry;
    auto folders = std::make_unique<TNbFolders>(registry);

    SingleInstance instance{QLatin1String(AccountSetup::kTrvInstanceName)};
    // A second start stops here, before it can touch the account or open a window.
    if (!instance.acquire()) {
        ShowMessageBox(QStringLiteral("Er is al een Tarvola applicatie actief"),
                       QStringLiteral("Tarvola"), false, -1);
        return 0;
    }

    InstallMessageBoxErrorSink();
    // The registry is the account's own: one that the set-up never ran for is prepared here,
    // under the lock, so that two starts do not prepare it at once.
    if (folders->DataRoot().isEmpty()) {
        const AccountSetup::Report report = AccountSetup(registry, m_programFolder).Run();
        // The first layout was made before the set-up ran, so it is made again. A failed set-up is
        // reported but does not stop the start.
        folders = std::make_unique<TNbFolders>(registry);
        if (!report.ok())
            ShowMessageBox(kAccountFailedText + QLatin1Char('\n') + report.failures.join('\n'),
                           QStringLiteral("Fout"), false, 2);
    }

    try {
        auto splash = std::make_unique<TfrmSplashScreen>(m_programFolder);
        if (!splash->Loaded()) {
            // A missing picture ends the run after the box: the frame is made only in the other
            // branch.
            ShowMessageBox(QStringLiteral("File niet aanwezig:  ") + splash->PicturePath(),
                           QStringLiteral("Fout"), false, 2);
        } else {
            splash->show();
            // Painted at once, because making the forms keeps the event loop from running for a
            // while.
            splash->repaint();
            QCoreApplication::processEvents();
            runForms(app, *folders, m_programFolder, *splash);
        }
    } catch (const std::exception &error) {
        // By now the frame, the forms and the splash window have been destroyed by the unwinding.
        ShowMessageBox(QString::fromLocal8Bit(error.what()), QStringLiteral("Fout"), false, 2);
    }
    folders.reset();
    return 0;
}
