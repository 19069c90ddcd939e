#include "platform/files/AtomicFile.h"

#include "platform/files/DiskCalls.h"
#include "platform/files/FileHelpers.h"
#include "platform/files/NativePath.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QVarLengthArray>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>

namespace files {

namespace {

mode_t modeOf(QFileDevice::Permissions permissions)
{
    mode_t mode = 0;
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR},  {QFileDevice::WriteOwner, S_IWUSR},
        {QFileDevice::ExeOwner, S_IXUSR},   {QFileDevice::ReadGroup, S_IRGRP},
        {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH},  {QFileDevice::WriteOther, S_IWOTH},
        {QFileDevice::ExeOther, S_IXOTH}};
    for (const auto &[permission, bit] : bits)
        if (permissions.testFlag(permission))
            mode |= bit;
    return mode;
}

// Tells the caller why, with errno kept for it; always false.
bool failWith(int code, QString *error)
{
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
    errno = code;
    return false;
}

// Done with the system calls themselves, because a buffered writer may report success after its
// last flush met a full disk, and every step's failure has to reach the caller. fill writes the
// bytes into the temporary file, told whether the target is new.
bool writeAtomically(const QString &path, const std::function<bool(int, bool)> &fill,
                     QString *error, std::optional<QFileDevice::Permissions> permissions)
{
    // One look at the path tells whether it is there and, unless it is a link, its mode. QFileInfo
    // sees no link at a path it leaves to Qt.
    struct stat existing
    {
    };
    bool exists = ::lstat(NativePath(path).c_str(), &existing) == 0;
    const bool leads = exists && S_ISLNK(existing.st_mode);
    const bool isLink = leads && !leftToQt(path);
    const NativePath finalPath(isLink ? QFileInfo(path).symLinkTarget() : path);
    const char *finalName = finalPath.c_str();
    if (leads)
        exists = ::stat(finalName, &existing) == 0;
    // The final name's bytes, ".tmp" and a random number in base 36.
    const qsizetype finalLength = finalPath.size();
    QVarLengthArray<char, 1100> temporary(finalLength + 4 + 7 + 1);
    bool made = false;
    int fd = -1;
    const auto fail = [&] {
        const int code = errno;
        if (fd >= 0)
            ::close(fd);
        if (made)
            ::unlink(temporary.data());
        return failWith(code, error);
    };

    // A file made read-only is not replaced behind its owner's back, though its folder allows it.
    if (exists && ::access(finalName, W_OK) != 0)
        return fail();
    if (refused(faults::FaultKind::Open))
        return fail();
    std::memcpy(temporary.data(), finalName, size_t(finalLength));
    std::memcpy(temporary.data() + finalLength, ".tmp", 4);
    char *const number = temporary.data() + finalLength + 4;
    for (int attempt = 0; fd < 0; ++attempt) {
        *std::to_chars(number, temporary.data() + temporary.size() - 1,
                       QRandomGenerator::global()->generate(), 36)
             .ptr = '\0';
        fd = ::open(temporary.data(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 16))
            return fail();
    }
    made = true;
    if (permissions) {
        if (::fchmod(fd, modeOf(*permissions)) != 0)
            return fail();
    } else if (exists) {
        if (::fchmod(fd, existing.st_mode & 07777) != 0)
            return fail();
    }
    if (refused(faults::FaultKind::Write) || !fill(fd, !exists))
        return fail();
    if (refused(faults::FaultKind::Fsync) || ::fsync(fd) != 0)
        return fail();
    if (refused(faults::FaultKind::Close))
        return fail();
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return fail();
    if (refused(faults::FaultKind::Rename) || ::rename(temporary.data(), finalName) != 0)
        return fail();
    return true;
}

} // namespace

bool saveAtomically(const QString &path, const QByteArray &bytes, QString *error,
                    std::optional<QFileDevice::Permissions> permissions)
{
    return writeAtomically(
        path, [&bytes](int fd, bool) { return writeAll(fd, bytes); }, error, permissions);
}

bool saveDurably(const QString &path, const QByteArray &bytes, QString *error)
{
    if (!saveAtomically(path, bytes, error))
        return false;
    const qsizetype slash = path.lastIndexOf(u'/');
    const int code = flushFolder(slash < 0 ? QStringLiteral(".") : path.left(slash + 1));
    return code == 0 || failWith(code, error);
}

bool copyAtomically(const QString &source, const QString &target, QString *error)
{
    const int in = ::open(NativePath(source).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return failWith(errno, error);
    // A new file gets the source's mode, an existing one keeps its own.
    const auto copy = [in](int out, bool fresh) {
        // No larger than the file, as most copied are a few hundred bytes; only what a read
        // filled is written, so it need not be cleared first.
        constexpr qsizetype kBlock = 64 * 1024;
        struct stat before
        {
        };
        const bool plain = ::fstat(in, &before) == 0 && S_ISREG(before.st_mode);
        const bool small = plain && before.st_size < kBlock;
        // A few kilobytes live on the stack, which costs no allocation.
        QVarLengthArray<char, 4096> block(small ? qsizetype(before.st_size) + 1 : kBlock);
        for (;;) {
            const ssize_t got = ::read(in, block.data(), static_cast<size_t>(block.size()));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return false;
            if (got == 0)
                break;
            if (!writeAll(out, QByteArrayView(block.data(), got)))
                return false;
            // A plain file's read gives less than asked only at its end.
            if (plain && got < block.size())
                break;
        }
        // "Already fetched" compares times, so the copy keeps the source's.
        struct stat info
        {
        };
        if (::fstat(in, &info) != 0)
            return false;
        if (fresh && ::fchmod(out, info.st_mode & 07777) != 0)
            return false;
        const timespec times[2] = {info.st_atim, info.st_mtim};
        return ::futimens(out, times) == 0;
    };
    const bool copied = writeAtomically(target, copy, error, std::nullopt);
    const int code = errno;
    ::close(in);
    errno = code;
    return copied;
}

bool moveAtomically(const QString &source, const QString &target, QString *error)
{
    if (!leftToQt(source) && !leftToQt(target)) {
        const NativePath from(source);
        // A link is copied as its file's bytes, as before; it is not renamed.
        const int fd = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            struct stat info
            {
            };
            const bool plain = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
            int code = 0;
            // Flushed, as a copy is before it takes its name.
            if (plain && (refused(faults::FaultKind::Fsync) || ::fsync(fd) != 0))
                code = errno;
            ::close(fd);
            if (plain && code == 0) {
                if (!refused(faults::FaultKind::Rename) &&
                    ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, NativePath(target).c_str(),
                                RENAME_NOREPLACE) == 0)
                    return true;
                code = errno;
                // Another disk, a name that is there already (a link, a file its owner keeps
                // read-only) or a disk that cannot be told not to replace: copied instead.
                if (code == EXDEV || code == EEXIST || code == EINVAL)
                    code = 0;
            }
            if (code != 0)
                return failWith(code, error);
        }
    }
    if (!copyAtomically(source, target, error))
        return false;
    removeFile(source);
    return true;
}

} // namespace files
