#include "setup/AccountSetup.h"

#include "core/TNbDbShareMod.h"
#include "core/TNbFolders.h"
#include "core/TNimbarDbModule.h"
#include "dbtool/MakeEmptyDatabase.h"
#include "platform/db/Database.h"
#include "platform/registry/Registry.h"

#include <QDir>

namespace {

// The client's entry under HKEY_LOCAL_MACHINE, as the client writes it at each start.
const QString kAppPathsName = QStringLiteral("KDXClient.exe");
const QString kAppPathsKey =
    QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + kAppPathsName;

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

AccountSetup::AccountSetup(Registry &registry, const QString &programFolder,
                           const QString &userDataFolder)
    : m_registry(registry), m_programFolder(withSlash(programFolder)),
      m_userDataFolder(userDataFolder)
{
}

AccountSetup::Report AccountSetup::Run()
{
    Report report;
    const bool hadRoot = !TNbFolders::RegisteredDataRoot(m_registry).isEmpty();
    report.dataRoot = TNbFolders::InstallDefaults(m_registry, m_userDataFolder);
    if (report.dataRoot.isEmpty()) {
        report.failures << QStringLiteral("Geen map voor de gegevens van de gebruiker");
        return report;
    }
    if (TNbFolders::RegisteredDataRoot(m_registry).isEmpty()) {
        report.failures << QStringLiteral("Kan niet schrijven: ") + m_registry.path();
        return report;
    }
    if (!hadRoot)
        report.laidIn << QStringLiteral("registry: ReadWrite = ") + report.dataRoot;
    // The provider's server; a value the user set, even an empty one, stays.
    if (!m_registry
             .readString(Registry::Root::LocalMachine, TNbFolders::kTarvolaKey, kFtpServerValue)
             .has_value()) {
        m_registry.writeString(Registry::Root::LocalMachine, TNbFolders::kTarvolaKey,
                               kFtpServerValue, kDefaultFtpServer);
        report.laidIn << QStringLiteral("registry: FtpServer = ") + kDefaultFtpServer;
    }
    registerClient(report);
    makeDatabases(report);
    return report;
}

void AccountSetup::registerClient(Report &report)
{
    // As the client's first start writes it, so that TRV finds the client before it has run; an
    // entry that is there, whoever wrote it, stays.
    if (!m_registry.valueNames(Registry::Root::LocalMachine, kAppPathsKey).isEmpty())
        return;
    const QString folder = QDir(m_programFolder).absolutePath();
    const QString program = folder + QLatin1Char('/') + QLatin1String(kClientProgram);
    if (m_registry.writeString(Registry::Root::LocalMachine, kAppPathsKey, QStringLiteral("path"),
                               folder) &&
        m_registry.writeString(Registry::Root::LocalMachine, kAppPathsKey, QString(), program))
        report.laidIn << QStringLiteral("registry: App Paths ") + kAppPathsName +
                             QStringLiteral(" = ") + program;
    else
        report.failures << QStringLiteral("Kan niet schrijven: ") + m_registry.path();
}

void AccountSetup::makeDatabases(Report &report)
{
    const TNbFolders folders(m_registry, m_userDataFolder);
    if (!folders.FailedFolder().isEmpty() || folders.DataFolder().isEmpty()) {
        report.failures << QStringLiteral("Map niet bruikbaar: ") +
                               (folders.FailedFolder().isEmpty() ? report.dataRoot
                                                                 : folders.FailedFolder());
        return;
    }
    const QString current = withSlash(folders.DataFolder()) + QStringLiteral("Current");
    if (!db::Database::fileExistsIn(current)) {
        QDir().mkpath(current);
        TNimbarDbModule module(current, folders.NetFileDir(), QStringLiteral("NimbdAkt"));
        const db::Result made = MakeEmptyDatabase(module, current, m_programFolder);
        if (made.ok())
            report.laidIn << current + QStringLiteral(" (weather database)");
        else
            report.failures << current + QStringLiteral(": ") + made.error;
    }
    if (!db::Database::fileExistsIn(folders.CommonFolder())) {
        TNbDbShareMod share(folders.CommonFolder(), folders.NetFileDir(),
                            QStringLiteral("NimbdShare"));
        share.OpenOrCreateTable(share.TableEpsInfo, true);
        share.CloseTable(share.TableEpsInfo);
        if (db::Database::fileExistsIn(folders.CommonFolder()))
            report.laidIn << folders.CommonFolder() + QStringLiteral(" (EpsInfo)");
        else
            report.failures << QStringLiteral("EpsInfo niet gemaakt in ") + folders.CommonFolder();
    }
}
