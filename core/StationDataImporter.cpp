#include "core/StationDataImporter.h"

#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/ImportInfoRecord.h"
#include "core/ImportSession.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "core/WeatherSchema.h"

#include <QFile>

#include <algorithm>
#include <limits>
#include <map>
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
    // The records up to the first one that cannot be stored, which then fails the file once
    // those before it have been written.
    const QByteArray bytes = file.readAll();
    std::vector<Dated> records;
    records.reserve(std::size_t(bytes.size() / StationDataRecord::kSize));
    db::Result bad;
    for (qsizetype at = 0; at + StationDataRecord::kSize <= bytes.size();
         at += StationDataRecord::kSize) {
        const StationDataRecord record =
            StationDataRecord::Decode(QByteArrayView(bytes).sliced(at, StationDataRecord::kSize));
        const auto dtg = m_sysInfo.DateTimeFromInts(record.Date, record.Time);
        // El152 is found from the valid time as yyyymmddhh, which only holds years up to 2147.
        if (!dtg ||
            DecodeDateTime(*dtg).year > std::numeric_limits<std::int32_t>::max() / 1000000) {
            bad = db::Result::failure(QStringLiteral("station %1: impossible valid time %2 %3")
                                          .arg(record.Station)
                                          .arg(record.Date)
                                          .arg(record.Time));
            break;
        }
        records.push_back({record, *dtg});
    }
    const bool replaceAll = !supplement || m_kind == DataKind::ObsLo;
    db::Result done;
    if (!replaceAll)
        done = storeMissing(insert, lookup, fileTime, records);
    else if (isObservation())
        done = storeObservations(insert, lookup, fileTime, records);
    else
        done = storeForecasts(insert, lookup, fileTime, records);
    if (!done.ok())
        return done;
    if (!bad.ok())
        return bad;
    TNimbarDbModule::PassMessages();
    return {};
}

// Each record replaces the rows of its station and valid time, whatever issue carried them;
// of the records of one station and valid time in the file, the last one stays.
db::Result StationDataImporter::storeObservations(db::Query &insert, db::Query &lookup,
                                                  double fileTime,
                                                  const std::vector<Dated> &records)
{
    std::map<std::pair<std::int64_t, double>, std::size_t> last;
    for (std::size_t i = 0; i < records.size(); ++i)
        last[{records[i].record.Station, records[i].dtg}] = i;
    std::vector<std::pair<std::int64_t, double>> keys;
    keys.reserve(last.size());
    for (const auto &[key, at] : last)
        keys.push_back(key);
    if (db::Result removed = DeleteStationRows(lookup, keys); !removed.ok())
        return removed;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Dated &dated = records[i];
        if (last[{dated.record.Station, dated.dtg}] != i)
            continue;
        if (db::Result done = InsertStationRecord(insert, fileTime, dated.record, dated.dtg);
            !done.ok())
            return db::Result::failure(
                QStringLiteral("station %1: %2").arg(dated.record.Station).arg(done.error));
    }
    return {};
}

// A station's earlier copy of this issue goes, so that a station whose records come in more
// than one run keeps them all.
db::Result StationDataImporter::storeForecasts(db::Query &insert, db::Query &lookup,
                                               double fileTime, const std::vector<Dated> &records)
{
    std::set<std::int32_t> seen;
    std::vector<std::int32_t> stations;
    for (const Dated &dated : records) {
        if (seen.insert(dated.record.Station).second)
            stations.push_back(dated.record.Station);
    }
    if (db::Result removed = DeleteStationCopies(lookup, fileTime, stations); !removed.ok())
        return removed;
    for (const Dated &dated : records) {
        if (db::Result done = InsertStationRecord(insert, fileTime, dated.record, dated.dtg);
            !done.ok())
            return db::Result::failure(
                QStringLiteral("station %1: %2").arg(dated.record.Station).arg(done.error));
    }
    return {};
}

// Only the rows this issue does not hold yet, the file's own ones included.
db::Result StationDataImporter::storeMissing(db::Query &insert, db::Query &lookup, double fileTime,
                                             const std::vector<Dated> &records)
{
    std::set<std::pair<std::int64_t, double>> stored;
    if (db::Result read = StoredRows(lookup, fileTime, &stored); !read.ok())
        return read;
    for (const Dated &dated : records) {
        if (!stored.insert({dated.record.Station, dated.dtg}).second)
            continue;
        if (db::Result done = InsertStationRecord(insert, fileTime, dated.record, dated.dtg);
            !done.ok())
            return db::Result::failure(
                QStringLiteral("station %1: %2").arg(dated.record.Station).arg(done.error));
    }
    return {};
}

db::Result StationDataImporter::PrepareStationInsert(db::Query &query)
{
    static const QString values = [] {
        QString list = QStringLiteral(" values(:FileTime, :Station, :Dtg");
        for (const WeatherSchema::StationElement &element : WeatherSchema::StationElements())
            list += QStringLiteral(", :El%1").arg(element.element);
        return list + QStringLiteral(");");
    }();
    query.setSql(QStringLiteral("insert into ") + m_table->sqlName() + values);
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

namespace {

// Keys per statement at most; fewer are made up to a power of two with the last one again, so
// that a few statement texts serve every file.
constexpr std::size_t kKeysPerStatement = 256;

std::size_t paddedCount(std::size_t keys)
{
    std::size_t count = 1;
    while (count < keys)
        count *= 2;
    return count;
}

QString listOf(const QString &term, std::size_t count)
{
    QString list = term;
    for (std::size_t i = 1; i < count; ++i)
        list += QStringLiteral(", ") + term;
    return list;
}

} // namespace

db::Result
StationDataImporter::DeleteStationRows(db::Query &query,
                                       const std::vector<std::pair<std::int64_t, double>> &keys)
{
    for (std::size_t from = 0; from < keys.size(); from += kKeysPerStatement) {
        const std::size_t count = std::min(kKeysPerStatement, keys.size() - from);
        const std::size_t padded = paddedCount(count);
        // The range of the valid times first, which passes over most rows at little cost.
        ImportSession::UseSql(
            query, QStringLiteral(
                       "delete from %1 where Dtg between ? and ? and (Station, Dtg) in (values %2)")
                       .arg(m_table->sqlName(), listOf(QStringLiteral("(?, ?)"), padded)));
        double first = keys[from].second;
        double last = first;
        for (std::size_t i = 0; i < padded; ++i) {
            const auto &[station, dtg] = keys[from + std::min(i, count - 1)];
            first = std::min(first, dtg);
            last = std::max(last, dtg);
            query.setParam(int(2 + 2 * i), qlonglong(station));
            query.setParam(int(3 + 2 * i), dtg);
        }
        query.setParam(0, first);
        query.setParam(1, last);
        if (db::Result done = ImportSession::Write(query, *m_table); !done.ok())
            return db::Result::failure(
                QStringLiteral("station %1: %2").arg(keys[from].first).arg(done.error));
    }
    return {};
}

db::Result StationDataImporter::DeleteStationCopies(db::Query &query, double fileTime,
                                                    const std::vector<std::int32_t> &stations)
{
    for (std::size_t from = 0; from < stations.size(); from += kKeysPerStatement) {
        const std::size_t count = std::min(kKeysPerStatement, stations.size() - from);
        const std::size_t padded = paddedCount(count);
        ImportSession::UseSql(
            query, QStringLiteral("delete from %1 where FileTime = ? and Station in (%2)")
                       .arg(m_table->sqlName(), listOf(QStringLiteral("?"), padded)));
        query.setParam(0, fileTime);
        for (std::size_t i = 0; i < padded; ++i)
            query.setParam(int(1 + i), stations[from + std::min(i, count - 1)]);
        if (db::Result done = ImportSession::Write(query, *m_table); !done.ok())
            return db::Result::failure(
                QStringLiteral("station %1: %2").arg(stations[from]).arg(done.error));
    }
    return {};
}

db::Result StationDataImporter::StoredRows(db::Query &query, double fileTime,
                                           std::set<std::pair<std::int64_t, double>> *rows)
{
    ImportSession::UseSql(query, QStringLiteral("select Station, Dtg from %1 where FileTime = "
                                                ":FileTime")
                                     .arg(m_table->sqlName()));
    query.setParam(QStringLiteral("FileTime"), fileTime);
    if (db::Result done = query.open(); !done.ok())
        return done;
    // An empty field equals nothing.
    for (query.first(); !query.eof(); query.next()) {
        const QVariant station = query.value(0);
        const QVariant dtg = query.value(1);
        if (!station.isNull() && !dtg.isNull())
            rows->insert({station.toLongLong(), dtg.toDouble()});
    }
    query.close();
    return {};
}
