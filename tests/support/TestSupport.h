#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace testsupport {

// The project's source folder (for committed test inputs).
QString sourceDir();

QByteArray readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &bytes);

// Every folder below root, and every file with its bytes' hash and modification time, sorted:
// equal before and after a run that made, removed or changed nothing there.
QStringList tree(const QString &root);

// Makes locale the one the program takes for the system's for the life of the object.
class ScopedLocale
{
public:
    explicit ScopedLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_saved); }
    ScopedLocale(const ScopedLocale &) = delete;
    ScopedLocale &operator=(const ScopedLocale &) = delete;

private:
    QLocale m_saved;
};

// Sets an environment variable for the life of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QString &value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_old;
};

// Runs check in a child process as an unprivileged user (root ignores file modes) and gives its
// exit code; nothing when this process is root and no unprivileged user can be switched to.
// Not root: runs check in a child as this user.
std::optional<int> runUnprivileged(const std::function<int()> &check);

// Makes path and its parents below the temporary folder traversable by others, so that an
// unprivileged child reaches it.
void openUpTo(const QString &path);

// A folder on another file system than the temporary folder's, for the tests of what a move or
// copy across file systems does: /dev/shm, or /tmp or /var/tmp where the temporary folder is in
// memory itself. Where the machine has none it is the temporary folder itself, which the
// caller tells by its device, as it must anyway.
QString otherFileSystem();

// Gives path and everything below it to an account other than this process's ("nobody"), as an
// installation made by another account has it. Only root can: false otherwise, or when a change
// failed.
bool giveToAnotherAccount(const QString &path);
// The same for an account that is neither this process's nor that one.
bool giveToAThirdAccount(const QString &path);
// Why a test that needs giveToAnotherAccount is skipped.
inline constexpr char kNeedsRootToGiveAway[] =
    "needs root to give a folder to another account";

} // namespace testsupport
