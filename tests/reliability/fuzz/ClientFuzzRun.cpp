/*
 * Keeps one client and its folder tree alive over many fuzz inputs, and puts back what an input
 * changed instead of building everything anew. prepare() comes before an input: it builds the tree
 * when needed, records a stamp of each entry as the baseline, and resets the settings and the
 * session. settle() comes after it: inotify tells which paths changed, and only those are compared
 * and restored. When events are lost or the tree's own folders change, the whole tree is walked.
 * Whatever cannot be put back clears m_ready, so that the next prepare() rebuilds.
 */
#include "tests/reliability/fuzz/ClientFuzzRun.h"

#include "client/base/ClientEnvironment.h"
#include "platform/files/FolderEntries.h"
#include "platform/zip/ZipArchive.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"
#include "tests/support/ClientSessionSettings.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

// The content of client/kdxclient.ini: rebuild() writes it, and restore() puts it back from the
// copy in m_made.
const QByteArray ClientFuzzRun::kSettingsBytes = "[Server]\r\nPassword=K=-:U=]YWCSOESGK6\r\n";

namespace {

// Version and clock are fixed, so that what the client derives from them is the same for the same
// input on any day.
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

// Members are initialised in the order the class declares them, not in the order of this list, so
// m_scratch must be declared ahead of m_top, and settings, boxes and session ahead of the objects
// built on them. m_top is opened with O_PATH: it serves as the base for the ...at() calls and
// cannot be read itself.
ClientFuzzRun::ClientFuzzRun()
    : m_folder(FuzzScratch::instance().folder() + QStringLiteral("/client")),
      m_scratch(QFile::encodeName(FuzzScratch::instance().folder()).toStdString()),
      m_top(::open(m_scratch.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      main(environment(m_folder), settings, boxes), zip(main, session)
{
    FUZZ_CHECK(m_top >= 0);
    // libzip draws on the crypto library, which frees a thread's share when the thread ends,
    // but not once its own clean-up at exit has run. Starting it before this object is made
    // puts that clean-up after this object's, which ends the zip engine's thread.
    const QString scratch = FuzzScratch::instance().folder();
    FUZZ_CHECK(FuzzScratch::instance().write(QStringLiteral("start.txt"), "start") &&
               ziparchive::create(scratch + QStringLiteral("/start.zip"),
                                  {scratch + QStringLiteral("/start.txt")})
                   .ok());
    // The baseline covers the whole scratch folder. Left here, these two files would become part
    // of it without a copy in m_made to restore them from.
    FUZZ_CHECK(QFile::remove(scratch + QStringLiteral("/start.zip")) &&
               QFile::remove(scratch + QStringLiteral("/start.txt")));
}

ClientSettings ClientFuzzRun::defaults() const
{
    ClientSettings s;
    clientsession::useFolders(s);
    // The folders named here, Meteo and TrvInBox, are among those rebuild() makes.
    s.DefaultPath[0] = {QStringLiteral("Meteo"), QStringLiteral("Meteo/"), QString()};
    s.DefaultPath[25] = {QStringLiteral("Corvell"), QStringLiteral("TrvInBox/"),
                         QStringLiteral("replace")};
    return s;
}

void ClientFuzzRun::prepare(const QList<Fixture> &fixtures)
{
    // Inputs with the same fixtures share one tree. It is built anew for the first input, for
    // other fixtures, and after something could not be put back.
    const bool rebuilt = !m_ready || fixtures != m_fixtures;
    if (rebuilt)
        rebuild(fixtures);
    // Every input finds the log folder as the first did, so the first's choice of log name is
    // what each would make again.
    const QString logName = rebuilt ? QString() : settings.LogFileName;
    // Replaces the settings whole, which is why the log name is taken out first and put back
    // after.
    settings = defaults();
    settings.LogFileName = logName;
    session = SessionState();
}

void ClientFuzzRun::rebuild(const QList<Fixture> &fixtures)
{
    const FuzzScratch &scratch = FuzzScratch::instance();
    // Fixtures may lie outside the client folder, where the removal below does not reach them. An
    // input may have removed one already, so the result is not checked.
    for (const Fixture &fixture : m_fixtures)
        QFile::remove(scratch.folder() + QLatin1Char('/') + fixture.path);
    // This also succeeds when the folder does not exist yet, as on the first call.
    FUZZ_CHECK(QDir(m_folder).removeRecursively());
    // The log folders are there as after a first session: making them is no part of a reader.
    for (const char *sub :
         {"In", "In/temp", "Out", "Task", "Temp", "Meteo", "TrvInBox", "log", "In/log", "Out/log"})
        FUZZ_CHECK(QDir().mkpath(path(QLatin1String(sub))));
    m_made.clear();
    // Writes a file and keeps its bytes under the same relative path. restore() can only bring
    // back files that are kept here.
    const auto make = [&](const QString &name, const QByteArray &bytes) {
        FUZZ_CHECK(scratch.write(name, bytes));
        m_made[name.toStdString()] = bytes;
    };
    make(QStringLiteral("client/kdxclient.ini"), kSettingsBytes);
    for (const Fixture &fixture : fixtures)
        make(fixture.path, fixture.bytes);
    m_fixtures = fixtures;
    // The order counts: the walk must see all the files made above, watch() takes its folders from
    // the baseline, and watching only now keeps the building itself out of the reported changes.
    m_baseline = walk();
    watch();
    m_ready = true;
}

namespace {

long long nanoseconds(const timespec &time)
{
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

// Compares plain text, not path parts: the prefix "client/log" also covers "client/login.txt".
// Ending a prefix with a slash limits it to the folder's content. An empty list matches nothing.
bool startsWithAny(const std::string &path, const std::vector<std::string> &prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const std::string &prefix) { return path.starts_with(prefix); });
}

// Removes the folder's entries, and those of its subfolders, links not followed.
bool emptyFolder(int dir)
{
    bool emptied = true;
    files::eachEntry(dir, [&](const char *name, unsigned char) {
        struct stat info
        {
        };
        // The entry itself is examined, so a link to a folder is not taken for a folder: it goes
        // to the branch below, and only the link is removed.
        if (::fstatat(dir, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)) {
            const int below = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // The earlier result stands last, so that one failure does not keep the later entries
            // from being removed.
            emptied = below >= 0 && emptyFolder(below) && emptied;
            if (below >= 0)
                ::close(below);
            emptied = ::unlinkat(dir, name, AT_REMOVEDIR) == 0 && emptied;
        } else {
            emptied = ::unlinkat(dir, name, 0) == 0 && emptied;
        }
    });
    return emptied;
}

} // namespace

// Size and times are left unset for a folder. The target of a link is not known here, and the
// callers add it.
ClientFuzzRun::Stamp ClientFuzzRun::stampFrom(const struct stat &info)
{
    Stamp stamp;
    stamp.mode = info.st_mode;
    stamp.inode = info.st_ino;
    if (!S_ISDIR(info.st_mode)) {
        stamp.size = info.st_size;
        stamp.modified = nanoseconds(info.st_mtim);
        // The change time shows a write even if the input set the modification time back, since a
        // program cannot set it directly.
        stamp.changed = nanoseconds(info.st_ctim);
    }
    return stamp;
}

// Gives nothing when the entry does not exist or cannot be examined. Links are described
// themselves, not what they point to.
std::optional<ClientFuzzRun::Stamp> ClientFuzzRun::stampAt(const std::string &relative) const
{
    struct stat info
    {
    };
    if (::fstatat(m_top, relative.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    Stamp stamp = stampFrom(info);
    if (S_ISLNK(info.st_mode)) {
        char target[4096];
        // readlinkat adds no closing zero, so the length it returns decides. On failure it is -1
        // and the target stays empty.
        const ssize_t n = ::readlinkat(m_top, relative.c_str(), target, sizeof target);
        stamp.link.assign(target, n > 0 ? static_cast<size_t>(n) : 0);
    }
    return stamp;
}

// Plain system calls into a buffer of its own: Qt's directory classes, and opendir's buffer,
// cost more than the readers under the sanitizers.
ClientFuzzRun::Tree ClientFuzzRun::walk(const std::string &top) const
{
    Tree tree;
    // Folders still to be read, as paths relative to the scratch folder. A list of its own takes
    // the place of recursion, and the top itself gets no entry in the tree.
    std::vector<std::string> folders{top};
    while (!folders.empty()) {
        const std::string below = std::move(folders.back());
        folders.pop_back();
        const int dir = ::openat(m_top, below.empty() ? "." : below.c_str(),
                                 O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A folder that cannot be opened keeps its own stamp, taken while its parent was read, but
        // adds no entries.
        if (dir < 0)
            continue;
        files::eachEntry(dir, [&](const char *name, unsigned char) {
            struct stat info
            {
            };
            if (::fstatat(dir, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                return;
            // Entries at the very top get no leading slash: "client", then "client/Out". The
            // baseline and the watched paths use the same form.
            const std::string relative = below.empty() ? name : below + '/' + name;
            Stamp stamp = stampFrom(info);
            if (S_ISDIR(info.st_mode))
                folders.push_back(relative);
            if (S_ISLNK(info.st_mode)) {
                char target[4096];
                const ssize_t n = ::readlinkat(dir, name, target, sizeof target);
                stamp.link.assign(target, n > 0 ? static_cast<size_t>(n) : 0);
            }
            tree.emplace(relative, std::move(stamp));
        });
        ::close(dir);
    }
    return tree;
}

bool ClientFuzzRun::write(const char *relative, const QByteArray &bytes) const
{
    return FuzzScratch::replace(m_top, relative, bytes);
}

// A folder changes its times with every entry made or removed in it; those entries are seen
// themselves.
bool ClientFuzzRun::same(const Stamp &now, const Stamp &then)
{
    // The inode matters: a folder removed and made again under the same name is a different one,
    // and the watch on the old one is gone.
    if (S_ISDIR(then.mode))
        return now.mode == then.mode && now.inode == then.inode;
    return now == then;
}

void ClientFuzzRun::watch()
{
    // Closing the old descriptor drops its watches and any events still waiting in it.
    if (m_notify >= 0)
        ::close(m_notify);
    m_watched.clear();
    m_changes = 0;
    m_lost = false;
    // Non-blocking, so that readChanges() can read until the queue is empty and then stop instead
    // of waiting.
    m_notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    FUZZ_CHECK(m_notify >= 0);
    constexpr uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM |
                                  IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_DONT_FOLLOW |
                                  IN_ONLYDIR;
    const auto add = [&](const std::string &relative) {
        const std::string full = relative.empty() ? m_scratch : m_scratch + '/' + relative;
        const int watched = ::inotify_add_watch(m_notify, full.c_str(), kChanges);
        FUZZ_CHECK(watched >= 0);
        // An event carries only this number and the entry's name, so the folder's path has to be
        // found through it.
        m_watched[watched] = relative;
    };
    add(std::string());
    // inotify does not look into subfolders, so each folder of the baseline needs a watch of its
    // own.
    for (const auto &[relative, stamp] : m_baseline) {
        if (S_ISDIR(stamp.mode))
            add(relative);
    }
}

void ClientFuzzRun::readChanges()
{
    // The list is emptied only when changedPaths() has handed it out. Until then readings add up,
    // so what filesChangedBelow() reads in the middle of an input is still there for settle().
    if (std::exchange(m_fresh, false)) {
        m_changes = 0;
        m_lost = false;
    }
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(m_notify, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // Events vary in length: a fixed head and then len bytes of name. The step is taken
            // before any continue, or the loop would stay on the same event.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // A lost event or a watched folder gone or moved: only a full comparison tells.
            if (event->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                m_lost = true;
                continue;
            }
            const auto folder = m_watched.find(event->wd);
            if (folder == m_watched.end()) {
                m_lost = true;
                continue;
            }
            // A file written a line at a time reports every line: a path told again at once is
            // kept once, and the strings keep their room from one input to the next.
            if (m_changes == m_changed.size())
                m_changed.emplace_back();
            // Only the first m_changes entries are valid, and those after them are left from
            // earlier inputs. If the path equals the one before, the count stays and the next
            // event overwrites this slot.
            std::string &path = m_changed[m_changes];
            path = folder->second;
            // An event about the watched folder itself has no name, and the path is then the
            // folder's own.
            if (event->len > 0 && event->name[0] != '\0') {
                if (!path.empty())
                    path += '/';
                path += event->name;
            }
            if (m_changes == 0 || m_changed[m_changes - 1] != path)
                ++m_changes;
        }
    }
}

// Returns pointers into m_changed, sorted and each path once. They hold only until readChanges()
// runs again. Changes told as a, b, a leave two paths.
ClientFuzzRun::Paths ClientFuzzRun::sortedChanges() const
{
    Paths paths;
    paths.reserve(m_changes);
    for (size_t i = 0; i < m_changes; ++i)
        paths.push_back(&m_changed[i]);
    const auto less = [](const std::string *a, const std::string *b) { return *a < *b; };
    const auto same = [](const std::string *a, const std::string *b) { return *a == *b; };
    std::sort(paths.begin(), paths.end(), less);
    paths.erase(std::unique(paths.begin(), paths.end(), same), paths.end());
    return paths;
}

std::optional<ClientFuzzRun::Paths> ClientFuzzRun::changedPaths()
{
    readChanges();
    // Marks the list as handed out. It is not cleared here because the caller still uses the
    // pointers into it.
    m_fresh = true;
    if (m_lost)
        return std::nullopt;
    return sortedChanges();
}

// Gives the full paths of files an input made or changed below a folder. It can be called while
// the input is still being handled, as it leaves the changes in place for settle().
QStringList ClientFuzzRun::filesChangedBelow(const std::string &relative)
{
    readChanges();
    std::vector<std::string> found;
    const auto filesIn = [&](const std::string &folder) {
        for (const auto &[path, stamp] : walk(folder)) {
            if (S_ISREG(stamp.mode))
                found.push_back(path);
        }
    };
    if (m_lost) {
        // Without a full list of events all the regular files below the folder are given, changed
        // or not.
        filesIn(relative);
    } else {
        // With the slash, "client/Out" does not also take in "client/Outer".
        const std::string prefix = relative + '/';
        for (const std::string *path : sortedChanges()) {
            if (!path->starts_with(prefix))
                continue;
            // A path that is gone by now has no stamp and is left out.
            const auto stamp = stampAt(*path);
            // A folder the input made is not watched: its files are all its own.
            if (stamp && S_ISDIR(stamp->mode) && !m_baseline.contains(*path))
                filesIn(*path);
            else if (stamp && S_ISREG(stamp->mode))
                found.push_back(*path);
        }
    }
    QStringList files;
    for (const std::string &path : found)
        files << QFile::decodeName(QByteArray::fromStdString(m_scratch + '/' + path));
    return files;
}

// Puts one entry of the baseline back and renews its stamp. It succeeds only for folders and for
// files whose bytes are in m_made, so a link gives false.
bool ClientFuzzRun::restore(const std::string &relative, Stamp &then)
{
    const char *path = relative.c_str();
    const auto made = m_made.find(relative);
    const auto now = stampAt(relative);
    bool restored = false;
    if (S_ISDIR(then.mode))
        restored = (now && S_ISDIR(now->mode)) || ::mkdirat(m_top, path, then.mode & 07777) == 0;
    else if (S_ISREG(then.mode) && made != m_made.end())
        restored = FuzzScratch::replace(m_top, path, made->second);
    // mkdirat's mode is cut by the umask, and an input may have changed the mode of a folder that
    // still exists, so the mode is set in either case.
    restored = restored && ::fchmodat(m_top, path, then.mode & 07777, 0) == 0;
    const auto after = restored ? stampAt(relative) : std::nullopt;
    if (!after)
        return false;
    // A file put back has new times and may have a new inode. Without the new stamp the next
    // comparison would take it for changed.
    then = *after;
    return true;
}

void ClientFuzzRun::remove(const std::string &relative, mode_t mode)
{
    const char *path = relative.c_str();
    bool removed = false;
    if (S_ISDIR(mode)) {
        const int dir = ::openat(m_top, path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        removed = dir >= 0 && emptyFolder(dir);
        if (dir >= 0)
            ::close(dir);
        // The folder's removal is tried even if emptying it failed, and an earlier failure still
        // counts in the result.
        removed = ::unlinkat(m_top, path, AT_REMOVEDIR) == 0 && removed;
    } else {
        removed = ::unlinkat(m_top, path, 0) == 0;
    }
    if (!removed)
        m_ready = false;
}

// Undoes what the last input did, and tells whether all of it lay below the given prefixes.
// Changes outside them are put back as well; they only make the result false.
bool ClientFuzzRun::settle(const QStringList &itsOwn)
{
    // The list is seldom a new one, so its converted form is kept from call to call.
    if (itsOwn != m_ownTexts) {
        m_ownTexts = itsOwn;
        m_own.clear();
        for (const QString &text : itsOwn)
            m_own.push_back(text.toStdString());
    }
    const std::vector<std::string> &own = m_own;
    const auto isOwn = [&](const std::string &path) { return startsWithAny(path, own); };
    const auto changed = changedPaths();
    if (!changed)
        return settleAll(own);
    bool kept = true;
    // What the kernel saw change is compared as it is now; the rest is as it was.
    for (auto it = changed->rbegin(); it != changed->rend(); ++it) {
        // The paths come in reverse order, so what lies in a folder is handled before the folder:
        // "a/b" sorts after "a".
        const std::string &relative = **it;
        const auto now = stampAt(relative);
        const auto then = m_baseline.find(relative);
        if (then == m_baseline.end()) {
            // An entry made and removed again by the same input leaves nothing behind, and is not
            // held against it.
            if (now) {
                kept = kept && isOwn(relative);
                remove(relative, now->mode);
            }
            continue;
        }
        if (now && same(*now, then->second))
            continue;
        // A folder or link of the tree itself changed: every entry is compared.
        if (S_ISLNK(then->second.mode) || S_ISDIR(then->second.mode))
            return settleAll(own) && kept;
        kept = kept && isOwn(relative);
        // An entry of another kind now has the file's name, such as a folder, and must go before
        // the file can be written there.
        if (now && (now->mode & S_IFMT) != (then->second.mode & S_IFMT))
            remove(relative, now->mode);
        if (!restore(relative, then->second))
            m_ready = false;
    }
    // What putting back did is no change of the next input's.
    changedPaths();
    return kept;
}

// Compares the whole tree in two passes: the first removes what is new or has changed its kind,
// the second puts back what is missing or different.
bool ClientFuzzRun::settleAll(const std::vector<std::string> &own)
{
    const auto isOwn = [&](const std::string &path) { return startsWithAny(path, own); };
    bool kept = true;
    const Tree now = walk();
    // Deepest first, so that a folder is empty when its turn comes.
    for (auto it = now.rbegin(); it != now.rend(); ++it) {
        const auto &[relative, stamp] = *it;
        const auto then = m_baseline.find(relative);
        // An entry of the baseline that is still of its kind stays for now; the second pass
        // compares it in full.
        if (then != m_baseline.end() && (then->second.mode & S_IFMT) == (stamp.mode & S_IFMT))
            continue;
        kept = kept && isOwn(relative);
        if (::unlinkat(m_top, relative.c_str(), S_ISDIR(stamp.mode) ? AT_REMOVEDIR : 0) != 0)
            m_ready = false;
    }
    // In ascending order a folder comes before its content, so a missing folder exists again when
    // its files are written.
    for (auto &[relative, then] : m_baseline) {
        const auto found = now.find(relative);
        if (found != now.end() && same(found->second, then))
            continue;
        kept = kept && isOwn(relative);
        if (!restore(relative, then))
            m_ready = false;
    }
    // A folder made anew has no watch, and the removals above have queued events of their own.
    // Starting over settles both and clears m_lost.
    watch();
    return kept;
}
