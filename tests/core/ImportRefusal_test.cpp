// The import while the disk refuses: SQLite's own writes (a really full file system, and a file
// layer that refuses on demand), the staged picture and text files, and the journal of the
// files placed. Each time the index file fails to its caller with the reason, the store is as
// it was before the file, and once the disk takes writes again the same file gives what an
// undisturbed import gives.

#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/ImportSession.h"
#include "core/TNbDbShareMod.h"
#include "platform/db/Database.h"
#include "tests/core/ImportTestSupport.h"
#include "tests/support/FullDisk.h"
#include "tests/support/RefusingVfs.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>

#include <cstring>
#include <optional>
#include <ostream>
#include <tuple>

#include <sys/stat.h>

namespace {

using Item = ProviderDataSet::Item;

// What an import can change in a data folder: every table's rows, each as text, and every file
// but the database's own.
struct StoreState
{
    QMap<QString, QStringList> rows;
    QMap<QString, QByteArray> files;
    bool operator==(const StoreState &) const = default;
};

void PrintTo(const StoreState &state, std::ostream *out)
{
    for (auto it = state.rows.begin(); it != state.rows.end(); ++it) {
        if (!it->isEmpty())
            *out << it.key().toStdString() << ": " << it->size() << " rows; ";
    }
    for (auto it = state.files.begin(); it != state.files.end(); ++it)
        *out << it.key().toStdString() << " (" << it->size() << " bytes); ";
}

const QString kMissingValue = QStringLiteral("-");

// A fixture of its own, as the data folder lies on a small file system in some cases and every
// connection must be opened after the file layer that refuses.
class RefusedImport : public testing::Test
{
protected:
    static constexpr const double &kNow = ImportTest::kNow;

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(inbox())); }
    void TearDown() override { close(); }

    QString inbox() const
    {
        return (m_elsewhere ? m_elsewhere->path() : m_dir.path()) + QStringLiteral("/TmpData/");
    }

    // The work folder on a file system of its own, where the staged files are copies, not
    // second links; false where the machine has none.
    bool inboxOnAnotherDisk()
    {
        m_elsewhere.emplace(testsupport::otherFileSystem() + QStringLiteral("/trv-inbox-XXXXXX"));
        struct stat here = {}, there = {};
        if (!m_elsewhere->isValid() ||
            ::stat(QFile::encodeName(m_dir.path()).constData(), &here) != 0 ||
            ::stat(QFile::encodeName(m_elsewhere->path()).constData(), &there) != 0 ||
            here.st_dev == there.st_dev) {
            m_elsewhere.reset();
            return false;
        }
        return QDir().mkpath(inbox());
    }

    void open(const QString &data)
    {
        m_data = data;
        m_module = ImportTest::makeStore(data, m_dir.path(), m_clock);
        ASSERT_TRUE(m_module);
        m_db = std::make_unique<Inspect>(data);
    }
    void close()
    {
        m_db.reset();
        m_module.reset();
    }

    db::Result import(const Importer &importer, const Item &item)
    {
        EXPECT_TRUE(ProviderDataSet::write(item, inbox()));
        return importer.import(*m_module, inbox() + item.indexName, inbox());
    }

    StoreState state()
    {
        StoreState state;
        for (db::Table *table : m_module->TablesInCreationOrder()) {
            QStringList rows;
            for (const QVariantList &row : m_db->rows("select * from " + table->sqlName())) {
                QStringList values;
                for (const QVariant &value : row)
                    values << (value.isNull() ? kMissingValue : value.toString());
                rows << values.join(u'|');
            }
            rows.sort();
            state.rows.insert(table->sqlName(), rows);
        }
        state.files = fulldisk::snapshot(m_data);
        for (const QString &name : state.files.keys()) {
            if (name.startsWith(db::Database::kFileName))
                state.files.remove(name);
        }
        return state;
    }
    QString integrity() { return m_db->column("pragma integrity_check").join(u','); }

    // What importing earlier, then item, gives without a fault, in a folder of its own.
    StoreState undisturbed(const Importer &importer)
    {
        open(m_dir.filePath(QStringLiteral("undisturbed")));
        EXPECT_TRUE(import(importer, importer.earlier(kNow)).ok());
        EXPECT_TRUE(import(importer, importer.item(kNow)).ok());
        const StoreState reference = state();
        close();
        return reference;
    }

    // The file layer is made before and goes after every connection.
    std::optional<refusingvfs::RefusingVfs> m_vfs;
    QTemporaryDir m_dir;
    std::optional<QTemporaryDir> m_elsewhere;
    TSysInfo m_clock{[] { return ImportTest::kNow; }};
    BoxRecorder m_recorder;
    QString m_data;
    std::unique_ptr<TNimbarDbModule> m_module;
    std::unique_ptr<Inspect> m_db;
};

std::string nameOf(const Importer &importer)
{
    return importer.name;
}

// The importers that store files.
auto fileImporters()
{
    return testing::ValuesIn(importers().begin(), importers().begin() + 4);
}

// SQLite's writes refused: the index file fails with SQLite's message and changes nothing.
class DatabaseRefusal
    : public RefusedImport,
      public testing::WithParamInterface<std::tuple<Importer, refusingvfs::Refusal>>
{
};

TEST_P(DatabaseRefusal, FailsTheFileWithSqlitesReasonAndTheNextImportCompletes)
{
    const auto &[importer, refusal] = GetParam();
    m_vfs.emplace();
    const StoreState reference = undisturbed(importer);
    open(m_dir.filePath("data"));
    ASSERT_TRUE(import(importer, importer.earlier(kNow)).ok());
    const StoreState before = state();

    m_vfs->refuse(refusal.call, refusal.code);
    const db::Result result = import(importer, importer.item(kNow));
    m_vfs->allow();

    EXPECT_GT(m_vfs->refused(), 0);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(QString::fromUtf8(sqlite3_errstr(refusal.code))))
        << result.error.toStdString();
    EXPECT_EQ(integrity(), "ok");
    EXPECT_EQ(state(), before);
    EXPECT_EQ(m_recorder.boxes(), QStringList());

    const db::Result again = import(importer, importer.item(kNow));
    EXPECT_TRUE(again.ok()) << again.error.toStdString();
    EXPECT_EQ(state(), reference);
}

INSTANTIATE_TEST_SUITE_P(Importers, DatabaseRefusal,
                         testing::Combine(testing::ValuesIn(importers()),
                                          testing::ValuesIn(refusingvfs::kWriteRefusals)),
                         [](const auto &info) {
                             return nameOf(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name;
                         });

// Files larger than the connection's page cache, so that SQLite writes while the lines are
// stored, not only at the commit: one write refused there fails the whole file.
class LargeFileRefusal : public RefusedImport,
                         public testing::WithParamInterface<refusingvfs::Refusal>
{
protected:
    static Item largeEnsemble()
    {
        QList<EnsembleWriter::Curve> curves;
        for (int station = 6200; station < 6260; ++station) {
            for (int element : {7, 14})
                curves << EnsembleWriter::plume(station, element, kNow, 50);
        }
        return ProviderDataSet::ensemble("1006aa", kNow, curves);
    }
};

TEST_P(LargeFileRefusal, AnEnsembleFileFailsWholeWithSqlitesReason)
{
    const Importer &ensembles = importers()[5];
    m_vfs.emplace();
    open(m_dir.filePath("data"));
    ASSERT_TRUE(import(ensembles, ensembles.earlier(kNow)).ok());
    const StoreState before = state();
    const Item item = largeEnsemble();

    m_vfs->refuse(GetParam().call, GetParam().code, 0, 1);
    const db::Result result = import(ensembles, item);
    m_vfs->allow();

    EXPECT_EQ(m_vfs->refused(), 1);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(QString::fromUtf8(sqlite3_errstr(GetParam().code))))
        << result.error.toStdString();
    EXPECT_EQ(integrity(), "ok");
    EXPECT_EQ(state(), before);

    const db::Result again = import(ensembles, item);
    EXPECT_TRUE(again.ok()) << again.error.toStdString();
    EXPECT_EQ(m_db->count("Eps"), item.rows);
}

TEST_P(LargeFileRefusal, TheEnsembleNamesFailWholeWithSqlitesReason)
{
    m_vfs.emplace();
    const QString common = m_dir.filePath("common");
    ASSERT_TRUE(QDir().mkpath(common));
    TNbDbShareMod share(common, m_dir.path(), "NimbdShare");
    QList<EnsembleWriter::Name> names;
    for (int id = 1; id <= 80000; ++id)
        names << EnsembleWriter::Name{id, 1, QStringLiteral("Station %1").arg(id)};
    const QString path = m_dir.filePath("wepsinfo.dat");
    ASSERT_TRUE(testsupport::writeFile(path, EnsembleWriter::wepsInfo({{7, 2, "Temperatuur"}})));
    ASSERT_TRUE(share.ImportEpsInfo(path, '|').ok());
    ASSERT_TRUE(testsupport::writeFile(path, EnsembleWriter::wepsInfo(names)));

    m_vfs->refuse(GetParam().call, GetParam().code, 0, 1);
    const db::Result result = share.ImportEpsInfo(path, '|');
    m_vfs->allow();

    EXPECT_EQ(m_vfs->refused(), 1);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(QString::fromUtf8(sqlite3_errstr(GetParam().code))))
        << result.error.toStdString();
    Inspect db(common);
    EXPECT_EQ(db.column("pragma integrity_check"), QStringList{"ok"});
    EXPECT_EQ(db.column("select name from EpsInfo"), QStringList{"Temperatuur"});

    const db::Result again = share.ImportEpsInfo(path, '|');
    EXPECT_TRUE(again.ok()) << again.error.toStdString();
    EXPECT_EQ(db.count("EpsInfo"), names.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Refusals, LargeFileRefusal, testing::ValuesIn(refusingvfs::kWriteRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

// A really full file system: with no room at all the staged copy of a picture or text is
// refused; with room for that copy and the journal but none for the database's log, SQLite
// is.
struct FullDiskCase
{
    Importer importer;
    bool stages;         // a picture or text into its folder
    bool roomForTheFile; // and the journal
};

void PrintTo(const FullDiskCase &c, std::ostream *out)
{
    *out << c.importer.name << (c.roomForTheFile ? " with room for the file" : "");
}

class FullDisk : public RefusedImport, public testing::WithParamInterface<FullDiskCase>
{
};

TEST_P(FullDisk, FailsTheFileKeepsTheStoreAndTheNextImportCompletes)
{
    const auto &[importer, stages, roomForTheFile] = GetParam();
    FULLDISK_MOUNT_OR_SKIP(disk, 2048);
    const StoreState reference = undisturbed(importer);
    open(disk.filePath("data"));
    ASSERT_TRUE(import(importer, importer.earlier(kNow)).ok());
    // The database's log starts empty, so that the next commit needs new room.
    ASSERT_EQ(m_db->column("pragma wal_checkpoint(truncate)").value(0), "0");
    const StoreState before = state();
    const Item item = importer.item(kNow);
    constexpr qint64 kBlock = 4096;
    const qint64 room =
        roomForTheFile ? (item.data.size() + kBlock - 1) / kBlock * kBlock + kBlock : 0;

    ASSERT_TRUE(disk.fill(room));
    const db::Result result = import(importer, item);

    EXPECT_FALSE(result.ok());
    const bool staging = stages && !roomForTheFile;
    EXPECT_TRUE(
        result.error.contains(staging ? "No space left on device" : "database or disk is full"))
        << result.error.toStdString();
    // The copy's own refusal, not that of the journal after it.
    EXPECT_FALSE(result.error.contains(ImportSession::kJournal)) << result.error.toStdString();
    EXPECT_EQ(integrity(), "ok");
    EXPECT_EQ(state(), before);
    EXPECT_EQ(m_recorder.boxes(), QStringList());

    disk.release();
    const db::Result again = import(importer, item);
    EXPECT_TRUE(again.ok()) << again.error.toStdString();
    EXPECT_EQ(state(), reference);
}

std::vector<FullDiskCase> fullDiskCases()
{
    std::vector<FullDiskCase> cases;
    for (std::size_t i = 0; i < importers().size(); ++i) {
        const bool stages = i < 4;
        cases.push_back({importers()[i], stages, stages});
        if (stages)
            cases.push_back({importers()[i], stages, false});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Importers, FullDisk, testing::ValuesIn(fullDiskCases()),
                         [](const auto &info) {
                             const bool staging = info.param.stages && !info.param.roomForTheFile;
                             return nameOf(info.param.importer) +
                                    (staging ? "_staging" : "_database");
                         });

// The calls that put a picture or text into its folder, and those of the journal that names
// the files placed and superseded, refused in turn.
struct FileCall
{
    const char *name;
    faults::FaultKind kind;
    int after;           // calls of the kind let through first
    bool copies = false; // a call only a copy makes, not a second link
};

void PrintTo(const FileCall &call, std::ostream *out)
{
    *out << call.name;
}

const FileCall kFileCalls[] = {
    {"staged_open", faults::FaultKind::Open, 0},
    {"staged_write", faults::FaultKind::Write, 0},
    {"staged_fsync", faults::FaultKind::Fsync, 0},
    {"staged_close", faults::FaultKind::Close, 0, true},
    {"staged_rename", faults::FaultKind::Rename, 0},
    {"folder_fsync", faults::FaultKind::Fsync, 1},
    {"journal_open", faults::FaultKind::Open, 1},
    {"journal_placed", faults::FaultKind::Write, 1},
    {"journal_superseded", faults::FaultKind::Write, 2},
};

class FileRefusal
    : public RefusedImport,
      public testing::WithParamInterface<std::tuple<Importer, FileCall, fulldisk::Refusal>>
{
};

TEST_P(FileRefusal, FailsTheFileKeepsEveryRowWithItsWholeFileAndTheNextImportCompletes)
{
    const auto &[importer, call, refusal] = GetParam();
    if (call.copies && !inboxOnAnotherDisk())
        GTEST_SKIP() << "no second file system for the work folder";
    const StoreState reference = undisturbed(importer);
    open(m_dir.filePath("data"));
    ASSERT_TRUE(import(importer, importer.earlier(kNow)).ok());
    const StoreState before = state();

    db::Result result;
    {
        fulldisk::RefuseCall refuse(call.kind, refusal.error, call.after);
        result = import(importer, importer.item(kNow));
        EXPECT_GT(refuse.refused(), 0);
    }

    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(QString::fromLocal8Bit(std::strerror(refusal.error))))
        << result.error.toStdString();
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(QFileInfo::exists(m_module->FetchFileDefOf(importer.item(kNow).dataKind)->Folder +
                                   ImportSession::kJournal));
    EXPECT_EQ(m_recorder.boxes(), QStringList());

    const db::Result again = import(importer, importer.item(kNow));
    EXPECT_TRUE(again.ok()) << again.error.toStdString();
    EXPECT_EQ(state(), reference);
}

INSTANTIATE_TEST_SUITE_P(FileImporters, FileRefusal,
                         testing::Combine(fileImporters(), testing::ValuesIn(kFileCalls),
                                          testing::ValuesIn(fulldisk::kRefusals)),
                         [](const auto &info) {
                             return nameOf(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name + "_" +
                                    std::get<2>(info.param).name;
                         });

// A station file of the issue and kind whose records carry el9, for the stations' valid times.
Item stationFile(int dataKind, double issue, double first, int el9)
{
    QList<StationDataWriter::Record> records =
        StationDataWriter::series({6260, 6280, 6310}, first, 12, 1);
    for (StationDataWriter::Record &record : records)
        record.values[StationDataWriter::column(9)] = el9;
    return ProviderDataSet::stationData(dataKind, "0112aa", issue, records);
}

// The importers that read a data file whole, each with a file of many records that replaces
// the rows of an earlier one.
const Importer kDataFileImporters[] = {
    {"station_forecasts", "FcstSrt",
     [](double now) { return stationFile(DataKind::ShortForecasts, now, now, 77); },
     [](TNimbarDbModule &m, const QString &i, const QString &f) {
         return m.ImportStationData(i, f, DataKind::ShortForecasts);
     },
     [](double now) { return stationFile(DataKind::ShortForecasts, now, now, 50); }},
    {"observations", "ObsRo",
     [](double now) { return stationFile(DataKind::ObsRo, now, AddHours(now, -12), 77); },
     [](TNimbarDbModule &m, const QString &i, const QString &f) {
         return m.ImportStationData(i, f, DataKind::ObsRo);
     },
     [](double now) {
         return stationFile(DataKind::ObsRo, AddHours(now, -1), AddHours(now, -12), 50);
     }},
    importers()[5],
};

class ReadRefusal : public RefusedImport, public testing::WithParamInterface<Importer>
{
};

// The data file's read fails halfway, as at a bad block: the part read is not the file, which
// fails with the data file's own name in the box and the system's reason in the failure, and
// changes nothing; read whole, it gives what an undisturbed import gives.
TEST_P(ReadRefusal, FailsTheFileWithTheReadErrorAndKeepsWhatWasThere)
{
    const Importer &importer = GetParam();
    const StoreState reference = undisturbed(importer);
    open(m_dir.filePath("data"));
    ASSERT_TRUE(import(importer, importer.earlier(kNow)).ok());
    const StoreState before = state();

    const Item item = importer.item(kNow);
    db::Result result;
    {
        fulldisk::RefuseCall refuse(faults::FaultKind::Read, EIO);
        result = import(importer, item);
        EXPECT_GT(refuse.refused(), 0);
    }

    const QString dataPath = inbox() + item.record.fileName;
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.unread);
    EXPECT_FALSE(result.refused);
    EXPECT_TRUE(result.error.contains(dataPath + ": ")) << result.error.toStdString();
    EXPECT_TRUE(result.error.contains(QString::fromLocal8Bit(std::strerror(EIO))))
        << result.error.toStdString();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(m_recorder.boxes(), QStringList{"Fout| Algemene leesfout  : (" + dataPath + ") "});

    const db::Result again = import(importer, item);
    EXPECT_TRUE(again.ok()) << again.error.toStdString();
    EXPECT_EQ(state(), reference);
}

INSTANTIATE_TEST_SUITE_P(DataFileImporters, ReadRefusal, testing::ValuesIn(kDataFileImporters),
                         [](const auto &info) { return nameOf(info.param); });

} // namespace
