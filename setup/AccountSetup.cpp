/*
 * Prepares one account for TRV and tells in a Report what was made and what failed. Run settles
 * the data root in the registry first, because makeDatabases builds its folders from that entry;
 * without a root it stops there. The server value, the client's registry entry, the client's
 * folders and the databases follow, and a failure in one of these leaves the rest to run. Each
 * step looks for what is there before it makes anything.
 */
#include "setup/AccountSetup.h"

#include "core/TNbDbShareMod.h"
#include "core/TNbFolders.h"
#include "core/TNimbarDbModule.h"
#include "dbtool/MakeEmptyDatabase.h"
#include "platform/db/Database.h"
#include "platform/files/AccountStore.h"
#include "platform/files/FileHelpers.h"
#include "platform/ini/IniFile.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kAppPathsKey = QLatin1String(AccountSetup::kClientAppPathsKey);

// A folder value of kdxclient.ini as a path inside the client's folder; empty when it names
// none there.
QString insideClientFolder(const QString &value)
{
    // Slashes are unified before the tests, so that "\Data" is seen as absolute. The colon is
    // tested apart because QDir takes "C:/Data" for a relative path on systems without drive
    // letters.
    const QString path = files::toSlashes(value);
    if (path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char(':')) ||
        QDir::isAbsolutePath(path))
        return QString();
    // Empty and "." parts go, so ".\Out\\Sub" becomes "Out/Sub" and "." alone becomes empty, which
    // the caller leaves out.
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    // Whole parts are compared: "a..b" is a valid name, while "In/../Out" is refused although it
    // would end inside the folder.
    if (parts.contains(QStringLiteral("..")))
        return QString();
    return parts.join(QLatin1Char('/'));
}

} // namespace

AccountSetup::AccountSetup(Registry &registry, const QString &programFolder,
                           const QString &userDataFolder)
    : m_registry(registry), m_programFolder(files::folderWithSlash(programFolder)),
      m_userDataFolder(userDataFolder)
{
}

// A report with failures can still list things made, since the steps after the data root don't
// depend on each other's success.
AccountSetup::Report AccountSetup::Run()
{
    Report report;
    // Asked before InstallDefaults, after which a new root could not be told from an old one; it
    // decides only whether the root is reported as made.
    const bool hadRoot = !TNbFolders::RegisteredDataRoot(m_registry).isEmpty();
    report.dataRoot = TNbFolders::InstallDefaults(m_registry, m_userDataFolder);
    if (report.dataRoot.isEmpty()) {
        report.failures << QStringLiteral("Geen map voor de gegevens van de gebruiker");
        return report;
    }
    // InstallDefaults can return a folder although the registry did not keep it, so the entry is
    // read back; the later steps need it there.
    if (TNbFolders::RegisteredDataRoot(m_registry).isEmpty()) {
        report.failures << QStringLiteral("Kan niet schrijven: ") + m_registry.path();
        return report;
    }
    if (!hadRoot)
        report.laidIn << QStringLiteral("register: ReadWrite = ") + report.dataRoot;
    // The provider's server; a value the user set, even an empty one, stays.
    if (!m_registry
             .readString(Registry::Root::LocalMachine, TNbFolders::kTarvolaKey, kFtpServerValue)
             .has_value()) {
        m_registry.writeString(Registry::Root::LocalMachine, TNbFolders::kTarvolaKey,
                               kFtpServerValue, kDefaultFtpServer);
        report.laidIn << QStringLiteral("register: FtpServer = ") + kDefaultFtpServer;
    }
    registerClient(report);
    makeClientFolders(report);
    makeDatabases(report);
    return report;
}

// Any value under the key counts as an entry, not just the two written here.
void AccountSetup::registerClient(Report &report)
{
    // As the client's first start writes it, so that TRV finds the client before it has run; an
    // entry that is there, whoever wrote it, stays.
    if (!m_registry.valueNames(Registry::Root::LocalMachine, kAppPathsKey).isEmpty())
        return;
    // absolutePath drops the slash that the constructor put at the end, so "/opt/kdx/" gives the
    // folder "/opt/kdx" and the program "/opt/kdx/kdxclient".
    const QString folder = QDir(m_programFolder).absolutePath();
    const QString program = folder + QLatin1Char('/') + QLatin1String(kClientProgram);
    // The empty name is the key's default value, where App Paths keeps the program's full path;
    // "path" holds its folder. The second write is tried only after the first succeeded.
    if (m_registry.writeString(Registry::Root::LocalMachine, kAppPathsKey, QStringLiteral("path"),
                               folder) &&
        m_registry.writeString(Registry::Root::LocalMachine, kAppPathsKey, QString(), program))
        report.laidIn << QStringLiteral("register: App Paths ") +
                             QLatin1String(kClientAppPathsName) + QStringLiteral(" = ") + program;
    else
        report.failures << QStringLiteral("Kan niet schrijven: ") + m_registry.path();
}

// Only works out the paths and makes nothing. With InDir=Data\In, TaskDir=C:\Task and the other
// two unset, the result is Data/In, Out and Temp below the folder.
QStringList AccountSetup::ClientFolders(const QString &clientFilesFolder)
{
    const QString folder = QDir::cleanPath(files::toSlashes(clientFilesFolder));
    IniFile settings;
    // An unreadable file counts as none, as the client reads it.
    if (const auto path = files::findEntry(folder, QStringLiteral("kdxclient.ini")))
        settings.load(*path);
    static const std::pair<const char *, const char *> kFolders[] = {
        {"InDir", "In"}, {"OutDir", "Out"}, {"TaskDir", "Task"}, {"TempDir", "Temp"}};
    QStringList found;
    for (const auto &[key, fallback] : kFolders) {
        QString value =
            settings.readString(QStringLiteral("Locations"), QLatin1String(key)).trimmed();
        // A key that is missing, empty or only blanks takes the default name.
        if (value.isEmpty())
            value = QLatin1String(fallback);
        const QString inside = insideClientFolder(value);
        // A value that points outside is dropped and not replaced by its default, so the list can
        // be shorter than four.
        if (inside.isEmpty())
            continue;
        // Resolved before the search for duplicates, so that two keys leading to the same path
        // give one folder.
        const QString path = files::resolveCase(folder + QLatin1Char('/') + inside);
        if (!found.contains(path))
            found << path;
    }
    return found;
}

// A program folder that does not exist is passed over without a failure, so an account can be
// prepared where no client is installed.
void AccountSetup::makeClientFolders(Report &report)
{
    // TRV writes its task files into the client's task folder, which would otherwise come only
    // with the client's first start.
    if (!QFileInfo(m_programFolder).isDir())
        return;
    // Beside the client, or in the account's own store where the program folder is the
    // installation's: where the client and TRV find them.
    MakeClientFolders(AccountStore(m_programFolder, m_userDataFolder), report);
}

void AccountSetup::MakeClientFolders(const AccountStore &store, Report &report)
{
    // Another account's store, or one open to it, is not this account's to fill.
    if (store.Separate() && !store.Make()) {
        report.failures << store.Refusal();
        return;
    }
    // Called for its effect, the ini file put in the store; it has to come before ClientFolders,
    // which reads the folder names from that file.
    store.File(QStringLiteral("kdxclient.ini"));
    for (const QString &folder : ClientFolders(store.Folder())) {
        if (files::existsOnDisk(folder))
            continue;
        if (files::makePath(folder))
            report.laidIn << folder;
        else
            report.failures << QStringLiteral("Kan de map niet maken: ") + folder;
    }
}

void AccountSetup::makeDatabases(Report &report)
{
    // Built only now, after Run has registered the data root that it reads.
    const TNbFolders folders(m_registry, m_userDataFolder);
    if (!folders.FailedFolder().isEmpty() || folders.DataFolder().isEmpty()) {
        report.failures << QStringLiteral("Map niet bruikbaar: ") +
                               (folders.FailedFolder().isEmpty() ? report.dataRoot
                                                                 : folders.FailedFolder());
        return;
    }
    const QString current =
        files::folderWithSlash(folders.DataFolder()) + QStringLiteral("Current");
    // The weather database and the shared one are tested separately: one that exists is left
    // alone, and a failure in the first does not keep the second from being made.
    if (!db::Database::fileExistsIn(current)) {
        QDir().mkpath(current);
        TNimbarDbModule module(current, folders.NetFileDir(), QStringLiteral("NimbdAkt"));
        const db::Result made = MakeEmptyDatabase(module, current, m_programFolder);
        if (made.ok())
            report.laidIn << current + QStringLiteral(" (weerdatabase)");
        else
            report.failures << current + QStringLiteral(": ") + made.error;
    }
    if (!db::Database::fileExistsIn(folders.CommonFolder())) {
        TNbDbShareMod share(folders.CommonFolder(), folders.NetFileDir(),
                            QStringLiteral("NimbdShare"));
        // Success is judged by the files on disk after the table is closed, not by what this call
        // returns.
        share.OpenOrCreateTable(share.TableEpsInfo, true);
        share.CloseTable(share.TableEpsInfo);
        if (db::Database::fileExistsIn(folders.CommonFolder()))
            report.laidIn << folders.CommonFolder() + QStringLiteral(" (EpsInfo)");
        else
            report.failures << QStringLiteral("EpsInfo niet gemaakt in ") + folders.CommonFolder();
    }
}
