// A generated day of provider data of every kind imported through the importers, in rows per
// second, against bare work on a database of the same schema and settings, each commit as
// durable as theirs. The baseline that does the same durable work, for each index file: the
// pictures and texts the import placed, linked into their folders with the import's syncs (the
// file; a name new to its folder journaled first, the journal synced, and its folder when the
// journal is new; the folder once the file has its name), then the inserts and deletes the
// import made, as its database logged them, made again with prepared sqlite3 statements and one
// commit: rows that a later index file deletes are written too. Two floors that only insert the
// rows left at the day's end: one transaction for each index file, and all rows in one.
// The unpacked files are written anew before each run, as a fetch unpacks them, so that a run
// that places them pays for putting them on the disk.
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

#include <algorithm>
#include <map>
#include <memory>
#include <set>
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

// What the import did, index file by index file, for the bare baselines to do again: the files
// it placed and the rows it wrote to each table in its order, the rows a later index file of
// the day deleted included (that delete is one of the later file's writes).
struct PlacedFile
{
    QString source; // in the inbox
    QString target; // in the data folder, relative
    bool newName;   // none in its folder had the name: the import journaled it before placing it
};

struct RowWrite
{
    std::size_t table; // in DayWork::tables
    qint64 rowid;
    QVariantList values; // empty for a delete
    bool survives;       // an insert whose row is there at the day's end
};

struct IndexFileWork
{
    std::vector<PlacedFile> placed;
    std::vector<RowWrite> writes;
};

struct TableColumns
{
    QString table;
    QByteArrayList columns; // quoted
};

struct DayWork
{
    std::vector<TableColumns> tables;
    std::vector<IndexFileWork> indexFiles;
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

QByteArray quoted(const QString &name)
{
    return '"' + name.toUtf8().replace('"', "\"\"") + '"';
}

// Triggers on every table of the database of a folder log each insert (with its values) and
// delete in the order the import made them, for the baselines to make them again.
class WriteLog
{
public:
    explicit WriteLog(const QString &folder)
    {
        sqlite3_open_v2(db::Database::filePath(folder).toUtf8().constData(), &m_handle,
                        SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt *names = nullptr;
        sqlite3_prepare_v2(m_handle, "select name from sqlite_master where type = 'table'", -1,
                           &names, nullptr);
        while (sqlite3_step(names) == SQLITE_ROW) {
            m_tables.push_back(
                {QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(names, 0))),
                 {}});
        }
        sqlite3_finalize(names);
        QByteArray triggers;
        for (std::size_t t = 0; t < m_tables.size(); ++t) {
            const QByteArray table = quoted(m_tables[t].table);
            const QByteArray number = QByteArray::number(qulonglong(t));
            QByteArray into = "insert into BenchWrites(tbl, op, rid";
            QByteArray values = ") values(" + number + ", 'i', new.rowid";
            QByteArrayList &names = m_tables[t].columns;
            sqlite3_stmt *columns = nullptr;
            sqlite3_prepare_v2(m_handle, "pragma table_info(" + table + ")", -1, &columns, nullptr);
            while (sqlite3_step(columns) == SQLITE_ROW) {
                into += ", v" + QByteArray::number(names.size());
                names << quoted(QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(columns, 1))));
                values += ", new." + names.back();
            }
            sqlite3_finalize(columns);
            m_widest = std::max(m_widest, int(names.size()));
            triggers += "create trigger BenchInsert" + number + " after insert on " + table +
                        " begin " + into + values + "); end;";
            for (const char *op : {"delete", "update"}) {
                triggers += QByteArray("create trigger Bench") + op + number + " after " + op +
                            " on " + table +
                            " begin insert into BenchWrites(tbl, op, rid) values(" + number +
                            ", '" + op[0] + "', old.rowid); end;";
            }
        }
        QByteArray log = "create table BenchWrites(seq integer primary key, tbl, op, rid";
        for (int c = 0; c < m_widest; ++c)
            log += ", v" + QByteArray::number(c);
        if (sqlite3_exec(m_handle, log + "); " + triggers, nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("baseline rows: %s", sqlite3_errmsg(m_handle));
    }
    ~WriteLog() { sqlite3_close(m_handle); }
    WriteLog(const WriteLog &) = delete;
    WriteLog &operator=(const WriteLog &) = delete;

    const std::vector<TableColumns> &tables() const { return m_tables; }

    // The writes committed since the last call.
    std::vector<RowWrite> next()
    {
        QByteArray sql = "select seq, tbl, op, rid";
        for (int c = 0; c < m_widest; ++c)
            sql += ", v" + QByteArray::number(c);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_handle, sql + " from BenchWrites where seq > ? order by seq", -1,
                           &stmt, nullptr);
        sqlite3_bind_int64(stmt, 1, m_seen);
        std::vector<RowWrite> writes;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            m_seen = sqlite3_column_int64(stmt, 0);
            const auto table = std::size_t(sqlite3_column_int64(stmt, 1));
            const char op = *reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2));
            if (op == 'u')
                qFatal("baseline rows: the import updated a row of %s, which no baseline does",
                       qPrintable(m_tables[table].table));
            RowWrite write{table, sqlite3_column_int64(stmt, 3), {}, false};
            for (int c = 0; op == 'i' && c < m_tables[table].columns.size(); ++c) {
                switch (sqlite3_column_type(stmt, 4 + c)) {
                case SQLITE_INTEGER:
                    write.values << qint64(sqlite3_column_int64(stmt, 4 + c));
                    break;
                case SQLITE_FLOAT:
                    write.values << sqlite3_column_double(stmt, 4 + c);
                    break;
                case SQLITE_TEXT:
                    write.values << QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(stmt, 4 + c)));
                    break;
                default:
                    write.values << QVariant();
                }
            }
            writes.push_back(std::move(write));
        }
        sqlite3_finalize(stmt);
        return writes;
    }

private:
    sqlite3 *m_handle = nullptr;
    std::vector<TableColumns> m_tables;
    int m_widest = 0;
    qint64 m_seen = 0;
};

DayWork dayWork()
{
    auto dir = freshFolder();
    WriteLog log(dir->path());
    TNimbarDbModule module(dir->path(), dir->path(), "NimbdAkt");
    module.SetSysInfo(&endOfDay());
    const DayFiles &files = dayFiles();
    // A placed file is a second link to its unpacked file: its inode names its source.
    if (!ProviderDataSet::writeUnpacked(files.archives, files.inbox()))
        qFatal("baseline files: the unpacked files cannot be written");
    std::map<ino_t, QString> sources;
    for (const QString &name : QDir(files.inbox()).entryList(QDir::Files))
        sources[inodeOf(files.inbox() + name)] = name;
    std::map<QString, std::pair<ino_t, std::int64_t>> seen;
    DayWork day{log.tables(), {}};
    // Where the row of each table and row id that is there now was inserted.
    std::map<std::pair<std::size_t, qint64>, std::pair<std::size_t, std::size_t>> live;
    for (const ProviderDataSet::Archive &archive : files.archives) {
        for (const ProviderDataSet::Item &item : archive.items) {
            // A failed import would leave the baselines less to do than the import.
            if (const db::Result done = FetchedImport::importItem(module, item, files.inbox());
                !done.ok())
                qFatal("baseline rows: %s", qPrintable(done.error));
            IndexFileWork work;
            const QStringList now = placedFiles(dir->path());
            for (const QString &target : now) {
                const auto placement = placementOf(dir->filePath(target));
                const auto was = seen.find(target);
                if (was != seen.end() && was->second == placement)
                    continue;
                const auto source = sources.find(placement.first);
                if (source == sources.end())
                    qFatal("baseline files: %s is no link to an unpacked file", qPrintable(target));
                work.placed.push_back({source->second, target, was == seen.end()});
                seen[target] = placement;
            }
            if (now.size() != qsizetype(seen.size()))
                qFatal("baseline files: the import removed a file, which no baseline does");
            work.writes = log.next();
            for (std::size_t w = 0; w < work.writes.size(); ++w) {
                const RowWrite &write = work.writes[w];
                const auto key = std::make_pair(write.table, write.rowid);
                if (write.values.isEmpty()) {
                    if (const auto inserted = live.find(key); inserted != live.end()) {
                        const auto [file, at] = inserted->second;
                        IndexFileWork &inserter =
                            file < day.indexFiles.size() ? day.indexFiles[file] : work;
                        inserter.writes[at].survives = false;
                        live.erase(inserted);
                    }
                } else {
                    work.writes[w].survives = true;
                    live[key] = {day.indexFiles.size(), w};
                }
            }
            day.indexFiles.push_back(std::move(work));
        }
    }
    // The rows the baselines leave must be those the import left.
    std::set<std::pair<QString, qint64>> left;
    for (const TableRows &table : readBack(dir->path())) {
        for (const qint64 rowid : table.rowids)
            left.insert({table.table, rowid});
    }
    std::set<std::pair<QString, qint64>> replayed;
    for (const auto &[key, where] : live)
        replayed.insert({day.tables[key.first].table, key.second});
    if (left != replayed)
        qFatal("baseline rows: %zu rows replayed where the import left %zu", replayed.size(),
               left.size());
    return day;
}

const DayWork &theDayWork()
{
    static const DayWork work = dayWork();
    return work;
}

// One prepared insert and delete per table, kept for the whole day as the importers keep
// their statements.
class BareWrites
{
public:
    BareWrites(sqlite3 *handle, const std::vector<TableColumns> &tables) : m_handle(handle)
    {
        for (const TableColumns &table : tables) {
            // With the row ids of the import, which its deletes name.
            QByteArray sql = "insert into " + quoted(table.table) + "(rowid";
            QByteArray values = ") values(?";
            for (const QByteArray &column : table.columns) {
                sql += ", " + column;
                values += ", ?";
            }
            m_inserts.push_back(prepared(sql + values + ")"));
            m_deletes.push_back(
                prepared("delete from " + quoted(table.table) + " where rowid = ?"));
        }
    }
    ~BareWrites()
    {
        for (const auto *statements : {&m_inserts, &m_deletes}) {
            for (sqlite3_stmt *stmt : *statements)
                sqlite3_finalize(stmt);
        }
    }
    BareWrites(const BareWrites &) = delete;
    BareWrites &operator=(const BareWrites &) = delete;

    // False after a failure.
    bool write(const RowWrite &write, benchmark::State &state)
    {
        sqlite3_stmt *stmt =
            write.values.isEmpty() ? m_deletes[write.table] : m_inserts[write.table];
        sqlite3_bind_int64(stmt, 1, write.rowid);
        for (int c = 0; c < write.values.size(); ++c) {
            const QVariant &v = write.values[c];
            if (v.isNull())
                sqlite3_bind_null(stmt, c + 2);
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(stmt, c + 2, v.toDouble());
            else if (v.typeId() == QMetaType::QString)
                sqlite3_bind_text(stmt, c + 2, v.toString().toUtf8().constData(), -1,
                                  SQLITE_TRANSIENT);
            else
                sqlite3_bind_int64(stmt, c + 2, v.toLongLong());
        }
        const bool done = sqlite3_step(stmt) == SQLITE_DONE;
        if (!done)
            state.SkipWithError(sqlite3_errmsg(m_handle));
        sqlite3_reset(stmt);
        return done;
    }

private:
    sqlite3_stmt *prepared(const QByteArray &sql)
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_handle, sql.constData(), -1, &stmt, nullptr);
        return stmt;
    }

    sqlite3 *m_handle;
    std::vector<sqlite3_stmt *> m_inserts;
    std::vector<sqlite3_stmt *> m_deletes;
};

bool run(sqlite3 *handle, const char *sql, benchmark::State &state)
{
    if (sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    state.SkipWithError(sqlite3_errmsg(handle));
    return false;
}

// Syncs the file or folder at path.
bool synced(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    const bool done = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return done;
}

// The names an index file placed under names new to their folders, on the disk before the
// files take them, and gone once the commit has given the files their rows.
class PlacedJournals
{
public:
    PlacedJournals() = default;
    ~PlacedJournals() { end(); }
    PlacedJournals(const PlacedJournals &) = delete;
    PlacedJournals &operator=(const PlacedJournals &) = delete;

    // The error, or empty.
    QString add(const QByteArray &folder, const QByteArray &name)
    {
        auto journal = m_open.find(folder);
        const bool fresh = journal == m_open.end();
        if (fresh) {
            const int fd =
                ::open(folder + "/.placed", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
            if (fd < 0)
                return "cannot open the journal in " + QString::fromLocal8Bit(folder);
            journal = m_open.emplace(folder, fd).first;
        }
        // A new journal's own name is on the disk once its folder is.
        if (!appended(journal->second, name) || (fresh && !synced(folder)))
            return "cannot write the journal in " + QString::fromLocal8Bit(folder);
        return {};
    }

    void end()
    {
        for (const auto &[folder, fd] : m_open) {
            ::close(fd);
            ::unlink(folder + "/.placed");
        }
        m_open.clear();
    }

private:
    static bool appended(int fd, const QByteArray &name)
    {
        const QByteArray entry = name + '\0';
        return ::write(fd, entry.constData(), size_t(entry.size())) == entry.size() &&
               ::fdatasync(fd) == 0;
    }

    std::map<QByteArray, int> m_open;
};

// Links source to target (over a file placed there before) as durably as the import places
// it: the file synced, a new name journaled before the file takes it, the folder synced once it
// has. The error, or empty.
QString placeDurably(const QString &source, const QString &target, bool newName,
                     PlacedJournals &journals)
{
    const QByteArray to = QFile::encodeName(target);
    const QByteArray staged = to + ".new";
    const QByteArray folder = QFile::encodeName(QFileInfo(target).path());
    if (!QDir().mkpath(QFileInfo(target).path()))
        return "cannot make the folder of " + target;
    if (::link(QFile::encodeName(source).constData(), staged.constData()) != 0)
        return "cannot link " + target;
    if (!synced(staged))
        return "cannot sync " + target;
    if (newName) {
        if (const QString error =
                journals.add(folder, QFile::encodeName(QFileInfo(target).fileName()));
            !error.isEmpty())
            return error;
    }
    if (::rename(staged.constData(), to.constData()) != 0)
        return "cannot rename " + target;
    // Where the target already was the source's file, the rename left the staged name.
    ::unlink(staged.constData());
    if (!synced(folder))
        return "cannot sync " + QString::fromLocal8Bit(folder);
    return {};
}

enum class Work { RowsEachIndexFile, RowsInOneTransaction, FilesAndRowsEachIndexFile };

void writeSameRows(benchmark::State &state, Work work)
{
    const bool oneTransaction = work == Work::RowsInOneTransaction;
    // The floors place no files and write only the rows that are there at the day's end.
    const bool sameWork = work == Work::FilesAndRowsEachIndexFile;
    const DayWork &day = theDayWork();
    qint64 rows = 0;
    qint64 replaced = 0;
    qint64 files = 0;
    for (const IndexFileWork &file : day.indexFiles) {
        files += qint64(file.placed.size());
        for (const RowWrite &write : file.writes) {
            if (!write.values.isEmpty())
                ++(write.survives ? rows : replaced);
        }
    }
    const std::vector<PlacedFile> none;
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = freshFolder();
        if (sameWork && !ProviderDataSet::writeUnpacked(dayFiles().archives, dayFiles().inbox())) {
            state.SkipWithError("the unpacked files cannot be written");
            return;
        }
        sqlite3 *handle = nullptr;
        sqlite3_open_v2(db::Database::filePath(dir->path()).toUtf8().constData(), &handle,
                        SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(handle, kSettings, nullptr, nullptr, nullptr);
        state.ResumeTiming();
        bool written = true;
        {
            BareWrites writes(handle, day.tables);
            PlacedJournals journals;
            if (oneTransaction)
                written = run(handle, "BEGIN IMMEDIATE", state);
            for (const IndexFileWork &file : day.indexFiles) {
                for (const PlacedFile &placed : sameWork ? file.placed : none) {
                    if (!written)
                        break;
                    const QString error =
                        placeDurably(dayFiles().inbox() + placed.source,
                                     dir->filePath(placed.target), placed.newName, journals);
                    if (!error.isEmpty()) {
                        state.SkipWithError(error.toUtf8().constData());
                        written = false;
                    }
                }
                if (!oneTransaction)
                    written = written && run(handle, "BEGIN IMMEDIATE", state);
                for (const RowWrite &write : file.writes) {
                    if (!written)
                        break;
                    if (sameWork || write.survives)
                        written = writes.write(write, state);
                }
                if (!oneTransaction && written)
                    written = run(handle, "COMMIT", state);
                journals.end();
            }
            if (oneTransaction && written)
                written = run(handle, "COMMIT", state);
        }
        // Timed like the importers' module, whose close checkpoints the log into the database.
        sqlite3_close(handle);
        state.PauseTiming();
        dir.reset();
        state.ResumeTiming();
        if (!written)
            return;
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rows"] = double(rows);
    state.counters["commits"] = oneTransaction ? 1.0 : double(day.indexFiles.size());
    if (sameWork) {
        state.counters["files"] = double(files);
        // Written by one index file and deleted by a later one.
        state.counters["replaced"] = double(replaced);
    }
}

void BM_PlaceSameFilesAndRowsBare(benchmark::State &state)
{
    writeSameRows(state, Work::FilesAndRowsEachIndexFile);
}

void BM_InsertSameRowsBareSqliteEachIndexFile(benchmark::State &state)
{
    writeSameRows(state, Work::RowsEachIndexFile);
}

void BM_InsertSameRowsBareSqliteOneTransaction(benchmark::State &state)
{
    writeSameRows(state, Work::RowsInOneTransaction);
}

const bool kPairs =
    bench::compare("BM_ImportDayThroughImporters", "BM_PlaceSameFilesAndRowsBare",
                   bench::Baseline::SameWork,
                   "the same files placed, journaled and synced, the same rows written and "
                   "replaced, one durable commit per index file") &&
    bench::compare("BM_ImportDayThroughImporters", "BM_InsertSameRowsBareSqliteEachIndexFile",
                   bench::Baseline::Floor, "the rows alone, one durable commit per index file") &&
    bench::compare("BM_ImportDayThroughImporters", "BM_InsertSameRowsBareSqliteOneTransaction",
                   bench::Baseline::Floor, "the rows alone in one durable commit");

} // namespace

BENCHMARK(BM_ImportDayThroughImporters)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlaceSameFilesAndRowsBare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InsertSameRowsBareSqliteEachIndexFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InsertSameRowsBareSqliteOneTransaction)->Unit(benchmark::kMillisecond)->UseRealTime();
