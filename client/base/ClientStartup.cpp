#include "client/base/ClientStartup.h"

#include "client/base/ClientText.h"
#include "client/base/MessageBoxes.h"
#include "client/base/clsHPX_RegistryINI.h"
#include "client/base/modMain.h"
#include "platform/files/AccountStore.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Descriptor.h"
#include "platform/files/DiskCalls.h"
#include "platform/files/FileHelpers.h"
#include "platform/files/NativePath.h"

#include <QDir>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isNetworkPath(const QString &path)
{
    return path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//"));
}

} // namespace

QString ClientStartup::ProgramFolder() const
{
    const QString folder = m_main.Environment().ProgramFolder;
    if (!isNetworkPath(folder))
        return folder;
    // A share that no mount holds keeps its own name: an empty folder would register nothing
    // that TRV could start.
    const QString mounted = m_main.GetDriveFromUNC(folder);
    return mounted.isEmpty() ? folder : mounted;
}

void ClientStartup::RegisterAppPaths(const QString &programFolder,
                                     const QString &registryPath) const
{
    const ClientEnvironment &env = m_main.Environment();
    clsHPX_RegistryINI store(env.ProgramFolder, env.ProgramName, registryPath);
    store.SetUseRegistry(true);
    store.SethKey(clsHPX_RegistryINI::HKEY_LOCAL_MACHINE);
    store.SetSubKey(QLatin1String(AppPathsKey));
    store.SetSection(QLatin1String(AppPathsName));
    store.SetValue(QStringLiteral("path"), programFolder);
    // The program file itself: on Linux its name has no extension.
    store.SetValue(QString(), programFolder + QLatin1Char('/') + env.ProgramName);
}

QString ClientStartup::FilesFolder() const
{
    const AccountStore &store = m_main.Environment().Store();
    if (!store.Separate())
        return ProgramFolder();
    return store.Make() ? store.Folder() : QString();
}

QString ClientStartup::StoreRefusal() const
{
    return m_main.Environment().Store().Refusal();
}

namespace {

// The program folder's outbox, opened from the program folder down, level by level, without
// following a link: in a folder writable for all, another account may lay a link there to a
// folder of this account's, whose files would then be sent and removed. Every level must be
// this account's or the program folder's owner's (root's, made writable for all).
struct ProgramOutbox
{
    files::Descriptor folder; // open only when it may be looked through
    QString path;             // as it is spelt on disk, for the log
    QString refusal;          // why it is not, when it is there
};

ProgramOutbox openProgramOutbox(const QString &programFolder, const QStringList &parts)
{
    ProgramOutbox outbox;
    outbox.path = programFolder;
    files::Descriptor level(
        ::open(files::NativePath(programFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info
    {
    };
    int failure = level && ::fstat(level.get(), &info) == 0 ? 0 : errno;
    const uid_t installer = info.st_uid;
    const uid_t account = ::geteuid();
    for (qsizetype at = 0; failure == 0 && at < parts.size(); ++at) {
        const auto name = files::findEntryAt(level.get(), parts[at]);
        // No outbox, so nothing waits in it.
        if (!name)
            return outbox;
        outbox.path += QLatin1Char('/') + *name;
        files::Descriptor next(::openat(level.get(), QFile::encodeName(*name).constData(),
                                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        failure = next && ::fstat(next.get(), &info) == 0 ? 0 : errno;
        if (failure == ENOENT)
            return outbox;
        if (failure == ELOOP || failure == ENOTDIR) {
            outbox.refusal =
                outbox.path + QStringLiteral(" is geen map maar een koppeling of bestand");
            return outbox;
        }
        if (failure == 0 && info.st_uid != account && info.st_uid != installer) {
            outbox.refusal = outbox.path + QStringLiteral(" is van een ander account");
            return outbox;
        }
        level = std::move(next);
    }
    if (failure != 0)
        outbox.refusal = outbox.path + QStringLiteral(" kan niet worden geopend (") +
                         ClientError::FromErrno(failure, outbox.path).Description + u')';
    else
        outbox.folder = std::move(level);
    return outbox;
}

// The names in the open folder but "." and "..", in its own order.
std::optional<QByteArrayList> entryNamesAt(int folder)
{
    // The listing closes its own handle; folder stays open.
    files::Descriptor listed(::dup(folder));
    DIR *entries = listed ? ::fdopendir(listed.get()) : nullptr;
    if (!entries)
        return std::nullopt;
    listed.release();
    QByteArrayList names;
    while (const dirent *entry = ::readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names << QByteArray(entry->d_name);
    }
    ::closedir(entries);
    return names;
}

struct NotCarried
{
    QString why;
    bool inBoth = false; // the copy stays beside the original
};

// The message file name, the account's own, in the open outbox fromDir (spelt from), copied whole
// into to and flushed there, then taken from fromDir. Why not, when it did not move. originalLeft
// says why another file under its name stays where the message was taken.
std::optional<NotCarried> carryMessage(int fromDir, const QString &from, const QByteArray &name,
                                       const QString &to, const QString &scratch,
                                       QString &originalLeft)
{
    const QString shown = files::fromNative(name);
    const QString source = from + QLatin1Char('/') + shown;
    const int fd =
        ::openat(fromDir, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return NotCarried{ClientError::FromErrno(errno, source).Description};
    struct stat info
    {
    };
    int failure = 0;
    QByteArray bytes;
    // A second name is no message the client wrote: a folder open to all may have been given
    // one of the account's other files.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        info.st_nlink != 1)
        failure = EPERM;
    else
        bytes = files::readRest(fd, info.st_size, &failure);
    ::close(fd);
    if (failure != 0)
        return NotCarried{ClientError::FromErrno(failure, source).Description};
    const QString target = to + QLatin1Char('/') + shown;
    if (files::existsOnDisk(target)) {
        // A start that ended between the copy and the removal, or the withdrawal.
        if (files::readWhole(target) != bytes)
            return NotCarried{QStringLiteral("er staat al een ander bericht met die naam")};
    } else {
        // Made whole outside the outbox, which sends whatever it holds, and linked in.
        QTemporaryFile copy(scratch + QStringLiteral("/.carry-XXXXXX"));
        if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush() ||
            files::refused(faults::FaultKind::Fsync) || ::fsync(copy.handle()) != 0 ||
            ::link(files::NativePath(copy.fileName()).c_str(), files::NativePath(target).c_str()) !=
                0)
            return NotCarried{ClientError::FromErrno(errno, target).Description};
    }
    // The copy's name, also one an earlier start made, on the disk before the original goes.
    if (const int code = files::flushFolder(to))
        return NotCarried{ClientError::FromErrno(code, to).Description};
    // Only the file that was copied: another may have taken its name meanwhile.
    struct stat now
    {
    };
    if (::fstatat(fromDir, name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
        now.st_dev != info.st_dev || now.st_ino != info.st_ino) {
        originalLeft = QStringLiteral("daar staat intussen een ander bestand onder die naam, dat "
                                      "blijft staan");
        return std::nullopt;
    }
    if (::unlinkat(fromDir, name.constData(), 0) == 0)
        return std::nullopt;
    // Left there, the original is sent again by whatever sends that outbox later (an older
    // installation, this account once its store is gone): the copy goes instead. Should the
    // withdrawal not reach the disk, the next start, which carries again before anything is
    // sent, finds the copy and withdraws it again.
    const int code = errno;
    const QString kept = QStringLiteral("het origineel kon daar niet worden verwijderd (") +
                         ClientError::FromErrno(code, source).Description + u')';
    if (::unlink(files::NativePath(target).c_str()) != 0)
        return NotCarried{kept + QStringLiteral(" en de kopie niet worden weggehaald (") +
                              ClientError::FromErrno(errno, target).Description + u')',
                          true};
    files::flushFolder(to);
    return NotCarried{kept + QStringLiteral(", de kopie is weer weggehaald")};
}

} // namespace

void ClientStartup::CarryOutbox() const
{
    const ClientEnvironment &env = m_main.Environment();
    const AccountStore &store = env.Store();
    const QString mark = store.Folder() + QLatin1Char('/') + QLatin1String(OutboxCarriedMark);
    if (!store.Separate())
        return;
    // Copies a start made when it ended before linking them in.
    files::removeTemporaryLeftovers(store.Folder(), u".carry-");
    if (files::existsOnDisk(mark))
        return;
    // A folder given from the root is the same one for the program folder and the store.
    const QString outDir = files::toSlashes(m_main.Settings().OutDir);
    QStringList parts = outDir.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    ProgramOutbox outbox;
    QString to;
    if (!outDir.isEmpty() && !files::isAbsoluteOnDisk(outDir) &&
        !parts.contains(QStringLiteral(".."))) {
        outbox = openProgramOutbox(QDir::cleanPath(env.ProgramFolder), parts);
        to = QDir::cleanPath(env.InFilesFolder(parts.join(u'/')));
    }
    const QString from = outbox.path;
    const std::optional<QByteArrayList> names =
        outbox.folder ? entryNamesAt(outbox.folder.get()) : QByteArrayList();
    if (!names)
        outbox.refusal = from + QStringLiteral(" kan niet worden gelezen");
    if (!outbox.refusal.isEmpty()) {
        // Looked at again at the next start.
        const QString wanted =
            QDir::cleanPath(env.ProgramFolder + QLatin1Char('/') + parts.join(u'/'));
        m_main.LogMsg(QStringLiteral("Berichten in ") + wanted +
                          QStringLiteral(" niet meegenomen naar ") + to + QStringLiteral(": ") +
                          outbox.refusal,
                      modMain::Error);
        // The grower's waiting message would otherwise stay unsent without a word.
        tellNotCarried(QStringLiteral("Uw berichten in ") + wanted, to, outbox.refusal + u'.');
        return;
    }
    QStringList left;
    int othersMessages = 0;
    for (const QByteArray &name : *names) {
        struct stat info
        {
        };
        if (::fstatat(outbox.folder.get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            S_ISDIR(info.st_mode))
            continue;
        // Another account's messages are its own to send, with its own log-in.
        if (info.st_uid != ::geteuid()) {
            ++othersMessages;
            continue;
        }
        const QString shown = files::fromNative(name);
        QString originalLeft;
        const auto notCarried =
            carryMessage(outbox.folder.get(), from, name, to, store.Folder(), originalLeft);
        if (notCarried) {
            left << shown;
            m_main.LogMsg(QStringLiteral("Bericht ") + from + QLatin1Char('/') + shown +
                              QStringLiteral(" niet meegenomen naar ") + to + QStringLiteral(": ") +
                              notCarried->why +
                              (notCarried->inBoth ? QStringLiteral("; het staat nu in beide mappen")
                                                  : QStringLiteral("; het wordt niet verzonden")),
                          modMain::Error);
            continue;
        }
        m_main.LogMsg(
            QStringLiteral("Bericht ") + shown + QStringLiteral(" uit ") + from +
                QStringLiteral(" meegenomen naar ") + to +
                (originalLeft.isEmpty() ? QString() : QStringLiteral(" (") + originalLeft + u')'),
            modMain::Information);
    }
    if (othersMessages > 0)
        m_main.LogMsg(OthersMessagesText(othersMessages, from), modMain::Information);
    if (!left.isEmpty()) {
        tellNotCarried(QStringLiteral("Deze berichten van u in ") + from, to,
                       left.join(QLatin1Char('\n')) +
                           QStringLiteral("\n\nHet logbestand zegt waarom."));
        return;
    }
    files::saveAtomically(mark, (from + QStringLiteral("\r\n")).toUtf8());
}

QString ClientStartup::OthersMessagesText(int count, const QString &folder)
{
    return QString::number(count) + (count == 1
                                         ? QStringLiteral(" bericht van een ander account in ") +
                                               folder + QStringLiteral(" blijft daar staan")
                                         : QStringLiteral(" berichten van andere accounts in ") +
                                               folder + QStringLiteral(" blijven daar staan"));
}

void ClientStartup::tellNotCarried(const QString &messages, const QString &to,
                                   const QString &why) const
{
    // The client's own box, which a watched run writes into its log instead of showing.
    m_main.ShowMsg(messages + QStringLiteral(" konden niet worden verplaatst naar ") + to +
                       QStringLiteral(" en worden niet verzonden:\n\n") + why,
                   MessageBoxes::Exclamation);
}

void ClientStartup::MakeCurrent(const QString &folder)
{
    if (!isNetworkPath(folder))
        QDir::setCurrent(folder);
}

ClientStartup::Missing ClientStartup::MissingSettings(bool entryMissing) const
{
    const ClientSettings &settings = m_main.Settings();
    Missing missing;
    missing.UserName = clienttext::TrimBlanks(settings.Username).isEmpty();
    missing.Password = clienttext::TrimBlanks(settings.Password).isEmpty();
    missing.DialEntry = entryMissing;
    return missing;
}

QString ClientStartup::MissingText(const Missing &missing)
{
    if (missing.UserName && missing.Password && missing.DialEntry)
        return QStringLiteral(" gebruikersnaam, wachtwoord en inbel verbinding");
    QString text;
    if (missing.UserName)
        text += QStringLiteral(" en gebruikersnaam");
    if (missing.Password)
        text += QStringLiteral(" en wachtwoord");
    if (missing.DialEntry)
        text += QStringLiteral(" en inbel verbinding");
    return text.mid(3);
}

QString ClientStartup::FirstMessage(const Missing &missing)
{
    return QStringLiteral("U dient uw") + MissingText(missing) +
           QStringLiteral(" nog in te stellen in het programma.\n\n"
                          "Klik op OK om dit eerst te doen.");
}

QString ClientStartup::SecondMessage(bool endsTheRun)
{
    QString text = QStringLiteral("U heeft niet alle benodigde gegevens ingevoerd.");
    if (endsTheRun)
        text += QStringLiteral("\n\nHet programma wordt afgesloten.");
    return text;
}
