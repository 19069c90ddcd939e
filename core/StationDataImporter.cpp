#include "core/StationDataImporter.h"

#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/ImportInfoRecord.h"
#include "core/ImportSession.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "core/WeatherSchema.h"

#include <QFile>

#include <limits>
#include <set>

namespace {

int el152Position()
{
    const auto &elements = WeatherSchema::StationElements();
    for (int k = 0; k < elements.size(); ++k) {
        if (elements[k].element == 152)
            return k;
    }
    return -1;
}

} // namespace

StationDataImporter::StationDataImporter(TNimbarDbModule &module, const TSysInfo &sysInfo)
    : m_module(module), m_sysInfo(sysInfo)
{
}

int StationDataImporter::KeepDays(int dataKind)
{
    switch (dataKind) {
    case DataKind::ObsLo:
        return 31;
    case DataKind::ObsRk:
        return 250;
    default:
        return 7;
    }
}

bool StationDataImporter::isObservation() const
{
    return m_kind == DataKind::ObsRo || m_kind == DataKind::ObsLo || m_kind == DataKind::ObsRk;
}

db::Result StationDataImporter::ImportStationData(const QString &indexPath, const QString &folder,
                                                  int dataKind)
{
    m_kind = dataKind;
    const bool forecast =
        dataKind >= DataKind::ShortForecasts && dataKind <= DataKind::LongForecasts;
    m_table = m_module.TableOfKind(dataKind);
    if (!m_table || (!forecast && !isObservation()))
        return db::Result::failure(QStringLiteral("no station data kind %1").arg(dataKind));
    const bool supplement = indexPath.toUpper().contains(QLatin1String("ZZ.INF"));

    ImportSession session(*m_table);
    if (!session.opened().ok())
        return session.opened();
    std::unique_ptr<db::Query> insert = m_module.CreateQuery();
    std::unique_ptr<db::Query> lookup = m_module.CreateQuery();
    const double limit = AddDays(m_sysInfo.Now(), -KeepDays(dataKind));
    if (db::Result removed = DeleteOldStationData(*lookup, limit); !removed.ok())
        return removed;

    const db::Result stored = session.StoreIndexed(
        indexPath, folder, m_sysInfo,
        [&](const ImportInfoRecord &, const ImportInfoRecord::Located &data) {
            return storeFile(*insert, *lookup, data.dataPath, data.fileTime, supplement);
        });
    m_module.FreeQuery(std::move(lookup));
    m_module.FreeQuery(std::move(insert));
    return stored;
}

db::Result StationDataImporter::storeFile(db::Query &insert, db::Query &lookup,
                                          const QString &dataPath, double fileTime, bool supplement)
{
    QFile file(dataPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (db::Result prepared = PrepareStationInsert(insert); !prepared.ok())
        return prepared;
    // A station's earlier copy of this issue is cleared once per file, so that a station whose
    // records come in more than one run keeps them all.
    std::set<std::int32_t> cleared;
    const bool replaceAll = !supplement || m_kind == DataKind::ObsLo;
    for (;;) {
        const QByteArray bytes = file.read(StationDataRecord::kSize);
        if (bytes.size() < StationDataRecord::kSize)
            break;
        const StationDataRecord record = StationDataRecord::Decode(bytes);
        const auto dtg = m_sysInfo.DateTimeFromInts(record.Date, record.Time);
        // El152 is found from the valid time as yyyymmddhh, which only holds years up to 2147.
        if (!dtg ||
            DecodeDateTime(*dtg).year > std::numeric_limits<std::int32_t>::max() / 1000000) {
            return db::Result::failure(QStringLiteral("station %1: impossible valid time %2 %3")
                                           .arg(record.Station)
                                           .arg(record.Date)
                                           .arg(record.Time));
        }
        db::Result done;
        if (!replaceAll) {
            bool exists = false;
            done = StationRowExists(lookup, fileTime, record.Station, *dtg, &exists);
            if (done.ok() && exists)
                continue;
        } else if (isObservation()) {
            done = DeleteStationRows(lookup, fileTime, record.Station, *dtg);
        } else if (cleared.insert(record.Station).second) {
            done = DeleteStationRows(lookup, fileTime, record.Station, *dtg);
        }
        if (done.ok())
            done = InsertStationRecord(insert, fileTime, record, *dtg);
        if (!done.ok())
            return db::Result::failure(
                QStringLiteral("station %1: %2").arg(record.Station).arg(done.error));
    }
    TNimbarDbModule::PassMessages();
    return {};
}

db::Result StationDataImporter::PrepareStationInsert(db::Query &query)
{
    QString sql =
        QStringLiteral("insert into %1 values(:FileTime, :Station, :Dtg").arg(m_table->sqlName());
    for (const WeatherSchema::StationElement &element : WeatherSchema::StationElements())
        sql += QStringLiteral(", :El%1").arg(element.element);
    query.setSql(sql + QStringLiteral(");"));
    return query.prepare();
}

db::Result StationDataImporter::InsertStationRecord(db::Query &query, double fileTime,
                                                    const StationDataRecord &record, double dtg)
{
    static const int el152 = el152Position();
    query.setParam(0, fileTime);
    query.setParam(1, record.Station);
    query.setParam(2, dtg);
    for (int k = 0; k < StationDataRecord::kElements; ++k) {
        // UTC minus local time at Dtg, whatever the file carried there.
        query.setParam(3 + k, k == el152 ? QVariant(m_sysInfo.DstOffsetHours(DateTimeToYmdh(dtg)))
                                         : record.Value(k));
    }
    return ImportSession::Write(query, *m_table);
}

db::Result StationDataImporter::DeleteOldStationData(db::Query &query, double limit)
{
    query.setSql(
        QStringLiteral("delete from %1 where FileTime < :TestTime").arg(m_table->sqlName()));
    query.setParam(QStringLiteral("TestTime"), limit);
    return ImportSession::Write(query, *m_table);
}

db::Result StationDataImporter::DeleteStationRows(db::Query &query, double fileTime, int station,
                                                  double dtg)
{
    // Observations by valid time, whatever issue carried them; forecasts by issue.
    if (isObservation()) {
        ImportSession::UseSql(
            query, QStringLiteral("delete from %1 where Station = :Station and Dtg = :Dtg")
                       .arg(m_table->sqlName()));
        query.setParam(QStringLiteral("Dtg"), dtg);
    } else {
        ImportSession::UseSql(
            query,
            QStringLiteral("delete from %1 where Station = :Station and FileTime = :FileTime")
                .arg(m_table->sqlName()));
        query.setParam(QStringLiteral("FileTime"), fileTime);
    }
    query.setParam(QStringLiteral("Station"), station);
    return ImportSession::Write(query, *m_table);
}

db::Result StationDataImporter::StationRowExists(db::Query &query, double fileTime, int station,
                                                 double dtg, bool *exists)
{
    ImportSession::UseSql(query, QStringLiteral("select count(*) AS Cnt from %1 where FileTime = "
                                                ":FileTime and Station = :Station and Dtg = :Dtg")
                                     .arg(m_table->sqlName()));
    query.setParam(QStringLiteral("FileTime"), fileTime);
    query.setParam(QStringLiteral("Station"), station);
    query.setParam(QStringLiteral("Dtg"), dtg);
    if (db::Result done = query.open(); !done.ok())
        return done;
    *exists = query.value(QStringLiteral("Cnt")).toInt() > 0;
    query.close();
    return {};
}
