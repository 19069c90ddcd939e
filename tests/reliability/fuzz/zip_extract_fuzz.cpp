// Zip extraction: whatever the archive holds, nothing is created outside the target folders, and
// inside them only plain files under plain names.
#include "platform/zip/ZipArchive.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// What the inode of a path tells: a new or removed entry changes its folder's times, links and
// size, new bytes change a file's times and size, a replaced entry its inode.
struct Stamp
{
    struct stat info
    {
    };

    static Stamp of(const QByteArray &path)
    {
        Stamp stamp;
        if (::lstat(path.constData(), &stamp.info) != 0)
            stamp.info = {};
        return stamp;
    }
    bool operator==(const Stamp &other) const
    {
        const struct stat &a = info;
        const struct stat &b = other.info;
        return a.st_ino == b.st_ino && a.st_mode == b.st_mode && a.st_nlink == b.st_nlink &&
               a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
               a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
               a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
    }
};

// The archive and the two target folders in the scratch folder, kept open from one input to the
// next, and the stamp of everything else there, whose times are set back once: a change in the
// same tick of the clock as the set-up would otherwise leave them as they were.
class Box
{
public:
    const QString archive = FuzzScratch::instance().folder() + QStringLiteral("/box/in.zip");
    const QString target = FuzzScratch::instance().folder() + QStringLiteral("/box/target");
    const QString one = FuzzScratch::instance().folder() + QStringLiteral("/box/one");

    Box()
    {
        const QString root = FuzzScratch::instance().folder();
        for (const QString &folder : {target, one}) {
            FUZZ_CHECK(QDir().mkpath(folder));
            const QByteArray native = QFile::encodeName(folder);
            m_targets.push_back({native, Stamp::of(native), ::opendir(native.constData())});
            FUZZ_CHECK(m_targets.back().listing);
        }
        m_archive.path = QFile::encodeName(archive);
        m_archive.fd =
            ::open(m_archive.path.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        FUZZ_CHECK(m_archive.fd >= 0);
        m_archive.stamp = Stamp::of(m_archive.path);
        QStringList paths{root};
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path != archive && !path.startsWith(target) && !path.startsWith(one))
                paths << path;
        }
        const timespec past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        for (const QString &path : paths) {
            const QByteArray native = QFile::encodeName(path);
            FUZZ_CHECK(::utimensat(AT_FDCWD, native.constData(), past, AT_SYMLINK_NOFOLLOW) == 0);
            m_around.emplace(native, Stamp::of(native));
        }
    }
    ~Box()
    {
        for (const Target &folder : m_targets)
            ::closedir(folder.listing);
        ::close(m_archive.fd);
    }
    Box(const Box &) = delete;
    Box &operator=(const Box &) = delete;

    void put(const std::uint8_t *data, std::size_t size)
    {
        FUZZ_CHECK(::ftruncate(m_archive.fd, 0) == 0);
        FUZZ_CHECK(::pwrite(m_archive.fd, data, size, 0) == static_cast<ssize_t>(size));
    }

    // Each target holds plain files alone, which are removed for the next input; the targets
    // are the folders they were, the archive holds what was put, and nothing else changed.
    void checkAndEmpty(const std::uint8_t *data, std::size_t size)
    {
        for (const Target &folder : m_targets) {
            const Stamp now = Stamp::of(folder.path);
            FUZZ_CHECK(S_ISDIR(now.info.st_mode) && now.info.st_ino == folder.stamp.info.st_ino);
            ::rewinddir(folder.listing);
            const int fd = ::dirfd(folder.listing);
            while (const dirent *entry = ::readdir(folder.listing)) {
                if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                    continue;
                struct stat info
                {
                };
                FUZZ_CHECK(::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0);
                FUZZ_CHECK(S_ISREG(info.st_mode));
                FUZZ_CHECK(::unlinkat(fd, entry->d_name, 0) == 0);
            }
        }
        for (const auto &[path, stamp] : m_around)
            FUZZ_CHECK(Stamp::of(path) == stamp);
        FUZZ_CHECK(Stamp::of(m_archive.path).info.st_ino == m_archive.stamp.info.st_ino);
        m_readBack.resize(size + 1);
        FUZZ_CHECK(::pread(m_archive.fd, m_readBack.data(), m_readBack.size(), 0) ==
                   static_cast<ssize_t>(size));
        FUZZ_CHECK(std::equal(data, data + size, m_readBack.begin()));
    }

private:
    struct Target
    {
        QByteArray path;
        Stamp stamp;
        DIR *listing = nullptr;
    };
    struct Archive
    {
        QByteArray path;
        Stamp stamp;
        int fd = -1;
    };
    std::vector<Target> m_targets;
    Archive m_archive;
    std::map<QByteArray, Stamp> m_around;
    std::vector<std::uint8_t> m_readBack;
};

} // namespace

FUZZ_TARGET(zip_extract)
{
    static Box box;
    box.put(data, size);

    const ziparchive::Result listed = ziparchive::list(box.archive);
    ziparchive::test(box.archive);
    const ziparchive::Result all = ziparchive::extractAll(box.archive, box.target);
    FUZZ_CHECK(all.processed + all.skipped <= all.total);
    if (!listed.entries.empty())
        ziparchive::extractOne(box.archive, listed.entries.front().name, box.one);

    box.checkAndEmpty(data, size);
    return 0;
}
