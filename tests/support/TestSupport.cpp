/*
 * Lets tests read, write and compare files, set environment variables, and arrange accounts and
 * file systems that a plain temporary folder does not give. Trouble comes back through return
 * values such as false or nullopt, not as a test failure, so the caller can choose between
 * skipping and failing. The account helpers need opposite rights: the child of runUnprivileged
 * gives up root, while giveTo works only with it.
 */
#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

QString sourceDir()
{
    const char *dir = std::getenv("TARVOLA_SOURCE_DIR");
    return dir ? QString::fromLocal8Bit(dir) : QString();
}

QByteArray readFile(const QString &path)
{
    // A file that cannot be opened gives the same empty array as a file with no bytes.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QStringList tree(const QString &root)
{
    QStringList entries;
    // Hidden and System bring in dot files and dangling links, which would otherwise go unseen.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        if (info.isDir()) {
            entries << path + QStringLiteral(" folder");
            continue;
        }
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
        entries << path + u' ' + QString::fromLatin1(hash.toHex()) + u' ' +
                       info.lastModified().toString(Qt::ISODateWithMs);
    }
    // The iterator promises no order, so two lists can be compared only once sorted.
    entries.sort();
    return entries;
}

ScopedEnv::ScopedEnv(const char *name, const QString &value) : m_name(name)
{
    // Null means unset, which the empty m_old keeps apart from a variable set to an empty string.
    if (const char *old = std::getenv(name))
        m_old = QByteArray(old);
    ::setenv(name, value.toLocal8Bit().constData(), 1);
}

ScopedEnv::~ScopedEnv()
{
    if (m_old)
        ::setenv(m_name, m_old->constData(), 1);
    else
        ::unsetenv(m_name);
}

std::optional<int> runUnprivileged(const std::function<int()> &check)
{
    uid_t uid = ::getuid();
    gid_t gid = ::getgid();
    if (uid == 0) {
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody)
            return std::nullopt;
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
    }
    const pid_t pid = ::fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        // The group goes first: after setuid the process is no longer root and could not change
        // it.
        if (::getuid() == 0 && (::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(125);
        ::_exit(check());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return std::nullopt;
    // 125 is the child's sign that the switch failed, so check must not use it as a result of its
    // own.
    if (WEXITSTATUS(status) == 125)
        return std::nullopt;
    return WEXITSTATUS(status);
}

void openUpTo(const QString &path)
{
    const QString stop = QFileInfo(QDir::tempPath()).absoluteFilePath();
    QString current = QFileInfo(path).absoluteFilePath();
    // The slash keeps the temporary folder itself out: for /tmp/a/b, b and then a are opened and
    // the walk ends at /tmp.
    while (current.startsWith(stop + QLatin1Char('/'))) {
        struct stat st
        {
        };
        const QByteArray native = QFile::encodeName(current);
        // Bits are only added, and only to folders: mode 0700 becomes 0715.
        if (::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            ::chmod(native.constData(), st.st_mode | S_IXOTH | S_IXGRP | S_IROTH);
        current = QFileInfo(current).path();
    }
}

QString otherFileSystem()
{
    struct stat temporary
    {
    };
    if (::stat(QFile::encodeName(QDir::tempPath()).constData(), &temporary) != 0)
        return QDir::tempPath();
    for (const char *folder : {"/dev/shm", "/tmp", "/var/tmp"}) {
        struct stat other
        {
        };
        if (::stat(folder, &other) == 0 && S_ISDIR(other.st_mode) &&
            other.st_dev != temporary.st_dev && ::access(folder, W_OK | X_OK) == 0)
            return QString::fromLatin1(folder);
    }
    return QDir::tempPath();
}

namespace {

bool giveTo(const QString &path, uid_t uid, gid_t gid)
{
    if (::geteuid() != 0)
        return false;
    QStringList paths{path};
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    for (const QString &entry : paths) {
        // lchown changes a link itself, not its target, which may lie outside path. Entries done
        // before a failure keep their new owner.
        if (::lchown(QFile::encodeName(entry).constData(), uid, gid) != 0)
            return false;
    }
    return true;
}

} // namespace

bool giveToAnotherAccount(const QString &path)
{
    const passwd *nobody = ::getpwnam("nobody");
    return giveTo(path, nobody ? nobody->pw_uid : 65534, nobody ? nobody->pw_gid : 65534);
}

bool giveToAThirdAccount(const QString &path)
{
    const passwd *nobody = ::getpwnam("nobody");
    // With 65534 for nobody this gives 65533; the account need not exist, as lchown takes plain
    // numbers.
    const uid_t other = (nobody ? nobody->pw_uid : 65534) - 1;
    return giveTo(path, other, other);
}

} // namespace testsupport
