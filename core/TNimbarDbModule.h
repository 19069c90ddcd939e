#pragma once

#include "core/WeatherQueries.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/files/FolderIndex.h"

#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class FileTableRows;
class StationTableRows;
class TSysInfo;

// The weather database of one data folder: its connection, the sixteen tables with their
// definitions, and the file definitions by which the fetch code names the files it asks for.
// Two instances run side by side: "NimbdAkt" receives fetched data, "NimbdCur" feeds the
// presentations. The database is safe to query from one thread while another imports.
class TNimbarDbModule
{
public:
    // One kind of fetched file. Interval is 0 in the rows that have none; Folder is empty in
    // the rows without a folder, and ends in "/" in the others.
    struct FetchFileDef
    {
        int DataKind;
        unsigned short Interval;
        QString RelativeFolder;
        QString Folder;
        QString Prefix;
    };

    // Folders are given with or without their trailing separator; "\" is accepted.
    TNimbarDbModule(const QString &dataFolder, const QString &sharedFolder,
                    const QString &databaseName);
    ~TNimbarDbModule();
    TNimbarDbModule(const TNimbarDbModule &) = delete;
    TNimbarDbModule &operator=(const TNimbarDbModule &) = delete;

    db::Database NimbarDatabase;
    db::Table TableNlRadar;
    db::Table TableTextVwKt;
    db::Table TableTextVwLt;
    db::Table TableElements;
    db::Table TableSatellite;
    db::Table TableWeatherCharts;
    db::Table TableDlRadar;
    db::Table TableGbRadar;
    db::Table TableObsRo;
    db::Table TableObsLo;
    db::Table TableObsRk;
    db::Table TableVerwachtLt;
    db::Table TableVerwachtMt;
    db::Table TableVerwachtKt;
    db::Table TableNormalen;
    db::Table TableEps;

    // Ends in "/".
    const QString &DataFolder() const { return m_dataFolder; }
    const QString &SharedFolder() const { return m_sharedFolder; }
    const QString &DatabaseName() const { return m_databaseName; }
    const std::vector<FetchFileDef> &FetchFileDefs() const { return m_fetchFileDefs; }
    // The row of a kind, or of the ensemble row for DataKind::None; null when there is none.
    const FetchFileDef *FetchFileDefOf(int dataKind) const;

    // The sixteen tables in the order in which they are created.
    std::array<db::Table *, 16> TablesInCreationOrder();

    // The box, with the database file's path, by which the module tells that SQLite found its
    // database damaged while importing or reading (once per connection to the file).
    static const QString kDamagedText;
    // What TRV's box on a database it cannot open adds when SQLite found the file damaged.
    static const QString kDamagedAdvice;
    // Has the database tell the first damage found in it with text and the file's path, from
    // the thread that met it, as the other failures of the file are told.
    static void TellDamageOf(db::Database &database, const QString &text);

    // Points the module at a folder. A connection that cannot be made shows nothing: it is
    // logged, and NimbarDatabase tells it (isConnected, lastError, isDamaged).
    void OpenDatabase(const QString &folder, const QString &databaseName);
    // Whether an import may go into the database: SQLite has not found it damaged, or FixTRVdb
    // has since made a new file in place of the damaged one, which the module then connects to.
    // A damaged file is not connected to again, so that its damage is told once.
    bool TakesImports();
    // The mark that FixTRVdb leaves beside the database file it makes in place of a damaged one
    // in folder: the new file holds nothing of what the work folder keeps. It is on the disk
    // before the damaged file goes aside, so that no crash leaves the new file without it.
    static QString NewDatabaseMarkIn(const QString &folder);
    static db::Result MarkNewDatabase(const QString &folder);
    // Whether the database the module is on carries that mark: what the work folder keeps is to
    // be imported into it, as if just fetched. The import clears it (NewDatabaseFilled) only
    // once all of that has gone in, so that a cut before leaves it for the next one.
    bool IsNewDatabase() const;
    void NewDatabaseFilled();
    // True when the folder holds all sixteen tables; unless quiet, one box per missing table.
    bool CheckTables(const QString &folder, bool quiet);
    // Makes the missing tables (Elements always anew, with its built-in rows) and the folder
    // tree; the module's own connection is closed afterwards.
    db::Result CreateDatabase(const QString &folder);

    // True when the table was open or could be opened; false when it had to be created, or
    // when it could not be opened (then it stays closed and keeps the reason in lastError(),
    // and a table that exists is never replaced).
    static bool OpenOrCreateTable(db::Table &table, bool quiet);
    void CloseTable(db::Table &table) { table.close(); }
    void CloseAllTables();
    // Every write is on disk when it returns: this only checks that there is a table to flush.
    static db::Result FlushTable(db::Table *table);

    std::unique_ptr<db::Query> CreateQuery();
    void FreeQuery(std::unique_ptr<db::Query> query);

    void SetTablesDatabaseName(const QString &name);
    void SetPictureFolders(const QString &folder);
    // Append the 62 built-in rows when the table is open.
    db::Result FillElements(db::Table &table) { return WriteElementRows(table); }
    db::Result WriteElementRows(db::Table &table);

    // For each designed table in creation order: a table object of its own on folder + its
    // file name, opened or created quietly; fillNew(designed, made) runs for every table that
    // had to be created. Stops at the first failure.
    using FillNew = std::function<db::Result(const db::Table &designed, db::Table &made)>;
    db::Result MakeTables(const QString &folder, bool rebuildElements, const FillNew &fillNew);
    // The data folder tree below folder; folders that exist or cannot be made are passed over.
    static void MakeDataFolders(const QString &folder);
    // Lets the calling thread's pending events run once.
    static void PassMessages();

    // The to-fetch lists (ToFetchLists.h), on the interval of each kind's file definition.
    // The clock is the given one, else SysInfo's.
    int GetRadarFilesToFetch(db::Query *query, QStringList *list, int versionNo, int maxCount,
                             int dataKind, std::uint16_t intervalMinutes, double *oldest,
                             const TSysInfo *clock = nullptr) const;
    int GetSatelliteFilesToFetch(db::Query *query, QStringList *list, int maxCount, int type,
                                 const TSysInfo *clock = nullptr) const;
    int GetDataFilesToFetch(db::Query *query, QStringList *list, int maxCount, int dataKind,
                            bool addEnd, double endTime, const TSysInfo *clock = nullptr) const;

    // The shared queries (WeatherQueries.h).
    int CountNewRadarImages(db::Query *query, double since, int versionNo, int dataKind) const
    {
        return WeatherQueries::CountNewRadarImages(query, since, versionNo, dataKind);
    }
    double GetLastObservationTime(db::Query *query, int dataKind,
                                  const TSysInfo *clock = nullptr) const
    {
        return WeatherQueries::GetLastObservationTime(query, dataKind, clock);
    }
    bool GetObservationRange(db::Query *query, double &minimum, double &maximum, int dataKind) const
    {
        return WeatherQueries::GetObservationRange(query, minimum, maximum, dataKind);
    }
    bool GetElementRow(db::Query *query, int element, WeatherQueries::ElementRow &row) const
    {
        return WeatherQueries::GetElementRow(query, element, row);
    }
    bool GetStationDtg(db::Query *query, const QString &aggregate, const QString &table,
                       int station, double fileTime, double &dtg) const
    {
        return WeatherQueries::GetStationDtg(query, aggregate, table, station, fileTime, dtg);
    }
    bool GetStationValue(db::Query *query, const QString &expression, const QString &table,
                         int station, double fileTime, float &value, bool byIssue, double minDtg,
                         double maxDtg) const
    {
        return WeatherQueries::GetStationValue(query, expression, table, station, fileTime, value,
                                               byIssue, minDtg, maxDtg);
    }

    // The table of a DataKind: texts, station data and pictures; null for any other value.
    db::Table *TableOfKind(int dataKind);
    db::Result FlushTableOfKind(int dataKind) { return FlushTable(TableOfKind(dataKind)); }

    // The importers of fetched files, given the index file, the folder of the unpacked files and
    // the kind. Each stores the index file in one write transaction, which other threads and
    // connections see whole or not at all. Each fails, changing nothing, when the index file
    // could not be stored: its table cannot be opened (also a lock another connection holds
    // past the database's busy time-out), or the disk or the database refused a write (full,
    // an I/O error), of a row, of a picture or text file, of the journal or of the commit; the
    // error then holds the reason (SQLite's or the system's message) and, where refused is
    // set, the same files may be imported again later. What is wrong with the fetched files
    // themselves is shown as "Algemene leesfout  " with the index path, changes nothing and is
    // no failure; a data file whose read fails is shown so with its own path and fails, with
    // unread set, as it may be read whole when fetched again. They open no window and may run
    // on the fetch thread.
    db::Result ImportRadar(const QString &indexPath, const QString &folder, int radarKind);
    db::Result ImportSatellite(const QString &indexPath, const QString &folder, int type);
    db::Result ImportChart(const QString &indexPath, const QString &folder, int type);
    db::Result ImportText(const QString &indexPath, const QString &folder, int dataKind);
    db::Result ImportStationData(const QString &indexPath, const QString &folder, int dataKind);
    db::Result ImportEps(const QString &indexPath, const QString &folder);
    static std::optional<double> ParseEpsDateTime(QByteArrayView text);
    // The clock and time zone of the importers; the global SysInfo unless one is set.
    void SetSysInfo(const TSysInfo *sysInfo) { m_sysInfo = sysInfo; }
    // The importers' index of a picture or text folder, kept for the module's life so that an
    // index file lists no folder; for the thread that imports.
    files::FolderIndex &FolderIndexOf(const QString &folder);
    // What the station importer knows of a station table's rows, kept for the module's life;
    // for the thread that imports.
    StationTableRows &StationRowsOf(const db::Table &table);
    // What the picture and text importers know of a table's rows, likewise.
    FileTableRows &FileRowsOf(const db::Table &table);
    // A query on the database that an importer of table runs its statements of one kind in
    // (which, a number of the importer's), kept for the module's life so that a statement run
    // for every file stays prepared from one file to the next; likewise for the thread that
    // imports. Its rows are to be closed after use; its parameters keep their values.
    db::Query &ImportQuery(const db::Table &table, int which);

private:
    void NimbarDbModuleCreate();
    const TSysInfo &ImportSysInfo() const;

    QString m_dataFolder;
    QString m_sharedFolder;
    QString m_databaseName;
    std::vector<FetchFileDef> m_fetchFileDefs;
    const TSysInfo *m_sysInfo = nullptr;
    std::map<QString, std::unique_ptr<files::FolderIndex>> m_folderIndexes;
    std::map<const db::Table *, std::unique_ptr<StationTableRows>> m_stationRows;
    std::map<const db::Table *, std::unique_ptr<FileTableRows>> m_fileRows;
    std::map<std::pair<const db::Table *, int>, std::unique_ptr<db::Query>> m_importQueries;
};
