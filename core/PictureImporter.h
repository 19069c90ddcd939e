#pragma once

#include "core/ImportInfoRecord.h"
#include "platform/db/Query.h"
#include "platform/db/Result.h"

#include <QString>

#include <optional>

class FileRowTable;
class TNimbarDbModule;
class TSysInfo;

// Stores fetched radar pictures, satellite pictures and weather charts: the picture goes into
// the kind's picture folder and gets one row in NlRadar, DlRadar, GbRadar, Sat or Charts;
// pictures that are too old or superseded leave, rows and files together.
class PictureImporter
{
public:
    PictureImporter(TNimbarDbModule &module, const TSysInfo &sysInfo);

    // Each imports the index file in one transaction and returns the errors of opening its
    // table, of the age-based removal and of the commit; a record that cannot be stored rolls
    // the file back and is shown as "Algemene leesfout  " with the index path.
    db::Result ImportRadar(const QString &indexPath, const QString &folder, int radarKind);
    db::Result ImportSatellite(const QString &indexPath, const QString &folder, int type);
    db::Result ImportChart(const QString &indexPath, const QString &folder, int type);

    static constexpr int kMeasuredRadar = 100;
    static constexpr int kForecastRadar = 101;
    // The run counted as newest when a chart Type has no rows.
    static constexpr int kNoChartRun = 19980101;

private:
    enum class Kind { Radar, Satellite, Chart };

    static bool fitsKind(Kind kind, int dataKind);
    db::Result import(Kind kind, const QString &indexPath, const QString &folder, int dataKind);
    db::Result storeRadar(db::Query &query, FileRowTable &rows, const ImportInfoRecord &record,
                          const ImportInfoRecord::Located &picture);
    db::Result storeSatellite(db::Query &query, FileRowTable &rows, const ImportInfoRecord &record,
                              const ImportInfoRecord::Located &picture);
    db::Result storeChart(db::Query &query, FileRowTable &rows, const ImportInfoRecord &record,
                          const ImportInfoRecord::Located &picture);

    TNimbarDbModule &m_module;
    const TSysInfo &m_sysInfo;
};
