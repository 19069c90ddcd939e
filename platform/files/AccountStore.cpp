#include "platform/files/AccountStore.h"

#include "platform/files/Descriptor.h"
#include "platform/files/FileHelpers.h"
#include "platform/files/NativePath.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <utility>

#include <dirent.h>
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

namespace {

using files::Descriptor;

QString reason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

bool AccountStore::Make() const
{
    m_refusal.clear();
    if (!m_separate)
        return QFileInfo(m_folder).isDir();
    if (!files::makePath(m_dataHome))
        return Refuse(m_dataHome,
                      QStringLiteral("kan niet worden gemaakt (") + reason(errno) + u')', false);
    // Walked level by level from open folders, so that no link or renamed folder leads the walk
    // elsewhere between the check and the use.
    Descriptor level(
        ::open(files::NativePath(m_dataHome).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!level)
        return Refuse(m_dataHome,
                      QStringLiteral("kan niet worden geopend (") + reason(errno) + u')', false);
    const uid_t account = ::geteuid();
    QString path = m_dataHome;
    for (const QString &name :
         m_folder.mid(m_dataHome.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + name;
        const QByteArray native = QFile::encodeName(name);
        if (::mkdirat(level.get(), native.constData(), 0700) != 0 && errno != EEXIST)
            return Refuse(path, QStringLiteral("kan niet worden gemaakt (") + reason(errno) + u')',
                          false);
        struct stat info
        {
        };
        if (::fstatat(level.get(), native.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return Refuse(path, QStringLiteral("kan niet worden gelezen (") + reason(errno) + u')',
                          false);
        if (!S_ISDIR(info.st_mode))
            return Refuse(path, QStringLiteral("is geen map maar een koppeling of bestand"), true);
        if (info.st_uid != account)
            return Refuse(path, QStringLiteral("is van een ander account"), true);
        // The account's alone, also where it was left open to others; one its owner may not
        // read is opened only once it may.
        if ((info.st_mode & 0777) != 0700 &&
            ::fchmodat(level.get(), native.constData(), 0700, AT_SYMLINK_NOFOLLOW) != 0)
            return Refuse(path,
                          QStringLiteral("kan niet voor dit account alleen worden gemaakt (") +
                              reason(errno) + u')',
                          false);
        Descriptor next(::openat(level.get(), native.constData(),
                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next || ::fstat(next.get(), &info) != 0 || info.st_uid != account)
            return Refuse(path, QStringLiteral("is tijdens het openen veranderd"), true);
        // A disk that keeps no modes.
        if ((info.st_mode & 0777) != 0700)
            return Refuse(path, QStringLiteral("kan niet voor dit account alleen worden gemaakt"),
                          false);
        level = std::move(next);
    }
    // What another account laid in while a level was open to it.
    Descriptor listed(::dup(level.get()));
    DIR *entries = listed ? ::fdopendir(listed.get()) : nullptr;
    if (!entries)
        return Refuse(path, QStringLiteral("kan niet worden gelezen (") + reason(errno) + u')',
                      false);
    // The listing closes it now.
    listed.release();
    bool usable = true;
    while (const dirent *entry = ::readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat info
        {
        };
        // One gone meanwhile is nothing of another's.
        if (::fstatat(level.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const QString entryPath = path + QLatin1Char('/') + files::fromNative(entry->d_name);
        if (info.st_uid != account) {
            usable = Refuse(entryPath, QStringLiteral("is van een ander account"), true);
            break;
        }
        // Nothing for others to write, and the settings file, which holds the password, for the
        // account alone. Other files keep what their readers check (one that holds secrets
        // counts only while others cannot read it). A link has no mode of its own.
        const mode_t kept =
            files::fromNative(entry->d_name)
                        .compare(QLatin1String(kSettingsFile), Qt::CaseInsensitive) == 0
                ? 0600
                : 07755;
        if (!S_ISLNK(info.st_mode) && (info.st_mode & ~kept & 07777) != 0 &&
            ::fchmodat(level.get(), entry->d_name, info.st_mode & kept, 0) != 0) {
            usable = Refuse(entryPath,
                            QStringLiteral("kan niet voor dit account alleen worden gemaakt (") +
                                reason(errno) + u')',
                            false);
            break;
        }
    }
    ::closedir(entries);
    return usable;
}

bool AccountStore::Refuse(const QString &path, const QString &what, bool remedy) const
{
    m_refusal = QStringLiteral("Uw eigen map voor de bestanden van het programma in ") +
                m_programFolder + QStringLiteral(" wordt niet gebruikt: ") + path + u' ' + what +
                u'.';
    if (remedy)
        m_refusal += QStringLiteral(" Laat ") + path +
                     QStringLiteral(" weghalen of hernoemen, zo nodig door de beheerder; dan "
                                    "wordt een nieuwe map gemaakt.");
    return false;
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
    files::removeTemporaryLeftovers(m_folder, u".seed-");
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
