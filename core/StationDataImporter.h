#pragma once

#include "core/StationDataRecord.h"
#include "platform/db/Query.h"
#include "platform/db/Result.h"
#include "platform/db/Table.h"

#include <QString>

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
    bool isObservation() const;
    // Fails with the reason when the file could not be stored completely.
    db::Result storeFile(db::Query &insert, db::Query &lookup, const QString &dataPath,
                         double fileTime, bool supplement);

    db::Result PrepareStationInsert(db::Query &query);
    db::Result InsertStationRecord(db::Query &query, double fileTime,
                                   const StationDataRecord &record, double dtg);
    db::Result DeleteOldStationData(db::Query &query, double limit);
    db::Result DeleteStationRows(db::Query &query, double fileTime, int station, double dtg);
    db::Result StationRowExists(db::Query &query, double fileTime, int station, double dtg,
                                bool *exists);

    TNimbarDbModule &m_module;
    const TSysInfo &m_sysInfo;
    db::Table *m_table = nullptr;
    int m_kind = 0;
};
