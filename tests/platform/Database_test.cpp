/*
 * Exercises the SQLite layer on real files in temporary folders: field types, prepared queries,
 * the table cursor, transactions across threads, damaged and replaced files, copies and durable
 * commits. Many tests build on the Db fixture, which connects a Database to a folder and creates
 * the table Samples there. Parameterised tests walk an array of named rows that hold the input
 * beside the expected outcome. A Query or Table given the fixture's Database shares its state,
 * while a second Database set to the same folder works on the same file through connections of its
 * own.
 */
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/faults/FaultPoint.h"
#include "tests/support/DamagedDatabase.h"
#include "tests/support/RefusingVfs.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>
#include <thread>

using namespace db;

namespace {

// The key spans Station and Dtg, so rows may share a station as long as Dtg differs. The name
// carries the suffix .DB while the SQL in the tests says plain Samples, so the layer has to drop
// it. Name holds at most 5 characters.
TableDef samples()
{
    return TableDef{QStringLiteral("Samples.DB"),
                    {{"Station", FieldType::Integer},
                     {"Dtg", FieldType::DateTime},
                     {"Small", FieldType::Smallint},
                     {"Value", FieldType::Float},
                     {"Flag", FieldType::Boolean},
                     {"Name", FieldType::String, 5}},
                    {{"SamplesPk", {"Station", "Dtg"}, true, true}}};
}

class Db : public testing::Test
{
protected:
    void SetUp() override
    {
        database.setFolder(dir.path());
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // connected database and an empty table.
        ASSERT_TRUE(database.connect().ok()) << database.lastError().toStdString();
        ASSERT_TRUE(table.create().ok()) << table.lastError().toStdString();
    }

    // Appends one row through a prepared insert; the error text, empty on success.
    QString insert(const QVariantList &values)
    {
        Query query(database);
        query.setSql("insert into Samples values(?, ?, ?, ?, ?, ?)");
        // Values go to the positional parameters from 0 on, so a list must follow the field order
        // Station, Dtg, Small, Value, Flag, Name.
        for (int i = 0; i < values.size(); ++i)
            query.setParam(i, values[i]);
        return query.exec().error;
    }

    // Members are destroyed in reverse order: the table first, then the database it points to, and
    // last the folder that holds the file.
    QTemporaryDir dir;
    Database database{"Test"};
    Table table{samples(), &database};
};

// One row to insert and whether it must be accepted. A single bad value refuses the row as a
// whole.
struct TypeRow
{
    const char *name;
    QVariantList values;
    bool stored;
};

class DbTypes : public Db, public testing::WithParamInterface<TypeRow>
{
};

const TypeRow typeRows[] = {
    {"every_field_in_range", {1, 45000.5, 32767, 1.5, true, "abcde"}, true},
    {"every_value_field_empty", {1, 45000.0, QVariant(), QVariant(), QVariant(), QVariant()}, true},
    {"smallint_lowest", {1, 1.0, -32768, 0.0, false, ""}, true},
    {"smallint_above_range", {1, 1.0, 32768, 0.0, false, ""}, false},
    {"smallint_below_range", {1, 1.0, -32769, 0.0, false, ""}, false},
    {"integer_above_32_bits", {qint64(1) << 31, 1.0, 0, 0.0, false, ""}, false},
    {"string_too_long", {1, 1.0, 0, 0.0, false, "abcdef"}, false},
    {"string_length_in_characters", {1, 1.0, 0, 0.0, false, QString::fromUtf8("°C²ab")}, true},
    {"boolean_two", {1, 1.0, 0, 0.0, 2, ""}, false},
    {"text_in_float", {1, 1.0, 0, "abc", false, ""}, false},
    {"fraction_in_integer", {1, 1.0, 2.5, 0.0, false, ""}, false},
    {"whole_number_in_datetime", {1, 45000, 0, 0.0, false, ""}, true},
};

} // namespace

TEST_P(DbTypes, ValuesOutsideTheirFieldTypeAreRefused)
{
    const QString error = insert(GetParam().values);
    EXPECT_EQ(error.isEmpty(), GetParam().stored) << error.toStdString();
    Query count(database);
    count.setSql("select count(*) AS Cnt from Samples");
    ASSERT_TRUE(count.open().ok());
    // The column was named Cnt and is asked for as cnt, so names match without regard to case.
    // Counting also shows that a refused insert left nothing behind.
    EXPECT_EQ(count.value("cnt").toInt(), GetParam().stored ? 1 : 0);
}

// The row names become part of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, DbTypes, testing::ValuesIn(typeRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Db, StoredValuesReadBackWithTheirTypesAndEmptyFieldsAsNull)
{
    // 0.1f widened to double differs from the double 0.1, so the exact comparison below would
    // notice a value that was rounded or passed through text with too few digits.
    ASSERT_EQ(insert({7, 45000, QVariant(), double(0.1f), true, "ab"}), "");
    Query query(database);
    query.setSql("Select * from Samples where Station = :Station");
    ASSERT_TRUE(query.setParam("station", 7).ok());
    ASSERT_TRUE(query.open().ok());
    ASSERT_EQ(query.recordCount(), 1);
    EXPECT_EQ(query.value("DTG").typeId(), QMetaType::Double); // REAL even when given 45000
    EXPECT_TRUE(query.isNull("Small"));
    EXPECT_EQ(query.value("Value").toDouble(), double(0.1f));
    EXPECT_EQ(query.value("Flag").toInt(), 1);
    EXPECT_EQ(query.value("Name").toString(), "ab");
    // An unknown column gives an invalid QVariant rather than an error, which sets it apart from a
    // null field of a column that exists.
    EXPECT_FALSE(query.value("NoSuchColumn").isValid());
}

TEST_F(Db, UniqueIndexRefusesASecondRowWithTheSameKey)
{
    ASSERT_EQ(insert({1, 2.0, 0, 0.0, false, "a"}), "");
    // Everything but the key differs from the first row, so the refusal can come from the index
    // alone; the next insert changes Dtg and goes through.
    EXPECT_NE(insert({1, 2.0, 5, 1.0, true, "b"}), "");
    EXPECT_EQ(insert({1, 3.0, 5, 1.0, true, "b"}), "");
    Query indexes(database);
    indexes.setSql("select name from sqlite_master where type = 'index' and tbl_name = 'Samples'");
    ASSERT_TRUE(indexes.open().ok());
    // SQLite lists its automatic indexes in sqlite_master too, so a count of one shows that the
    // key was made as the named index with no second one beside it.
    ASSERT_EQ(indexes.recordCount(), 1);
    EXPECT_EQ(indexes.value(0).toString(), "SamplesPk");
}

TEST_F(Db, APreparedQueryRunsManyTimesAndKeepsItsParameters)
{
    Query query(database);
    // The two pieces form one statement, and its closing semicolon must not make it count as two.
    query.addSql("insert into Samples( Station, Dtg, Small, Value, Flag, Name)");
    query.addSql("values(:Station, :Dtg, :Small, :Value, :Flag, :Name);");
    ASSERT_TRUE(query.prepare().ok());
    ASSERT_EQ(query.paramCount(), 6);
    EXPECT_EQ(query.paramName(1), "Dtg");
    // A parameter name may be given with or without its colon.
    query.setParam(":Small", 3);
    query.setParam("Value", 1.25);
    query.setParam("Flag", false);
    query.setParam("Name", "x");
    // Small, Value, Flag and Name were set once before the loop and must survive each exec;
    // Station and Dtg are replaced in each round.
    for (int station = 1; station <= 5; ++station) {
        query.setParam("Station", station);
        query.setParam(1, 44000.0 + station); // positional, the same parameter as :Dtg
        ASSERT_TRUE(query.exec().ok()) << query.lastError().toStdString();
        EXPECT_EQ(query.rowsAffected(), 1);
    }
    EXPECT_FALSE(query.setParam("Unknown", 1).ok());

    Query select(database);
    select.setSql("select Station, Small, Dtg from Samples where Station >= ? order by Station");
    select.setParam(0, 4);
    ASSERT_TRUE(select.open().ok());
    ASSERT_EQ(select.recordCount(), 2);
    EXPECT_EQ(select.value("station").toInt(), 4);
    EXPECT_EQ(select.value("Small").toInt(), 3);
    select.next();
    // Rows 4 and 5 were selected in order of station, so one step leads to station 5, whose Dtg
    // was 44000 + 5.
    EXPECT_DOUBLE_EQ(select.value("Dtg").toDouble(), 44005.0);
    select.next();
    EXPECT_TRUE(select.eof());
}

TEST_F(Db, QueryErrorsComeBackAsResults)
{
    Query query(database);
    query.setSql("select * from NoSuchTable");
    EXPECT_FALSE(query.open().ok());
    EXPECT_NE(query.lastError(), "");
    // A text with two statements is refused as a whole: had the second one run, the table would be
    // gone.
    query.setSql("delete from Samples; drop table Samples");
    EXPECT_FALSE(query.exec().ok());
    EXPECT_TRUE(database.hasTable("Samples").value_or(false));
    query.setSql("select * from Samples where Name = :Name");
    // A QPoint has no database type. The refusal may come when the value is set or when the query
    // opens, so the test asks just that the two do not both succeed.
    EXPECT_FALSE(query.setParam("Name", QVariant::fromValue(QPoint(1, 2))).ok() &&
                 query.open().ok());
}

TEST_F(Db, AQueryFollowsItsDatabaseToAnotherFolder)
{
    ASSERT_EQ(insert({1, 1.0, 0, 0.0, false, "here"}), "");
    QTemporaryDir other;
    Database there;
    there.setFolder(other.path());
    ASSERT_TRUE(there.connect().ok());
    // The other folder gets the same table without rows, so the count tells which of the two files
    // answered.
    Table copy(samples(), &there);
    ASSERT_TRUE(copy.create().ok());

    Query query(database);
    query.setSql("select count(*) from Samples");
    ASSERT_TRUE(query.open().ok());
    EXPECT_EQ(query.value(0).toInt(), 1);
    database.setFolder(other.path());
    ASSERT_TRUE(database.connect().ok());
    // The same Query object, already run against the first folder, must now read the new one
    // without being given its SQL again; the count drops from 1 to 0.
    ASSERT_TRUE(query.open().ok()) << query.lastError().toStdString();
    EXPECT_EQ(query.value(0).toInt(), 0);
}

TEST_F(Db, TableCursorAppendsEditsLocatesAndDeletes)
{
    ASSERT_TRUE(table.open().ok()) << table.lastError().toStdString();
    EXPECT_TRUE(table.eof());
    for (int station : {30, 10, 20}) {
        // A new row is built up with setValue between append and post, and reaches the table at
        // the post.
        ASSERT_TRUE(table.append().ok());
        table.setValue("Station", station);
        table.setValue("Dtg", 1.0);
        // Station 20 gets no name, which gives locate a null to look for further down.
        table.setValue("Name", station == 20 ? QVariant() : QVariant("n"));
        ASSERT_TRUE(table.post().ok()) << table.lastError().toStdString();
        ASSERT_TRUE(table.flush().ok());
    }
    QList<int> order;
    for (table.first(); !table.eof(); table.next())
        order << table.value("Station").toInt();
    EXPECT_EQ(order, (QList<int>{30, 10, 20})); // the order they were added

    // An empty QVariant must find the null field. A plain SQL comparison with = would not, since
    // null equals nothing there.
    ASSERT_TRUE(table.locate({"Name"}, {QVariant()}));
    EXPECT_EQ(table.value("Station").toInt(), 20);
    EXPECT_FALSE(table.locate({"Station"}, {99}));
    // A search that finds nothing leaves the cursor where it stood.
    EXPECT_EQ(table.value("Station").toInt(), 20);

    ASSERT_TRUE(table.locate({"Station", "Dtg"}, {10, 1.0}));
    ASSERT_TRUE(table.edit().ok());
    table.setValue("Small", 40000);
    EXPECT_FALSE(table.post().ok()); // out of range: refused, the row keeps its value
    // Cancelling drops the refused 40000, so Small reads as empty again and a fresh edit can
    // start.
    table.cancel();
    EXPECT_TRUE(table.isNull("Small"));
    ASSERT_TRUE(table.edit().ok());
    table.setValue("Small", 4);
    ASSERT_TRUE(table.post().ok());

    // The cursor stands on station 10, the middle one of 30, 10, 20 in the order of adding.
    ASSERT_TRUE(table.deleteRecord().ok());
    EXPECT_EQ(table.value("Station").toInt(), 20); // moved on to the next row
    EXPECT_EQ(table.recordCount(), 2);

    // Both bounds belong to the range: 15 to 30 keeps stations 20 and 30.
    ASSERT_TRUE(table.setRange({"Station"}, {15}, {30}).ok());
    EXPECT_EQ(table.recordCount(), 2);
    // A new range replaces the earlier one rather than narrowing it, and the cursor goes to its
    // first row: 25 to 40 leaves station 30 alone.
    ASSERT_TRUE(table.setRange({"Station"}, {25}, {40}).ok());
    EXPECT_EQ(table.recordCount(), 1);
    EXPECT_EQ(table.value("Station").toInt(), 30);
    table.next();
    EXPECT_TRUE(table.eof());
    table.cancelRange();
    EXPECT_EQ(table.recordCount(), 2);

    EXPECT_FALSE(table.setValue("Station", 1).ok()); // not in edit state
}

// The first row is read when the cursor is first used, by whichever step uses it.
TEST_F(Db, AnOpenedTableStandsOnItsFirstRowWhicheverStepReadsItFirst)
{
    const auto station = [this] { return table.value("Station").toInt(); };
    // Each step is the first use of a freshly opened table that holds station 30 and then station
    // 10. The name labels a failure in the trace.
    const std::vector<std::pair<const char *, std::function<void()>>> steps = {
        {"value", [&] { EXPECT_EQ(station(), 30); }},
        {"eof",
         [&] {
             EXPECT_FALSE(table.eof());
             EXPECT_EQ(station(), 30);
         }},
        {"next",
         [&] {
             // Called first, next must take station 30 as its starting point and move on to 10;
             // without that initial read it could stop at 30.
             ASSERT_TRUE(table.next().ok());
             EXPECT_EQ(station(), 10);
         }},
        {"edit",
         [&] {
             ASSERT_TRUE(table.edit().ok());
             table.setValue("Small", 7);
             ASSERT_TRUE(table.post().ok());
             // Going back to the first row proves that the edit was written to station 30 and not
             // to whichever row the cursor held.
             ASSERT_TRUE(table.first().ok());
             EXPECT_EQ(table.value("Small").toInt(), 7);
         }},
        {"cancelled_append",
         [&] {
             ASSERT_TRUE(table.append().ok());
             table.setValue("Station", 99);
             // While a row is being appended the cursor reads the values entered so far, and the
             // end of the table is not reported.
             EXPECT_FALSE(table.eof());
             EXPECT_EQ(station(), 99);
             table.cancel();
             // Giving up the append brings back the row that the cursor would have stood on
             // without it.
             EXPECT_EQ(station(), 30);
         }},
        {"failed_locate",
         [&] {
             EXPECT_FALSE(table.locate({"Station"}, {99}));
             EXPECT_EQ(station(), 30);
         }},
        {"delete",
         [&] {
             ASSERT_TRUE(table.deleteRecord().ok());
             EXPECT_EQ(station(), 10);
             EXPECT_EQ(table.recordCount(), 1);
         }},
        // A row added after it by another query comes after the first row, as before.
        {"write_through_a_query",
         [&] {
             ASSERT_EQ(insert({50, 1.0, 0, 0.0, false, ""}), "");
             EXPECT_EQ(station(), 30);
             // The order is now 30, 10, 50, so two steps lead to the row written behind the
             // cursor's back.
             table.next();
             table.next();
             EXPECT_EQ(station(), 50);
         }},
    };
    for (const auto &[name, step] : steps) {
        SCOPED_TRACE(name);
        // The table is dropped and filled anew for each step, so that rows changed or deleted by
        // one step cannot decide the outcome of the next.
        ASSERT_TRUE(table.deleteTable().ok());
        ASSERT_TRUE(table.create().ok());
        ASSERT_EQ(insert({30, 1.0, 0, 0.0, false, "a"}), "");
        ASSERT_EQ(insert({10, 1.0, 0, 0.0, false, "b"}), "");
        // The rows were inserted before the open, so the cursor has not read anything when the
        // step begins.
        ASSERT_TRUE(table.open().ok()) << table.lastError().toStdString();
        step();
        table.close();
    }
}

TEST_F(Db, OpenOrCreateCreatesOnlyWhatIsMissing)
{
    Table other(TableDef{"Other.DB", {{"Id", FieldType::Integer}}, {}}, &database);
    // The outcome tells apart making the table, finding it there and failing, so a caller can act
    // on a new one.
    EXPECT_EQ(other.openOrCreate(), Table::Outcome::Created);
    other.close();
    EXPECT_EQ(other.openOrCreate(), Table::Outcome::Opened);
    other.close();

    // A table of the same name with other fields is left with its rows, never replaced.
    ASSERT_EQ(insert({1, 1.0, 0, 0.0, false, "keep"}), "");
    // The stored table has six fields and this definition just Station, so the two cannot be taken
    // for the same table.
    Table changed(TableDef{"Samples.DB", {{"Station", FieldType::Integer}}, {}}, &database);
    EXPECT_EQ(changed.openOrCreate(), Table::Outcome::Failed);
    EXPECT_NE(changed.lastError(), "");
    Query count(database);
    count.setSql("select count(*) from Samples");
    ASSERT_TRUE(count.open().ok());
    EXPECT_EQ(count.value(0).toInt(), 1);
}

TEST_F(Db, AnUnreadableDatabaseFileIsNeverReplaced)
{
    QTemporaryDir other;
    const QString file = other.filePath(Database::kFileName);
    // The file has the size of a plausible database but is filled with x, so it lacks the header
    // by which SQLite knows its files.
    ASSERT_TRUE(testsupport::writeFile(file, QByteArray(4096, 'x')));
    // This table is given no Database; the path in its name decides the folder.
    Table broken(samples());
    broken.setTableName(other.filePath("Samples.DB"));
    EXPECT_EQ(broken.openOrCreate(), Table::Outcome::Failed);
    EXPECT_NE(broken.lastError(), "");
    EXPECT_EQ(testsupport::readFile(file), QByteArray(4096, 'x'));
    // No value means that the folder could not be read, as distinct from an empty list for a
    // folder without tables.
    EXPECT_FALSE(Database::tablesIn(other.path()).has_value());
}

TEST_F(Db, ATableNamedByPathUsesThatFolder)
{
    QTemporaryDir other;
    Table there(samples());
    // Backslashes are put in on whatever platform the test runs, so a path in the Windows manner
    // must work; displayPath gives it back with forward slashes.
    there.setTableName(QDir::toNativeSeparators(other.path()).replace('/', '\\') + "\\Samples.DB");
    EXPECT_EQ(there.displayPath(), other.filePath("Samples.DB"));
    EXPECT_EQ(there.openOrCreate(), Table::Outcome::Created);
    EXPECT_EQ(Database::tablesIn(other.path()), QStringList{"Samples"});
}

TEST(DbFolders, CheckingAFolderCreatesNothingAndFindsTheFileWithoutRegardToCase)
{
    QTemporaryDir dir;
    EXPECT_EQ(Database::tablesIn(dir.path()), QStringList());
    EXPECT_FALSE(Database::fileExistsIn(dir.path()));
    // Asking for the tables goes through the same file name that a connect would create, so the
    // folder is checked to be still empty.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    {
        Database database;
        // The trailing slash must not lead to a different file.
        database.setFolder(dir.path() + "/");
        ASSERT_TRUE(database.connect().ok());
        ASSERT_TRUE(database.execute("create table T (a INTEGER)").ok());
    }
    // The Database went out of scope above, which closed its connections, so the file can be
    // renamed on its own. On a file system that tells case apart, the new name is found by a
    // search that ignores case and not by its exact spelling.
    ASSERT_TRUE(QFile::rename(dir.filePath(Database::kFileName),
                              dir.filePath(Database::kFileName.toUpper())));
    EXPECT_EQ(Database::tablesIn(dir.path()), QStringList{"T"});
    Database again;
    again.setFolder(dir.path());
    ASSERT_TRUE(again.connect().ok());
    // Table names are matched without regard to case as well.
    EXPECT_EQ(again.hasTable("t"), true);
}

TEST(DbFolders, AFailedConnectIsLoggedAndKeptForTheCaller)
{
    QTemporaryDir dir;
    Database database("NimbdTest");
    // SQLite can create a missing file but not a missing folder, so the connect has to fail; the
    // folder must not be made on the way.
    database.setFolder(dir.filePath("missing"));
    const Result result = database.connect();
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(database.isConnected());
    // The name given to the Database appears in the error, which tells a reader of the log which
    // one failed.
    EXPECT_TRUE(database.lastError().contains("NimbdTest")) << database.lastError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
}

namespace {

// A folder whose database file holds many rows, so that its schema and rows fill pages all
// through the file.
void writeFullDatabase(const QString &folder)
{
    Database database;
    database.setFolder(folder);
    ASSERT_TRUE(database.connect().ok()) << database.lastError().toStdString();
    ASSERT_TRUE(database.execute("create table T (a INTEGER, b TEXT)").ok());
    // The number is padded to 60 characters, so row 7 holds 59 spaces and a 7. The texts alone
    // come to 24000 bytes, nearly six pages at SQLite's default of 4096, which leaves room to
    // spoil a page inside the table.
    for (int i = 0; i < 400; ++i)
        ASSERT_TRUE(
            database.execute(QStringLiteral("insert into T values (%1, '%2')").arg(i).arg(i, 60))
                .ok());
}

struct DamageRow
{
    const char *name;
    // It returns nothing because gtest's fatal assertions can just leave the function they stand
    // in. The caller wraps the call in ASSERT_NO_FATAL_FAILURE to stop as well when the
    // preparation fails.
    std::function<void(const QString &folder)> make;
    bool damaged;
};

const DamageRow damageRows[] = {
    {"missing", [](const QString &) {}, false},
    {"sound", [](const QString &folder) { writeFullDatabase(folder); }, false},
    {"empty_file",
     [](const QString &folder) {
         ASSERT_TRUE(testsupport::writeFile(folder + "/" + Database::kFileName, {}));
     },
     false},
    {"cut_to_half",
     [](const QString &folder) {
         ASSERT_NO_FATAL_FAILURE(writeFullDatabase(folder));
         QFile file(folder + "/" + Database::kFileName);
         // The start of the file stays sound, so the damage shows in the pages that are no longer
         // there.
         ASSERT_TRUE(file.resize(file.size() / 2));
     },
     true},
    {"no_database",
     [](const QString &folder) {
         ASSERT_TRUE(
             testsupport::writeFile(folder + "/" + Database::kFileName, QByteArray(8192, 'x')));
     },
     true},
    // A bad block: its length intact, its schema sound.
    {"page_spoiled_inside",
     [](const QString &folder) {
         ASSERT_NO_FATAL_FAILURE(writeFullDatabase(folder));
         QString error;
         ASSERT_TRUE(damageddb::spoilPageInside(folder + "/" + Database::kFileName, "T", &error))
             << error.toStdString();
     },
     true},
    // The same with rows of another table committed into the -wal and not yet into the file.
    {"page_spoiled_inside_rows_in_wal",
     [](const QString &folder) {
         ASSERT_NO_FATAL_FAILURE(writeFullDatabase(folder));
         const QString file = folder + "/" + Database::kFileName;
         QString error;
         // The page is spoiled first and the log is written after it, so that both exist when the
         // check runs.
         ASSERT_TRUE(damageddb::spoilPageInside(file, "T", &error)) << error.toStdString();
         ASSERT_TRUE(damageddb::commitIntoWal(
             file,
             {"create table U (a INTEGER, b TEXT)",
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
              "INSERT INTO U SELECT i, printf('%060d', i) FROM n"},
             &error))
             << error.toStdString();
         // 2000 rows of 60 characters make 120000 bytes. A log above 100000 therefore shows that
         // the rows are still in it, without which this case would test nothing beyond the
         // previous one.
         ASSERT_GT(QFileInfo(file + "-wal").size(), 100000);
     },
     true},
    {"sound_rows_in_wal",
     [](const QString &folder) {
         ASSERT_NO_FATAL_FAILURE(writeFullDatabase(folder));
         QString error;
         // Uncheckpointed rows are a normal state of a database in WAL mode and must not be
         // mistaken for damage.
         ASSERT_TRUE(damageddb::commitIntoWal(folder + "/" + Database::kFileName,
                                              {"insert into T values (1000, 'in the log')"},
                                              &error))
             << error.toStdString();
     },
     false},
};

// gtest looks this function up by the type of the row and shows the name in its messages;
// otherwise it would print the bytes of the struct.
void PrintTo(const DamageRow &row, std::ostream *out)
{
    *out << row.name;
}

class DbDamage : public testing::TestWithParam<DamageRow>
{
};

} // namespace

// Only a file that SQLite finds damaged is taken for one: a missing file or an empty one is
// where a new database is made, and a sound one keeps its rows. The check writes nothing, so
// that the file and its -wal go aside as the disk left them: no checkpoint moves the log into
// the damaged file, and the log stays. (Where there was no log, SQLite's reading of a database
// of its kind leaves an empty one.)
TEST_P(DbDamage, OnlyADamagedFileIsTakenForOneAndTheCheckWritesNothing)
{
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(GetParam().make(dir.path()));
    const QString file = dir.filePath(Database::kFileName);
    // Both files are recorded before the check, to be compared byte for byte after it.
    const damageddb::Bytes before = damageddb::bytesOf(file);
    const damageddb::Bytes logBefore = damageddb::bytesOf(file + "-wal");
    QString reason;
    EXPECT_EQ(Database::isDamagedIn(dir.path(), &reason), GetParam().damaged);
    // A reason is given exactly when the file is found damaged.
    EXPECT_EQ(reason.isEmpty(), !GetParam().damaged) << reason.toStdString();
    EXPECT_EQ(damageddb::bytesOf(file), before);
    // A negative size stands for a log that was not there. Afterwards it may be missing or empty,
    // but must hold nothing.
    if (logBefore.size >= 0)
        EXPECT_EQ(damageddb::bytesOf(file + "-wal"), logBefore);
    else
        EXPECT_LE(damageddb::bytesOf(file + "-wal").size, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, DbDamage, testing::ValuesIn(damageRows),
                         [](const auto &info) { return std::string(info.param.name); });

// A page spoiled inside a table is met only by the statements that read it. The first of them
// since the connect tells the database's file, once: after the rollback of the write
// transaction it failed in, so that a box may show while other connections write. A failed
// connect is its caller's to tell.
TEST(DbDamageTold, OnceByTheFirstStatementThatMeetsItAfterItsTransaction)
{
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(writeFullDatabase(dir.path()));
    // The handler is given the absolute path, so the expected one is built the same way.
    const QString file = QFileInfo(dir.filePath(Database::kFileName)).absoluteFilePath();
    QString error;
    ASSERT_TRUE(damageddb::spoilPageInside(file, "T", &error)) << error.toStdString();
    // W lies outside the spoiled table, so the handler can use it to find out whether another
    // connection is able to write.
    ASSERT_TRUE(damageddb::execute(file, {"create table W (a INTEGER)"}, &error))
        << error.toStdString();

    Database database;
    QStringList told;
    // The state in which the handler is called is added to the path as text. Comparing with the
    // bare path therefore checks three things at once: the file named, the transaction being over
    // and the write lock being free.
    database.setDamageHandler([&](const QString &damaged) {
        Database other;
        other.setFolder(dir.path());
        // With no waiting time a held lock shows at once as a failed insert, instead of delaying
        // the handler.
        other.setBusyTimeout(0);
        const bool othersWrite = other.execute("insert into W values (1)").ok();
        told << damaged + (database.inWriteTransaction() ? " in a transaction" : "") +
                    (othersWrite ? "" : " while others cannot write");
    });
    database.setFolder(dir.path());
    ASSERT_TRUE(database.connect().ok());
    // Connecting does not read the spoiled page, so at this point nothing is known of the damage.
    EXPECT_FALSE(database.isDamaged());
    Query count(database);
    // The pattern starts with a wildcard, so SQLite has to look at the text of each row and is
    // bound to meet the spoiled page.
    count.setSql("select count(*) from T where b like '%x%'");
    {
        Transaction write(database);
        ASSERT_TRUE(write.begun().ok());
        // The results carry the damage straight away. Just the call of the handler waits for the
        // end of the transaction, so told is still empty after two failures.
        EXPECT_TRUE(count.open().damaged);
        EXPECT_TRUE(database.execute("delete from T where a > 100").damaged);
        EXPECT_EQ(told, QStringList());
    }
    // The transaction was left without a commit and so rolled back; the two failures inside it led
    // to one call.
    EXPECT_EQ(told, QStringList{file});
    EXPECT_TRUE(database.isDamaged());
    EXPECT_TRUE(count.open().damaged);
    // The damage was already told since this connect, so the repeated failure adds nothing to the
    // list.
    EXPECT_EQ(told, QStringList{file});
    // A statement that does not reach the page is sound.
    Query first(database);
    // A lookup by rowid goes down the tree to one row and leaves the other pages alone.
    first.setSql("select a from T where rowid = 1");
    EXPECT_TRUE(first.open().ok());

    // Connecting again forgets the damage, so the next statement that meets it tells it a second
    // time.
    ASSERT_TRUE(database.connect().ok());
    EXPECT_FALSE(database.isDamaged());
    EXPECT_TRUE(count.open().damaged);
    EXPECT_EQ(told, (QStringList{file, file}));

    database.disconnect();
    // Closing the last connection removes the log. It must be gone before the file is cut, since
    // pages in a log could stand in for those cut off.
    ASSERT_FALSE(QFileInfo::exists(file + "-wal"));
    ASSERT_TRUE(QFile::resize(file, QFileInfo(file).size() / 2));
    // The result and isDamaged report it, while the list keeps its two entries: the handler is not
    // called for a connect.
    EXPECT_TRUE(database.connect().damaged);
    EXPECT_TRUE(database.isDamaged());
    EXPECT_EQ(told, (QStringList{file, file}));
}

// The damaged file goes aside with its journals, under a name no earlier copy has, and nothing
// of the database is left under the old names.
TEST(DbDamageAside, EachDamagedFileKeepsItsJournalsAndNoEarlierCopyIsReplaced)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(Database::kFileName);
    ASSERT_TRUE(testsupport::writeFile(file + ".beschadigd", "first"));
    // The name with .2 is itself free, but a log beside it is in use. Taking it would join that
    // log to the wrong file, so the number moves on to 3.
    ASSERT_TRUE(testsupport::writeFile(file + ".beschadigd.2-wal", "a log of the second"));
    ASSERT_TRUE(testsupport::writeFile(file, "third"));
    ASSERT_TRUE(testsupport::writeFile(file + "-wal", "its log"));
    ASSERT_TRUE(testsupport::writeFile(file + "-shm", "its index"));

    QString aside;
    const Result moved = Database::setAsideFileIn(dir.path(), &aside);

    ASSERT_TRUE(moved.ok()) << moved.error.toStdString();
    EXPECT_EQ(aside, file + ".beschadigd.3");
    // Hidden files are listed too, so that nothing left under the old names escapes the
    // comparison.
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(left, (QStringList{Database::kFileName + ".beschadigd",
                                 Database::kFileName + ".beschadigd.2-wal",
                                 Database::kFileName + ".beschadigd.3",
                                 Database::kFileName + ".beschadigd.3-shm",
                                 Database::kFileName + ".beschadigd.3-wal"}));
    EXPECT_EQ(testsupport::readFile(file + ".beschadigd"), "first");
    EXPECT_EQ(testsupport::readFile(file + ".beschadigd.3"), "third");
    EXPECT_EQ(testsupport::readFile(file + ".beschadigd.3-wal"), "its log");
    EXPECT_EQ(testsupport::readFile(file + ".beschadigd.3-shm"), "its index");
}

// FixTRVdb sets the file aside and makes a new one while the program keeps its connections:
// the next statement, a read or a write transaction, goes to the new file; a file moved aside
// with none in its place keeps them where they are.
TEST(DbReplaced, TheNextStatementGoesToTheFileThatTookThePlaceOfTheConnections)
{
    QTemporaryDir dir;
    Database database;
    database.setFolder(dir.path());
    ASSERT_TRUE(database.connect().ok());
    ASSERT_TRUE(
        database.executeTogether({"create table T (a INTEGER)", "insert into T values (1)"}).ok());
    Query rows(database);
    rows.setSql("select count(*) from T");
    // A failed read gives -1, which cannot be confused with a count of rows.
    const auto count = [&rows] {
        const Result read = rows.open();
        return read.ok() ? rows.value(0).toInt() : -1;
    };
    ASSERT_EQ(count(), 1);

    ASSERT_TRUE(Database::setAsideFileIn(dir.path()).ok());
    // No file stands at the old name yet, so the open connection goes on with the moved one and
    // still finds its row.
    EXPECT_EQ(count(), 1);
    {
        // A separate Database makes the new file, with the same table but no rows, and closes it
        // at the end of the block.
        Database fixer;
        fixer.setFolder(dir.path());
        ASSERT_TRUE(fixer.connect().ok());
        ASSERT_TRUE(fixer.execute("create table T (a INTEGER)").ok());
    }
    // The query now has to go to the new file by itself: 0 rows, where the moved file would still
    // give 1.
    EXPECT_EQ(count(), 0);
    {
        // Writing is tried separately because a write transaction uses another connection than
        // plain reads do.
        Transaction write(database);
        ASSERT_TRUE(write.begun().ok());
        ASSERT_TRUE(database.execute("insert into T values (2)").ok());
        ASSERT_TRUE(write.commit().ok());
    }
    // A Database that never saw the old file confirms where the row went: one row with the value
    // 2, without the 1 of the moved file.
    Database other;
    other.setFolder(dir.path());
    Query onOther(other);
    onOther.setSql("select a from T");
    ASSERT_TRUE(onOther.open().ok());
    EXPECT_EQ(onOther.recordCount(), 1);
    EXPECT_EQ(onOther.value(0).toInt(), 2);
}

// A damage met in a file that FixTRVdb has already set aside is told by nobody.
TEST(DbReplaced, TheDamageOfAFileSetAsideIsNotTold)
{
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(writeFullDatabase(dir.path()));
    const QString file = QFileInfo(dir.filePath(Database::kFileName)).absoluteFilePath();
    QString error;
    ASSERT_TRUE(damageddb::spoilPageInside(file, "T", &error)) << error.toStdString();
    Database database;
    QStringList told;
    database.setDamageHandler([&told](const QString &damaged) { told << damaged; });
    database.setFolder(dir.path());
    // The connection is opened before the file is moved, and with no new file in its place it goes
    // on reading the damaged one.
    ASSERT_TRUE(database.connect().ok());

    ASSERT_TRUE(Database::setAsideFileIn(dir.path()).ok());
    Query all(database);
    all.setSql("select count(*) from T where b like '%x%'");
    // The caller still gets the damage in the result; just the call of the handler is left out.
    EXPECT_TRUE(all.open().damaged);
    EXPECT_EQ(told, QStringList());
}

TEST_F(Db, QueryModelShowsTheRowsOfItsQuery)
{
    ASSERT_EQ(insert({1, 1.0, 2, 0.5, true, "a"}), "");
    ASSERT_EQ(insert({2, 1.0, 3, 0.5, false, "b"}), "");
    Query query(database);
    query.setSql("select Station, Name from Samples order by Station desc");
    QueryModel model(&query);
    // The model stays empty until refresh has run the query.
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_TRUE(model.refresh());
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Name");
    // Descending order puts station 2 on top, so row 0, column 1 shows its name.
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "b");
}

namespace {

struct ThreadRow
{
    const char *name;
    // When set, the writer has a Database of its own; otherwise both threads go through the
    // fixture's.
    bool separateConnections;
};

class DbThreads : public Db, public testing::WithParamInterface<ThreadRow>
{
};

const ThreadRow threadRows[] = {{"one_shared_connection", false},
                                {"one_connection_per_thread", true}};

} // namespace

// The fetch thread imports while the main thread queries the same folder.
TEST_P(DbThreads, ImportAndQueriesRunTogether)
{
    constexpr int kRows = 400;
    Database second("Second");
    second.setFolder(dir.path());
    // The reader below uses the fixture's database in both cases; this choice concerns the writing
    // thread alone.
    Database &writerDb = GetParam().separateConnections ? second : database;

    std::atomic<bool> done{false};
    QString writerError;
    std::thread writer([&] {
        Query insert(writerDb);
        insert.setSql("insert into Samples values(:Station, :Dtg, :Small, :Value, :Flag, :Name)");
        // Stations are added in the order 0, 1, 2 and so on, each committed by itself, which is
        // what lets the reader judge a count by the highest station.
        for (int i = 0; i < kRows && writerError.isEmpty(); ++i) {
            insert.setParam("Station", i);
            insert.setParam("Dtg", 45000.0 + i);
            insert.setParam("Small", i % 100);
            insert.setParam("Value", i * 0.5);
            insert.setParam("Flag", i % 2 == 0);
            insert.setParam("Name", "r");
            writerError = insert.exec().error;
        }
        done = true;
    });

    Query count(database);
    count.setSql("select count(*) AS Cnt, max(Station) AS Top from Samples");
    int last = 0;
    QString readerError;
    // The time limit and the number of rounds both bound the loop, so a stuck writer cannot keep
    // the reader going for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int round = 0; round < 100000 && readerError.isEmpty(); ++round) {
        // The flag is read before the query. When it is set, the round's query runs wholly after
        // the last insert, so the loop ends with a read of the final state.
        const bool finished = done;
        if (const Result read = count.open(); !read.ok()) {
            readerError = read.error;
            break;
        }
        const int seen = count.value("Cnt").toInt();
        // With n rows the highest station must be n - 1: 10 rows go with station 9. A count below
        // the previous one would mean that the reader went back to an older state.
        if (seen < last || (seen > 0 && count.value("Top").toInt() != seen - 1))
            readerError = QString("inconsistent read: %1 rows after %2").arg(seen).arg(last);
        last = seen;
        if (finished || std::chrono::steady_clock::now() > deadline)
            break;
    }
    // The writer's error text is a plain QString shared between the threads, so it may be looked
    // at here just after the join.
    writer.join();
    EXPECT_EQ(writerError, "");
    EXPECT_EQ(readerError, "");
    ASSERT_TRUE(count.open().ok());
    EXPECT_EQ(count.value("Cnt").toInt(), kRows);
}

INSTANTIATE_TEST_SUITE_P(Rows, DbThreads, testing::ValuesIn(threadRows),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

// A failed read gives -1, so it cannot pass for an empty table.
int countOf(Database &database)
{
    Query count(database);
    count.setSql("select count(*) from Samples");
    return count.open().ok() ? count.value(0).toInt() : -1;
}

} // namespace

// While one thread's write transaction is open, another thread on the same database reads the
// state before it without waiting, and cannot begin a second one beyond the busy time-out.
TEST_F(Db, AnOpenWriteTransactionIsInvisibleToOtherThreadsUntilItCommits)
{
    // The refused transaction below waits for this long, so 50 ms keeps the test quick.
    database.setBusyTimeout(50);
    // Paces the two threads: at 1 the rows are written but not committed, at 2 the main thread has
    // finished looking, at 3 the writer is through.
    std::atomic<int> step{0};
    int seenInside = -1;
    QString writerError;
    std::thread writer([&] {
        Transaction transaction(database);
        writerError = transaction.begun().error;
        for (int i = 0; i < 3 && writerError.isEmpty(); ++i)
            writerError = insert({i, 45000.0, 1, 0.5, true, "w"});
        // The writing thread uses the same Database object as the main thread but sees its own
        // three uncommitted rows.
        seenInside = countOf(database);
        // Set even after an error, so that the main thread does not wait in vain.
        step = 1;
        // Holds the transaction open while the other thread reads and tries to begin its own.
        while (step != 2)
            std::this_thread::yield();
        if (writerError.isEmpty())
            writerError = transaction.commit().error;
        step = 3;
    });
    while (step != 1)
        std::this_thread::yield();
    const int seenOutside = countOf(database);
    Transaction second(database);
    // The write lock is held by the other thread until step becomes 2, so this begin runs into the
    // time-out.
    const Result refused = second.begun();
    step = 2;
    // After the join, writerError and seenInside, which are not atomic, can be read without a
    // race.
    writer.join();
    EXPECT_EQ(writerError, "");
    EXPECT_EQ(seenInside, 3);
    EXPECT_EQ(seenOutside, 0);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error.contains("locked")) << refused.error.toStdString();
    EXPECT_EQ(countOf(database), 3);
}

namespace {

struct NestCase
{
    const char *name;
    bool commitInner;
    bool commitOuter;
    QStringList names; // stored afterwards
};

// An inner rollback undoes its own row and leaves the outer one. An inner commit is provisional:
// when the outer transaction rolls back, the inner row goes with it and no name is left.
const NestCase nestCases[] = {
    {"both_commit", true, true, {"inner", "outer"}},
    {"inner_rolled_back", false, true, {"outer"}},
    {"outer_rolled_back", true, false, {}},
};

class DbNesting : public Db, public testing::WithParamInterface<NestCase>
{
};

} // namespace

TEST_P(DbNesting, OnlyTheOutermostCommitWrites)
{
    {
        Transaction outer(database);
        ASSERT_TRUE(outer.begun().ok());
        ASSERT_EQ(insert({1, 45000.0, 1, 0.5, true, "outer"}), "");
        {
            // A second transaction on the same thread nests inside the first, where one from
            // another thread would have to wait for the lock.
            Transaction inner(database);
            ASSERT_TRUE(inner.begun().ok());
            ASSERT_EQ(insert({2, 45000.0, 1, 0.5, true, "inner"}), "");
            // Without a commit the end of the block rolls the inner transaction back, so the
            // rollback cases need no call of their own.
            if (GetParam().commitInner) {
                ASSERT_TRUE(inner.commit().ok());
            }
        }
        if (GetParam().commitOuter) {
            ASSERT_TRUE(outer.commit().ok());
        }
    }
    EXPECT_FALSE(database.inWriteTransaction());
    Query names(database);
    names.setSql("select Name from Samples order by Name");
    ASSERT_TRUE(names.open().ok());
    QStringList stored;
    // Sorting by name puts inner before outer, which is the order of the expected lists.
    for (names.first(); !names.eof(); names.next())
        stored << names.value(0).toString();
    EXPECT_EQ(stored, GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(Cases, DbNesting, testing::ValuesIn(nestCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A date and time as days with a fraction, and the hour expected; an invalid hour stands for an
// empty column, whose t is then not used.
struct HourRow
{
    const char *name;
    double t;
    QVariant hour;
};

// Times are taken to the nearest millisecond before the hour is cut off: 1 ms before fourteen
// stays 13, but 0.4 ms before midnight becomes hour 0. For a negative date the fraction still
// counts forward, so -1.25 is a quarter of a day after midnight, 0.25 * 24 = 6.
const HourRow hourRows[] = {
    {"midnight", 45000.0, 0},
    {"thirteen_hundred_just_below_by_rounding", 45000.0 + 13.0 / 24 - 1e-12, 13},
    {"one_millisecond_before_fourteen", 45000.0 + (14 * 3600.0 - 0.001) / 86400, 13},
    {"half_a_millisecond_before_midnight_is_midnight", 45001.0 - 0.0004 / 86400, 0},
    {"late_evening", 45000.0 + 23.5 / 24, 23},
    {"before_the_epoch_counts_the_fraction_from_its_midnight", -1.25, 6},
    {"empty_column", 0, QVariant()},
};

void expectHour(const QVariant &found, const QVariant &hour)
{
    // A null turned into a number would be 0 and pass for midnight, so an empty result is checked
    // by itself.
    if (!hour.isValid())
        EXPECT_TRUE(found.isNull());
    else
        EXPECT_EQ(found.toInt(), hour.toInt());
}

// Both connections (the shared one and a write transaction's) know the function.
TEST_F(Db, HourOfGivesTheHourOfADateTimeToTheMillisecond)
{
    for (const HourRow &row : hourRows) {
        SCOPED_TRACE(row.name);
        const QVariant t = row.hour.isValid() ? QVariant(row.t) : QVariant();
        Query query(database);
        query.setSql("select HOUR_OF(?) as H");
        ASSERT_TRUE(query.setParam(0, t).ok());
        ASSERT_TRUE(query.open().ok()) << query.lastError().toStdString();
        expectHour(query.value("H"), row.hour);
        // The second query runs while this transaction is open, so it goes through the write
        // connection. The transaction ends uncommitted with each round of the loop.
        Transaction transaction(database);
        Query inWrite(database);
        inWrite.setSql("select HOUR_OF(?) as H");
        ASSERT_TRUE(inWrite.setParam(0, t).ok());
        ASSERT_TRUE(inWrite.open().ok()) << inWrite.lastError().toStdString();
        expectHour(inWrite.value("H"), row.hour);
    }
}

namespace {

// The result of one statement on a connection of its own to the folder's database file.
QVariant scalarIn(const QString &folder, const QString &sql)
{
    Database look("Look");
    look.setFolder(folder);
    Query query(look);
    query.setSql(sql);
    // A failed statement gives an invalid QVariant, which reads as 0 or an empty text in the
    // checks that use it.
    return query.open().ok() ? query.value(0) : QVariant();
}

} // namespace

// A writer commits batches of ten rows while the copy runs: the copy is one whole snapshot, holds
// every batch committed before it began and none half.
TEST_F(Db, CopyWhileAnotherThreadWritesIsOneConsistentSnapshot)
{
    constexpr int kBatches = 300;
    std::atomic<int> committed{0};
    std::atomic<bool> stop{false};
    QString writerError;
    std::thread writer([&] {
        for (int b = 0; b < kBatches && !stop && writerError.isEmpty(); ++b) {
            Transaction transaction(database);
            writerError = transaction.begun().error;
            // Batch b holds the stations b * 10 to b * 10 + 9, so committed stations run from 0
            // without a gap.
            for (int i = 0; i < 10 && writerError.isEmpty(); ++i)
                writerError = insert({b * 10 + i, 45000.0, 1, 0.5, true, "w"});
            if (writerError.isEmpty())
                writerError = transaction.commit().error;
            // Counted after the commit has returned, so the number never runs ahead of what is
            // stored.
            if (writerError.isEmpty())
                ++committed;
        }
    });
    // Waiting for 20 batches makes sure that the copy has at least 200 rows to take and starts
    // after the writer has got going.
    while (committed < 20)
        std::this_thread::yield();
    // Read before the copy begins, which makes it a lower bound: batches committed from here on
    // may or may not be in the copy.
    const int before = committed;
    const QString target = dir.filePath("Copy");
    ASSERT_TRUE(QDir().mkpath(target));
    const Result copied = Database::copyDatabase(dir.path(), target);
    stop = true;
    writer.join();
    ASSERT_TRUE(copied.ok()) << copied.error.toStdString();
    EXPECT_EQ(writerError, "");

    EXPECT_EQ(scalarIn(target, "pragma integrity_check").toString(), "ok");
    const int rows = scalarIn(target, "select count(*) from Samples").toInt();
    EXPECT_GE(rows, before * 10);
    // A batch caught halfway would leave a remainder here. Together with the next check it shows a
    // snapshot without gaps: 37 batches would be 370 rows with 369 as the highest station.
    EXPECT_EQ(rows % 10, 0);
    EXPECT_EQ(scalarIn(target, "select max(Station) from Samples").toInt(), rows - 1);
}

TEST_F(Db, CopyOntoAnExistingDatabaseReplacesItWhole)
{
    ASSERT_EQ(insert({1, 45000.0, 1, 0.5, true, "a"}), "");
    const QString target = dir.filePath("Copy");
    Database old("Old");
    old.setFolder(target);
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(old.connect().ok());
    ASSERT_TRUE(old.execute("create table Stale (x integer)").ok());
    // The old database is closed before the copy, so none of its connections holds the target
    // file.
    old.disconnect();

    ASSERT_TRUE(Database::copyDatabase(dir.path(), target).ok());
    // Stale must be gone: the copy takes the place of the earlier database and is not merged into
    // it.
    EXPECT_EQ(Database::tablesIn(target).value_or(QStringList()), QStringList{"Samples"});
    EXPECT_EQ(scalarIn(target, "select count(*) from Samples").toInt(), 1);
}

struct CopyFailureRow
{
    const char *name;
    bool sourceHasDatabase;
    bool targetExists;
};

class DbCopyFailures : public testing::TestWithParam<CopyFailureRow>
{
};

// Each row breaks one condition and keeps the other, so the failure can be traced to it.
const CopyFailureRow copyFailureRows[] = {{"source_without_database", false, true},
                                          {"target_folder_missing", true, false}};

TEST_P(DbCopyFailures, SayWhyAndLeaveNoFile)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("source");
    const QString target = dir.filePath("target");
    // The source folder exists in both cases; what the first row lacks is the database in it.
    ASSERT_TRUE(QDir().mkpath(source));
    if (GetParam().sourceHasDatabase) {
        Database made("Made");
        made.setFolder(source);
        ASSERT_TRUE(made.connect().ok());
        ASSERT_TRUE(made.execute("create table T (x integer)").ok());
    }
    if (GetParam().targetExists) {
        ASSERT_TRUE(QDir().mkpath(target));
    }

    const Result copied = Database::copyDatabase(source, target);
    EXPECT_FALSE(copied.ok());
    EXPECT_FALSE(copied.error.isEmpty());
    // The failed copy must not leave a file that a later connect would take for a database.
    EXPECT_FALSE(Database::fileExistsIn(target));
}

INSTANTIATE_TEST_SUITE_P(Rows, DbCopyFailures, testing::ValuesIn(copyFailureRows),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

// Counts the commits that returned while a database file, journal or log still held writes the
// disk had not been told to keep.
struct CommitWatch
{
    // Atomic because a commit may come from a thread of its own, and static because the hook is a
    // plain function without an object.
    static inline std::atomic<int> commits{0};
    static inline std::atomic<int> unsynced{0};
    static void hook(faults::FaultKind kind)
    {
        // The hook is called for other kinds of events too, which say nothing about a finished
        // commit.
        if (kind != faults::FaultKind::Committed)
            return;
        ++commits;
        if (refusingvfs::RefusingVfs::unsynced() > 0)
            ++unsynced;
    }
};

// Dtg is the same for each row, so callers must pass a station not yet used or the unique key
// refuses the row.
Result insertRow(Database &database, int station)
{
    Query query(database);
    query.setSql("insert into Samples values(?, 45000.0, 1, 0.5, 1, 'd')");
    query.setParam(0, station);
    return query.exec();
}

// A way the layer commits, on the database of the folder (which holds the table Samples).
struct DurableRow
{
    const char *name;
    std::function<Result(Database &, Table &, const QString &folder)> write;
};

void PrintTo(const DurableRow &row, std::ostream *out)
{
    *out << row.name;
}

const DurableRow durableRows[] = {
    {"statement_on_its_own",
     [](Database &database, Table &, const QString &) { return insertRow(database, 1); }},
    {"table_row_posted",
     [](Database &, Table &table, const QString &) {
         if (Result opened = table.open(); !opened.ok())
             return opened;
         // Goes through the cursor of the table, whose post commits the row without an explicit
         // transaction.
         table.append();
         table.setValue("Station", 2);
         table.setValue("Dtg", 45000.0);
         return table.post();
     }},
    {"statements_together",
     [](Database &database, Table &, const QString &) {
         return database.executeTogether(
             {"insert into Samples values(3, 45000.0, 1, 0.5, 1, 'a')",
              "insert into Samples values(4, 45000.0, 1, 0.5, 1, 'b')"});
     }},
    // As the fetch thread imports: a write transaction on a thread of its own.
    {"write_transaction_of_another_thread",
     [](Database &database, Table &, const QString &) {
         Result done;
         // The thread writes to done and the join comes before it is returned, so the two threads
         // do not touch it at the same time.
         std::thread fetch([&] {
             Transaction transaction(database);
             done = transaction.begun();
             for (int station = 5; station < 8 && done.ok(); ++station)
                 done = insertRow(database, station);
             if (done.ok())
                 done = transaction.commit();
         });
         fetch.join();
         return done;
     }},
    {"copy_into_a_new_folder",
     [](Database &database, Table &, const QString &folder) {
         if (Result written = insertRow(database, 8); !written.ok())
             return written;
         // copyDatabase does not make the target folder and fails without it, so it is created
         // first.
         QDir().mkpath(folder + "/copy");
         return Database::copyDatabase(folder, folder + "/copy");
     }},
    {"database_of_a_copy",
     [](Database &, Table &, const QString &folder) {
         QDir().mkpath(folder + "/copy");
         if (Result copied = Database::copyDatabase(folder, folder + "/copy"); !copied.ok())
             return copied;
         // The copy is then used as a database in its own right, once with a single statement and
         // once with a transaction, so its connections are held to the same rule.
         Database copy("Copy");
         copy.setFolder(folder + "/copy");
         if (Result written = insertRow(copy, 9); !written.ok())
             return written;
         Transaction transaction(copy);
         if (!transaction.begun().ok())
             return transaction.begun();
         if (Result written = insertRow(copy, 10); !written.ok())
             return written;
         return transaction.commit();
     }},
};

class DbDurable : public testing::TestWithParam<DurableRow>
{
protected:
    void SetUp() override
    {
        database.setFolder(dir.path());
        ASSERT_TRUE(database.connect().ok()) << database.lastError().toStdString();
        ASSERT_TRUE(table.create().ok()) << table.lastError().toStdString();
        // The counts are cleared and the hook installed after the table was made, so the commits
        // of the preparation are left out.
        CommitWatch::commits = 0;
        CommitWatch::unsynced = 0;
        faults::installFaultHook(&CommitWatch::hook);
    }
    // The hook is shared by the whole program and has to go, or commits in later tests would still
    // be counted.
    void TearDown() override { faults::installFaultHook(nullptr); }

    QTemporaryDir dir;
    // Before the database, whose connections must close before it goes.
    refusingvfs::RefusingVfs files;
    Database database{"Durable"};
    Table table{samples(), &database};
};

} // namespace

// Whichever way a write commits, on whichever connection of the layer, the disk has been told to
// keep all of it when the commit returns: a power cut after it cannot undo the rows.
TEST_P(DbDurable, EveryCommitIsOnTheDiskWhenItReturns)
{
    const Result written = GetParam().write(database, table, dir.path());
    ASSERT_TRUE(written.ok()) << written.error.toStdString();
    // Checked at the moment of each commit, since a later sync would hide that one returned too
    // early.
    EXPECT_EQ(CommitWatch::unsynced, 0) << "of " << CommitWatch::commits << " commits";
    // This also covers what was written after the last counted commit, which the hook did not see.
    EXPECT_EQ(refusingvfs::RefusingVfs::unsynced(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, DbDurable, testing::ValuesIn(durableRows),
                         [](const auto &info) { return std::string(info.param.name); });
