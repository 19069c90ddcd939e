/*
 * Works out the program's data and user folders from the registry, creates those that are missing
 * and checks that they can be written to. InstallDefaults registers a data root when there is
 * none, and the constructor then derives the folders from that root, so it has to run after the
 * root is registered. Without a root the constructor stops and the folders stay empty. The first
 * folder that cannot be made or written to is kept in m_failedFolder, and the checks end there.
 */
#include "core/TNbFolders.h"

#include "platform/files/FileHelpers.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

const QString TNbFolders::kTarvolaKey = QStringLiteral("SOFTWARE\\Corvell\\Tarvola");

namespace {

const QString kShellFolders =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");

QString withoutTrailingSeparator(QString path)
{
    path = files::toSlashes(path);
    // The length test keeps a lone "/" from becoming an empty path.
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString defaultUserData(const QString &given)
{
    return given.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           : given;
}

} // namespace

QString TNbFolders::RegisteredDataRoot(const Registry &registry)
{
    return registry.readString(Registry::Root::LocalMachine, kTarvolaKey, "ReadWrite")
        .value_or(QString());
}

QString TNbFolders::InstallDefaults(Registry &registry, const QString &userDataFolder)
{
    // A root already registered wins, so a repeated call changes nothing.
    if (const QString root = RegisteredDataRoot(registry); !root.isEmpty())
        return root;
    // Without a folder of the user's own the root would land in "/".
    const QString userData = defaultUserData(userDataFolder);
    if (userData.isEmpty() || !QDir::isAbsolutePath(userData))
        return QString();
    const QString root = userData + QStringLiteral("/Corvell/Tarvola");
    registry.writeString(Registry::Root::LocalMachine, kTarvolaKey, QStringLiteral("ReadWrite"),
                         root);
    return root;
}

TNbFolders::TNbFolders(const Registry &registry, const QString &userDataFolder)
{
    using Root = Registry::Root;
    if (!registry.keyExists(Root::LocalMachine, kTarvolaKey))
        return;
    const QString readWrite = RegisteredDataRoot(registry);
    if (readWrite.isEmpty())
        return;
    m_dataRoot = withoutTrailingSeparator(readWrite);
    m_tmpDataFolder = files::resolveCase(m_dataRoot + QStringLiteral("/TmpData"));
    m_inBoxFolder = files::resolveCase(m_dataRoot + QStringLiteral("/InBox"));
    m_dataFolder = files::resolveCase(m_dataRoot + QStringLiteral("/data"));
    m_commonFolder = files::resolveCase(m_dataRoot + QStringLiteral("/common"));

    const auto netFileDir = registry.readString(Root::LocalMachine, kTarvolaKey, "NetFileDir");
    // A missing value and an empty one both fall back to the data root.
    m_netFileDir =
        netFileDir && !netFileDir->isEmpty() ? withoutTrailingSeparator(*netFileDir) : m_dataRoot;

    // The default replaces only a missing value. An empty one stays empty and ends the constructor
    // below, before any folder is created or tested.
    QString appData = registry.readString(Root::CurrentUser, kShellFolders, "AppData")
                          .value_or(defaultUserData(userDataFolder));
    appData = files::toSlashes(appData);
    if (appData.isEmpty())
        return;
    if (!appData.endsWith(QLatin1Char('/')))
        appData += QLatin1Char('/');
    m_userFolder = files::resolveCase(appData + QStringLiteral("Corvell/Tarvola Pro"));
    m_initFolder = files::resolveCase(m_userFolder + QStringLiteral("/init"));
    m_desktopFolder = files::resolveCase(m_userFolder + QStringLiteral("/desktop"));

    // The write test needs the folders to exist, so it runs only when creation succeeded.
    if (createMissing())
        writeTest();
}

bool TNbFolders::createMissing()
{
    // The data root is not listed itself: mkpath also makes the parents of the folders below it.
    for (const QString *folder : {&m_netFileDir, &m_tmpDataFolder, &m_dataFolder, &m_commonFolder,
                                  &m_initFolder, &m_desktopFolder, &m_inBoxFolder}) {
        if (folder->isEmpty() || QFileInfo::exists(*folder))
            continue;
        if (!QDir().mkpath(*folder)) {
            m_failedFolder = *folder;
            return false;
        }
    }
    return true;
}

bool TNbFolders::writeTest()
{
    // The net file folder is created when missing but not tested for writing.
    for (const QString *folder : {&m_tmpDataFolder, &m_dataFolder, &m_commonFolder, &m_initFolder,
                                  &m_desktopFolder, &m_inBoxFolder}) {
        const QByteArray path = QFile::encodeName(*folder + QStringLiteral("/test.rwr"));
        ::unlink(path.constData()); // left by a run that died mid-test
        // O_EXCL fails if the file still exists, so success proves that a new file can be made
        // here.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        bool ok = fd >= 0;
        if (ok) {
            // A short write counts as a failure too, for instance on a full disk. The file is
            // removed either way.
            ok = ::write(fd, "0123456789", 10) == 10;
            ::close(fd);
            ::unlink(path.constData());
        }
        if (!ok) {
            m_failedFolder = *folder;
            return false;
        }
    }
    return true;
}
