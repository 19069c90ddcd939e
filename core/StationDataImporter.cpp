#include "core/StationDataImporter.h"

#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/ImportInfoRecord.h"
#include "core/ImportSession.h"
#include "core/StationTableRows.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "core/WeatherSchema.h"

#include <QScopeGuard>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <span>

namespace {

// The statements an import keeps, each in a query of its own (TNimbarDbModule::ImportQuery).
enum KeptQuery { InsertQuery, KnownRowsQuery, RemoveQuery, LookupQuery };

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
    const bool replaces = !supplement || m_kind == DataKind::ObsLo;

    ImportSession session(*m_table);
    if (!session.opened().ok())
        return session.opened();
    // Kept from one file to the next, one for each kind of statement, so that each stays
    // prepared.
    db::Query &insert = m_module.ImportQuery(*m_table, InsertQuery);
    db::Query &rows = m_module.ImportQuery(*m_table, KnownRowsQuery);
    db::Query &remove = m_module.ImportQuery(*m_table, RemoveQuery);
    db::Query &lookup = m_module.ImportQuery(*m_table, LookupQuery);
    const auto closed = qScopeGuard([&] {
        for (db::Query *query : {&lookup, &remove, &rows, &insert})
            query->close();
    });
    const double limit = AddDays(m_sysInfo.Now(), -KeepDays(dataKind));

    // The index and its data file are read before anything is written, so that the removal of
    // the old rows and that of the rows the file replaces read the table once.
    const auto record = ImportInfoRecord::Read(indexPath);
    QString error;
    const auto located = record ? record->Locate(m_sysInfo, folder, &error) : std::nullopt;
    const std::optional<FileRecords> file =
        located ? readFile(located->dataPath) : std::optional<FileRecords>();
    // A data file that could not be read to its end changes nothing, not even by the retention.
    if (file && !file->unreadable.ok())
        return session.Finish(indexPath,
                              session.Unreadable(located->dataPath, file->unreadable.error));
    // What the table holds is known from the last file unless something else changed it.
    StationTableRows &known = m_module.StationRowsOf(*m_table);
    db::Database *database = m_table->activeDatabase();
    m_known = database && known.Prepare(rows, m_table->sqlName(),
                                        database->writeStamp(m_table->sqlName()))
                  ? &known
                  : nullptr;
    // Whatever happens to the file, what is known of the table is its state after the file
    // committed or as it was before.
    bool committed = false;
    db::Database::WriteStamp written;
    const auto settle = qScopeGuard([&] {
        if (committed)
            known.Committed(written);
        else
            known.Forget();
        m_known = nullptr;
    });

    db::Result removed;
    if (file && replaces && isObservation())
        removed = DeleteStationRows(remove, limit, file->keys);
    else if (file && replaces)
        removed = DeleteStationCopies(remove, limit, located->fileTime, file->stations);
    else
        removed = DeleteOldStationData(remove, limit);
    if (!removed.ok())
        return removed;

    db::Result stored;
    if (!record) { // shorter than its record: the import ends quietly
        written = database ? database->writeStamp(m_table->sqlName()) : written;
        stored = session.Commit();
        committed = stored.ok();
    } else if (!located) {
        stored = session.Finish(indexPath, db::Result::failure(error));
    } else {
        const db::Result kept =
            file ? storeRecords(insert, lookup, located->fileTime, *file, replaces) : db::Result{};
        if (kept.ok() && database)
            written = database->writeStamp(m_table->sqlName());
        stored = session.Finish(indexPath, kept);
        committed = kept.ok() && stored.ok();
    }
    return stored;
}

std::optional<StationDataImporter::FileRecords>
StationDataImporter::readFile(const QString &dataPath) const
{
    QString error;
    const std::optional<QByteArray> read = ImportSession::ReadDataFile(dataPath, &error);
    if (!read)
        return std::nullopt;
    FileRecords out;
    // What came before a read that failed is not the file.
    if (!error.isEmpty()) {
        out.unreadable = db::Result::failure(error);
        return out;
    }
    // The records up to the first one that cannot be stored, which then fails the file once
    // those before it have been written.
    const QByteArray &bytes = *read;
    out.records.reserve(std::size_t(bytes.size() / StationDataRecord::kSize));
    for (qsizetype at = 0; at + StationDataRecord::kSize <= bytes.size();
         at += StationDataRecord::kSize) {
        const StationDataRecord record =
            StationDataRecord::Decode(QByteArrayView(bytes).sliced(at, StationDataRecord::kSize));
        const auto dtg = m_sysInfo.DateTimeFromInts(record.Date, record.Time);
        // El152 is found from the valid time as yyyymmddhh, which only holds years up to 2147.
        if (!dtg ||
            DecodeDateTime(*dtg).year > std::numeric_limits<std::int32_t>::max() / 1000000) {
            // The three numbers put in at once.
            out.bad = db::Result::failure(QStringLiteral("station %1: impossible valid time %2 %3")
                                              .arg(QString::number(record.Station),
                                                   QString::number(record.Date),
                                                   QString::number(record.Time)));
            break;
        }
        out.records.push_back({record, *dtg});
    }
    // Of the records of one station and valid time the last one stays.
    std::map<Key, std::size_t> last;
    std::set<std::int32_t> seen;
    for (std::size_t i = 0; i < out.records.size(); ++i) {
        const Dated &dated = out.records[i];
        last[{dated.record.Station, dated.dtg}] = i;
        if (seen.insert(dated.record.Station).second)
            out.stations.push_back(dated.record.Station);
    }
    out.last.assign(out.records.size(), false);
    for (const auto &[key, at] : last) {
        out.keys.push_back(key);
        out.last[at] = true;
    }
    return out;
}

db::Result StationDataImporter::storeRecords(db::Query &insert, db::Query &lookup, double fileTime,
                                             const FileRecords &file, bool replaces)
{
    if (db::Result prepared = PrepareStationInsert(insert); !prepared.ok())
        return prepared;
    // A supplement adds only what its issue does not hold yet, the file's own rows included.
    std::set<Key> stored;
    if (!replaces) {
        if (db::Result read = StoredRows(lookup, fileTime, &stored); !read.ok())
            return read;
    }
    for (std::size_t i = 0; i < file.records.size(); ++i) {
        const Dated &dated = file.records[i];
        if (!replaces && !stored.insert({dated.record.Station, dated.dtg}).second)
            continue;
        // An observation replaces by valid time, so only the last of one station's copies stays.
        if (replaces && isObservation() && !file.last[i])
            continue;
        if (db::Result done = InsertStationRecord(insert, fileTime, dated.record, dated.dtg);
            !done.ok())
            return done.about(QStringLiteral("station %1").arg(dated.record.Station));
        if (m_known)
            m_known->Inserted(
                {insert.lastInsertId(), fileTime, double(dated.record.Station), dated.dtg});
    }
    if (!file.bad.ok())
        return file.bad;
    TNimbarDbModule::PassMessages();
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
    query.useSql(QStringLiteral("insert into ") + m_table->sqlName() + values);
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

template <typename Bind, typename Test>
db::Result StationDataImporter::deleteRows(db::Query &query, const QString &condition,
                                           const Bind &bind, const Test &test)
{
    if (!m_known) {
        query.useSql(QStringLiteral("delete from %1 where %2").arg(m_table->sqlName(), condition));
        bind(0);
        return ImportSession::Write(query, *m_table);
    }
    // Only the rows known to match are looked at, by their ids; the condition still decides.
    const std::vector<qint64> ids = m_known->Matching(test);
    std::size_t deleted = 0;
    for (std::size_t from = 0; from < ids.size(); from += kKeysPerStatement) {
        const std::size_t count = std::min(kKeysPerStatement, ids.size() - from);
        const std::size_t padded = paddedCount(count);
        query.useSql(QStringLiteral("delete from %1 where rowid in (%2) and (%3)")
                         .arg(m_table->sqlName(), listOf(QStringLiteral("?"), padded), condition));
        for (std::size_t i = 0; i < padded; ++i)
            query.setParam(int(i), ids[from + std::min(i, count - 1)]);
        bind(int(padded));
        if (db::Result done = ImportSession::Write(query, *m_table); !done.ok())
            return done;
        deleted += std::size_t(query.rowsAffected());
    }
    if (deleted != ids.size()) {
        // The table is not what was known of it: the deletes that read it decide.
        m_known->Forget();
        m_known = nullptr;
        m_stale = true;
        return {};
    }
    m_known->Deleted(ids);
    return {};
}

template <typename Batch>
db::Result StationDataImporter::inBatches(std::size_t items, const Batch &batch)
{
    do {
        m_stale = false;
        std::size_t from = 0;
        do {
            const std::size_t count = std::min(kKeysPerStatement, items - from);
            if (db::Result done = batch(from, count, paddedCount(count), from == 0); !done.ok())
                return done;
            from += kKeysPerStatement;
        } while (from < items && !m_stale);
    } while (m_stale);
    return {};
}

db::Result StationDataImporter::DeleteOldStationData(db::Query &query, double limit)
{
    return inBatches(0, [&](std::size_t, std::size_t, std::size_t, bool) {
        return deleteRows(
            query, QStringLiteral("FileTime < ?"), [&](int at) { query.setParam(at, limit); },
            [&](const StationTableRows::Row &row) {
                return row.fileTime && *row.fileTime < limit;
            });
    });
}

db::Result StationDataImporter::DeleteStationRows(db::Query &query, double limit,
                                                  const std::vector<Key> &keys)
{
    if (keys.empty())
        return DeleteOldStationData(query, limit);
    return inBatches(
        keys.size(), [&](std::size_t from, std::size_t count, std::size_t padded, bool old) {
            // The range of the valid times comes before the keys, as it passes over most rows at
            // little cost.
            const auto batch = std::span(keys).subspan(from, count);
            double first = batch.front().second;
            double last = first;
            std::set<std::pair<double, double>> wanted;
            for (const auto &[station, dtg] : batch) {
                first = std::min(first, dtg);
                last = std::max(last, dtg);
                wanted.insert({double(station), dtg});
            }
            const auto bind = [&](int at) {
                if (old)
                    query.setParam(at++, limit);
                query.setParam(at++, first);
                query.setParam(at++, last);
                for (std::size_t i = 0; i < padded; ++i) {
                    const auto &[station, dtg] = batch[std::min(i, count - 1)];
                    query.setParam(at++, qlonglong(station));
                    query.setParam(at++, dtg);
                }
            };
            const auto test = [&](const StationTableRows::Row &row) {
                return (old && row.fileTime && *row.fileTime < limit) ||
                       (row.station && row.dtg && wanted.contains({*row.station, *row.dtg}));
            };
            return deleteRows(
                query,
                QStringLiteral("%1(Dtg between ? and ? and (Station, Dtg) in (values %2))")
                    .arg(old ? QStringLiteral("FileTime < ? or ") : QString(),
                         listOf(QStringLiteral("(?, ?)"), padded)),
                bind, test);
        });
}

db::Result StationDataImporter::DeleteStationCopies(db::Query &query, double limit, double fileTime,
                                                    const std::vector<std::int32_t> &stations)
{
    if (stations.empty())
        return DeleteOldStationData(query, limit);
    return inBatches(
        stations.size(), [&](std::size_t from, std::size_t count, std::size_t padded, bool old) {
            const auto batch = std::span(stations).subspan(from, count);
            const std::set<double> wanted(batch.begin(), batch.end());
            const auto bind = [&](int at) {
                if (old)
                    query.setParam(at++, limit);
                query.setParam(at++, fileTime);
                for (std::size_t i = 0; i < padded; ++i)
                    query.setParam(at++, batch[std::min(i, count - 1)]);
            };
            const auto test = [&](const StationTableRows::Row &row) {
                return (old && row.fileTime && *row.fileTime < limit) ||
                       (row.fileTime && *row.fileTime == fileTime && row.station &&
                        wanted.contains(*row.station));
            };
            return deleteRows(query,
                              QStringLiteral("%1(FileTime = ? and Station in (%2))")
                                  .arg(old ? QStringLiteral("FileTime < ? or ") : QString(),
                                       listOf(QStringLiteral("?"), padded)),
                              bind, test);
        });
}

db::Result StationDataImporter::StoredRows(db::Query &query, double fileTime, std::set<Key> *rows)
{
    query.useSql(QStringLiteral("select Station, Dtg from %1 where FileTime = "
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
