/*
 * Maps errno values and run-time error numbers to errors with Dutch text. FromErrno chooses a
 * number and passes it to Raised, which looks up the text when none is given and names the client
 * as the source. An errno value without a case of its own still keeps the system's description.
 */
#include "client/base/ClientError.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

ClientError ClientError::Raised(int number, const QString &description)
{
    return {number, description.isEmpty() ? DescriptionOf(number) : description, ProjectName()};
}

QString ClientError::DescriptionOf(int number)
{
    switch (number) {
    case InvalidCall:
        return QStringLiteral("Ongeldige procedure-aanroep of ongeldig argument");
    case OutOfMemory:
        return QStringLiteral("Onvoldoende geheugen");
    case BadFileName:
        return QStringLiteral("Ongeldige bestandsnaam of ongeldig bestandsnummer");
    case FileNotFound:
        return QStringLiteral("Bestand niet gevonden");
    case FileAlreadyOpen:
        return QStringLiteral("Bestand is al geopend");
    case DeviceIO:
        return QStringLiteral("I/O-fout bij apparaat");
    case FileAlreadyExists:
        return QStringLiteral("Bestand bestaat al");
    case DiskFull:
        return QStringLiteral("Schijf vol");
    case TooManyFiles:
        return QStringLiteral("Te veel bestanden");
    case DeviceUnavailable:
        return QStringLiteral("Apparaat niet beschikbaar");
    case PermissionDenied:
        return QStringLiteral("Toegang geweigerd");
    case PathFileAccess:
        return QStringLiteral("Fout bij toegang tot pad/bestand");
    case PathNotFound:
        return QStringLiteral("Pad niet gevonden");
    // Numbers outside the list share this general text, so a description is never empty.
    default:
        return QStringLiteral("Toepassingsfout");
    }
}

ClientError ClientError::FromErrno(int errnoValue, const QString &path)
{
    switch (errnoValue) {
    case ENOENT: {
        // ENOENT does not say which part is missing, so the folder is looked up. For
        // "/data/In/a.txt" the result is 53 when "/data/In" exists and 76 when it does not; an
        // empty path gives 76.
        const QString folder = QFileInfo(path).absolutePath();
        return Raised(!path.isEmpty() && QFileInfo(folder).isDir() ? FileNotFound : PathNotFound);
    }
    case ENOTDIR:
        return Raised(PathNotFound);
    case EACCES:
    case EPERM:
    case EROFS:
        return Raised(PermissionDenied);
    // This is what a non-blocking lock request returns when another holder has the file. On Linux
    // it equals EAGAIN, so a separate case for that would not compile.
    case EWOULDBLOCK:
    case EBUSY:
    case ETXTBSY:
        return Raised(FileAlreadyOpen);
    case EEXIST:
        return Raised(FileAlreadyExists);
    case ENOSPC:
    case EDQUOT:
        return Raised(DiskFull);
    case EIO:
        return Raised(DeviceIO);
    case EMFILE:
    case ENFILE:
        return Raised(TooManyFiles);
    case ENAMETOOLONG:
    case EINVAL:
        return Raised(BadFileName);
    case ENXIO:
    case ENODEV:
        return Raised(DeviceUnavailable);
    case ENOMEM:
        return Raised(OutOfMemory);
    default:
        // The system's text goes in brackets behind the general one, as many causes end up here:
        // EISDIR, for instance, adds "Is a directory" in an English locale.
        return Raised(PathFileAccess, DescriptionOf(PathFileAccess) + QStringLiteral(" (") +
                                          QString::fromLocal8Bit(std::strerror(errnoValue)) +
                                          QLatin1Char(')'));
    }
}
