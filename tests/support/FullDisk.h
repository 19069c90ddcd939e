#pragma once

#include "platform/faults/FaultPoint.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

// Making the disk refuse, for the tests of what every write does then.
namespace fulldisk {

// A small tmpfs of its own, which a test can fill up so that the next write really meets
// ENOSPC. Only root may mount one; elsewhere mounted() is false and whyNot() says why.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(int kilobytes = 256)
    {
        if (::geteuid() != 0) {
            m_whyNot = QStringLiteral("mounting a tmpfs needs root");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                    options.constData()) != 0) {
            m_whyNot = QStringLiteral("mount: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool mounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Takes every free block but those that hold leaveFree bytes, so that the next write of any
    // size (or past leaveFree) fails.
    bool fill(qint64 leaveFree = 0)
    {
        const QByteArray name = QFile::encodeName(filePath(QStringLiteral(".filler")));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const std::vector<char> block(4096, 'f');
        int failure = 0;
        for (;;) {
            const ssize_t written = ::write(fd, block.data(), block.size());
            if (written <= 0) {
                failure = errno;
                break;
            }
        }
        // tmpfs gives back whole blocks of what a file is cut short by.
        const off_t size = ::lseek(fd, 0, SEEK_END);
        const bool left =
            leaveFree <= 0 || (leaveFree <= size && ::ftruncate(fd, size - leaveFree) == 0);
        ::close(fd);
        return failure == ENOSPC && left;
    }
    // Gives the space back.
    void release() { QFile::remove(filePath(QStringLiteral(".filler"))); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_whyNot;
};

// Declares disk, a SmallFileSystem of that many kilobytes, and skips the test where the
// machine does not let it mount one.
#define FULLDISK_MOUNT_OR_SKIP(disk, kilobytes)                                                    \
    fulldisk::SmallFileSystem disk(kilobytes);                                                     \
    if (!disk.mounted())                                                                           \
    GTEST_SKIP() << disk.whyNot().toStdString()

// The calls of a write that a test can make refuse, named for the test's output.
struct Call
{
    const char *name;
    faults::FaultKind kind;
};
inline const Call kWriteCalls[] = {{"open", faults::FaultKind::Open},
                                   {"write", faults::FaultKind::Write},
                                   {"fsync", faults::FaultKind::Fsync},
                                   {"close", faults::FaultKind::Close},
                                   {"rename", faults::FaultKind::Rename}};
// The same for a file that is only passing through and so is not flushed (an unpacked entry).
inline const Call kUnflushedWriteCalls[] = {{"open", faults::FaultKind::Open},
                                            {"write", faults::FaultKind::Write},
                                            {"close", faults::FaultKind::Close},
                                            {"rename", faults::FaultKind::Rename}};
// The calls of a file moved on its own disk: flushed, then renamed.
inline const Call kMoveCalls[] = {{"fsync", faults::FaultKind::Fsync},
                                  {"rename", faults::FaultKind::Rename}};
inline void PrintTo(const Call &call, std::ostream *out)
{
    *out << call.name;
}

// The errors a refusing disk gives.
struct Refusal
{
    const char *name;
    int error;
};
inline const Refusal kRefusals[] = {{"ENOSPC", ENOSPC}, {"EIO", EIO}};
inline void PrintTo(const Refusal &refusal, std::ostream *out)
{
    *out << refusal.name;
}

// The name of a table row of (something with a name) x Refusal.
struct CaseName
{
    template <typename Info> std::string operator()(const Info &info) const
    {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    }
};

// While it lives, every call of the given kind after the first `after` of them fails with the
// given errno; with times, only that many of them, so that what follows the failure can go on.
class RefuseCall
{
public:
    RefuseCall(faults::FaultKind kind, int error, int after = 0,
               int times = std::numeric_limits<int>::max())
    {
        s_kind = kind;
        s_error = error;
        s_after = after;
        s_calls = 0;
        s_refused = 0;
        s_times = times;
        faults::installErrorHook(&refuse);
    }
    ~RefuseCall() { faults::installErrorHook(nullptr); }
    RefuseCall(const RefuseCall &) = delete;
    RefuseCall &operator=(const RefuseCall &) = delete;

    // How many calls were refused.
    int refused() const { return s_refused; }

private:
    static int refuse(faults::FaultKind kind)
    {
        if (kind != s_kind || ++s_calls <= s_after || s_refused >= s_times)
            return 0;
        ++s_refused;
        return s_error;
    }
    static inline faults::FaultKind s_kind = faults::FaultKind::Write;
    static inline int s_error = 0;
    static inline int s_after = 0;
    static inline int s_calls = 0;
    static inline int s_refused = 0;
    static inline int s_times = 0;
};

// Every file in a folder (and below it) with its bytes, to show that a failed write kept them.
inline QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> all;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName() == QStringLiteral(".filler"))
            continue;
        QFile file(path);
        all.insert(QDir(folder).relativeFilePath(path),
                   file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return all;
}

} // namespace fulldisk
