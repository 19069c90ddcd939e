#pragma once

#include "platform/faults/FaultPoint.h"
#include "tests/fixtures/ProviderDataSet.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

// What a power cut or a passing read error would do to an import, told by the calls of the
// fault points (faults::installErrorHook sees every one of them).
namespace importfaults {

// The pages of a file that the page cache holds and the disk has not yet been given: a power cut
// now would lose them. Nothing where the system cannot tell (cachestat came with Linux 6.5).
inline std::optional<std::uint64_t> pagesNotOnTheDisk(const QString &path)
{
    struct Range
    {
        std::uint64_t offset = 0;
        std::uint64_t length = 0; // to the end
    };
    struct Stat
    {
        std::uint64_t cached, dirty, writeback, evicted, recentlyEvicted;
    };
    constexpr long kCachestat = 451; // the same number on every architecture
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    Range range;
    Stat stat{};
    const long rc = ::syscall(kCachestat, fd, &range, &stat, 0);
    ::close(fd);
    if (rc != 0)
        return std::nullopt;
    return stat.dirty + stat.writeback;
}

// Whether this system tells how much of a file is not on the disk yet.
inline bool pageCacheTells(const QString &anyFile)
{
    return pagesNotOnTheDisk(anyFile).has_value();
}

// While it lives, at every commit's return, the files below folder (but those whose names
// begin with one of the skipped prefixes) that are not wholly on the disk are noted: a power
// cut right after that commit would leave its rows naming an empty or short file.
class CommitsNameFilesOnTheDisk
{
public:
    CommitsNameFilesOnTheDisk(const QString &folder, QStringList skipped)
    {
        s_folder = folder;
        s_skipped = std::move(skipped);
        s_commits = 0;
        s_notOnTheDisk.clear();
        faults::installErrorHook(&hook);
    }
    ~CommitsNameFilesOnTheDisk() { faults::installErrorHook(nullptr); }
    CommitsNameFilesOnTheDisk(const CommitsNameFilesOnTheDisk &) = delete;
    CommitsNameFilesOnTheDisk &operator=(const CommitsNameFilesOnTheDisk &) = delete;

    int commits() const { return s_commits; }
    // "commit N: path", once for each file and commit.
    QStringList notOnTheDisk() const { return s_notOnTheDisk; }

private:
    static int hook(faults::FaultKind kind)
    {
        if (kind != faults::FaultKind::Committed)
            return 0;
        ++s_commits;
        QDirIterator it(s_folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            bool skip = false;
            for (const QString &prefix : std::as_const(s_skipped))
                skip = skip || it.fileName().startsWith(prefix);
            if (!skip && pagesNotOnTheDisk(path).value_or(0) > 0)
                s_notOnTheDisk << QStringLiteral("commit %1: %2").arg(s_commits).arg(path);
        }
        return 0;
    }
    static inline QString s_folder;
    static inline QStringList s_skipped;
    static inline int s_commits = 0;
    static inline QStringList s_notOnTheDisk;
};

// While it lives, the first read of a file after the first commit meets a bad block once: the
// import has begun, so the read is that of a data file an index file names, not of an archive.
class ReadErrorOnceImporting
{
public:
    explicit ReadErrorOnceImporting(int error = EIO)
    {
        s_error = error;
        s_committed = false;
        s_refused = 0;
        faults::installErrorHook(&hook);
    }
    ~ReadErrorOnceImporting() { faults::installErrorHook(nullptr); }
    ReadErrorOnceImporting(const ReadErrorOnceImporting &) = delete;
    ReadErrorOnceImporting &operator=(const ReadErrorOnceImporting &) = delete;

    int refused() const { return s_refused; }

private:
    static int hook(faults::FaultKind kind)
    {
        if (kind == faults::FaultKind::Committed)
            s_committed = true;
        if (kind != faults::FaultKind::Read || !s_committed || s_refused > 0)
            return 0;
        ++s_refused;
        return s_error;
    }
    static inline int s_error = EIO;
    static inline bool s_committed = false;
    static inline int s_refused = 0;
};

// The data file that a communication log line "Fout : <path>: <the error's text>" names, with
// the archive of the fetch that held it; no item when the line is not such or names no file of
// the archives.
struct UnreadDataFile
{
    QString path;
    const ProviderDataSet::Archive *archive = nullptr;
    const ProviderDataSet::Item *item = nullptr;
};

inline UnreadDataFile unreadDataFile(const QString &line,
                                     const QList<ProviderDataSet::Archive> &archives,
                                     int error = EIO)
{
    const QString prefix = QStringLiteral("Fout : ");
    const QString reason = QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    UnreadDataFile unread;
    if (!line.startsWith(prefix) || !line.endsWith(reason))
        return unread;
    unread.path = line.mid(prefix.size()).chopped(reason.size());
    for (const ProviderDataSet::Archive &archive : archives) {
        for (const ProviderDataSet::Item &item : archive.items) {
            if (unread.path.endsWith(u'/' + item.record.fileName)) {
                unread.archive = &archive;
                unread.item = &item;
            }
        }
    }
    return unread;
}

} // namespace importfaults
