/*
 * Finds, lists, reads and removes files for paths whose case may differ from the disk's. Most
 * helpers call the system directly with the path in native form; where leftToQt picks a path out,
 * they hand it to Qt, except readWhole, which declines it. A look-up without regard to case tries
 * the name as spelt first and lists the folder when that misses, with isPreferred choosing among
 * several matches. resolveCase repeats this folder by folder, and the listings run through
 * eachEntry on a descriptor that the calling function opens and closes.
 */
#include "platform/files/FileHelpers.h"

#include "platform/faults/FaultPoint.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FolderEntries.h"
#include "platform/files/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

QString toSlashes(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

QString folderWithSlash(const QString &folder)
{
    QString path = toSlashes(folder);
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

bool isPlainFileName(QStringView name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Qt's searches, unlike a loop here, are not counted by the fuzzer's comparison hooks.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0));
}

std::optional<QString> safeJoin(const QString &folder, const QString &name)
{
    if (!isPlainFileName(name))
        return std::nullopt;
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

namespace {

bool matchFrom(const QString &p, qsizetype pi, const QString &n, qsizetype ni)
{
    // Iterative matcher with one backtrack point for the last "*".
    qsizetype starP = -1, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() &&
            (p[pi] == QLatin1Char('?') || p[pi].toCaseFolded() == n[ni].toCaseFolded())) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == QLatin1Char('*')) {
            starP = pi++;
            starN = ni;
        } else if (starP >= 0) {
            // The last "*" takes one more character and matching resumes right behind it. With
            // "*.txt" against "a.b.txt" it first takes "a"; the "." fits but "b" is not "t", so it
            // grows to "a." and then "a.b", after which ".txt" fits to the end.
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    // Stars left at the end match nothing, so "a**" takes "a"; any other pattern character left
    // over means that the name ended too soon.
    while (pi < p.size() && p[pi] == QLatin1Char('*'))
        ++pi;
    return pi == p.size();
}

} // namespace

bool wildcardMatch(const QString &pattern, const QString &name)
{
    if (pattern == QLatin1String("*.*"))
        return !name.isEmpty();
    return matchFrom(pattern, 0, name, 0);
}

bool existsOnDisk(const QString &path)
{
    // A link that leads nowhere makes stat fail, so it counts as absent here.
    struct stat info;
    return !path.isEmpty() && ::stat(NativePath(path).c_str(), &info) == 0;
}

bool isAbsoluteOnDisk(const QString &path)
{
    return path.startsWith(QLatin1Char('/'));
}

bool leftToQt(const QString &path)
{
    return path.isEmpty() || path.startsWith(QLatin1Char(':')) || path.contains(QChar(0));
}

bool isFile(const QString &path)
{
    if (leftToQt(path))
        return QFileInfo(path).isFile();
    struct stat info;
    return ::stat(NativePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isFolder(const QString &path)
{
    if (leftToQt(path))
        return QFileInfo(path).isDir();
    struct stat info;
    return ::stat(NativePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool removeFile(const QString &path)
{
    if (leftToQt(path))
        return QFile::remove(path);
    return ::unlink(NativePath(path).c_str()) == 0;
}

bool makePath(const QString &folder)
{
    if (leftToQt(folder))
        return QDir().mkpath(folder);
    // An existing folder is a success, although mkdir would fail on it with EEXIST.
    if (isFolder(folder))
        return true;
    // QDir tries the folder itself first, with the same mode; it also makes the parents.
    return ::mkdir(NativePath(folder).c_str(), 0777) == 0 || QDir().mkpath(folder);
}

QString fileName(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole path; a path that ends in
    // a slash gives an empty name.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

std::optional<QByteArray> readWhole(const QString &path, qint64 limit, int *failure)
{
    // Cleared before the early returns, so that a refused open does not leave an old errno from
    // the caller's variable looking like a failed read.
    if (failure)
        *failure = 0;
    if (leftToQt(path))
        return std::nullopt;
    const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const auto done = qScopeGuard([fd] { ::close(fd); });
    struct stat info;
    // QFile refuses to open a folder.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode) ||
        (S_ISREG(info.st_mode) && info.st_size > limit))
        return std::nullopt;
    // Just a plain file's size is worth passing on; anything else, such as a pipe, gets 0 and is
    // read until a read gives nothing.
    return readRest(fd, S_ISREG(info.st_mode) ? info.st_size : 0, failure);
}

QByteArray readRest(int fd, qint64 size, int *failure)
{
    if (failure)
        *failure = 0;
    QByteArray bytes;
    // One byte more than the size shows the end without a second read, as a file that knows its
    // size gives less than asked only at its end; one that tells no size (as /proc's) is read
    // until a read gives nothing.
    const bool sized = size > 0;
    bytes.resize(sized ? qsizetype(size) + 1 : 4096);
    qsizetype got = 0;
    for (;;) {
        // A full buffer has to grow first, as a read of 0 bytes would return 0 and pass for the
        // end. This also covers a file that grew after fstat: for a size of 10 the buffer holds
        // 11, and a read that fills it leads to 22.
        if (got == bytes.size())
            bytes.resize(bytes.size() * 2);
        const qsizetype asked = bytes.size() - got;
        // A read a test refuses meets a bad block halfway: the bytes before it, then the error.
        const int bad = faults::faultPoint(faults::FaultKind::Read);
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bad ? asked / 2 : asked));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && failure)
            *failure = errno;
        // The bytes of the halved read are kept and the fault's code replaces any errno stored
        // above. max turns a read that failed by itself, with -1, into 0, so that got does not
        // shrink.
        if (bad) {
            got += std::max<ssize_t>(n, 0);
            if (failure)
                *failure = bad;
            break;
        }
        if (n <= 0)
            break;
        got += n;
        if (sized && n < asked)
            break;
    }
    bytes.truncate(got);
    return bytes;
}

namespace {

QString inFolder(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// What QDir::Files lists: a plain file, or a link that leads to anything but a folder.
bool isListedFile(int dir, const char *name, unsigned char type)
{
    struct stat info;
    // A type the listing tells is answered without a system call, links apart. An unknown one is
    // looked at without following links, so that a link can be told from its target and falls
    // through to the last line. That look follows it, and fails for a link that leads nowhere,
    // which is then not listed.
    if (type == DT_UNKNOWN) {
        if (::fstatat(dir, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (!S_ISLNK(info.st_mode))
            return S_ISREG(info.st_mode);
    } else if (type != DT_LNK) {
        return type == DT_REG;
    }
    return ::fstatat(dir, name, &info, 0) == 0 && !S_ISDIR(info.st_mode);
}

// The entry of the folder whose name equals name without regard to case; of several, the one
// preferred.
std::optional<QString> listedMatch(const QString &folder, const QString &name)
{
    std::optional<QString> best;
    for (const QString &found : entryNames(folder)) {
        // The folder's own order is arbitrary, so isPreferred decides between several matches and
        // the result does not depend on which comes first.
        if (found.compare(name, Qt::CaseInsensitive) == 0 && (!best || isPreferred(found, *best)))
            best = found;
    }
    return best;
}

} // namespace

bool isPreferred(const QString &a, const QString &b)
{
    const QString lowerA = a.toLower();
    const QString lowerB = b.toLower();
    // The second comparison settles names that are equal in lower case: "A.txt" wins over "a.txt",
    // as "A" (65) sorts before "a" (97). It also makes this a strict order, which std::sort needs
    // when it is given this function.
    return lowerA < lowerB || (lowerA == lowerB && a < b);
}

std::optional<QString> findEntry(const QString &folder, const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    // As QDir spells the folder.
    QString path = QDir::fromNativeSeparators(folder.isEmpty() ? QStringLiteral(".") : folder);
    // The root keeps its slash, as chopping it would leave an empty path.
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    struct stat info;
    // A hit returns the name as asked for, even where the file system itself ignores case and the
    // disk spells it otherwise. As stat follows links, one that leads nowhere misses here but can
    // still be found by the listing.
    if (::stat(NativePath(path, name).c_str(), &info) == 0)
        return inFolder(path, name);
    const auto found = listedMatch(path, name);
    return found ? std::optional<QString>(inFolder(path, *found)) : std::nullopt;
}

std::optional<QString> findEntryAt(int dir, const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    struct stat info;
    if (::fstatat(dir, NativePath(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return name;
    // Listed through a handle of its own, so that dir keeps its place.
    const int listed = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // openat gives a separate read position, where a duplicate of dir would share its position and
    // move it.
    if (listed < 0)
        return std::nullopt;
    std::optional<QString> best;
    eachEntry(listed, [&](const char *entry, unsigned char) {
        const QString found = fromNative(QByteArrayView(entry, qsizetype(std::strlen(entry))));
        if (found.compare(name, Qt::CaseInsensitive) == 0 && (!best || isPreferred(found, *best)))
            best = found;
    });
    ::close(listed);
    return best;
}

QString resolveCase(const QString &path)
{
    const QString clean = QDir::cleanPath(toSlashes(path));
    if (clean.isEmpty() || existsOnDisk(clean))
        return clean;
    // The longest leading part that exists as spelt is its own match in every folder on the way,
    // so only the folders after it are listed.
    qsizetype kept = clean.lastIndexOf(QLatin1Char('/'));
    // Steps back one slash at a time. For "/data/Maps/A.txt" with "/data/maps/a.txt" on disk,
    // "/data/Maps" is missing and "/data" exists, so kept ends at 5. The loop below then lists
    // "/data" to turn "Maps" into "maps", and findEntry turns "A.txt" into "a.txt".
    while (kept > 0 && !existsOnDisk(clean.left(kept)))
        kept = clean.lastIndexOf(QLatin1Char('/'), kept - 1);
    QString current;
    if (kept > 0)
        current = clean.left(kept);
    else if (clean.startsWith(QLatin1Char('/')))
        current = QStringLiteral("/");
    // With kept at 0 the leading slash stays in rest, but SkipEmptyParts drops the empty part
    // before it and current already holds the root. With no slash at all, current is empty and the
    // look-ups start in ".".
    const QString rest = kept > 0 ? clean.mid(kept + 1) : clean;
    bool exists = true;
    // The first part after the kept ones was looked at as spelt above: only its folder's
    // listing can find it in another case.
    bool first = true;
    for (const QString &part : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QString name = part;
        // Once a part is missing nothing below it can exist, so the later parts keep the given
        // spelling without a look at the disk. A ".." names no entry to match and is taken as it
        // stands.
        if (exists && part != QLatin1String("..")) {
            const QString folder = current.isEmpty() ? QStringLiteral(".") : current;
            if (std::exchange(first, false)) {
                const auto found = listedMatch(folder, part);
                if (found)
                    name = *found;
                else
                    exists = false;
            } else if (const auto found = findEntry(folder, part)) {
                // findEntry returns a full path, but current already holds the folder, so just the
                // name is taken from it.
                name = found->mid(found->lastIndexOf(QLatin1Char('/')) + 1);
            } else {
                exists = false;
            }
        }
        if (current.isEmpty())
            current = name;
        else if (current.endsWith(QLatin1Char('/')))
            current += name;
        else
            current += QLatin1Char('/') + name;
    }
    return current;
}

QStringList entryNames(const QString &folder, Entries which)
{
    QStringList names;
    // As QDir takes an empty path.
    const int dir = ::open(folder.isEmpty() ? "." : NativePath(folder).c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened gives the same empty list as an empty one; a caller that must
    // tell them apart has to check for itself.
    if (dir < 0)
        return names;
    eachEntry(dir, [&](const char *name, unsigned char type) {
        if (which == Entries::All || isListedFile(dir, name, type))
            names << fromNative(QByteArrayView(name, qsizetype(std::strlen(name))));
    });
    ::close(dir);
    return names;
}

QStringList matchingFiles(const QString &folder, const QString &pattern)
{
    QStringList out = entryNames(folder, Entries::Files);
    out.removeIf([&](const QString &entry) { return !wildcardMatch(pattern, entry); });
    // This order goes by code unit, so "B.txt" comes before "a.txt", unlike the order of
    // isPreferred.
    std::sort(out.begin(), out.end());
    return out;
}

void removeTemporaryLeftovers(const QString &folder, QStringView prefix)
{
    const int dir = ::open(NativePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    // isLetterOrNumber also accepts letters beyond ASCII, which the limit of 0x80 keeps out.
    const auto isTemplateChar = [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); };
    // Names are gathered first and removed after the listing, as removing entries while a folder
    // is being read can affect what the rest of the listing gives. They are kept as raw bytes, so
    // that unlinkat gets exactly the name listed.
    QByteArrayList leftovers;
    eachEntry(dir, [&](const char *name, unsigned char) {
        const QString entry = fromNative(QByteArrayView(name, qsizetype(std::strlen(name))));
        // With the prefix "save." (5 characters) just names of 11 pass, such as "save.aB3xYz". The
        // size test comes first, so the range given to all_of lies within the name.
        if (entry.size() != prefix.size() + 6 || !entry.startsWith(prefix) ||
            !std::all_of(entry.begin() + prefix.size(), entry.end(), isTemplateChar))
            return;
        struct stat info
        {
        };
        // Links are not followed, so a link does not pass for the plain file it leads to.
        if (::fstatat(dir, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == ::geteuid())
            leftovers << QByteArray(name);
    });
    for (const QByteArray &name : std::as_const(leftovers))
        ::unlinkat(dir, name.constData(), 0);
    ::close(dir);
}

std::filesystem::path toPath(const QString &path)
{
    return std::filesystem::path(path.toStdString());
}

QString fromPath(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

bool copyFileKeepTime(const QString &source, const QString &target, QString *error)
{
    if (!copyAtomically(source, target, error))
        return false;
    // Clears a text left from an earlier call, so that error is empty after a success.
    if (error)
        error->clear();
    return true;
}

} // namespace files
