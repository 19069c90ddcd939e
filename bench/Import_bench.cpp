// A generated day of provider data of every kind imported through the importers, in rows per
// second, against bare work on a database of the same schema and settings, each commit as
// durable as theirs. The baseline that does the same durable work: for each index file, the
// pictures and texts the import placed linked into their folders, each synced with its folder,
// then the rows the index file left with one commit (prepared sqlite3 inserts of the rows read
// back from the imported database). Two floors that only insert the rows: one transaction for
// each index file, and all rows in one. The unpacked files are written anew before each run,
// as a fetch unpacks them, so that a run that places them pays for putting them on the disk.
#include "core/DateTimeHelpers.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "platform/db/Query.h"
#include "tests/fixtures/FetchedImport.h"
#include "tests/fixtures/ProviderDataSet.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "bench/BenchRun.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Twelve regions of four stations, 36 national stations, 50 ensemble members of four elements;
// radar every 5 minutes (NL) and 15 minutes (DL, GB), satellite pictures every hour.
ProviderDataSet::Shape realDay()
{
    ProviderDataSet::Shape shape;
    shape.regions = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    shape.stationsPerRegion = 4;
    shape.nationalStations = 36;
    shape.ensembleMembers = 50;
    return shape;
}

const double kDay = *EncodeDate(2024, 3, 10);

struct DayFiles
{
    QTemporaryDir dir;
    QList<ProviderDataSet::Archive> archives;
    QString inbox() const { return dir.filePath("TmpData") + '/'; }
};

const DayFiles &dayFiles()
{
    static const std::unique_ptr<DayFiles> files = [] {
        auto made = std::make_unique<DayFiles>();
        made->archives = ProviderDataSet::day(kDay, realDay());
        ProviderDataSet::writeUnpacked(made->archives, made->inbox());
        return made;
    }();
    return *files;
}

// A new data folder with its empty tables.
std::unique_ptr<QTemporaryDir> freshFolder()
{
    auto dir = std::make_unique<QTemporaryDir>();
    TNimbarDbModule maker(dir->path(), dir->path(), "NimbdBench");
    maker.CreateDatabase(dir->path());
    return dir;
}

struct TableRows
{
    QString table;
    int columns = 0;
    std::vector<QVariantList> rows;
    std::vector<qint64> rowids; // of the imported database
};

// What the bare baselines connect with: the journal and the durability of the module's
// connections.
constexpr char kSettings[] = "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;";

// Imports the day into folder; the error of the first import that failed.
QString importDay(const QString &folder, const TSysInfo &clock)
{
    TNimbarDbModule module(folder, folder, "NimbdAkt");
    module.SetSysInfo(&clock);
    const DayFiles &files = dayFiles();
    for (const ProviderDataSet::Archive &archive : files.archives) {
        for (const ProviderDataSet::Item &item : archive.items) {
            if (db::Result done = FetchedImport::importItem(module, item, files.inbox());
                !done.ok())
                return done.error;
        }
    }
    return {};
}

std::vector<TableRows> readBack(const QString &folder)
{
    TNimbarDbModule module(folder, folder, "NimbdRead");
    std::vector<TableRows> out;
    for (db::Table *table : module.TablesInCreationOrder()) {
        if (table == &module.TableElements)
            continue;
        db::Query query(module.NimbarDatabase);
        query.setSql("select rowid, * from " + table->sqlName() + " order by rowid");
        query.open();
        TableRows rows{table->sqlName(), query.fieldCount() - 1, {}, {}};
        for (query.first(); !query.eof(); query.next()) {
            rows.rowids.push_back(query.value(0).toLongLong());
            QVariantList row;
            for (int c = 1; c < query.fieldCount(); ++c)
                row << query.value(c);
            rows.rows.push_back(row);
        }
        if (!rows.rows.empty())
            out.push_back(std::move(rows));
    }
    return out;
}

qint64 rowCount(const std::vector<TableRows> &tables)
{
    qint64 rows = 0;
    for (const TableRows &table : tables)
        rows += qint64(table.rows.size());
    return rows;
}

const TSysInfo &endOfDay()
{
    static const TSysInfo clock([] { return AddMinutes(kDay, 24 * 60 - 1); });
    return clock;
}

void BM_ImportDayThroughImporters(benchmark::State &state)
{
    qint64 rows = 0;
    qint64 indexFiles = 0;
    for (const ProviderDataSet::Archive &archive : dayFiles().archives) // made once, untimed
        indexFiles += archive.items.size();
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = freshFolder();
        if (!ProviderDataSet::writeUnpacked(dayFiles().archives, dayFiles().inbox())) {
            state.SkipWithError("the unpacked files cannot be written");
            return;
        }
        state.ResumeTiming();
        if (const QString error = importDay(dir->path(), endOfDay()); !error.isEmpty()) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        state.PauseTiming();
        rows = rowCount(readBack(dir->path()));
        dir.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rows"] = double(rows);
    // Each one is its own transaction.
    state.counters["index_files"] = double(indexFiles);
}

// The rows of the day that each index file wrote and that are still there at its end, in the
// order of the import: the bare baselines commit them as the importers did.
struct PlacedFile
{
    QString source; // in the inbox
    QString target; // in the data folder, relative
};

struct DayRows
{
    std::vector<TableRows> tables;
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> byIndexFile; // table, row
    std::vector<std::vector<PlacedFile>> placedByIndexFile;
};

// The files of folder that are neither the database's nor the import's own, by relative path.
QStringList placedFiles(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        if (name.startsWith(db::Database::kFileName) || name.startsWith(".import\\"))
            continue;
        found << QDir(folder).relativeFilePath(path);
    }
    return found;
}

ino_t inodeOf(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Changes whenever the file is linked or renamed again, also from the same source.
std::pair<ino_t, std::int64_t> placementOf(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {0, 0};
    return {st.st_ino, std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

DayRows dayRows()
{
    auto dir = freshFolder();
    TNimbarDbModule module(dir->path(), dir->path(), "NimbdAkt");
    module.SetSysInfo(&endOfDay());
    db::Query newest(module.NimbarDatabase);
    // After each index file: the largest row id of each table.
    std::vector<std::map<QString, qint64>> last;
    const DayFiles &files = dayFiles();
    // A placed file is a second link to its unpacked file: its inode names its source.
    if (!ProviderDataSet::writeUnpacked(files.archives, files.inbox()))
        qFatal("baseline files: the unpacked files cannot be written");
    std::map<ino_t, QString> sources;
    for (const QString &name : QDir(files.inbox()).entryList(QDir::Files))
        sources[inodeOf(files.inbox() + name)] = name;
    std::map<QString, std::pair<ino_t, std::int64_t>> seen;
    std::vector<std::vector<PlacedFile>> placed;
    for (const ProviderDataSet::Archive &archive : files.archives) {
        for (const ProviderDataSet::Item &item : archive.items) {
            // A failed import would leave the baselines fewer rows to commit than the import.
            if (const db::Result done = FetchedImport::importItem(module, item, files.inbox());
                !done.ok())
                qFatal("baseline rows: %s", qPrintable(done.error));
            std::vector<PlacedFile> these;
            for (const QString &target : placedFiles(dir->path())) {
                const auto placement = placementOf(dir->filePath(target));
                if (const auto was = seen.find(target);
                    was != seen.end() && was->second == placement)
                    continue;
                seen[target] = placement;
                const auto source = sources.find(placement.first);
                if (source == sources.end())
                    qFatal("baseline files: %s is no link to an unpacked file", qPrintable(target));
                these.push_back({source->second, target});
            }
            placed.push_back(std::move(these));
            std::map<QString, qint64> tops;
            for (db::Table *table : module.TablesInCreationOrder()) {
                newest.setSql("select max(rowid) from " + table->sqlName());
                newest.open();
                tops[table->sqlName()] = newest.value(0).toLongLong();
                newest.close();
            }
            last.push_back(std::move(tops));
        }
    }
    DayRows day{readBack(dir->path()), {}, std::move(placed)};
    day.byIndexFile.resize(last.size());
    for (std::size_t t = 0; t < day.tables.size(); ++t) {
        const TableRows &table = day.tables[t];
        std::size_t file = 0; // the rows come in the order of their ids
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            while (file + 1 < last.size() && last[file][table.table] < table.rowids[r])
                ++file;
            day.byIndexFile[file].push_back({t, r});
        }
    }
    return day;
}

const DayRows &theDayRows()
{
    static const DayRows rows = dayRows();
    return rows;
}

// One prepared insert per table, kept for the whole day as the importers keep theirs.
class BareInserts
{
public:
    BareInserts(sqlite3 *handle, const std::vector<TableRows> &tables) : m_handle(handle)
    {
        for (const TableRows &table : tables) {
            QString sql = "insert into " + table.table + " values(?";
            for (int c = 1; c < table.columns; ++c)
                sql += ", ?";
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(handle, (sql + ")").toUtf8().constData(), -1, &stmt, nullptr);
            m_statements.push_back(stmt);
        }
    }
    ~BareInserts()
    {
        for (sqlite3_stmt *stmt : m_statements)
            sqlite3_finalize(stmt);
    }
    BareInserts(const BareInserts &) = delete;
    BareInserts &operator=(const BareInserts &) = delete;

    // False after a failure.
    bool insert(std::size_t table, const QVariantList &row, benchmark::State &state)
    {
        sqlite3_stmt *stmt = m_statements[table];
        for (int c = 0; c < row.size(); ++c) {
            const QVariant &v = row[c];
            if (v.isNull())
                sqlite3_bind_null(stmt, c + 1);
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(stmt, c + 1, v.toDouble());
            else if (v.typeId() == QMetaType::QString)
                sqlite3_bind_text(stmt, c + 1, v.toString().toUtf8().constData(), -1,
                                  SQLITE_TRANSIENT);
            else
                sqlite3_bind_int64(stmt, c + 1, v.toLongLong());
        }
        const bool done = sqlite3_step(stmt) == SQLITE_DONE;
        if (!done)
            state.SkipWithError(sqlite3_errmsg(m_handle));
        sqlite3_reset(stmt);
        return done;
    }

private:
    sqlite3 *m_handle;
    std::vector<sqlite3_stmt *> m_statements;
};

bool run(sqlite3 *handle, const char *sql, benchmark::State &state)
{
    if (sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    state.SkipWithError(sqlite3_errmsg(handle));
    return false;
}

// Links source to target (over a file placed there before), and syncs the file and then its
// folder: a placed file as durable as the import's. The error, or empty.
QString placeDurably(const QString &source, const QString &target)
{
    const QByteArray to = QFile::encodeName(target);
    const QByteArray fresh = QFile::encodeName(target + ".new");
    if (!QDir().mkpath(QFileInfo(target).path()))
        return "cannot make the folder of " + target;
    if (::link(QFile::encodeName(source).constData(), fresh.constData()) != 0 ||
        ::rename(fresh.constData(), to.constData()) != 0)
        return "cannot link " + target;
    for (const QByteArray &path : {to, QFile::encodeName(QFileInfo(target).path())}) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!synced)
            return "cannot sync " + QString::fromLocal8Bit(path);
    }
    return {};
}

enum class Work { RowsEachIndexFile, RowsInOneTransaction, FilesAndRowsEachIndexFile };

void insertSameRows(benchmark::State &state, Work work)
{
    const bool oneTransaction = work == Work::RowsInOneTransaction;
    const bool placing = work == Work::FilesAndRowsEachIndexFile;
    const DayRows &day = theDayRows();
    qint64 rows = 0;
    for (const TableRows &table : day.tables)
        rows += qint64(table.rows.size());
    qint64 files = 0;
    for (const auto &placed : day.placedByIndexFile)
        files += qint64(placed.size());
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = freshFolder();
        if (placing && !ProviderDataSet::writeUnpacked(dayFiles().archives, dayFiles().inbox())) {
            state.SkipWithError("the unpacked files cannot be written");
            return;
        }
        sqlite3 *handle = nullptr;
        sqlite3_open_v2(db::Database::filePath(dir->path()).toUtf8().constData(), &handle,
                        SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(handle, kSettings, nullptr, nullptr, nullptr);
        state.ResumeTiming();
        bool inserted = true;
        {
            BareInserts inserts(handle, day.tables);
            if (oneTransaction)
                inserted = run(handle, "BEGIN IMMEDIATE", state);
            for (std::size_t f = 0; f < day.byIndexFile.size(); ++f) {
                if (placing) {
                    for (const PlacedFile &placed : day.placedByIndexFile[f]) {
                        if (!inserted)
                            break;
                        const QString error = placeDurably(dayFiles().inbox() + placed.source,
                                                           dir->filePath(placed.target));
                        if (!error.isEmpty()) {
                            state.SkipWithError(error.toUtf8().constData());
                            inserted = false;
                        }
                    }
                }
                if (!oneTransaction)
                    inserted = inserted && run(handle, "BEGIN IMMEDIATE", state);
                for (const auto &[table, row] : day.byIndexFile[f]) {
                    if (!inserted)
                        break;
                    inserted = inserts.insert(table, day.tables[table].rows[row], state);
                }
                if (!oneTransaction && inserted)
                    inserted = run(handle, "COMMIT", state);
            }
            if (oneTransaction && inserted)
                inserted = run(handle, "COMMIT", state);
        }
        // Timed like the importers' module, whose close checkpoints the log into the database.
        sqlite3_close(handle);
        state.PauseTiming();
        dir.reset();
        state.ResumeTiming();
        if (!inserted)
            return;
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rows"] = double(rows);
    state.counters["commits"] = oneTransaction ? 1.0 : double(day.byIndexFile.size());
    if (placing)
        state.counters["files"] = double(files);
}

void BM_PlaceSameFilesAndRowsBare(benchmark::State &state)
{
    insertSameRows(state, Work::FilesAndRowsEachIndexFile);
}

void BM_InsertSameRowsBareSqliteEachIndexFile(benchmark::State &state)
{
    insertSameRows(state, Work::RowsEachIndexFile);
}

void BM_InsertSameRowsBareSqliteOneTransaction(benchmark::State &state)
{
    insertSameRows(state, Work::RowsInOneTransaction);
}

const bool kPairs =
    bench::compare("BM_ImportDayThroughImporters", "BM_PlaceSameFilesAndRowsBare",
                   bench::Baseline::SameWork,
                   "the same files placed and synced with their folders, the same rows, one "
                   "durable commit per index file") &&
    bench::compare("BM_ImportDayThroughImporters", "BM_InsertSameRowsBareSqliteEachIndexFile",
                   bench::Baseline::Floor, "the rows alone, one durable commit per index file") &&
    bench::compare("BM_ImportDayThroughImporters", "BM_InsertSameRowsBareSqliteOneTransaction",
                   bench::Baseline::Floor, "the rows alone in one durable commit");

} // namespace

BENCHMARK(BM_ImportDayThroughImporters)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlaceSameFilesAndRowsBare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InsertSameRowsBareSqliteEachIndexFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InsertSameRowsBareSqliteOneTransaction)->Unit(benchmark::kMillisecond)->UseRealTime();
