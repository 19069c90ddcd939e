/*
 * Ties one weather database to its table objects and is the single entrance for opening, creating,
 * querying and importing. Construction loads the file definitions and then connects, and
 * OpenDatabase can later move the same objects to another folder. Creating a database works
 * through temporary table objects on the target folder, leaving the module's own tables alone.
 * Imports go to importer objects that live for one call, while what must last between calls sits
 * in maps filled on first request. Those maps take no lock here, so they belong to the importing
 * thread.
 */
#include "core/TNimbarDbModule.h"

#include "core/BuiltInElementRows.h"
#include "core/DataKind.h"
#include "core/EpsImporter.h"
#include "core/Errorhandling.h"
#include "core/FileRowTable.h"
#include "core/PictureImporter.h"
#include "core/StationDataImporter.h"
#include "core/StationTableRows.h"
#include "core/TSysInfo.h"
#include "core/TextImporter.h"
#include "core/ToFetchLists.h"
#include "core/WeatherSchema.h"
#include "platform/db/Transaction.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using WeatherSchema::Definition;
using WeatherSchema::WeatherTable;

namespace {

const QString kTableMissing = QStringLiteral("Tabel niet aanwezig ");
// The content is not read back here: IsNewDatabase goes by the existence of the file alone.
const QByteArray kNewDatabaseMarkText =
    QByteArrayLiteral("Nieuwe database: TRV verwerkt de bestanden in TmpData opnieuw.\n");

// The folders are written as the tree below a data folder is made ("Radar/NL"); the picture
// folders of an older tree in another letter case are found by resolving the case.
const std::vector<TNimbarDbModule::FetchFileDef> &designedFetchFileDefs()
{
    // The fourth column stays empty until SetPictureFolders fills it from the third. The list
    // itself is shared and constant; each module works on a copy, so two modules can have
    // different folders.
    static const std::vector<TNimbarDbModule::FetchFileDef> rows{
        {DataKind::RadarNl, 0, "Radar/NL/", {}, {}},
        {DataKind::RadarDl, 0, "Radar/DL/", {}, {}},
        {DataKind::RadarGb, 0, "Radar/GB/", {}, {}},
        {DataKind::SatHolland1, 1, "Sat/Holland/", {}, {}},
        {DataKind::SatHolland2, 1, "Sat/Holland/", {}, {}},
        {DataKind::SatEuropeInfrared, 1, "Sat/Europe/", {}, "Ei"},
        {DataKind::SatEuropeVisible, 1, "Sat/Europe/", {}, "Ev"},
        {DataKind::ChartPressure, 1, "Charts/", {}, "Pp"},
        {DataKind::ChartPrecipitation6h, 1, "Charts/", {}, "Rr"},
        {DataKind::ChartPrecipitation24h, 1, "Charts/", {}, "Pr"},
        {DataKind::ChartMinTemperature, 1, "Charts/", {}, "Tn"},
        {DataKind::ChartMaxTemperature, 1, "Charts/", {}, "Tx"},
        {DataKind::ShortTexts, 1, "Text/Forecast/Short/", {}, "Wk"},
        {DataKind::LongTexts, 1, "Text/Forecast/Long/", {}, "Wl"},
        {DataKind::ShortForecasts, 1, {}, {}, "Tk"},
        {DataKind::MidForecasts, 1, {}, {}, "Tm"},
        {DataKind::LongForecasts, 1, {}, {}, "Tl"},
        {DataKind::ObsRo, 1, {}, {}, "Ob"},
        {DataKind::ObsLo, 1, {}, {}, "Ol"},
        {DataKind::ObsRk, 1, {}, {}, "Or"},
        {DataKind::None, 0, {}, {}, "Ep"},
    };
    return rows;
}

} // namespace

const QString TNimbarDbModule::kDamagedText =
    QStringLiteral("Database beschadigd; start FixTRVdb: dat maakt een nieuwe database en bewaart "
                   "de beschadigde");
const QString TNimbarDbModule::kDamagedAdvice =
    QStringLiteral("De database is beschadigd. FixTRVdb maakt een nieuwe, lege database en "
                   "bewaart het beschadigde bestand.");

void TNimbarDbModule::TellDamageOf(db::Database &database, const QString &text)
{
    // The handler keeps its own copy of the text, as it can run long after this call has returned.
    database.setDamageHandler([text](const QString &file) { ShowLastError(text, file); });
}

// The tables get only their definitions here; they are tied to the connection in
// SetTablesDatabaseName, on the way through OpenDatabase.
TNimbarDbModule::TNimbarDbModule(const QString &dataFolder, const QString &sharedFolder,
                                 const QString &databaseName)
    : TableNlRadar(Definition(WeatherTable::NlRadar)),
      TableTextVwKt(Definition(WeatherTable::TextSrt)),
      TableTextVwLt(Definition(WeatherTable::TextLng)),
      TableElements(Definition(WeatherTable::Elements)),
      TableSatellite(Definition(WeatherTable::Sat)),
      TableWeatherCharts(Definition(WeatherTable::Charts)),
      TableDlRadar(Definition(WeatherTable::DlRadar)),
      TableGbRadar(Definition(WeatherTable::GbRadar)), TableObsRo(Definition(WeatherTable::ObsRo)),
      TableObsLo(Definition(WeatherTable::ObsLo)), TableObsRk(Definition(WeatherTable::ObsRk)),
      TableVerwachtLt(Definition(WeatherTable::FcstLng)),
      TableVerwachtMt(Definition(WeatherTable::FcstMid)),
      TableVerwachtKt(Definition(WeatherTable::FcstSrt)),
      TableNormalen(Definition(WeatherTable::Normalen)), TableEps(Definition(WeatherTable::Eps)),
      m_dataFolder(files::folderWithSlash(dataFolder)),
      m_sharedFolder(files::folderWithSlash(sharedFolder)), m_databaseName(databaseName)
{
    // Not a read error of the fetched file that an import was given: the database itself.
    TellDamageOf(NimbarDatabase, kDamagedText);
    // Connects, so it comes after the damage handler is set: damage met while opening can then be
    // told as well.
    NimbarDbModuleCreate();
}

// Tables are closed while their connection still exists. NimbarDatabase is the first member
// declared and so the last destroyed, after the tables and the kept import queries that work on
// it.
TNimbarDbModule::~TNimbarDbModule()
{
    CloseAllTables();
    NimbarDatabase.disconnect();
}

void TNimbarDbModule::NimbarDbModuleCreate()
{
    // Has to come before OpenDatabase, which fills in the picture folders of these rows; with an
    // empty list there would be nothing to fill.
    m_fetchFileDefs = designedFetchFileDefs();
    OpenDatabase(m_dataFolder, m_databaseName);
}

bool TNimbarDbModule::TakesImports()
{
    // The replaced file is followed before the damage is asked for; the other way round, the state
    // of the old file would still turn this import away.
    NimbarDatabase.followReplacedFile();
    return !NimbarDatabase.isDamaged();
}

QString TNimbarDbModule::NewDatabaseMarkIn(const QString &folder)
{
    // Beside the file, whatever the letter case of its name: the same for FixTRVdb and TRV.
    return QFileInfo(db::Database::filePath(folder)).absolutePath() + u'/' +
           db::Database::kFileName + QStringLiteral(".nieuw");
}

db::Result TNimbarDbModule::MarkNewDatabase(const QString &folder)
{
    const QString mark = NewDatabaseMarkIn(folder);
    QString error;
    // A failure carries the path of the mark and the reason. The damaged file may be put aside
    // only after this has succeeded.
    if (!files::saveDurably(mark, kNewDatabaseMarkText, &error))
        return db::Result::refusal(mark + QStringLiteral(": ") + error);
    return {};
}

bool TNimbarDbModule::IsNewDatabase() const
{
    // Asked of the connection, because m_dataFolder keeps the constructor's folder even after
    // OpenDatabase has moved the module elsewhere.
    const QString folder = NimbarDatabase.folder();
    return !folder.trimmed().isEmpty() && QFileInfo::exists(NewDatabaseMarkIn(folder));
}

void TNimbarDbModule::NewDatabaseFilled()
{
    const QString folder = NimbarDatabase.folder();
    // Left behind, it only has the next import take the work folder in once more.
    if (!folder.trimmed().isEmpty())
        files::removeFile(NewDatabaseMarkIn(folder));
}

const TNimbarDbModule::FetchFileDef *TNimbarDbModule::FetchFileDefOf(int dataKind) const
{
    // The first row of the kind wins. The pointer returned stays valid when the folders change,
    // since SetPictureFolders edits the rows in place, but its Folder may then read differently.
    for (const FetchFileDef &row : m_fetchFileDefs) {
        if (row.DataKind == dataKind)
            return &row;
    }
    return nullptr;
}

// Binding, checking, creating, closing and finding a table by kind all go through this list, so a
// table left out of it would be skipped by each of them.
std::array<db::Table *, 16> TNimbarDbModule::TablesInCreationOrder()
{
    return {&TableElements,   &TableNlRadar,       &TableDlRadar,    &TableGbRadar,
            &TableTextVwKt,   &TableTextVwLt,      &TableVerwachtKt, &TableVerwachtMt,
            &TableVerwachtLt, &TableObsRo,         &TableObsLo,      &TableObsRk,
            &TableSatellite,  &TableWeatherCharts, &TableNormalen,   &TableEps};
}

void TNimbarDbModule::OpenDatabase(const QString &folder, const QString &databaseName)
{
    // The old connection goes first, so that name and folder change while nothing is connected;
    // connecting comes last, when both are set.
    NimbarDatabase.disconnect();
    // The shared-files folder coordinated the old table engine's locks; SQLite locks the
    // database file itself, so it is kept but not used.
    NimbarDatabase.setName(databaseName);
    SetTablesDatabaseName(databaseName);
    SetPictureFolders(folder);
    NimbarDatabase.setFolder(folder);
    NimbarDatabase.connect(); // a failure is logged and kept in NimbarDatabase
}

bool TNimbarDbModule::CheckTables(const QString &folder, bool quiet)
{
    // Looks into the given folder, which need not be the one the module is on. When the tables
    // cannot be listed, the list is taken as empty and all sixteen count as missing.
    const QStringList present = db::Database::tablesIn(folder).value_or(QStringList());
    bool all = true;
    for (db::Table *table : TablesInCreationOrder()) {
        // SQLite does not distinguish letter case in the names of tables, so neither does this
        // test.
        if (present.contains(table->sqlName(), Qt::CaseInsensitive))
            continue;
        all = false;
        if (!quiet)
            ShowLastError(kTableMissing, files::folderWithSlash(folder) + table->tableName());
    }
    return all;
}

bool TNimbarDbModule::OpenOrCreateTable(db::Table &table, bool quiet)
{
    if (table.isOpen())
        return true;
    // Both a table just created and one that could not be opened give false; a caller tells them
    // apart with isOpen(), as MakeTables does.
    const db::Table::Outcome outcome = table.openOrCreate();
    if (outcome == db::Table::Outcome::Created && !quiet)
        ShowLastError(kTableMissing, table.displayPath());
    return outcome == db::Table::Outcome::Opened;
}

void TNimbarDbModule::CloseAllTables()
{
    for (db::Table *table : TablesInCreationOrder())
        table->close();
}

db::Result TNimbarDbModule::FlushTable(db::Table *table)
{
    // No table counts as success, so FlushTableOfKind may be given a kind that has none.
    return table ? table->flush() : db::Result{};
}

files::FolderIndex &TNimbarDbModule::FolderIndexOf(const QString &folder)
{
    // The first request for a folder adds an empty entry that is filled below; entries are never
    // removed, so the reference lasts as long as the module. The key is the text as given: a
    // folder with and without its final slash would get two indexes.
    std::unique_ptr<files::FolderIndex> &index = m_folderIndexes[folder];
    if (!index)
        index = std::make_unique<files::FolderIndex>(folder);
    return *index;
}

StationTableRows &TNimbarDbModule::StationRowsOf(const db::Table &table)
{
    // The key is the address of the table object, so this is meant for the module's own tables. A
    // temporary one, such as MakeTables uses, would leave an entry behind that a later object at
    // the same address would pick up.
    std::unique_ptr<StationTableRows> &rows = m_stationRows[&table];
    if (!rows)
        rows = std::make_unique<StationTableRows>();
    return *rows;
}

FileTableRows &TNimbarDbModule::FileRowsOf(const db::Table &table)
{
    std::unique_ptr<FileTableRows> &rows = m_fileRows[&table];
    if (!rows)
        rows = std::make_unique<FileTableRows>();
    return *rows;
}

db::Query &TNimbarDbModule::ImportQuery(const db::Table &table, int which)
{
    // The number only has to be unique within one table: number 1 for two tables gives two
    // queries, while two uses of number 1 for the same table share one.
    std::unique_ptr<db::Query> &query = m_importQueries[{&table, which}];
    if (!query)
        query = CreateQuery();
    return *query;
}

std::unique_ptr<db::Query> TNimbarDbModule::CreateQuery()
{
    return std::make_unique<db::Query>(NimbarDatabase);
}

// Takes over ownership, so the query is closed and then destroyed on return; null is accepted.
void TNimbarDbModule::FreeQuery(std::unique_ptr<db::Query> query)
{
    if (query)
        query->close();
}

void TNimbarDbModule::SetTablesDatabaseName(const QString &name)
{
    NimbarDatabase.setName(name);
    for (db::Table *table : TablesInCreationOrder())
        table->setDatabase(&NimbarDatabase);
}

void TNimbarDbModule::SetPictureFolders(const QString &folder)
{
    const QString root = files::folderWithSlash(folder);
    // Without a working folder each row loses its folder. Otherwise only rows with a relative
    // folder get one, such as "Radar/NL/" below the root, in the letter case found on the disk.
    for (FetchFileDef &row : m_fetchFileDefs) {
        if (root.isEmpty())
            row.Folder.clear(); // not below the working folder
        else if (!row.RelativeFolder.isEmpty())
            row.Folder = files::folderWithSlash(files::resolveCase(root + row.RelativeFolder));
    }
}

void TNimbarDbModule::PassMessages()
{
    // Without an application object there are no events to process. With one, handlers run inside
    // this call, so a caller must be ready for other code to run in between.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

db::Result TNimbarDbModule::WriteElementRows(db::Table &table)
{
    // A closed table is no failure: nothing is written and the result is ok.
    if (!table.isOpen())
        return {};
    // One commit on the disk for all the rows, not one each; a failure leaves none.
    db::Transaction rows(*table.activeDatabase());
    if (!rows.begun().ok())
        return rows.begun();
    for (const BuiltInElementRow &row : BuiltInElementRows()) {
        table.append();
        table.setValue("Element", int(row.Element));
        table.setValue("Name", QString::fromUtf8(row.Name));
        table.setValue("ShortName", QString::fromUtf8(row.ShortName));
        table.setValue("Unit", QString::fromUtf8(row.Unit));
        table.setValue("MinValue", double(row.MinValue));
        table.setValue("MaxValue", double(row.MaxValue));
        table.setValue("Margin", double(row.Margin));
        table.setValue("Steps", double(row.Steps));
        table.setValue("MinOnAx", row.MinOnAx);
        table.setValue("MaxOnAx", row.MaxOnAx);
        // A refused row is dropped from the table object first; leaving without the commit below
        // then undoes the rows posted before it.
        if (db::Result posted = table.post(); !posted.ok()) {
            table.cancel();
            return posted;
        }
        if (db::Result flushed = FlushTable(&table); !flushed.ok())
            return flushed;
        // Events run here while the transaction is still open, so the rows so far are not yet
        // committed.
        PassMessages();
    }
    return rows.commit();
}

db::Result TNimbarDbModule::MakeTables(const QString &folder, bool rebuildElements,
                                       const FillNew &fillNew)
{
    const QString root = files::folderWithSlash(folder);
    for (db::Table *designed : TablesInCreationOrder()) {
        // A separate object with the full path as its name, so that the table is made in the given
        // folder whatever folder the module itself is on.
        db::Table made(designed->definition());
        made.setTableName(root + designed->tableName());
        // Deleting comes before opening: the table is then missing, gets created below and so is
        // handed to fillNew like any other new table.
        if (rebuildElements && designed == &TableElements) {
            if (db::Result removed = made.deleteTable(); !removed.ok())
                return removed;
        }
        const bool existed = OpenOrCreateTable(made, true);
        // False from the call above can also mean a new table, so being open decides whether it
        // failed. Tables made before a failure stay.
        if (!made.isOpen())
            return db::Result::failure(made.lastError());
        if (!existed && fillNew) {
            if (db::Result filled = fillNew(*designed, made); !filled.ok())
                return filled;
        }
        made.close();
    }
    return {};
}

void TNimbarDbModule::MakeDataFolders(const QString &folder)
{
    const QString root = files::folderWithSlash(folder);
    // The list has to name a parent before its children ("Radar" before "Radar/NL"), because mkdir
    // makes one level only; the root must exist already. Resolving the case first keeps a folder
    // spelled differently from getting a second one beside it.
    for (const QString &relative : WeatherSchema::DataFolders()) {
        const QString path = files::resolveCase(root + relative);
        if (!QFileInfo::exists(path))
            QDir().mkdir(path);
    }
}

db::Result TNimbarDbModule::CreateDatabase(const QString &folder)
{
    // Designed tables are compared by address, which singles out Elements; the other new tables
    // stay empty.
    const db::Result made =
        MakeTables(folder, true, [this](const db::Table &designed, db::Table &table) {
            return &designed == &TableElements ? FillElements(table) : db::Result{};
        });
    if (!made.ok())
        return made;
    // Reached only when all tables are there. After a failure the connection is left as it was and
    // no folders are made.
    NimbarDatabase.disconnect();
    MakeDataFolders(folder);
    return {};
}

int TNimbarDbModule::GetRadarFilesToFetch(db::Query *query, QStringList *list, int versionNo,
                                          int maxCount, int dataKind, std::uint16_t intervalMinutes,
                                          double *oldest, const TSysInfo *clock) const
{
    // The radar definitions have interval 0, so here the caller gives the interval, where the two
    // functions below take it from the definition.
    return ToFetchLists::Radar(query, list, versionNo, maxCount, dataKind, intervalMinutes, oldest,
                               WeatherQueries::NowOf(clock));
}

int TNimbarDbModule::GetSatelliteFilesToFetch(db::Query *query, QStringList *list, int maxCount,
                                              int type, const TSysInfo *clock) const
{
    const FetchFileDef *row = FetchFileDefOf(type);
    // Relies on the satellite kinds being numbered without other kinds between them. A type
    // outside that range gets interval 1, whatever its own row says.
    const bool satellite = type >= DataKind::SatHolland1 && type <= DataKind::SatEuropeVisible;
    return ToFetchLists::Satellite(query, list, maxCount, type,
                                   satellite && row ? row->Interval : 1,
                                   WeatherQueries::NowOf(clock));
}

int TNimbarDbModule::GetDataFilesToFetch(db::Query *query, QStringList *list, int maxCount,
                                         int dataKind, bool addEnd, double endTime,
                                         const TSysInfo *clock) const
{
    const FetchFileDef *row = FetchFileDefOf(dataKind);
    // A kind without a definition is passed on with interval 0.
    return ToFetchLists::Data(query, list, maxCount, dataKind, row ? row->Interval : 0, addEnd,
                              endTime, WeatherQueries::NowOf(clock));
}

db::Table *TNimbarDbModule::TableOfKind(int dataKind)
{
    // Kind leads to name and name to table object, so the choice of table per kind is made in
    // WeatherQueries alone. A name that none of the tables carries gives null, just as an empty
    // one does.
    const QString name = WeatherQueries::TableOfKind(dataKind);
    if (name.isEmpty())
        return nullptr;
    for (db::Table *table : TablesInCreationOrder()) {
        if (table->sqlName() == name)
            return table;
    }
    return nullptr;
}

// A clock set on the module goes before the global one. The fallback is static because a reference
// to it is returned, and it is made only when neither of the others is there.
const TSysInfo &TNimbarDbModule::ImportSysInfo() const
{
    if (m_sysInfo)
        return *m_sysInfo;
    if (SysInfo)
        return *SysInfo;
    static const TSysInfo fallback;
    return fallback;
}

db::Result TNimbarDbModule::ImportRadar(const QString &indexPath, const QString &folder,
                                        int radarKind)
{
    // The importer exists for this call only and reaches the tables and the kept maps through the
    // module it is given; the other imports work the same way.
    return PictureImporter(*this, ImportSysInfo()).ImportRadar(indexPath, folder, radarKind);
}

db::Result TNimbarDbModule::ImportSatellite(const QString &indexPath, const QString &folder,
                                            int type)
{
    return PictureImporter(*this, ImportSysInfo()).ImportSatellite(indexPath, folder, type);
}

db::Result TNimbarDbModule::ImportChart(const QString &indexPath, const QString &folder, int type)
{
    return PictureImporter(*this, ImportSysInfo()).ImportChart(indexPath, folder, type);
}

db::Result TNimbarDbModule::ImportText(const QString &indexPath, const QString &folder,
                                       int dataKind)
{
    return TextImporter(*this, ImportSysInfo()).ImportText(indexPath, folder, dataKind);
}

db::Result TNimbarDbModule::ImportStationData(const QString &indexPath, const QString &folder,
                                              int dataKind)
{
    return StationDataImporter(*this, ImportSysInfo())
        .ImportStationData(indexPath, folder, dataKind);
}

db::Result TNimbarDbModule::ImportEps(const QString &indexPath, const QString &folder)
{
    // Takes no kind, unlike the other imports.
    return EpsImporter(*this, ImportSysInfo()).ImportEps(indexPath, folder);
}

std::optional<double> TNimbarDbModule::ParseEpsDateTime(QByteArrayView text)
{
    // Needs no module or database, so a time can be parsed before either exists; text that gives
    // no time yields an empty optional.
    return EpsImporter::ParseEpsDateTime(text);
}
