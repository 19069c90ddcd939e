// One account's first fetch as a new user makes it, run as that account by the tests of a shared
// installation: the user name and password go into the client's settings as its settings window
// saves them, then TRV starts as it does for a new account and "Eenmalig ophalen" runs through
// the real client. Prints what the tests check: every box ("box: "), the status the fetch ended
// with ("status: "), the communication log's lines ("log: ") and TRV's InBox and current data
// ("inbox: ", "current: "). With a refusal, the account takes from itself the right to write
// what it names just before the fetch: TRV's InBox or the client's settings file.
//     trv_account_fetch_probe PROGRAM-FOLDER USER-NAME first|second [inbox|settings]
#include "client/base/ClientEnvironment.h"
#include "client/base/ClientSettings.h"
#include "client/base/ClientSettingsFile.h"
#include "client/base/MessageBoxes.h"
#include "client/base/modMain.h"
#include "core/Errorhandling.h"
#include "mainwindow/TKDXclient.h"
#include "mainwindow/TStatusPanels.h"
#include "mainwindow/TfrmCommLog.h"
#include "mainwindow/TfrmMain.h"
#include "mainwindow/TrvStartUp.h"
#include "tests/mainwindow/RegionOneFetch.h"
#include "tests/support/ArtifactKeeper.h"
#include "tests/support/Canary.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {

void print(const QString &kind, const QString &text)
{
    std::printf("%s: %s\n", qPrintable(kind), qPrintable(QString(text).replace('\n', ' ')));
    std::fflush(stdout);
}

// The client's boxes while its settings are saved: none is expected, every one is told.
class PrintedBoxes : public MessageBoxes
{
public:
    int Show(const QString &prompt, int, const QString &title) override
    {
        print(QStringLiteral("box"), title + QStringLiteral(": ") + prompt);
        return Ok;
    }
};

// The user name and password typed into the client's settings window, saved as its OK saves
// them.
void typeLogIn(const QString &programFolder, const QString &userName, const QString &password)
{
    ClientEnvironment environment;
    environment.ProgramFolder = programFolder;
    ClientSettings settings;
    PrintedBoxes boxes;
    modMain main(environment, settings, boxes);
    ClientSettingsFile file(main);
    file.ReadIniFile();
    settings.Username = userName;
    settings.Password = password;
    file.WriteIniFile();
}

} // namespace

int main(int argc, char *argv[])
{
    testsupport::ArtifactKeeper::start(argv[0]);
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4 && arguments.size() != 5)
        return 2;
    const QString refusal = arguments.value(4);
    const QString program = arguments[1];
    typeLogIn(program, arguments[2],
              QLatin1String(arguments[3] == QLatin1String("first")
                                ? canary::kClientPassword
                                : canary::kSecondClientPassword));

    // The user at the screen: every box is told and answered; once the frame shows, the fetch
    // is asked for from its menu, and the frame is closed when the fetch has ended.
    SetErrorSink(nullptr);
    enum class Step { Starting, Fetching, Done } step = Step::Starting;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            print(QStringLiteral("box"), box->windowTitle() + QStringLiteral(": ") + box->text());
            box->accept();
        } else if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            print(QStringLiteral("box"), dialog->windowTitle());
            dialog->reject();
        } else if (step == Step::Starting && frmMain && frmMain->isVisible()) {
            step = Step::Fetching;
            regionone::ChooseOnTheClientRoad(*frmMain);
            const auto *client = dynamic_cast<const TKDXclient *>(frmMain->KDXclient.get());
            const QString refused =
                refusal == QLatin1String("inbox") ? frmMain->InBoxFolder
                : refusal == QLatin1String("settings") && client
                    ? client->ClientFilesFolder() + QStringLiteral("/kdxclient.ini")
                    : QString();
            if (!refused.isEmpty()) {
                const QFileDevice::Permissions readOnly =
                    QFileDevice::ReadOwner |
                    (QFileInfo(refused).isDir() ? QFileDevice::ExeOwner
                                                : QFileDevice::Permissions());
                print(QStringLiteral("refused"), refused + (QFile::setPermissions(refused, readOnly)
                                                                ? QString()
                                                                : QStringLiteral(" (kept)")));
            }
            frmMain->findChild<QAction *>(QStringLiteral("mnuMainEenmaligophalen"))->trigger();
        } else if (step == Step::Fetching) {
            const QString status = frmMain->StatusBar1()->Text(1);
            if (status == QLatin1String("Klaar met ophalen en verwerken") ||
                status == QLatin1String("Geen bestanden opgehaald") ||
                status.startsWith(QLatin1String("Ophalen mislukt: "))) {
                step = Step::Done;
                print(QStringLiteral("status"), status);
                if (frmCommLog) {
                    for (const QString &line : frmCommLog->Lines())
                        print(QStringLiteral("log"), line);
                }
                print(QStringLiteral("inbox"), frmMain->InBoxFolder);
                print(QStringLiteral("current"), frmMain->AktDataFolder);
                frmMain->close();
            }
        }
    });
    user.start(20);
    // A backstop that a loaded machine never reaches: the fetch never ended.
    QTimer backstop;
    backstop.setSingleShot(true);
    QObject::connect(&backstop, &QTimer::timeout, [&] {
        print(QStringLiteral("status"), QStringLiteral("no end after three minutes"));
        if (frmMain)
            frmMain->close();
        else
            QCoreApplication::exit(1);
    });
    backstop.start(180000);
    TrvStartUp(program).Run(app);
    return step == Step::Done ? 0 : 1;
}
