/*
 * Runs MakeEmptyDatabase on real folders and reads what it made back through FolderDb. The cases
 * are a folder with none, some or all of the tables, the values taken from Normalen.dat, a damaged
 * database file, a table with the wrong columns and an insert that is refused. A test first
 * prepares the target folder and, where it needs normals, Normalen.dat in the program folder, then
 * calls make() and checks rows, folders and the messages gathered in boxes. One test calls
 * ImportNormalen directly instead, so that it can put a trigger on the table between opening it
 * and filling it.
 */
#include "core/Errorhandling.h"
#include "core/TNimbarDbModule.h"
#include "core/WeatherSchema.h"
#include "dbtool/MakeEmptyDatabase.h"
#include "tests/dbtool/DbtoolTestSupport.h"
#include "tests/fixtures/NormalenWriter.h"
#include "tests/support/DamagedDatabase.h"
#include "tests/support/FullDisk.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <mutex>

namespace {

class EmptyDatabase : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(target()));
        ASSERT_TRUE(QDir().mkpath(program()));
        // The append is done under the lock, so messages sent from more than one thread cannot
        // damage the list. Tests read boxes after the run has returned.
        previous = SetErrorSink([this](const QString &, const QString &message) {
            std::lock_guard lock(mutex);
            boxes << message;
        });
    }
    // The sink captures this, so it has to be replaced before the fixture goes away.
    void TearDown() override { SetErrorSink(previous); }

    QString target() const { return dir.filePath("target/"); }
    QString program() const { return dir.filePath("program/"); }
    QString normalen() const { return dir.filePath("program/Normalen.dat"); }

    // The module lives for one run only and is destroyed before the test looks at the result, so a
    // second make() starts with nothing remembered from the first.
    db::Result make()
    {
        TNimbarDbModule module(" ", program(), "NimbdAkt");
        return MakeEmptyDatabase(module, target(), program());
    }
    int folderCount() const
    {
        int n = 0;
        for (const QString &sub : WeatherSchema::DataFolders())
            n += QFileInfo(target() + sub).isDir() ? 1 : 0;
        return n;
    }

    QTemporaryDir dir;
    std::mutex mutex;
    QStringList boxes;
    ErrorSink previous;
};

// normalenRecords of -1 means no Normalen.dat at all, while 0 writes a file without records.
// tailBytes are put after the last record and must not turn into a row.
struct Row
{
    const char *name;
    QStringList existing; // tables made beforehand, each with one row of its own
    int normalenRecords;
    int tailBytes;
    int elements; // rows after the run
    int normalenRows;
};

class EmptyDatabaseCases : public EmptyDatabase, public testing::WithParamInterface<Row>
{
};

// Has to stay above rows: both are initialised at run time in the order they stand here, and rows
// copies this list.
const QStringList kAll{"Elements", "NlRadar", "DlRadar",  "GbRadar", "TextSrt", "TextLng",
                       "FcstSrt",  "FcstMid", "FcstLng",  "ObsRo",   "ObsLo",   "ObsRk",
                       "Sat",      "Charts",  "Normalen", "Eps"};

// Elements ends with 62 rows where the run makes the table and keeps its single row where it was
// there. A record takes 20 bytes, so in "some_tables_there" the file has 20 + 19 = 39 bytes: one
// row, with a tail one byte short of a second.
const Row rows[] = {
    {"empty_folder", {}, 2, 5, 62, 2},      // 45 bytes: two rows
    {"all_tables_there", kAll, 3, 0, 1, 1}, // nothing written
    {"some_tables_there", {"NlRadar", "ObsRo", "Eps"}, 1, 19, 62, 1},
    {"elements_there_normalen_missing", {"Elements"}, 4, 0, 1, 4},
    {"no_normalen_file", {}, -1, 0, 62, 0},
    {"empty_normalen_file", {}, 0, 0, 62, 0},
};

} // namespace

TEST_P(EmptyDatabaseCases, MakesWhatIsMissingAndLeavesTheRest)
{
    ASSERT_NO_FATAL_FAILURE(MakeTablesWithOneRow(target(), GetParam().existing));
    if (GetParam().normalenRecords >= 0) {
        ASSERT_TRUE(NormalenWriter::write(
            normalen(), NormalenWriter::season(6260, 44927.0, GetParam().normalenRecords),
            GetParam().tailBytes));
    }
    ASSERT_TRUE(make().ok());
    FolderDb db(target());
    for (const QString &table : kAll) {
        // Only Elements and Normalen are filled by a run, so their counts come from the row.
        // Another table holds its own row if it existed beforehand and is empty if the run made
        // it.
        const int expected = table == "Elements"                   ? GetParam().elements
                             : table == "Normalen"                 ? GetParam().normalenRows
                             : GetParam().existing.contains(table) ? 1
                                                                   : 0;
        EXPECT_EQ(db.count(table), expected) << table.toStdString();
    }
    EXPECT_EQ(folderCount(), 12);
    EXPECT_EQ(boxes, QStringList());
    // Nothing set aside: TRV has nothing to take into it again.
    EXPECT_FALSE(QFileInfo::exists(TNimbarDbModule::NewDatabaseMarkIn(target())));
}

INSTANTIATE_TEST_SUITE_P(Rows, EmptyDatabaseCases, testing::ValuesIn(rows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(EmptyDatabase, NormalenRowsHoldTheRecordsValues)
{
    const QList<NormalenWriter::Record> records{{6260, 44927.5, 5.1f, -0.3f},
                                                {6380, 45000.0, 21.7f, 12.25f}};
    ASSERT_TRUE(NormalenWriter::write(normalen(), records, 5));
    // Two records of 20 bytes and a tail of 5, which must not give a third row.
    ASSERT_EQ(QFileInfo(normalen()).size(), 45);
    ASSERT_TRUE(make().ok());
    FolderDb db(target());
    EXPECT_EQ(db.scalar("select group_concat(Station) from Normalen").toString(), "6260,6380");
    EXPECT_EQ(db.scalar("select Dtg from Normalen where Station = 6260").toDouble(), 44927.5);
    // 5.1 has no exact binary form, so the stored value equals the float widened to double and not
    // the literal 5.1. 12.25 is exact and can be compared as it is.
    EXPECT_EQ(db.scalar("select El45 from Normalen where Station = 6260").toDouble(), double(5.1f));
    EXPECT_EQ(db.scalar("select El46 from Normalen where Station = 6380").toDouble(), 12.25);
}

// The mark that has TRV fill the new database from its work folder cannot be put on the disk:
// the damaged file stays in its place, byte for byte, and the run fails with why. The next run
// sets it aside and leaves the mark beside the new file.
TEST_F(EmptyDatabase, ADamagedFileStaysInPlaceUntilTheNewOnesMarkIsOnTheDisk)
{
    ASSERT_TRUE(make().ok());
    const QString file = target() + db::Database::kFileName;
    const QString mark = TNimbarDbModule::NewDatabaseMarkIn(target());
    QString error;
    // The rows are there so that ObsRo has content to spoil. The file's bytes are taken only after
    // the damage, since that is the state which must survive.
    ASSERT_TRUE(damageddb::execute(file, {damageddb::stationRows("ObsRo", 600, 45361.5)}, &error))
        << error.toStdString();
    ASSERT_TRUE(damageddb::spoilPageInside(file, "ObsRo", &error)) << error.toStdString();
    const damageddb::Bytes damaged = damageddb::bytesOf(file);

    {
        fulldisk::RefuseCall refuse(faults::FaultKind::Fsync, EIO, 0, 1);
        const db::Result made = make();
        EXPECT_FALSE(made.ok());
        // The error begins with the mark's path, which shows that the refused call was the one for
        // the mark and not a later one for the database.
        EXPECT_TRUE(made.error.startsWith(mark)) << made.error.toStdString();
        EXPECT_EQ(refuse.refused(), 1);
    }
    EXPECT_EQ(damageddb::bytesOf(file), damaged);
    EXPECT_FALSE(QFileInfo::exists(file + ".beschadigd"));
    EXPECT_FALSE(QFileInfo::exists(mark));

    ASSERT_TRUE(make().ok());
    EXPECT_EQ(damageddb::bytesOf(file + ".beschadigd"), damaged);
    EXPECT_TRUE(QFileInfo::exists(mark));
    EXPECT_EQ(FolderDb(target()).scalar("pragma integrity_check").toString(), "ok");
}

// Makes one database with the tool and one with CreateDatabase in a folder of its own, then
// compares the schemas as a whole, so a table or index added on one side only is noticed.
TEST_F(EmptyDatabase, SameSchemaAsTheWeatherDatabaseMakesItself)
{
    ASSERT_TRUE(make().ok());
    const QString other = dir.filePath("trv");
    ASSERT_TRUE(QDir().mkpath(other));
    TNimbarDbModule trv(other, other, "NimbdAkt");
    ASSERT_TRUE(trv.CreateDatabase(other).ok());
    const QStringList schema = FolderDb(target()).schema();
    EXPECT_EQ(schema.size(), 21); // 16 tables and the 5 indexes of Eps
    EXPECT_EQ(schema, FolderDb(other).schema());
    EXPECT_EQ(FolderDb(other).count("Elements"), FolderDb(target()).count("Elements"));
}

TEST_F(EmptyDatabase, AnExistingTableThatCannotBeOpenedIsReportedAndKept)
{
    {
        // The block closes this connection before the run opens the same file.
        FolderDb db(target());
        ASSERT_TRUE(db.execute("create table ObsLo (Station INTEGER)"));
        ASSERT_TRUE(db.execute("insert into ObsLo values (6260)"));
    }
    const db::Result result = make();
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains("ObsLo")) << result.error.toStdString();
    FolderDb db(target());
    EXPECT_EQ(db.scalar("select Station from ObsLo").toInt(), 6260);
    EXPECT_EQ(db.count("Elements"), 62); // made before the failure
    EXPECT_EQ(folderCount(), 0);         // the run stopped there
}

TEST_F(EmptyDatabase, ANormalenRecordThatCannotBeStoredShowsTheReadError)
{
    // A table that refuses its third row stands in for a write that fails.
    ASSERT_TRUE(NormalenWriter::write(normalen(), NormalenWriter::season(1, 1.0, 3)));
    TNimbarDbModule module(" ", program(), "NimbdAkt");
    db::Table table(module.TableNormalen.definition());
    table.setTableName(target() + "Normalen.DB");
    // False is the answer for a table that was not there yet. The call is needed first because the
    // trigger below can only be put on an existing table.
    ASSERT_FALSE(module.OpenOrCreateTable(table, true));
    {
        FolderDb db(target());
        // The count is taken before each insert: the first two records see 0 and 1 and pass, the
        // third sees 2 and is aborted.
        ASSERT_TRUE(db.execute("create trigger refuse before insert on Normalen "
                               "when (select count(*) from Normalen) >= 2 "
                               "begin select raise(abort, 'full'); end"));
    }
    ImportNormalen(module, table, program());
    table.close();
    EXPECT_EQ(boxes, QStringList{" Algemene leesfout  : (" + normalen() + ") "});
    // The rows go in together or not at all.
    EXPECT_EQ(FolderDb(target()).count("Normalen"), 0);
}
