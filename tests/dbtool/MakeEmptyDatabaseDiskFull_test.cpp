// A new database while the disk refuses: SQLite's own writes (a file layer that refuses on
// demand, and a really full file system). The run fails with the reason, leaves nothing that
// would be taken for a made database, and once the disk takes writes again the next run gives
// what an undisturbed one gives.

#include "core/Errorhandling.h"
#include "core/TNimbarDbModule.h"
#include "core/WeatherSchema.h"
#include "dbtool/MakeEmptyDatabase.h"
#include "tests/dbtool/DbtoolTestSupport.h"
#include "tests/fixtures/NormalenWriter.h"
#include "tests/support/FullDisk.h"
#include "tests/support/RefusingVfs.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <tuple>

namespace {

int folderCount(const QString &target)
{
    int n = 0;
    for (const QString &sub : WeatherSchema::DataFolders())
        n += QFileInfo(target + sub).isDir() ? 1 : 0;
    return n;
}

// Every row of the tables a new database fills, as text.
QString filledRows(const QString &target)
{
    FolderDb db(target);
    return db.scalar("select group_concat(Element || Name, ',') from Elements").toString() + "|" +
           db.scalar("select group_concat(Station || ':' || Dtg || ':' || El45 || ':' || El46, "
                     "',') from Normalen")
               .toString();
}

// How far a run gets on a disk that is full: before the first table, or into the normals after
// the tables before them fitted (the normals go in with one commit, which the room left cannot
// take).
struct FullDiskRow
{
    const char *name;
    int kilobytes;
    qint64 leaveFree;
    int normals;
    bool intoTheNormals;
};

const FullDiskRow kFullDiskRows[] = {
    {"before_the_first_table", 512, 0, 40, false},
    {"during_the_normals", 4096, 400 * 1024, 16000, true},
};

class EmptyDatabaseOnAFullDisk : public testing::TestWithParam<FullDiskRow>
{
};

// The run says so and leaves neither database nor folders, and once there is room again the
// next run gives what an undisturbed one gives.
TEST_P(EmptyDatabaseOnAFullDisk, IsReportedAndTheNextRunCompletes)
{
    const FullDiskRow &row = GetParam();
    FULLDISK_MOUNT_OR_SKIP(disk, row.kilobytes);
    QTemporaryDir programDir;
    const QString program = programDir.path() + "/";
    const QString normalen = program + "Normalen.dat";
    ASSERT_TRUE(
        NormalenWriter::write(normalen, NormalenWriter::season(6260, 44927.0, row.normals)));
    const QString target = disk.path() + "/";
    QStringList boxes;
    const ErrorSink previous =
        SetErrorSink([&](const QString &, const QString &message) { boxes << message; });

    ASSERT_TRUE(disk.fill(row.leaveFree));
    {
        TNimbarDbModule module(" ", program, "NimbdAkt");
        const db::Result result = MakeEmptyDatabase(module, target, program);
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.error.contains("disk is full")) << result.error.toStdString();
    }
    EXPECT_EQ(boxes, row.intoTheNormals ? QStringList{" Algemene leesfout  : (" + normalen + ") "}
                                        : QStringList());
    EXPECT_FALSE(db::Database::fileExistsIn(target));
    EXPECT_EQ(folderCount(target), 0);

    disk.release();
    boxes.clear();
    {
        TNimbarDbModule module(" ", program, "NimbdAkt");
        const db::Result result = MakeEmptyDatabase(module, target, program);
        EXPECT_TRUE(result.ok()) << result.error.toStdString();
    }
    EXPECT_EQ(boxes, QStringList());
    EXPECT_EQ(folderCount(target), WeatherSchema::DataFolders().size());
    FolderDb db(target);
    EXPECT_EQ(db.scalar("pragma integrity_check").toString(), "ok");
    EXPECT_EQ(db.count("Elements"), 62);
    EXPECT_EQ(db.count("Normalen"), row.normals);
    SetErrorSink(previous);
}

INSTANTIATE_TEST_SUITE_P(Rows, EmptyDatabaseOnAFullDisk, testing::ValuesIn(kFullDiskRows),
                         [](const auto &info) { return std::string(info.param.name); });

// Where the disk starts to refuse, counted in the writes of a run: in the one commit that puts
// the normals in, or just after it.
enum class At { FirstOfTheNormals, MiddleOfTheNormals, LastOfTheNormals, FirstAfterTheNormals };

struct RefusalRow
{
    const char *name;
    At at;
    bool once;            // else until there is room again
    QStringList existing; // tables the run finds, each with one row of its own
};

const RefusalRow kRows[] = {
    {"first_write_of_the_normals_once", At::FirstOfTheNormals, true, {}},
    {"middle_write_of_the_normals_once", At::MiddleOfTheNormals, true, {}},
    {"last_write_of_the_normals_once", At::LastOfTheNormals, true, {}},
    {"middle_write_of_the_normals_until_room", At::MiddleOfTheNormals, false, {}},
    {"next_table_until_room", At::FirstAfterTheNormals, false, {}},
    {"completing_a_partial_database_middle_write_of_the_normals_once",
     At::MiddleOfTheNormals,
     true,
     {"NlRadar", "ObsRo"}},
};
void PrintTo(const RefusalRow &row, std::ostream *out)
{
    *out << row.name;
}

constexpr int kNormals = 8;

class RefusedNormals : public testing::TestWithParam<std::tuple<RefusalRow, refusingvfs::Refusal>>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(program()));
        ASSERT_TRUE(
            NormalenWriter::write(normalen(), NormalenWriter::season(6260, 44927.0, kNormals), 5));
        previous =
            SetErrorSink([this](const QString &, const QString &message) { boxes << message; });
    }
    void TearDown() override { SetErrorSink(previous); }

    QString program() const { return dir.filePath("program/"); }
    QString normalen() const { return dir.filePath("program/Normalen.dat"); }
    QString target() const { return dir.filePath("target/"); }

    db::Result make(const QString &folder)
    {
        TNimbarDbModule module(" ", program(), "NimbdAkt");
        return MakeEmptyDatabase(module, folder, program());
    }

    QTemporaryDir dir;
    refusingvfs::RefusingVfs vfs;
    QStringList boxes;
    ErrorSink previous;
};

TEST_P(RefusedNormals, FailTheRunWithTheirBoxAndTheNextRunCompletes)
{
    const auto &[row, refusal] = GetParam();
    const QString reference = dir.filePath("undisturbed/");
    ASSERT_TRUE(QDir().mkpath(reference));
    ASSERT_NO_FATAL_FAILURE(MakeTablesWithOneRow(reference, row.existing));
    const normalswrites::CommitWrites normals =
        normalswrites::normalsCommit(vfs, reference, program(), kNormals);
    boxes.clear();

    ASSERT_TRUE(QDir().mkpath(target()));
    ASSERT_NO_FATAL_FAILURE(MakeTablesWithOneRow(target(), row.existing));
    // The writes let through before the first one refused.
    const int after = row.at == At::FirstOfTheNormals    ? normals.first
                      : row.at == At::MiddleOfTheNormals ? (normals.first + normals.end) / 2
                      : row.at == At::LastOfTheNormals   ? normals.end - 1
                                                         : normals.end;
    db::Result result;
    {
        TNimbarDbModule module(" ", program(), "NimbdAkt");
        vfs.refuse(refusal.call, refusal.code, after, row.once ? 1 : -1);
        result = MakeEmptyDatabase(module, target(), program());
        vfs.allow();
    }
    EXPECT_FALSE(result.ok());
    const char *reason = refusal.code == SQLITE_FULL ? "disk is full" : "I/O error";
    EXPECT_TRUE(result.error.contains(reason)) << result.error.toStdString();
    const QStringList expected = row.at == At::FirstAfterTheNormals
                                     ? QStringList()
                                     : QStringList{" Algemene leesfout  : (" + normalen() + ") "};
    EXPECT_EQ(boxes, expected);
    EXPECT_EQ(folderCount(target()), 0);
    {
        TNimbarDbModule module(" ", program(), "NimbdAkt");
        EXPECT_FALSE(module.CheckTables(target(), true));
    }
    if (row.existing.isEmpty()) {
        EXPECT_FALSE(db::Database::fileExistsIn(target())) << "a half database was left";
    } else {
        const QStringList tables = db::Database::tablesIn(target()).value_or(QStringList());
        EXPECT_FALSE(tables.contains("Normalen")) << tables.join(' ').toStdString();
        for (const QString &table : row.existing)
            EXPECT_EQ(FolderDb(target()).count(table), 1) << table.toStdString();
    }

    boxes.clear();
    const db::Result again = make(target());
    EXPECT_TRUE(again.ok()) << again.error.toStdString();
    EXPECT_EQ(boxes, QStringList());
    EXPECT_EQ(folderCount(target()), WeatherSchema::DataFolders().size());
    EXPECT_EQ(FolderDb(target()).scalar("pragma integrity_check").toString(), "ok");
    EXPECT_EQ(FolderDb(target()).schema(), FolderDb(reference).schema());
    EXPECT_EQ(filledRows(target()), filledRows(reference));
    EXPECT_EQ(FolderDb(target()).count("Normalen"), kNormals);
    for (const QString &table : row.existing)
        EXPECT_EQ(FolderDb(target()).count(table), 1) << table.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Writes, RefusedNormals,
                         testing::Combine(testing::ValuesIn(kRows),
                                          testing::ValuesIn(refusingvfs::kWriteRefusals)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

} // namespace
