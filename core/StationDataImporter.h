#pragma once

#include "core/StationDataRecord.h"
#include "core/StationTableRows.h"
#include "platform/db/Query.h"
#include "platform/db/Result.h"
#include "platform/db/Table.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class TNimbarDbModule;
class TSysInfo;

// Stores fetched station forecasts and observations (files of 168-byte records) in FcstSrt,
// FcstMid, FcstLng, ObsRo, ObsLo and ObsRk. A new observation file replaces, per station, the
// values of every valid time it carries; a new forecast file replaces a station's earlier copy
// of the same issue; a supplement ("ZZ.INF") only adds what is not stored yet.
class StationDataImporter
{
public:
    StationDataImporter(TNimbarDbModule &module, const TSysInfo &sysInfo);

    // dataKind 2, 3, 4, 17, 20 or 21. Imports the index file in one transaction and returns the
    // errors of opening the table, of the removal of the old rows and of those the file
    // replaces, and of the commit; a file that cannot be read or stored is shown as
    // "Algemene leesfout  " with the index path and changes nothing.
    db::Result ImportStationData(const QString &indexPath, const QString &folder, int dataKind);

    // How many days a kind keeps its rows.
    static int KeepDays(int dataKind);

private:
    // A station and a valid time.
    using Key = std::pair<std::int64_t, double>;
    // A record with its valid time.
    struct Dated
    {
        StationDataRecord record;
        double dtg = 0;
    };
    // The records of a data file up to the first one that cannot be stored (bad tells why).
    struct FileRecords
    {
        db::Result unreadable; // a read failed: nothing else is set
        std::vector<Dated> records;
        db::Result bad;
        std::vector<Key> keys;              // each station and valid time once
        std::vector<std::int32_t> stations; // each station once
        std::vector<bool> last;             // the last record of its station and valid time
    };

    bool isObservation() const;
    // Nothing when the file cannot be opened.
    std::optional<FileRecords> readFile(const QString &dataPath) const;
    // Fails with the reason when the file could not be stored completely.
    db::Result storeRecords(db::Query &insert, db::Query &lookup, double fileTime,
                            const FileRecords &file, bool replaces);

    db::Result PrepareStationInsert(db::Query &query);
    db::Result InsertStationRecord(db::Query &query, double fileTime,
                                   const StationDataRecord &record, double dtg);
    db::Result DeleteOldStationData(db::Query &query, double limit);
    // Deletes the rows for which condition holds (its parameters bound by bind from the index
    // it is given on): those that m_known says test picks, by their ids, or every row the
    // statement reads when nothing is known. A count that differs from what was known drops
    // the knowledge and sets m_stale, for inBatches to run its deletes again by reading.
    // Runs batch(from, count, padded count, whether it also takes the old rows) for the items in
    // statements of a bounded number of keys, at least one; all again, by reading the table,
    // when a statement found it other than it was known.
    template <typename Batch> db::Result inBatches(std::size_t items, const Batch &batch);
    template <typename Bind, typename Test>
    db::Result deleteRows(db::Query &query, const QString &condition, const Bind &bind,
                          const Test &test);
    // The rows older than limit and those of these stations and valid times (whatever issue
    // carried them), in statements that each read the table once.
    db::Result DeleteStationRows(db::Query &query, double limit, const std::vector<Key> &keys);
    // The rows older than limit and those of this issue of these stations.
    db::Result DeleteStationCopies(db::Query &query, double limit, double fileTime,
                                   const std::vector<std::int32_t> &stations);
    // The station and valid time of every row of this issue.
    db::Result StoredRows(db::Query &query, double fileTime, std::set<Key> *rows);

    TNimbarDbModule &m_module;
    const TSysInfo &m_sysInfo;
    db::Table *m_table = nullptr;
    int m_kind = 0;
    StationTableRows *m_known = nullptr; // what the table holds, while it can be trusted
    bool m_stale = false;
};
