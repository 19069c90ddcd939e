/*
 * Splits paths, looks up files and tests whether a file is free for use. SplitPath and
 * HPX_IsValidFileName work on the text alone; the other functions ask the file system. SafeDir is
 * the common lookup: FileExists and HPX_FileAvailable both build on it with mask 0.
 * HPX_FileAvailable first makes the file writable, then finds its real name, then tries to get it
 * exclusively, and may ask the user to retry until that succeeds.
 */
#include "client/base/FileFunctions.h"

#include "client/base/MessageBoxes.h"
#include "client/base/modMain.h"
#include "platform/files/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// The separator a path itself uses first, "/" when it has none.
QChar separatorOf(const QString &path)
{
    for (const QChar c : path) {
        if (isSeparator(c))
            return c;
    }
    return QLatin1Char('/');
}

// Nothing when the path is empty or stat fails. stat follows links, so the permission and folder
// bits are those of the target, while the hidden bit comes from the name in the path. The system
// and archive bits are not set here.
std::optional<int> attributesOf(const QString &path)
{
    struct stat st
    {
    };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    int attributes = 0;
    // One write bit for owner, group or others is enough to make the file not read-only: 0444 is
    // read-only, 0464 is not.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        attributes |= ReadOnlyAttribute;
    if (QFileInfo(path).fileName().startsWith(QLatin1Char('.')))
        attributes |= HiddenAttribute;
    if (S_ISDIR(st.st_mode))
        attributes |= DirectoryAttribute;
    return attributes;
}

bool hasWildcard(const QString &name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// The two conditions add up: a hidden folder is admitted only when the mask holds both bits, 2 +
// 16 = 18.
bool admitted(const QFileInfo &entry, int mask)
{
    if (entry.fileName().startsWith(QLatin1Char('.')) && !(mask & HiddenAttribute))
        return false;
    return !entry.isDir() || (mask & DirectoryAttribute);
}

// Whether any process of this user has the file open, found through /proc.
bool openByAProcess(const struct stat &file)
{
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Only the numbered folders in /proc are processes; entries such as "self" are passed
        // over.
        if (!pid.front().isDigit())
            continue;
        const QDir fds(proc.filePath(pid) + QStringLiteral("/fd"));
        for (const QString &fd :
             fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            struct stat st
            {
            };
            // Device and inode identify the file itself, so it is also found when it was opened
            // through a link or another name. This process's own descriptors count too.
            if (::stat(QFile::encodeName(fds.filePath(fd)).constData(), &st) == 0 &&
                st.st_dev == file.st_dev && st.st_ino == file.st_ino)
                return true;
        }
    }
    return false;
}

// 0 when the file could be opened for reading with no one else having it; the errno else.
int openExclusively(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::stat(native.constData(), &st) != 0)
        return errno;
    // This must come before the open below, or the scan would find the descriptor opened here and
    // report the file as busy.
    if (openByAProcess(st))
        return EBUSY;
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting. The errno is kept
    // before close can change it. Closing releases the lock, so 0 tells only that the file was
    // free at this moment.
    const int result = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

} // namespace

bool HPX_IsValidFileName(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (QStringLiteral("\\/:\"<>|*?\t\r\n").contains(c))
            return false;
    }
    return true;
}

QString SplitPath(const QString &path, int selector)
{
    QString p = path;
    // A path that is just one forbidden character, such as "\" or "*", has no parts: every
    // selector gives "".
    if (p.size() == 1 && !HPX_IsValidFileName(p))
        p.clear();
    if (p.isEmpty())
        return QString();

    QString root;
    qsizetype s = p.indexOf(QLatin1String("\\\\"));
    if (s < 0)
        s = p.indexOf(QLatin1String("//"));
    if (s < 0) {
        if (p.startsWith(QLatin1Char(':')))
            p.prepend(QLatin1Char('C'));
        if (p.size() >= 2 && p[1] == QLatin1Char(':')) {
            root = p.left(2);
            p = p.mid(2);
            if (!p.isEmpty() && isSeparator(p[0]))
                p.remove(0, 1);
        }
    } else {
        qsizetype i = s + 2;
        while (i < p.size() && !isSeparator(p[i]))
            ++i;
        if (s == 0 && i < p.size()) {
            ++i;
            while (i < p.size() && !isSeparator(p[i]))
                ++i;
        }
        root = p.left(i + 1);
        p = p.mid(i + 1);
    }
    // The root ends in a separator even where the path had none: "C:" becomes "C:/", and
    // "C:dir\a.txt" gets the root "C:\", taking the style from its first separator.
    if (!root.isEmpty() && !isSeparator(root.back()))
        root += separatorOf(path);

    QString extension;
    // The last point counts, and the search stops at a separator so that a point in a folder name
    // is not taken. "C:\my.dir\a.b.txt" gives the extension "txt" and base "a.b"; p is then left
    // as "my.dir\".
    for (qsizetype i = p.size() - 1; i >= 0 && !isSeparator(p[i]); --i) {
        if (p[i] == QLatin1Char('.')) {
            extension = p.mid(i + 1);
            p.truncate(i);
            break;
        }
    }
    QString base;
    if (!p.isEmpty() && !isSeparator(p.back())) {
        qsizetype i = p.size() - 1;
        while (i >= 0 && !isSeparator(p[i]))
            --i;
        base = p.mid(i + 1);
        p.truncate(i + 1);
    }
    if (p.size() == 1 && !HPX_IsValidFileName(p))
        p.clear();

    switch (selector) {
    case 1:
        return root;
    case 2:
        return root + p;
    case 3:
        return base.isEmpty() || extension.isEmpty() ? base + extension
                                                     : base + QLatin1Char('.') + extension;
    case 4:
        return base;
    case 5:
        return extension;
    case 6:
        return root + p + base;
    default:
        return QString();
    }
}

bool SetFileAttribute(const QString &path, int attribute, bool set)
{
    const auto attributes = attributesOf(path);
    if (!attributes)
        return false;
    // Nothing is written when the bit already has the wanted state. For bits other than read-only
    // this is the only way to get true.
    if (((*attributes & attribute) != 0) == set)
        return true;
    if (attribute != ReadOnlyAttribute)
        return false; // the other bits follow from the name and kind of entry
    // Clearing does not undo setting: only the owner gets write permission back. A file with 0664
    // becomes 0444 when set and 0644 when cleared.
    QFile::Permissions permissions = QFile::permissions(path);
    if (set)
        permissions &=
            ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther);
    else
        permissions |= QFile::WriteOwner | QFile::WriteUser;
    return QFile::setPermissions(path, permissions);
}

QString SafeDir(const QString &pattern, int mask)
{
    const QString clean = files::toSlashes(pattern.trimmed());
    if (clean.isEmpty())
        return QString();
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QStringLiteral(".") : clean.left(slash + 1);
    const QString name = clean.mid(slash + 1);
    if (name.isEmpty())
        return QString();
    // The name returned is that of the entry found, which may differ in case from the one asked
    // for. Callers that open the file must use it.
    if (!hasWildcard(name)) {
        const auto found = files::findEntry(folder, name);
        return found && admitted(QFileInfo(*found), mask) ? QFileInfo(*found).fileName()
                                                          : QString();
    }
    // Hidden entries are listed and then left to admitted, so the mask alone decides. The sorting
    // by name fixes which match is first: for plain files ".a", "B" and "c", the pattern "*" with
    // mask 0 gives "B".
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        if (admitted(entry, mask) && files::wildcardMatch(name, entry.fileName()))
            return entry.fileName();
    }
    return QString();
}

bool FileExists(const QString &path)
{
    return !SafeDir(path, 0).isEmpty() && !QFileInfo(files::toSlashes(path)).isDir();
}

// A file that does not exist counts as available. The read-only bit stays cleared even when the
// answer is false.
bool HPX_FileAvailable(modMain &main, const QString &path, bool ask)
{
    SetFileAttribute(path, ReadOnlyAttribute, false);
    const QString found = SafeDir(path, 0);
    if (found.isEmpty())
        return true;
    const QString file = QFileInfo(files::toSlashes(path)).dir().filePath(found);
    // Only the user's Retry goes round again; every other outcome returns. Without ask no box is
    // shown and a refused file gives false at once.
    for (;;) {
        const int failure = openExclusively(file);
        if (failure == 0)
            return true;
        const ClientError error = ClientError::FromErrno(failure, file);
        switch (error.Number) {
        case ClientError::FileAlreadyOpen:
        case ClientError::PermissionDenied:
        case ClientError::PathFileAccess:
            if (ask && main.Boxes().Show(QStringLiteral("De toegang tot het bestand '") + path +
                                             QStringLiteral("' is geweigerd.\n\nControleer of "
                                                            "het bestand is geopend in een "
                                                            "andere toepassing en sluit het "
                                                            "daar."),
                                         MessageBoxes::Exclamation | MessageBoxes::RetryCancel,
                                         QString()) == MessageBoxes::Retry)
                continue;
            return false;
        // The file can vanish between the lookup and the open, and is then as free as one never
        // found.
        case ClientError::PathNotFound:
        case ClientError::FileNotFound:
            return true;
        // An error of another kind is reported but does not block the caller.
        default:
            main.ReportError(QStringLiteral("modMain!HPX_FileAvailable ('") + path +
                                 QStringLiteral("')"),
                             error);
            return true;
        }
    }
}
