/*
 * Carries out three commands on data folders: showing another situation, copying the current data
 * elsewhere, and making another folder the home of the current data. The first works on
 * CurDataFolder and NimbdCurModule, the other two start from AktDataFolder, and only the last
 * writes the registry. Each asks for a folder through m_dialogs and holds m_busy for its whole
 * length, because dialogs and the copy's event loop let events run; a second command arriving
 * meanwhile returns at once.
 */
#include "mainwindow/TSituationCommands.h"

#include "core/Errorhandling.h"
#include "core/ProgramSettings.h"
#include "core/Standard.h"
#include "core/TNimbarDbModule.h"
#include "core/widgets/StandardWidgets.h"
#include "mainwindow/OpenerGuard.h"
#include "mainwindow/Situations.h"
#include "mainwindow/TSituationFileDialogs.h"
#include "mainwindow/TfrmMain.h"
#include "platform/registry/Registry.h"

#include <QEventLoop>
#include <QMdiArea>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

const QString kPrompt = QStringLiteral("Selecteer de map. Huidige map:\n");
const QString kInfo = QStringLiteral("Info");
const QString kFout = QStringLiteral("Fout");
const QString kCopyError = QStringLiteral("Tijdens het kopieren is er en fout opgetreden.");

} // namespace

TSituationCommands::TSituationCommands(TfrmMain &main)
    : m_main(main), m_dialogs(std::make_unique<TSituationFileDialogs>()),
      m_wait([](int seconds) { WaitSeconds(seconds); })
{
}

TSituationCommands::~TSituationCommands() = default;

void TSituationCommands::SetDialogs(std::unique_ptr<TSituationDialogs> dialogs)
{
    m_dialogs = std::move(dialogs);
}

// Open calls this between its attempts to close the windows, with the time in seconds. It must not
// be empty, as it is called without a test.
void TSituationCommands::SetWait(std::function<void(int)> wait)
{
    m_wait = std::move(wait);
}

void TSituationCommands::Open()
{
    const OpenerGuard busy(m_busy);
    if (!busy)
        return;
    QString chosen;
    if (!m_dialogs->ChooseFolder(&m_main, kPrompt + m_main.CurDataFolder, m_main.CurDataFolder,
                                 &chosen))
        return;
    const QString path = situations::WithSlash(chosen);
    ShowMessageBox(path, QString(), false, -1);
    // The check comes before any change, so a refused folder leaves the shown situation as it was.
    // The module is also needed at the end, to open the database.
    if (!m_main.NimbdCurModule || !situations::IsDatabaseFolder(*m_main.NimbdCurModule, path)) {
        ShowMessageBox(QStringLiteral("De geselcteerde map bevat geen gegevens welke geschikt "
                                      "zijn voor Tarvola."),
                       kFout, false, 2);
        return;
    }
    m_main.CurDataFolder = path;
    ShowMessageBox(path, QString(), false, -1);
    if (m_main.ProgramSettingsRec)
        m_main.ProgramSettingsRec->CurrentDataPath = path;
    ShowMessageBox(QStringLiteral("Het programma zal alle presentaties afsluiten zodat de \n"
                                  "nieuwe instelling aktief kan worden gemaakt"),
                   kInfo, false, 0);
    // Presentation windows are made on NimbdCurModule, so they have to be gone before it is opened
    // on another folder. One pass of CloseIdleChildren may leave some, hence the new attempt after
    // each wait until the area is empty.
    while (!m_main.MdiArea()->subWindowList().isEmpty()) {
        m_main.CloseIdleChildren();
        m_wait(1);
    }
    m_main.NimbdCurModule->OpenDatabase(m_main.CurDataFolder, QStringLiteral("NimbdCur"));
}

void TSituationCommands::SaveAs()
{
    const OpenerGuard busy(m_busy);
    if (!busy)
        return;
    QString target;
    if (!m_dialogs->ChooseSaveName(&m_main, QStringLiteral("Opslaan Als..."),
                                   QStringLiteral("Tarvola database directory |"),
                                   situations::FolderHolding(m_main.AktDataFolder), &target))
        return;
    if (situations::Overlaps(target, m_main.AktDataFolder)) {
        ShowMessageBox(QStringLiteral("Kies een map buiten de map met de aktuele bestanden."),
                       kFout, false, 2);
        return;
    }

    // The copy runs beside the event loop, so the window keeps drawing while it lasts.
    QProgressDialog progress(QString(), QString(), 0, 1, &m_main);
    progress.setObjectName(QStringLiteral("SituationCopyProgress"));
    progress.setWindowTitle(QStringLiteral("Opslaan Als..."));
    progress.setWindowModality(Qt::WindowModal);
    // By default Qt holds a progress dialog back for a few seconds; zero shows it from the start.
    progress.setMinimumDuration(0);
    progress.setValue(0);
    std::atomic<bool> finished{false};
    situations::CopyOutcome outcome;
    const QString source = m_main.AktDataFolder;
    // The worker uses these locals by reference, which holds because it is joined before they go
    // out of scope. Until then outcome belongs to the worker and is not read here.
    std::thread worker([&] {
        outcome = situations::CopySituation(source, target,
                                            [&progress](int done, int total, const QString &file) {
                                                // Widgets may be touched only on the GUI thread, so
                                                // the progress is queued to it. The numbers and the
                                                // file name are captured by value, as the call runs
                                                // after this callback has returned.
                                                QMetaObject::invokeMethod(
                                                    &progress,
                                                    [&progress, done, total, file] {
                                                        // The maximum goes first, because the bar ignores a
                                                        // value above it: 5 of 40 would be lost against the
                                                        // initial maximum of 1.
                                                        progress.setMaximum(total);
                                                        progress.setValue(done);
                                                        progress.setLabelText(file);
                                                    },
                                                    Qt::QueuedConnection);
                                            });
        // Set last, when outcome has been filled, since the waiting loop looks at nothing else.
        finished = true;
    });
    QEventLoop loop;
    QTimer poll;
    // Polling also catches a copy that ended before exec began; a quit sent before that moment
    // would be lost and the loop would not end.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished)
            loop.quit();
    });
    poll.start(20);
    loop.exec();
    worker.join();
    progress.reset();
    if (!outcome.ok)
        ShowMessageBox(kCopyError + QLatin1Char('\n') + outcome.failedFile, kFout, false, 2);
}

void TSituationCommands::MoveCurrentData()
{
    const OpenerGuard busy(m_busy);
    if (!busy)
        return;
    QString chosen;
    if (!m_dialogs->ChooseFolder(&m_main, kPrompt + m_main.AktDataFolder, m_main.AktDataFolder,
                                 &chosen))
        return;
    if (!ShowMessageBox(QStringLiteral("De geselecteerde map : ") + chosen +
                            QStringLiteral("\nwordt nu de map met de aktuele bestanden voor "
                                           "Tarvola.") +
                            QStringLiteral("\nDruk op OK om deze map te gaan gebruiken."),
                        kInfo, true, 3))
        return;
    // Two folders from here on: root is what the registry stores, path is the one derived from it
    // that holds the database and becomes AktDataFolder.
    const QString root = situations::DataRootOf(chosen);
    const QString path = situations::MakeCurrentFolder(root);
    // Without a module the folder cannot be tested and is treated as having no database; the
    // shared folder passed on is then empty as well.
    if (m_main.NimbdAktModule && situations::IsDatabaseFolder(*m_main.NimbdAktModule, path)) {
        if (!ShowMessageBox(QStringLiteral("De geselecteerde map : ") + path +
                                QStringLiteral("\nbevat al bestanden welke geschikt zijn voor "
                                               "Tarvola.") +
                                QStringLiteral("\nDruk op OK om toch deze map te gaan gebruiken."),
                            kInfo, true, 3))
            return;
    } else {
        if (!ShowMessageBox(QStringLiteral("De geselecteerde map : ") + path +
                                QStringLiteral("\nbevat nog geen database welke noodzakelijk is "
                                               "voor Tarvola.") +
                                QStringLiteral("\nDruk op OK om deze aan te maken."),
                            kInfo, true, 3))
            return;
        const QString shared =
            m_main.NimbdAktModule ? m_main.NimbdAktModule->SharedFolder() : QString();
        // A failed creation ends the command with the registry and AktDataFolder still on the old
        // folder.
        if (!situations::CreateDatabase(path, shared, m_main.ProgramFolder).ok()) {
            ShowMessageBox(kCopyError + QStringLiteral("\nNeem kontakt op met uw leverancier."),
                           kInfo, false, 2);
            return;
        }
    }
    // Written before the program says the folder changed: a registry that cannot be written
    // would leave the next start on the old folder.
    Registry registry;
    if (!situations::WriteDataRoot(registry, root)) {
        ShowLastError(QStringLiteral("Kan de instelling niet opslaan "), registry.path());
        return;
    }
    // Only the remembered paths change here. NimbdAktModule is not opened again on the new folder,
    // which is why the program closes and leaves that to the next start.
    m_main.AktDataFolder = path;
    if (m_main.ProgramSettingsRec)
        m_main.ProgramSettingsRec->AktueelDataPath = path;
    ShowMessageBox(QStringLiteral("De map met de aktuele bestanden voor Tarvola is gewijzigd "
                                  "in:\n") +
                       path +
                       QStringLiteral("\n\nTarvola wordt nu gestopt. Zodra u Tarvola opnieuw "
                                      "start is de wijziging aktief\n"),
                   kInfo, false, 0);
    m_main.close();
}
