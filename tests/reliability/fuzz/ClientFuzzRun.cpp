#include "tests/reliability/fuzz/ClientFuzzRun.h"

#include "client/base/ClientEnvironment.h"
#include "platform/zip/ZipArchive.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"
#include "tests/support/ClientSessionSettings.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

const QByteArray ClientFuzzRun::kSettingsBytes = "[Server]\r\nPassword=K=-:U=]YWCSOESGK6\r\n";

namespace {

ClientEnvironment environment(const QString &folder)
{
    ClientEnvironment env;
    env.ProgramFolder = folder;
    env.VersionMajor = 2;
    env.VersionMinor = 1;
    env.VersionRevision = 4;
    env.Clock = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 3, 7)); };
    return env;
}

} // namespace

ClientFuzzRun &ClientFuzzRun::instance()
{
    static ClientFuzzRun run;
    return run;
}

ClientFuzzRun::ClientFuzzRun()
    : m_folder(FuzzScratch::instance().folder() + QStringLiteral("/client")),
      m_scratch(QFile::encodeName(FuzzScratch::instance().folder()).toStdString()),
      main(environment(m_folder), settings, boxes), zip(main, session)
{
    // libzip draws on the crypto library, which frees a thread's share when the thread ends,
    // but not once its own clean-up at exit has run. Starting it before this object is made
    // puts that clean-up after this object's, which ends the zip engine's thread.
    const QString scratch = FuzzScratch::instance().folder();
    FUZZ_CHECK(FuzzScratch::instance().write(QStringLiteral("start.txt"), "start") &&
               ziparchive::create(scratch + QStringLiteral("/start.zip"),
                                  {scratch + QStringLiteral("/start.txt")})
                   .ok());
    FUZZ_CHECK(QFile::remove(scratch + QStringLiteral("/start.zip")) &&
               QFile::remove(scratch + QStringLiteral("/start.txt")));
}

ClientSettings ClientFuzzRun::defaults() const
{
    ClientSettings s;
    clientsession::useFolders(s);
    s.DefaultPath[0] = {QStringLiteral("Meteo"), QStringLiteral("Meteo/"), QString()};
    s.DefaultPath[25] = {QStringLiteral("Corvell"), QStringLiteral("TrvInBox/"),
                         QStringLiteral("replace")};
    return s;
}

void ClientFuzzRun::prepare(const QList<Fixture> &fixtures)
{
    if (!m_ready || fixtures != m_fixtures)
        rebuild(fixtures);
    settings = defaults();
    session = SessionState();
}

void ClientFuzzRun::rebuild(const QList<Fixture> &fixtures)
{
    const FuzzScratch &scratch = FuzzScratch::instance();
    for (const Fixture &fixture : m_fixtures)
        QFile::remove(scratch.folder() + QLatin1Char('/') + fixture.path);
    FUZZ_CHECK(QDir(m_folder).removeRecursively());
    // The log folders are there as after a first session: making them is no part of a reader.
    for (const char *sub :
         {"In", "Out", "Task", "Temp", "Meteo", "TrvInBox", "log", "In/log", "Out/log"})
        FUZZ_CHECK(QDir().mkpath(path(QLatin1String(sub))));
    m_made.clear();
    const auto make = [&](const QString &name, const QByteArray &bytes) {
        FUZZ_CHECK(scratch.write(name, bytes));
        m_made[name.toStdString()] = bytes;
    };
    make(QStringLiteral("client/kdxclient.ini"), kSettingsBytes);
    for (const Fixture &fixture : fixtures)
        make(fixture.path, fixture.bytes);
    m_fixtures = fixtures;
    m_baseline = walk();
    m_ready = true;
}

namespace {

bool stampOf(const std::string &path, struct stat &info)
{
    return ::lstat(path.c_str(), &info) == 0;
}

long long nanoseconds(const timespec &time)
{
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

bool writeAll(const std::string &path, const QByteArray &bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) ==
                         static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && written;
}

} // namespace

// Plain system calls into a buffer of its own: Qt's directory classes, and opendir's buffer,
// cost more than the readers under the sanitizers.
ClientFuzzRun::Tree ClientFuzzRun::walk() const
{
    Tree tree;
    std::vector<std::string> folders{std::string()};
    while (!folders.empty()) {
        const std::string below = std::move(folders.back());
        folders.pop_back();
        const std::string full = below.empty() ? m_scratch : m_scratch + '/' + below;
        const int dir = ::open(full.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0)
            continue;
        alignas(8) char buffer[8192];
        for (;;) {
            const long got = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (long at = 0; at < got;) {
                const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
                at += entry->d_reclen;
                const char *name = entry->d_name;
                if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                    continue;
                struct stat info
                {
                };
                if (::fstatat(dir, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                const std::string relative = below.empty() ? name : below + '/' + name;
                Stamp stamp;
                stamp.mode = info.st_mode;
                stamp.inode = info.st_ino;
                if (S_ISDIR(info.st_mode)) {
                    folders.push_back(relative);
                } else {
                    stamp.size = info.st_size;
                    stamp.modified = nanoseconds(info.st_mtim);
                    stamp.changed = nanoseconds(info.st_ctim);
                }
                if (S_ISLNK(info.st_mode)) {
                    char target[4096];
                    const ssize_t n = ::readlinkat(dir, name, target, sizeof target);
                    stamp.link.assign(target, n > 0 ? static_cast<size_t>(n) : 0);
                }
                tree.emplace(relative, std::move(stamp));
            }
        }
        ::close(dir);
    }
    return tree;
}

// A folder changes its times with every entry made or removed in it; those entries are seen
// themselves.
bool ClientFuzzRun::same(const Stamp &now, const Stamp &then)
{
    if (S_ISDIR(then.mode))
        return now.mode == then.mode && now.inode == then.inode;
    return now == then;
}

bool ClientFuzzRun::settle(const QStringList &itsOwn)
{
    std::vector<std::string> own;
    for (const QString &text : itsOwn)
        own.push_back(text.toStdString());
    const auto isOwn = [&](const std::string &path) {
        return std::any_of(own.begin(), own.end(),
                           [&](const std::string &prefix) { return path.starts_with(prefix); });
    };
    bool kept = true;
    const Tree now = walk();
    // Deepest first, so that a folder is empty when its turn comes.
    for (auto it = now.rbegin(); it != now.rend(); ++it) {
        const auto &[relative, stamp] = *it;
        const auto then = m_baseline.find(relative);
        if (then != m_baseline.end() && (then->second.mode & S_IFMT) == (stamp.mode & S_IFMT))
            continue;
        kept = kept && isOwn(relative);
        const std::string full = m_scratch + '/' + relative;
        if ((S_ISDIR(stamp.mode) ? ::rmdir(full.c_str()) : ::unlink(full.c_str())) != 0)
            m_ready = false;
    }
    for (auto &[relative, then] : m_baseline) {
        const auto found = now.find(relative);
        if (found != now.end() && same(found->second, then))
            continue;
        kept = kept && isOwn(relative);
        const std::string full = m_scratch + '/' + relative;
        const bool present =
            found != now.end() && (found->second.mode & S_IFMT) == (then.mode & S_IFMT);
        const auto made = m_made.find(relative);
        bool restored = false;
        if (S_ISDIR(then.mode))
            restored = present || ::mkdir(full.c_str(), then.mode & 07777) == 0;
        else if (S_ISREG(then.mode) && made != m_made.end())
            restored = writeAll(full, made->second);
        restored = restored && ::chmod(full.c_str(), then.mode & 07777) == 0;
        struct stat info
        {
        };
        if (!restored || !stampOf(full, info)) {
            // Made anew before the next input.
            m_ready = false;
            continue;
        }
        then.mode = info.st_mode;
        then.inode = info.st_ino;
        if (!S_ISDIR(info.st_mode)) {
            then.size = info.st_size;
            then.modified = nanoseconds(info.st_mtim);
            then.changed = nanoseconds(info.st_ctim);
        }
    }
    return kept;
}
