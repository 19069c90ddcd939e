#pragma once

#include "core/StationDataRecord.h"
#include "platform/db/Query.h"
#include "platform/db/Result.h"
#include "platform/db/Table.h"

#include <QString>

#include <cstdint>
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
    // errors of opening the table, of the age-based removal and of the commit; a file that
    // cannot be read or stored is shown as "Algemene leesfout  " with the index path and
    // changes nothing.
    db::Result ImportStationData(const QString &indexPath, const QString &folder, int dataKind);

    // How many days a kind keeps its rows.
    static int KeepDays(int dataKind);

private:
    // A record with its valid time.
    struct Dated
    {
        StationDataRecord record;
        double dtg = 0;
    };

    bool isObservation() const;
    // Fails with the reason when the file could not be stored completely.
    db::Result storeFile(db::Query &insert, db::Query &lookup, const QString &dataPath,
                         double fileTime, bool supplement);
    db::Result storeObservations(db::Query &insert, db::Query &lookup, double fileTime,
                                 const std::vector<Dated> &records);
    db::Result storeForecasts(db::Query &insert, db::Query &lookup, double fileTime,
                              const std::vector<Dated> &records);
    db::Result storeMissing(db::Query &insert, db::Query &lookup, double fileTime,
                            const std::vector<Dated> &records);

    db::Result PrepareStationInsert(db::Query &query);
    db::Result InsertStationRecord(db::Query &query, double fileTime,
                                   const StationDataRecord &record, double dtg);
    db::Result DeleteOldStationData(db::Query &query, double limit);
    // The rows of these stations and valid times, by statements that each read the table once.
    db::Result DeleteStationRows(db::Query &query,
                                 const std::vector<std::pair<std::int64_t, double>> &keys);
    // The rows of this issue of these stations.
    db::Result DeleteStationCopies(db::Query &query, double fileTime,
                                   const std::vector<std::int32_t> &stations);
    // The station and valid time of every row of this issue.
    db::Result StoredRows(db::Query &query, double fileTime,
                          std::set<std::pair<std::int64_t, double>> *rows);

    TNimbarDbModule &m_module;
    const TSysInfo &m_sysInfo;
    db::Table *m_table = nullptr;
    int m_kind = 0;
};
