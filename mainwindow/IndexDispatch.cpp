/*
 * Links the first two letters of an index file's name to an importer of the database module, runs
 * that importer and sorts its failures. The path is Find, then Run with the entry found, then
 * Stops and MayPass on the Result that Run gives back. The remaining functions deal with the
 * archive the index file came in: they look for index names inside it and write or read the
 * modification time that marks how far its copy has come. Nothing is kept between calls apart from
 * constant tables and texts, so the file time itself is the state.
 */
#include "mainwindow/IndexDispatch.h"

#include "core/DataKind.h"
#include "core/TNimbarDbModule.h"
#include "platform/files/DiskCalls.h"
#include "platform/zip/ZipArchive.h"

#include <QFile>
#include <QLatin1StringView>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Importer = IndexDispatch::Importer;

// Keys must be two lower-case letters, since Find lowers a name and cuts it to two before it
// compares. Several keys may share an importer and argument, as r1 and r8 do.
constexpr IndexDispatch::Entry kEntries[] = {
    {"wk", "Verwerken tekst korte termijn (", Importer::Text, DataKind::ShortTexts},
    {"wl", "Verwerken tekst lange termijn (", Importer::Text, DataKind::LongTexts},
    {"tk", "Verwerken tabel korte termijn (", Importer::StationData, DataKind::ShortForecasts},
    {"tm", "Verwerken tabel 3Uurs termijn (", Importer::StationData, DataKind::MidForecasts},
    {"tl", "Verwerken tabel lange termijn (", Importer::StationData, DataKind::LongForecasts},
    {"ob", "Verwerken waarnemingen, uurlijks (", Importer::StationData, DataKind::ObsRo},
    {"ol", "Verwerken waarnemingen, landelijk (", Importer::StationData, DataKind::ObsLo},
    {"or", "Verwerken waarnemingen, regionaal (", Importer::StationData, DataKind::ObsRk},
    {"r1", "Verwerken neerslagbeeld (", Importer::Radar, DataKind::RadarNl},
    {"r8", "Verwerken neerslagbeeld (", Importer::Radar, DataKind::RadarNl},
    {"rd", "Verwerken neerslagbeeld (", Importer::Radar, DataKind::RadarDl},
    {"rg", "Verwerken neerslagbeeld (", Importer::Radar, DataKind::RadarGb},
    {"ei", "Verwerken satelliet infrarood (", Importer::Satellite, DataKind::SatEuropeInfrared},
    {"ev", "Verwerken satelliet zichtbaar (", Importer::Satellite, DataKind::SatEuropeVisible},
    {"pp", "Verwerken luchtdrukkaart (", Importer::Chart, DataKind::ChartPressure},
    {"rr", "Verwerken neerslagkaart (", Importer::Chart, DataKind::ChartPrecipitation6h},
    {"pr", "Verwerken neerslagkaart (", Importer::Chart, DataKind::ChartPrecipitation24h},
    {"tn", "Verwerken temperatuurkaart Minimum (", Importer::Chart, DataKind::ChartMinTemperature},
    {"tx", "Verwerken temperatuurkaart Maximum (", Importer::Chart, DataKind::ChartMaxTemperature},
    {"ep", "Verwerken eps (", Importer::Eps, DataKind::None},
};

} // namespace

const QString IndexDispatch::kNoAction = QStringLiteral("Geen aktie voor deze files: ");
const QString IndexDispatch::kStopped = QStringLiteral("Verwerken gestopt: ");

bool IndexDispatch::DiskRefused(const QString &error)
{
    // The database's own words for SQLITE_FULL and SQLITE_IOERR, and the system's for the
    // errors of a refused write.
    static const QStringList refusals = {
        QStringLiteral("database or disk is full"), QStringLiteral("disk I/O error"),
        QString::fromLocal8Bit(std::strerror(ENOSPC)),
        QString::fromLocal8Bit(std::strerror(EDQUOT)), QString::fromLocal8Bit(std::strerror(EIO))};
    // A refusal counts wherever it stands in the error, so a path or other words around it do no
    // harm. The system's texts are taken once, at the first call, in the language set at that
    // moment.
    for (const QString &refusal : refusals) {
        if (error.contains(refusal, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool IndexDispatch::Stops(const db::Result &imported)
{
    // The unread flag goes first because a failed read can carry the same I/O error text as a
    // refused write, and must not end the whole import.
    return !imported.unread && DiskRefused(imported.error);
}

bool IndexDispatch::MayPass(const db::Result &imported)
{
    return imported.refused || imported.unread || DiskRefused(imported.error);
}

std::optional<QDateTime> IndexDispatch::ListedOfWaiting(const QDateTime &copy)
{
    // A file of 12:00:00 waits as 12:00:20.500, and taking off 20.5 seconds gives a whole second
    // again. An untaken copy of 12:00:30 gives 12:00:09.500 and is turned down.
    const QDateTime listed = copy.addMSecs(-20500);
    if (!copy.isValid() || listed.toMSecsSinceEpoch() % 1000 != 0)
        return std::nullopt;
    return listed;
}

QString IndexDispatch::SetTime(const QString &path, const QDateTime &time)
{
    const auto failed = [&path] {
        return QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + path;
    };
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failed();
    const qint64 ms = time.toMSecsSinceEpoch();
    // The access time is left alone. The milliseconds are split into seconds and nanoseconds: 1500
    // ms becomes 1 s and 500000000 ns.
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(ms / 1000), long(ms % 1000) * 1000000L}};
    bool done = ::futimens(fd, times) == 0;
    // A failed futimens skips the rest of the chain, so its errno is still there for the message.
    done = done && !files::refused(faults::FaultKind::Fsync) && ::fsync(fd) == 0;
    // The reason has to be read before close, which may set errno itself.
    const QString error = done ? QString() : failed();
    ::close(fd);
    return error;
}

QString IndexDispatch::MarkedLine(const QString &path, bool marked)
{
    return (marked ? QStringLiteral("Setting file time of ")
                   : QStringLiteral("Error Setting file time of ")) +
           path;
}

bool IndexDispatch::Holds(const QString &archive, const QSet<QString> &indexNames)
{
    // With no names to look for, the archive need not be opened.
    if (indexNames.isEmpty())
        return false;
    for (const ziparchive::Entry &entry : ziparchive::list(archive).entries) {
        const std::optional<QString> name = ziparchive::extractedName(entry);
        if (name && indexNames.contains(name->toLower()))
            return true;
    }
    return false;
}

const IndexDispatch::Entry *IndexDispatch::Find(const QString &baseName)
{
    // A name shorter than two letters stays as it is and matches no key. "WK12" gives "wk" and so
    // the text importer.
    const QString key = baseName.left(2).toLower();
    for (const Entry &entry : kEntries) {
        if (key == QLatin1StringView(entry.key))
            return &entry;
    }
    return nullptr;
}

db::Result IndexDispatch::Run(const Entry &entry, TNimbarDbModule &module, const QString &indexPath,
                              const QString &folder)
{
    try {
        switch (entry.importer) {
        case Importer::Text:
            return module.ImportText(indexPath, folder, entry.argument);
        case Importer::StationData:
            return module.ImportStationData(indexPath, folder, entry.argument);
        case Importer::Radar:
            return module.ImportRadar(indexPath, folder, entry.argument);
        case Importer::Satellite:
            return module.ImportSatellite(indexPath, folder, entry.argument);
        case Importer::Chart:
            return module.ImportChart(indexPath, folder, entry.argument);
        case Importer::Eps:
            return module.ImportEps(indexPath, folder);
        }
    } catch (const std::exception &failure) {
        // Only standard exceptions are turned into a failure; their text can then be matched by
        // DiskRefused like an importer's own.
        return db::Result::failure(QString::fromLocal8Bit(failure.what()));
    }
    // Reached only with an importer value outside the enum, as each case above returns.
    return {};
}
