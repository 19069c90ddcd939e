#include "client/base/ClientStartup.h"

#include "client/base/ClientText.h"
#include "client/base/MessageBoxes.h"
#include "client/base/clsHPX_RegistryINI.h"
#include "client/base/modMain.h"
#include "platform/files/AccountStore.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/DiskCalls.h"
#include "platform/files/FileHelpers.h"
#include "platform/files/NativePath.h"

#include <QDir>
#include <QTemporaryFile>

#include <cerrno>
#include <optional>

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

// The message file, the account's own, copied whole into to under its name and flushed there,
// then taken from from; why not, when it was not copied. originalLeft says why the original stays
// where it was copied but not taken.
std::optional<QString> carryMessage(const QString &from, const QString &to, const QString &name,
                                    const QString &scratch, QString &originalLeft)
{
    const files::NativePath source(from, name);
    const int fd = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return ClientError::FromErrno(errno, from + QLatin1Char('/') + name).Description;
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
        return ClientError::FromErrno(failure, from + QLatin1Char('/') + name).Description;
    const QString target = to + QLatin1Char('/') + name;
    if (files::existsOnDisk(target)) {
        // A start that ended between the copy and the removal.
        if (files::readWhole(target) != bytes)
            return QStringLiteral("er staat al een ander bericht met die naam");
    } else {
        // Made whole outside the outbox, which sends whatever it holds, and linked in.
        QTemporaryFile copy(scratch + QStringLiteral("/.carry-XXXXXX"));
        if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush() ||
            files::refused(faults::FaultKind::Fsync) || ::fsync(copy.handle()) != 0 ||
            ::link(files::NativePath(copy.fileName()).c_str(), files::NativePath(target).c_str()) !=
                0)
            return ClientError::FromErrno(errno, target).Description;
    }
    // The copy's name, also one an earlier start made, on the disk before the original goes.
    const int folder = ::open(files::NativePath(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return ClientError::FromErrno(errno, to).Description;
    const bool synced = !files::refused(faults::FaultKind::Fsync) && ::fsync(folder) == 0;
    const int code = errno;
    ::close(folder);
    if (!synced)
        return ClientError::FromErrno(code, to).Description;
    // Only the file that was copied: another may have taken its name meanwhile.
    struct stat now
    {
    };
    if (::lstat(source.c_str(), &now) != 0 || now.st_dev != info.st_dev ||
        now.st_ino != info.st_ino)
        originalLeft = QStringLiteral("daar staat intussen een ander bestand onder die naam, dat "
                                      "blijft staan");
    else if (::unlink(source.c_str()) != 0)
        originalLeft = QStringLiteral("het origineel kon daar niet worden verwijderd");
    return std::nullopt;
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
    const QStringList parts = outDir.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString from, to;
    if (!outDir.isEmpty() && !files::isAbsoluteOnDisk(outDir) &&
        !parts.contains(QStringLiteral(".."))) {
        from = files::resolveCase(env.ProgramFolder + QLatin1Char('/') + parts.join(u'/'));
        to = QDir::cleanPath(env.InFilesFolder(parts.join(u'/')));
    }
    QStringList left;
    int othersMessages = 0;
    for (const QString &name : from.isEmpty() ? QStringList() : files::entryNames(from)) {
        struct stat info
        {
        };
        if (::lstat(files::NativePath(from, name).c_str(), &info) != 0 || S_ISDIR(info.st_mode))
            continue;
        // Another account's messages are its own to send, with its own log-in.
        if (info.st_uid != ::geteuid()) {
            ++othersMessages;
            continue;
        }
        QString originalLeft;
        const auto why = carryMessage(from, to, name, store.Folder(), originalLeft);
        if (why) {
            left << name;
            m_main.LogMsg(QStringLiteral("Bericht ") + from + QLatin1Char('/') + name +
                              QStringLiteral(" niet meegenomen naar ") + to + QStringLiteral(": ") +
                              *why + QStringLiteral("; het wordt niet verzonden"),
                          modMain::Error);
            continue;
        }
        m_main.LogMsg(
            QStringLiteral("Bericht ") + name + QStringLiteral(" uit ") + from +
                QStringLiteral(" meegenomen naar ") + to +
                (originalLeft.isEmpty() ? QString() : QStringLiteral(" (") + originalLeft + u')'),
            modMain::Information);
    }
    if (othersMessages > 0)
        m_main.LogMsg(QString::number(othersMessages) +
                          (othersMessages == 1
                               ? QStringLiteral(" bericht van een ander account in ") + from +
                                     QStringLiteral(" blijft daar staan")
                               : QStringLiteral(" berichten van andere accounts in ") + from +
                                     QStringLiteral(" blijven daar staan")),
                      modMain::Information);
    if (!left.isEmpty()) {
        m_main.Boxes().Show(QStringLiteral("Deze berichten van u in ") + from +
                                QStringLiteral(" konden niet worden verplaatst naar ") + to +
                                QStringLiteral(" en worden niet verzonden:\n\n") +
                                left.join(QLatin1Char('\n')) +
                                QStringLiteral("\n\nHet logbestand zegt waarom."),
                            MessageBoxes::Exclamation, QString());
        return;
    }
    files::saveAtomically(mark, (from + QStringLiteral("\r\n")).toUtf8());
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
