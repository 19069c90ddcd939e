// A generated day of provider data of every kind imported through the importers, in rows per
// second, against bare prepared sqlite3 inserts of the same rows (read back from the imported
// database) on a database of the same schema and settings: one commit per row, and all rows in
// one transaction.
#include "core/DateTimeHelpers.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "platform/db/Query.h"
#include "tests/fixtures/FetchedImport.h"
#include "tests/fixtures/ProviderDataSet.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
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
};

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
        query.setSql("select * from " + table->sqlName());
        query.open();
        TableRows rows{table->sqlName(), query.fieldCount(), {}};
        for (query.first(); !query.eof(); query.next()) {
            QVariantList row;
            for (int c = 0; c < query.fieldCount(); ++c)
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

// Inserts every row through one prepared statement per table; false after a failure.
bool insertRows(sqlite3 *handle, const std::vector<TableRows> &tables, benchmark::State &state)
{
    for (const TableRows &table : tables) {
        QString sql = "insert into " + table.table + " values(?";
        for (int c = 1; c < table.columns; ++c)
            sql += ", ?";
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(handle, (sql + ")").toUtf8().constData(), -1, &stmt, nullptr);
        for (const QVariantList &row : table.rows) {
            for (int c = 0; c < table.columns; ++c) {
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
            if (sqlite3_step(stmt) != SQLITE_DONE) {
                state.SkipWithError(sqlite3_errmsg(handle));
                sqlite3_finalize(stmt);
                return false;
            }
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
    }
    return true;
}

void insertSameRows(benchmark::State &state, bool oneTransaction)
{
    std::vector<TableRows> tables;
    {
        auto dir = freshFolder();
        importDay(dir->path(), endOfDay());
        tables = readBack(dir->path());
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = freshFolder();
        sqlite3 *handle = nullptr;
        sqlite3_open_v2(db::Database::filePath(dir->path()).toUtf8().constData(), &handle,
                        SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(handle, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr,
                     nullptr, nullptr);
        state.ResumeTiming();
        if (oneTransaction)
            sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        const bool inserted = insertRows(handle, tables, state);
        if (oneTransaction)
            sqlite3_exec(handle, inserted ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
        // Timed like the importers' module, whose close checkpoints the log into the database.
        sqlite3_close(handle);
        state.PauseTiming();
        dir.reset();
        state.ResumeTiming();
        if (!inserted)
            return;
    }
    state.SetItemsProcessed(state.iterations() * rowCount(tables));
    state.counters["rows"] = double(rowCount(tables));
}

void BM_InsertSameRowsBareSqlite(benchmark::State &state)
{
    insertSameRows(state, false);
}

void BM_InsertSameRowsBareSqliteOneTransaction(benchmark::State &state)
{
    insertSameRows(state, true);
}

} // namespace

BENCHMARK(BM_ImportDayThroughImporters)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InsertSameRowsBareSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InsertSameRowsBareSqliteOneTransaction)->Unit(benchmark::kMillisecond)->UseRealTime();
