/*
 * Keeps dial-up entries as plain files in one folder and looks at that folder afresh on each call,
 * so what another program changed there is seen. A name has to pass isValidName before it becomes
 * part of a path. A new user name takes a read of the options, an edit by peeroptions and a
 * replacement of the whole file. Removing and renaming change the file first and touch the secret
 * store only once that has succeeded.
 */
#include "platform/dialup/PeerPhonebook.h"

#include "platform/dialup/DialupError.h"
#include "platform/dialup/PeerOptions.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileHelpers.h"
#include "platform/secret/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace dialup;

namespace {

constexpr int kMaxNameLength = 256;

// errno has to be handed in before another call can change it; a code without a case of its own,
// such as ENOSPC, becomes CannotWritePhonebook.
int writeFailure(int errnoValue)
{
    switch (errnoValue) {
    case EACCES:
    case EPERM:
    case EROFS:
        return AccessDenied;
    case EEXIST:
        return AlreadyExists;
    case ENOENT:
        return EntryNotFound;
    default:
        return CannotWritePhonebook;
    }
}

// A name pppd finds as a peer and that no program takes for an option or a hidden file.
bool isValidName(const QString &name)
{
    if (!files::isPlainFileName(name) || name.size() > kMaxNameLength || name.trimmed().isEmpty() ||
        name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('-')))
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

} // namespace

PeerPhonebook::PeerPhonebook(QString folder, SecretStore *passwords)
    : m_folder(std::move(folder)), m_passwords(passwords)
{
}

int PeerPhonebook::entries(QStringList *names) const
{
    names->clear();
    const QFileInfo info(m_folder);
    if (!info.exists())
        return NoError;
    if (!info.isDir() || !info.isReadable())
        return CannotOpenPhonebook;
    const QFileInfoList found =
        QDir(m_folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &file : found) {
        if (isValidName(file.fileName()))
            names->append(file.fileName());
    }
    // The folder is read unsorted and may hold names that differ only in case; comparing those by
    // code units gives them a fixed order, "Home" before "home".
    std::sort(names->begin(), names->end(), [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return NoError;
}

bool PeerPhonebook::isEntry(const QString &name) const
{
    if (!isValidName(name))
        return false;
    // isFile follows links, so a link to a plain file is an entry and a dangling one is not.
    const QFileInfo info(path(name));
    return info.isFile();
}

int PeerPhonebook::validateName(const QString &name, const QString &renamed) const
{
    if (!isValidName(name))
        return InvalidName;
    QStringList names;
    entries(&names);
    for (const QString &existing : names) {
        // With "Home" in the folder, a new "home" is refused, but renaming "Home" to "home"
        // passes, as the entry then meets only itself.
        if (existing != renamed && existing.compare(name, Qt::CaseInsensitive) == 0)
            return AlreadyExists;
    }
    return NoError;
}

int PeerPhonebook::readOptions(const QString &name, QByteArray *options) const
{
    if (!isEntry(name))
        return EntryNotFound;
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
        return file.error() == QFileDevice::PermissionsError ? AccessDenied : CannotOpenPhonebook;
    *options = file.readAll();
    return NoError;
}

int PeerPhonebook::writeOptions(const QString &name, const QByteArray &options)
{
    // saveAtomically makes a file that is missing, so without this check a write to an unknown
    // name would add an entry.
    if (!isEntry(name))
        return EntryNotFound;
    QString error;
    if (files::saveAtomically(path(name), options, &error))
        return NoError;
    return QFileInfo(m_folder).isWritable() ? CannotWritePhonebook : AccessDenied;
}

int PeerPhonebook::readDialParams(const QString &name, DialParams *params) const
{
    QByteArray options;
    if (const int failure = readOptions(name, &options))
        return failure;
    params->userName = peeroptions::userName(options);
    // Cleared first, so that params used for an earlier entry cannot carry its password over to
    // this one.
    params->password.clear();
    if (m_passwords) {
        // A store that cannot be read holds no password for the dial: the user is asked.
        if (const auto stored = m_passwords->lookup(name))
            params->password = *stored;
    }
    return NoError;
}

int PeerPhonebook::setUserName(const QString &name, const QString &userName)
{
    QByteArray options;
    if (const int failure = readOptions(name, &options))
        return failure;
    // A name already in force leaves the file as its owner wrote it.
    if (peeroptions::userName(options) == userName)
        return NoError;
    const auto changed = peeroptions::withUserName(options, userName);
    if (!changed)
        return InvalidName;
    return writeOptions(name, *changed);
}

int PeerPhonebook::setPassword(const QString &name, const QString &password)
{
    if (!isEntry(name))
        return EntryNotFound;
    // Without a store there is nothing to remove, so an empty password succeeds, while one to be
    // kept cannot be.
    if (!m_passwords)
        return password.isEmpty() ? NoError : NotSupported;
    return m_passwords->store(name, password) ? NoError : CannotWritePhonebook;
}

int PeerPhonebook::create(const QString &name, const QByteArray &options)
{
    if (const int invalid = validateName(name))
        return invalid;
    if (!QFileInfo(m_folder).isDir() && !QDir().mkpath(m_folder))
        return writeFailure(errno);
    const QByteArray native = QFile::encodeName(path(name));
    // O_EXCL makes the kernel refuse a file of this name laid in since validateName looked; it is
    // reported as AlreadyExists and left untouched.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
    if (fd < 0)
        return writeFailure(errno);
    qsizetype done = 0;
    int failure = NoError;
    while (done < options.size()) {
        const ssize_t n =
            ::write(fd, options.constData() + done, static_cast<size_t>(options.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failure = writeFailure(errno);
            break;
        }
        // A write may take only part: of 1000 bytes with 600 taken, the next round starts at 600
        // and asks for 400.
        done += n;
    }
    ::close(fd);
    // A half-written file would be listed as an entry and block the next attempt with
    // AlreadyExists.
    if (failure != NoError)
        ::unlink(native.constData());
    return failure;
}

int PeerPhonebook::remove(const QString &name)
{
    if (!isEntry(name))
        return EntryNotFound;
    if (::unlink(QFile::encodeName(path(name)).constData()) != 0)
        return writeFailure(errno);
    if (m_passwords)
        m_passwords->store(name, QString());
    return NoError;
}

int PeerPhonebook::rename(const QString &from, const QString &to)
{
    if (!isEntry(from))
        return EntryNotFound;
    if (const int invalid = validateName(to, from))
        return invalid;
    const QByteArray source = QFile::encodeName(path(from));
    const QByteArray target = QFile::encodeName(path(to));
    // RENAME_NOREPLACE keeps an entry that took the new name meanwhile. It also ends a rename to
    // the same name here with EEXIST, before the steps below could store the password and then
    // erase it under that one name.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) !=
        0)
        return writeFailure(errno);
    if (m_passwords) {
        const auto password = m_passwords->lookup(from);
        // The old copy is erased only after the new one is stored, so a store that refuses does
        // not lose the password.
        if (password && !password->isEmpty() && m_passwords->store(to, *password))
            m_passwords->store(from, QString());
    }
    return NoError;
}
