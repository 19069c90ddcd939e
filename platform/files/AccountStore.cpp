#include "platform/files/AccountStore.h"

#include "platform/files/FileHelpers.h"
#include "platform/files/NativePath.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

AccountStore::AccountStore(const QString &programFolder, const QString &dataHome)
    : m_programFolder(QDir::cleanPath(files::toSlashes(programFolder))),
      m_dataHome(QDir::cleanPath(
          dataHome.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                             : files::toSlashes(dataHome))),
      m_folder(m_programFolder)
{
    // The one spelling every program gets, whatever links or dots led to the folder.
    const QString canonical = QFileInfo(m_programFolder).canonicalFilePath();
    struct stat info
    {
    };
    if (canonical.isEmpty() || m_dataHome.isEmpty() ||
        ::stat(files::NativePath(canonical).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    // Ownership, not the right to write: root may write anywhere, and a folder writable for all
    // would let the accounts share one settings file and one task folder.
    if (info.st_uid == ::geteuid())
        return;
    m_separate = true;
    m_folder = m_dataHome + QLatin1Char('/') + QLatin1String(kStoreName) + canonical;
}

bool AccountStore::Make() const
{
    if (!m_separate || QFileInfo(m_folder).isDir())
        return QFileInfo(m_folder).isDir();
    if (!files::makePath(m_dataHome))
        return false;
    // Each level for the account only: the store holds its passwords.
    for (qsizetype i = m_folder.indexOf(QLatin1Char('/'), m_dataHome.size() + 1); i != -1;
         i = m_folder.indexOf(QLatin1Char('/'), i + 1)) {
        if (::mkdir(files::NativePath(m_folder.left(i)).c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return (::mkdir(files::NativePath(m_folder).c_str(), 0700) == 0 || errno == EEXIST) &&
           QFileInfo(m_folder).isDir();
}

QString AccountStore::File(const QString &name) const
{
    if (const auto found = files::findEntry(m_folder, name))
        return *found;
    const QString target = m_folder + QLatin1Char('/') + name;
    if (!m_separate || !Make())
        return target;
    if (const auto source = files::findEntry(m_programFolder, name);
        source && files::isFile(*source))
        Seed(*source, target);
    return target;
}

void AccountStore::Seed(const QString &source, const QString &target) const
{
    const auto bytes = files::readWhole(source);
    if (!bytes)
        return;
    // Made whole beside the target and linked to its name, which fails when another program
    // laid one in meanwhile: that one stays.
    QTemporaryFile copy(m_folder + QStringLiteral("/.seed-XXXXXX"));
    if (!copy.open() || copy.write(*bytes) != bytes->size() || !copy.flush() ||
        ::fsync(copy.handle()) != 0)
        return;
    copy.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
    ::link(files::NativePath(copy.fileName()).c_str(), files::NativePath(target).c_str());
}
