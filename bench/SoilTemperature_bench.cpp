// The soil-temperature course over every row of one mid-range run (180 days of hourly rows of
// one station on a real SQLite file): through the database layer, tenths and the soil model,
// against a bare sqlite3 loop that only reads the same Dtg and El7 (compare BM_SoilCourse with
// BM_BareSqliteRead).
#include "applications/SoilCourse.h"
#include "bench/BenchRun.h"
#include "core/TNimbarDbModule.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <climits>
#include <cmath>

namespace {

constexpr int kStation = 6260;
constexpr int kRows = 180 * 24;
// Serves as the FileTime of all rows and as the Dtg of the first.
constexpr double kRun = 45000.25;

// The database made once for the run.
struct Setting
{
    // Creates and opens the database, then inserts the rows with one prepared statement inside one
    // transaction, as SQLite would otherwise commit each insert by itself. The commit must come
    // before the bare benchmark reads, because its separate connection sees committed rows only.
    Setting()
    {
        module.CreateDatabase(dir.path());
        module.OpenDatabase(dir.path(), "NimbdBench");
        db::Database &database = module.NimbarDatabase;
        database.beginWrite();
        db::Query insert(database);
        insert.setSql("insert into FcstMid (FileTime, Station, Dtg, El7) values (?, ?, ?, ?)");
        insert.prepare();
        for (int i = 0; i < kRows; ++i) {
            insert.setParam(0, kRun);
            insert.setParam(1, kStation);
            // Dtg counts in days: row 36 gets 45000.25 + 1.5 = 45001.75. Dividing by 24 as an
            // integer would give all rows of a day the same time.
            insert.setParam(2, kRun + i / 24.0);
            // A daily wave with a small weekly-step ripple: row 6 is at the crest and gets 10 + 6
            // + 0.6 = 16.6.
            insert.setParam(3, 10.0 + 6.0 * std::sin(i * 3.14159 / 12) + (i % 7) * 0.1);
            insert.exec();
        }
        database.commitWrite();
        path = dir.filePath(db::Database::kFileName);
    }

    // Declared before module, whose initialiser uses its path; members are destroyed in reverse,
    // so module goes before the folder is removed.
    QTemporaryDir dir;
    TNimbarDbModule module{dir.path(), QString(), "NimbdBench"};
    QString path;
};

// Both benchmarks call this ahead of their timed loop, so whichever runs first fills the database
// untimed.
Setting &setting()
{
    static Setting s;
    return s;
}

void BM_SoilCourse(benchmark::State &state)
{
    Setting &s = setting();
    db::Query query(s.module.NimbarDatabase);
    for (auto _ : state) {
        SoilCourse::Result course;
        SoilCourse::Load(query, kStation, kRun, {}, &course, INT_MAX);
        // A short read would make the course look faster than it is, so it is reported as an
        // error.
        if (course.soil.size() != std::size_t(kRows))
            state.SkipWithError("not every row was read");
        benchmark::DoNotOptimize(course.soil.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SoilCourse)->Unit(benchmark::kMillisecond);

void BM_BareSqliteRead(benchmark::State &state)
{
    Setting &s = setting();
    sqlite3 *handle = nullptr;
    if (sqlite3_open_v2(s.path.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        state.SkipWithError("no database");
        return;
    }
    sqlite3_stmt *statement = nullptr;
    // Prepared once outside the loop, so parsing the SQL is not part of the floor.
    sqlite3_prepare_v2(handle,
                       "Select Dtg, El7 from FcstMid where Station = ? and FileTime = ? order by "
                       "Dtg asc;",
                       -1, &statement, nullptr);
    for (auto _ : state) {
        // SQLite refuses new bindings on a statement that has been stepped until it is reset.
        // Bound parameters count from 1, result columns from 0.
        sqlite3_reset(statement);
        sqlite3_bind_int(statement, 1, kStation);
        sqlite3_bind_double(statement, 2, kRun);
        int rows = 0;
        double sum = 0;
        // An error ends this loop just as the last row does; the row count below tells them apart.
        while (sqlite3_step(statement) == SQLITE_ROW) {
            sum += sqlite3_column_double(statement, 0) + sqlite3_column_double(statement, 1);
            ++rows;
        }
        if (rows != kRows)
            state.SkipWithError("not every row was read");
        benchmark::DoNotOptimize(sum);
    }
    // The statement goes first, since sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_BareSqliteRead)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

const bool kPairs = bench::compare("BM_SoilCourse", "BM_BareSqliteRead", bench::Baseline::Floor,
                                   "a bare read of the same two columns, without the soil model");

} // namespace
