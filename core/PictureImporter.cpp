/*
 * Imports radar, satellite and chart pictures listed in an index file into the database table of
 * their data kind. The three public methods differ only in the Kind they hand to import, which
 * checks the kind, opens a session, clears out old rows and then has the session call back with a
 * record and its located picture. The callback passes these to the store method of that Kind,
 * which sets the row's values and decides which rows the new picture displaces. A failure before
 * the storing stage ends the import with that result.
 */
#include "core/PictureImporter.h"

#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/FileRowTable.h"
#include "core/ImportInfoRecord.h"
#include "core/ImportSession.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"

namespace {

// Applies to radar and satellite pictures; charts are replaced by run instead.
constexpr int kKeepDays = 7;

} // namespace

// The ranges include both ends, so they rely on the DataKind values of one family being
// consecutive. The last return is reached only by a Kind outside the enum.
bool PictureImporter::fitsKind(Kind kind, int dataKind)
{
    switch (kind) {
    case Kind::Radar:
        return dataKind >= DataKind::RadarNl && dataKind <= DataKind::RadarGb;
    case Kind::Satellite:
        return dataKind >= DataKind::SatHolland1 && dataKind <= DataKind::SatEuropeVisible;
    case Kind::Chart:
        return dataKind >= DataKind::ChartPressure && dataKind <= DataKind::ChartMaxTemperature;
    }
    return false;
}

PictureImporter::PictureImporter(TNimbarDbModule &module, const TSysInfo &sysInfo)
    : m_module(module), m_sysInfo(sysInfo)
{
}

db::Result PictureImporter::ImportRadar(const QString &indexPath, const QString &folder,
                                        int radarKind)
{
    return import(Kind::Radar, indexPath, folder, radarKind);
}

db::Result PictureImporter::ImportSatellite(const QString &indexPath, const QString &folder,
                                            int type)
{
    return import(Kind::Satellite, indexPath, folder, type);
}

db::Result PictureImporter::ImportChart(const QString &indexPath, const QString &folder, int type)
{
    return import(Kind::Chart, indexPath, folder, type);
}

db::Result PictureImporter::import(Kind kind, const QString &indexPath, const QString &folder,
                                   int dataKind)
{
    db::Table *table = m_module.TableOfKind(dataKind);
    const TNimbarDbModule::FetchFileDef *def = m_module.FetchFileDefOf(dataKind);
    // Tested before the session is made, so that a mismatched call, such as ImportRadar with a
    // satellite kind, fails early.
    if (!table || !def || def->Folder.isEmpty() || !fitsKind(kind, dataKind))
        return db::Result::failure(QStringLiteral("no picture kind %1").arg(dataKind));
    ImportSession session(*table);
    if (!session.opened().ok())
        return session.opened();
    std::unique_ptr<db::Query> query = m_module.CreateQuery();
    FileRowTable rows(session, m_module.FolderIndexOf(def->Folder), m_module.FileRowsOf(*table),
                      kind == Kind::Radar ? std::nullopt : std::optional<int>(dataKind));
    if (db::Result cleaned = rows.RemoveLeftOvers(*query); !cleaned.ok())
        return cleaned;
    // Charts have no age limit here: storeChart removes the rows of other runs, however old they
    // are.
    if (kind != Kind::Chart) {
        const double limit = AddDays(m_sysInfo.Now(), -kKeepDays);
        if (db::Result removed = rows.DeleteOlderThan(*query, limit); !removed.ok())
            return removed;
    }

    const db::Result stored = session.StoreIndexed(
        indexPath, folder, m_sysInfo,
        [&](const ImportInfoRecord &record, const ImportInfoRecord::Located &picture) {
            // Chart leaves the switch by break, so that the lambda returns a result on every path.
            switch (kind) {
            case Kind::Radar:
                return storeRadar(*query, rows, record, picture);
            case Kind::Satellite:
                return storeSatellite(*query, rows, record, picture);
            case Kind::Chart:
                break;
            }
            return storeChart(*query, rows, record, picture);
        });
    m_module.FreeQuery(std::move(query));
    return stored;
}

db::Result PictureImporter::storeRadar(db::Query &query, FileRowTable &rows,
                                       const ImportInfoRecord &record,
                                       const ImportInfoRecord::Located &picture)
{
    // Stays empty when the picture is itself a forecast, so that storing one forecast does not
    // remove the others.
    FileRowTable::Step dropForecasts;
    if (record.VersionNo != kForecastRadar) {
        // A new measured picture ends every forecast picture of its country.
        dropForecasts = [&] {
            // The SQL condition and the predicate describe the same rows and must be changed
            // together.
            return rows.DeleteWhere(
                query, QStringLiteral("VersionNo = :VersionNo"),
                {{QStringLiteral("VersionNo"), kForecastRadar}},
                [](const FileRow &row) { return row.versionNo == kForecastRadar; });
        };
    }
    // A radar row takes the file time for both of its first two values, where satellite and chart
    // rows take the current time for the first.
    return rows.Store(
        query, picture.dataPath, record.FileName,
        {picture.fileTime, picture.fileTime, record.VersionNo, record.FileName, record.InfoString},
        dropForecasts);
}

db::Result PictureImporter::storeSatellite(db::Query &query, FileRowTable &rows,
                                           const ImportInfoRecord &record,
                                           const ImportInfoRecord::Located &picture)
{
    return rows.Store(
        query, picture.dataPath, record.FileName,
        {m_sysInfo.Now(), picture.fileTime, record.VersionNo, record.FileName, record.InfoString},
        {});
}

db::Result PictureImporter::storeChart(db::Query &query, FileRowTable &rows,
                                       const ImportInfoRecord &record,
                                       const ImportInfoRecord::Located &picture)
{
    std::optional<int> newest;
    if (db::Result read = rows.MaxVersion(query, &newest); !read.ok())
        return read;
    // With run 12 stored, a chart of run 11 is skipped, another chart of run 12 is stored without
    // displacing its own run, and one of run 13 displaces run 12. When no version is found,
    // kNoChartRun is the value compared with.
    if (record.VersionNo < newest.value_or(kNoChartRun))
        return {}; // an older run than the one stored
    // Each chart Type holds one run: the first chart of a newer run replaces the older run.
    const FileRowTable::Step dropOtherRuns = [&] {
        return rows.DeleteWhere(
            query, QStringLiteral("VersionNo != :RunTime"),
            {{QStringLiteral("RunTime"), record.VersionNo}},
            [&](const FileRow &row) { return row.versionNo != record.VersionNo; });
    };
    return rows.Store(
        query, picture.dataPath, record.FileName,
        {m_sysInfo.Now(), picture.fileTime, record.VersionNo, record.FileName, record.InfoString},
        dropOtherRuns);
}
