// Station rows inserted one statement at a time inside the write transaction of a file, as the
// importers write them: through the database layer (a prepared query with its parameters set by
// position) and through a bare prepared sqlite3 statement on a database of the same schema and
// settings, each run committed once.
#include "bench/BenchRun.h"
#include "core/TNimbarDbModule.h"
#include "core/WeatherSchema.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <vector>

namespace {

// Rows inserted per committed transaction. It also scales the item count, so both benchmarks
// report their speed in rows per second.
constexpr int kRowsPerRun = 2000;

struct StationRow
{
    double fileTime;
    int station;
    double dtg;
    std::vector<double> values; // 39, integers for the Smallint columns
};

// Builds the rows before the timed loop starts, the same set for both benchmarks. Each station
// gets 48 hourly rows, so 2000 rows cover stations 6200 to 6241, the last with only 32.
std::vector<StationRow> makeRows()
{
    std::vector<StationRow> rows;
    const auto &elements = WeatherSchema::StationElements();
    for (int i = 0; i < kRowsPerRun; ++i) {
        // For i = 50 the station is 6200 + 1 and the time 45000.25 + 2/24, two hours past the file
        // time.
        StationRow row{45000.25, 6200 + i / 48, 45000.25 + (i % 48) / 24.0, {}};
        // Smallint values are whole numbers from 0 to 299, so the cast to int at binding loses
        // nothing; the others are multiples of a quarter. For i + k = 301 the two forms give 1 and
        // 75.25.
        for (int k = 0; k < elements.size(); ++k)
            row.values.push_back(elements[k].type == db::FieldType::Smallint ? double((i + k) % 300)
                                                                             : (i + k) * 0.25);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The statement names no columns, so its values must stand in the table's column order, and the
// binding loops must walk the elements in this same order.
QString insertSql()
{
    QString sql = "insert into FcstSrt values(:FileTime, :Station, :Dtg";
    for (const auto &element : WeatherSchema::StationElements())
        sql += QString(", :El%1").arg(element.element);
    return sql + ")";
}

// Returns the folder, not the database file. The module that creates the database is destroyed on
// return, before the caller opens it.
QString freshDatabase(QTemporaryDir &dir)
{
    TNimbarDbModule module(dir.path(), dir.path(), "NimbdBench");
    module.CreateDatabase(dir.path());
    return dir.path();
}

void BM_InsertThroughLayer(benchmark::State &state)
{
    const auto rows = makeRows();
    const auto &elements = WeatherSchema::StationElements();
    QTemporaryDir dir;
    TNimbarDbModule module(freshDatabase(dir), dir.path(), "NimbdAkt");
    module.OpenOrCreateTable(module.TableVerwachtKt, true);
    auto query = module.CreateQuery();
    query->setSql(insertSql());
    // Prepared once, ahead of the timed loop, and reused for each row with new parameters.
    query->prepare();
    for (auto _ : state) {
        db::Transaction file(module.NimbarDatabase);
        for (const StationRow &row : rows) {
            query->setParam(0, row.fileTime);
            query->setParam(1, row.station);
            query->setParam(2, row.dtg);
            // The layer counts parameters from 0: the three fixed ones take 0 to 2, so element k
            // goes to 3 + k.
            for (int k = 0; k < elements.size(); ++k) {
                if (elements[k].type == db::FieldType::Smallint)
                    query->setParam(3 + k, int(row.values[k]));
                else
                    query->setParam(3 + k, row.values[k]);
            }
            if (!query->exec().ok()) {
                state.SkipWithError(query->lastError().toUtf8().constData());
                return;
            }
            module.FlushTable(&module.TableVerwachtKt);
        }
        // The commit falls inside the timed loop, so its cost is shared by the 2000 rows of the
        // run.
        if (const db::Result committed = file.commit(); !committed.ok()) {
            state.SkipWithError(committed.error.toUtf8().constData());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRowsPerRun);
    module.FreeQuery(std::move(query));
}

void BM_InsertBareSqlite(benchmark::State &state)
{
    const auto rows = makeRows();
    const auto &elements = WeatherSchema::StationElements();
    QTemporaryDir dir;
    const QString path = db::Database::filePath(freshDatabase(dir));
    sqlite3 *handle = nullptr;
    // Opened without the create flag, so the file must already exist; freshDatabase has made it.
    sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    // The synchronous setting belongs to a connection, not to the file, so it has to be set on
    // this handle. In WAL mode, FULL syncs the log at each commit.
    sqlite3_exec(handle, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(handle, insertSql().toUtf8().constData(), -1, &stmt, nullptr);
    for (auto _ : state) {
        sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const StationRow &row : rows) {
            sqlite3_bind_double(stmt, 1, row.fileTime);
            sqlite3_bind_int(stmt, 2, row.station);
            sqlite3_bind_double(stmt, 3, row.dtg);
            // SQLite numbers parameters from 1, hence 4 + k here where the layer takes 3 + k.
            for (int k = 0; k < elements.size(); ++k) {
                if (elements[k].type == db::FieldType::Smallint)
                    sqlite3_bind_int(stmt, 4 + k, int(row.values[k]));
                else
                    sqlite3_bind_double(stmt, 4 + k, row.values[k]);
            }
            if (sqlite3_step(stmt) != SQLITE_DONE) {
                state.SkipWithError(sqlite3_errmsg(handle));
                break;
            }
            // A statement that has been stepped refuses new bindings until it is reset, so the
            // next row depends on this.
            sqlite3_reset(stmt);
        }
        sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kRowsPerRun);
    // The statement goes first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    sqlite3_finalize(stmt);
    sqlite3_close(handle);
}

} // namespace

BENCHMARK(BM_InsertThroughLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertBareSqlite)->Unit(benchmark::kMillisecond);

namespace {

// The names must match the benchmark functions registered above.
const bool kPairs =
    bench::compare("BM_InsertThroughLayer", "BM_InsertBareSqlite", bench::Baseline::SameWork,
                   "a bare prepared sqlite3 insert of the same rows, committed once");

} // namespace
