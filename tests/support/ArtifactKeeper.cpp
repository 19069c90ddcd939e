#include "tests/support/ArtifactKeeper.h"
#include "tests/support/Canary.h"
#include "tests/support/CanaryScan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set once before any test runs, read by the deleting calls below from any thread.
std::string g_watched; // ends in "/"
std::string g_kept;
std::string g_unfinished;
std::atomic<bool> g_on{false};
std::atomic<unsigned> g_number{0};

// Never destroyed: files go on being deleted while the program's statics are torn down.
const CanaryScan &scanner()
{
    static const CanaryScan *const scan = new CanaryScan([] {
        QList<QByteArray> markers;
        for (const char *marker : canary::kAll)
            markers << QByteArray(marker);
        return markers;
    }());
    return *scan;
}

bool holdsAMarker(const char *path, off_t size)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    void *bytes = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (bytes == MAP_FAILED)
        return false;
    const bool found =
        !scanner()
             .scan(QByteArray::fromRawData(static_cast<const char *>(bytes), qsizetype(size)))
             .empty();
    ::munmap(bytes, size_t(size));
    return found;
}

// A regular file with bytes in it that lies below the watched folder is searched before its
// name goes; one that holds a marker gets a second name in the kept folder, for the check to
// report. Keeping every file would fill the disk on a full run: the tests delete gigabytes.
// Unused in the thread sanitizer's build, which keeps nothing (below).
[[maybe_unused]] void keep(const char *path)
{
    if (!g_on.load() || !path)
        return;
    struct stat st
    {
    };
    if (::lstat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
        return;
    char resolved[PATH_MAX];
    if (!::realpath(path, resolved))
        return;
    if (std::strncmp(resolved, g_watched.c_str(), g_watched.size()) != 0)
        return;
    const char *base = std::strrchr(resolved, '/');
    // A stand-in peer's record is where a password must arrive.
    const std::size_t length = std::strlen(base);
    const std::size_t suffix = sizeof canary::kPeerRecordSuffix - 1;
    if (length >= suffix && std::strcmp(base + length - suffix, canary::kPeerRecordSuffix) == 0)
        return;
    if (!holdsAMarker(resolved, st.st_size))
        return;
    const std::string name = g_kept + "/" + std::to_string(++g_number) + "-" + (base + 1);
    ::link(resolved, name.c_str());
}

// The path of name relative to the folder open as dirfd.
[[maybe_unused]] std::string inFolder(int dirfd, const char *name)
{
    if (!name || name[0] == '/' || dirfd == AT_FDCWD)
        return name ? name : "";
    char folder[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(dirfd);
    const ssize_t length = ::readlink(link.c_str(), folder, sizeof folder - 1);
    if (length <= 0)
        return std::string();
    return std::string(folder, static_cast<size_t>(length)) + "/" + name;
}

template <typename Function> Function real(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

// The thread sanitizer brings deleting calls of its own, which these would hide from it; its
// build keeps nothing. The address sanitizer's runtime has none, so these reach the C library
// through it as in a plain build.
#if !defined(__SANITIZE_THREAD__)
extern "C" int unlink(const char *path)
{
    static const auto next = real<int (*)(const char *)>("unlink");
    keep(path);
    return next(path);
}

extern "C" int unlinkat(int dirfd, const char *path, int flags)
{
    static const auto next = real<int (*)(int, const char *, int)>("unlinkat");
    if ((flags & AT_REMOVEDIR) == 0)
        keep(inFolder(dirfd, path).c_str());
    return next(dirfd, path, flags);
}

extern "C" int remove(const char *path)
{
    static const auto next = real<int (*)(const char *)>("remove");
    keep(path);
    return next(path);
}
#endif

namespace testsupport {

QString ArtifactKeeper::start(const char *programPath)
{
    const char *given = std::getenv("TARVOLA_TEST_ARTIFACTS");
#ifdef TARVOLA_TEST_ARTIFACTS_DIR
    const QString root = QFile::decodeName(given ? given : TARVOLA_TEST_ARTIFACTS_DIR);
#else
    const QString root = QFile::decodeName(given ? given : "");
#endif
    if (root.isEmpty())
        return QString();
    const QString process = root + QLatin1Char('/') + QString::number(::getpid());
    const QString tmp = process + QStringLiteral("/tmp");
    const QString kept = process + QStringLiteral("/kept");
    if (!QDir().mkpath(tmp) || !QDir().mkpath(kept))
        return QString();
    QFile program(process + QStringLiteral("/program"));
    if (program.open(QIODevice::WriteOnly))
        program.write(programPath + QByteArray("\n"));
    // As open as the system's temporary folder, for the checks that run as another user.
    for (const QString &folder : {root, process, tmp})
        ::chmod(QFile::encodeName(folder).constData(), 0777 | S_ISVTX);
    ::setenv("TMPDIR", QFile::encodeName(tmp).constData(), 1);
    g_watched = QFile::encodeName(QFileInfo(tmp).canonicalFilePath()).toStdString() + "/";
    g_kept = QFile::encodeName(QFileInfo(kept).canonicalFilePath()).toStdString();
    g_unfinished = QFile::encodeName(process + QStringLiteral("/unfinished")).toStdString();
    g_on.store(true);
    return tmp;
}

void ArtifactKeeper::markUnfinished()
{
    if (g_unfinished.empty())
        return;
    const int fd = ::open(g_unfinished.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
}

void ArtifactKeeper::markPassed()
{
    if (!g_unfinished.empty())
        ::unlink(g_unfinished.c_str());
}

} // namespace testsupport
