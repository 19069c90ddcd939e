/*
 * Tests the weather database module on real SQLite files in a temporary folder. Most tests let the
 * module create or open its tables and then look at the result through a separate Inspect
 * connection, so that what is checked is what reached the disk. The recorder collects the message
 * boxes raised on the way, which lets a test tell a missing table, which is reported, from one
 * that cannot be opened, which is not. The last test has two modules work on one folder from two
 * threads.
 */
#include "core/DataKind.h"
#include "core/Errorhandling.h"
#include "core/TNimbarDbModule.h"
#include "core/WeatherSchema.h"
#include "platform/db/Query.h"
#include "tests/core/DatabaseTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

using WeatherSchema::WeatherTable;

namespace {

// Fifteen significant digits make single precision visible: 0.1 kept as a float and widened to a
// double prints as 0.100000001490116, while a true double would print as 0.1.
QString text15(const QVariant &value)
{
    return QString::number(value.toDouble(), 'g', 15);
}

// Each test starts with an existing but empty data folder. The module is not a member, because the
// tests differ in the folder and connection name they give it.
class DbModule : public testing::Test
{
protected:
    QString folder() const { return dir.filePath("data"); }
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder())); }

    QTemporaryDir dir;
    BoxRecorder recorder;
};

// The 62 built-in element numbers in the order of insertion. The numbering has gaps, such as 149
// and 160, so it can't be replaced by a range.
const QList<int> kElementOrder{2,   4,   5,   6,   7,   8,   9,   11,  14,  16,  23,  43,  44,
                               45,  46,  48,  52,  56,  57,  66,  68,  69,  70,  75,  78,  128,
                               129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141,
                               142, 143, 144, 145, 146, 147, 148, 150, 151, 152, 153, 154, 155,
                               156, 157, 158, 159, 161, 162, 163, 164, 165, 166};

} // namespace

TEST_F(DbModule, CreateDatabaseMakesTheTablesTheBuiltInElementsAndTheFolderTree)
{
    TNimbarDbModule module(folder(), dir.path(), "NimbdAkt");
    ASSERT_TRUE(module.NimbarDatabase.isConnected());
    ASSERT_TRUE(module.CreateDatabase(folder()).ok());
    // Creating the database ends with the connection closed. Code that wants to go on working with
    // the module has to call OpenDatabase first, as the threaded test below does.
    EXPECT_FALSE(module.NimbarDatabase.isConnected());
    EXPECT_TRUE(module.CheckTables(folder(), false));
    EXPECT_EQ(recorder.boxes(), QStringList());

    Inspect db(folder());
    QList<int> elements;
    // Sorting by rowid gives the rows in the order in which they were inserted, so this checks the
    // order of the built-in list as well as its contents.
    for (const auto &row : db.rows("select Element from Elements order by rowid"))
        elements << row[0].toInt();
    EXPECT_EQ(elements, kElementOrder);

    const auto e14 = db.rows("select Margin, Steps, MinValue, MaxValue from Elements "
                             "where Element = 14");
    ASSERT_EQ(e14.size(), 1);
    EXPECT_EQ(text15(e14[0][0]), "0.100000001490116");
    EXPECT_EQ(text15(e14[0][1]), "0.100000001490116");
    EXPECT_EQ(e14[0][2].toDouble(), 0.0);
    EXPECT_EQ(e14[0][3].toDouble(), 32766.0); // not set

    const auto e7 = db.rows("select Name, ShortName, Unit, MinOnAx from Elements "
                            "where Element = 7");
    EXPECT_EQ(e7[0][0].toString(), "Temperatuur 1,5m");
    EXPECT_EQ(e7[0][2].toString(), QString::fromUtf8("°C"));
    EXPECT_EQ(e7[0][3].toInt(), 0);
    for (int empty : {44, 52}) {
        const auto row = db.rows(QString("select Name || ShortName || Unit from Elements "
                                         "where Element = %1")
                                     .arg(empty));
        EXPECT_EQ(row[0][0].toString(), "") << empty;
    }
    const auto e165 = db.rows("select Unit, MinOnAx, MaxOnAx from Elements where Element = 165");
    EXPECT_EQ(e165[0], (QVariantList{"m/s", 1, 0}));

    for (const QString &sub : WeatherSchema::DataFolders())
        EXPECT_TRUE(QFileInfo(folder() + "/" + sub).isDir()) << sub.toStdString();
}

TEST_F(DbModule, TheTablesHaveTheirColumnsInOrderWithTheirTypes)
{
    TNimbarDbModule module(folder(), dir.path(), "NimbdAkt");
    ASSERT_TRUE(module.CreateDatabase(folder()).ok());
    Inspect db(folder());
    auto columns = [&](const QString &table) {
        QStringList out;
        for (const auto &row : db.rows("PRAGMA table_info(" + table + ")"))
            out << row[1].toString() + ":" + row[2].toString().left(1);
        return out.join(' ');
    };
    const QString station =
        "FileTime:R Station:I Dtg:R El4:I El5:I El7:R El8:R El9:I El14:R El16:I El23:I El43:I "
        "El45:R El46:R El48:R El56:I El57:I El69:I El78:I El128:I El129:I El130:I El131:I "
        "El132:I El133:I El134:R El135:I El136:I El138:R El141:R El142:R El152:I El153:I "
        "El154:I El156:R El159:R El161:I El162:R El163:I El164:I El165:I El166:R";
    // Forecast and observation tables share one layout, so a column added to one of them has to be
    // added to all six.
    for (const char *table : {"FcstSrt", "FcstMid", "FcstLng", "ObsRo", "ObsLo", "ObsRk"})
        EXPECT_EQ(columns(table), station) << table;
    EXPECT_EQ(columns("NlRadar"), "InsertTime:R FileTime:R VersionNo:I FileName:T InfoString:T");
    EXPECT_EQ(columns("Charts"),
              "InsertTime:R FileTime:R VersionNo:I FileName:T InfoString:T Type:I");
    EXPECT_EQ(columns("TextLng"),
              "InsertTime:R FileTime:R Regio:I VersionNo:I FileName:T InfoString:T");
    EXPECT_EQ(columns("Normalen"), "Station:I Dtg:R El45:R El46:R");
    EXPECT_TRUE(columns("Eps").startsWith("FileTime:R model_dtg:R stat_id:I element_id:I "
                                          "curve_id:I bron_id:I value_0:R value_6:R"));
    EXPECT_TRUE(columns("Eps").endsWith("value_354:R value_360:R"));

    QStringList indexes;
    // The exact list also rules out unique constraints in the table definitions, because SQLite
    // would add an index named sqlite_autoindex_ for those.
    for (const auto &row : db.rows("select name from sqlite_master where type = 'index' "
                                   "order by name"))
        indexes << row[0].toString();
    EXPECT_EQ(indexes, (QStringList{"EpsIdx1", "EpsIdx2", "EpsIdx3", "EpsIdxPk", "FileTime"}));

    // A small integer that does not fit fails the insert, as the importers rely on.
    auto query = module.CreateQuery();
    query->setSql("insert into ObsRo (FileTime, Station, Dtg, El4) values (1, 260, 2, :El4)");
    // 32767 is the largest signed 16-bit value and must be accepted. SQLite's own INTEGER type
    // would take 40000 as well, so the refusal further down depends on a limit added on top of the
    // column type.
    query->setParam("El4", 32767);
    EXPECT_TRUE(query->exec().ok()) << query->lastError().toStdString();
    query->setParam("El4", 40000);
    EXPECT_FALSE(query->exec().ok());
    query->setSql("insert into Sat (FileName) values (:FileName)");
    // SQLite doesn't enforce a declared text length by itself, so here too the refusal of 21
    // characters has to come from an added limit.
    query->setParam("FileName", QString(21, 'x'));
    EXPECT_FALSE(query->exec().ok());
    module.FreeQuery(std::move(query));
}

TEST_F(DbModule, CreateDatabaseOnAFilledFolderKeepsTheRowsAndRebuildsElements)
{
    TNimbarDbModule module(folder(), dir.path(), "NimbdAkt");
    ASSERT_TRUE(module.CreateDatabase(folder()).ok());
    {
        // The block closes this second connection before the module starts to rebuild the same
        // database.
        Inspect db(folder());
        // Puts one recognisable row in each table by filling only its first column; the others are
        // left out of the insert. Using the module's own list means that a new table is covered
        // without changing the test.
        for (db::Table *table : module.TablesInCreationOrder()) {
            const QString first = table->definition().fields[0].name;
            ASSERT_TRUE(
                db.m_database
                    .execute(QString("insert into %1 (%2) values (7)").arg(table->sqlName(), first))
                    .ok());
        }
        // Done after the loop, so the stray row gets this name too and the rebuild has to remove
        // all 63 rows.
        ASSERT_TRUE(db.m_database.execute("update Elements set Name = 'changed'").ok());
    }
    ASSERT_TRUE(module.CreateDatabase(folder()).ok());
    Inspect db(folder());
    for (db::Table *table : module.TablesInCreationOrder()) {
        // Elements is the exception: it holds fixed data and is filled again, while the other
        // tables must keep the one row they were given.
        if (table != &module.TableElements) {
            EXPECT_EQ(db.count(table->sqlName()), 1) << table->sqlName().toStdString();
        }
    }
    EXPECT_EQ(db.count("Elements"), 62);
    // Had the old contents stayed, all 63 rows would match on the name. A second row for element 7
    // next to the built-in one would make it 2.
    EXPECT_EQ(db.rows("select count(*) from Elements where Name = 'changed' or Element = 7")
                  .value(0)
                  .value(0)
                  .toInt(),
              1); // only the built-in row of element 7 itself
}

namespace {

// One state of the folder and what the check should make of it: the tables dropped after creation,
// whether a database file exists at all, whether boxes are suppressed, and the number of boxes
// expected.
struct CheckRow
{
    const char *name;
    QStringList dropped;
    bool withFile;
    bool quiet;
    int boxes;
};

class DbModuleCheck : public DbModule, public testing::WithParamInterface<CheckRow>
{
};

// Without a database file each of the 16 tables counts as missing, hence 16 boxes. The quiet row
// has the same tables missing as the row before it and differs only in showing nothing.
const CheckRow checkRows[] = {
    {"complete", {}, true, false, 0},
    {"three_missing", {"NlRadar", "Normalen", "Eps"}, true, false, 3},
    {"three_missing_quiet", {"NlRadar", "Normalen", "Eps"}, true, true, 0},
    {"no_database_file", {}, false, false, 16},
};

} // namespace

TEST_P(DbModuleCheck, OneBoxPerMissingTableUnlessQuiet)
{
    if (GetParam().withFile) {
        TNimbarDbModule maker(folder(), dir.path(), "NimbdAkt");
        ASSERT_TRUE(maker.CreateDatabase(folder()).ok());
        Inspect db(folder());
        for (const QString &table : GetParam().dropped)
            ASSERT_TRUE(db.m_database.execute("drop table " + table).ok());
    }
    // The expected answer doesn't look at quiet: suppressing the boxes must not turn an incomplete
    // folder into a complete one.
    const bool complete = GetParam().withFile && GetParam().dropped.isEmpty();
    {
        // Built on a different folder, so a right answer can only come from the folder passed to
        // CheckTables. The slash added to that argument must not show up doubled in the box texts
        // below.
        TNimbarDbModule module(dir.filePath("elsewhere"), dir.path(), "NimbdCur");
        EXPECT_EQ(module.CheckTables(folder() + "/", GetParam().quiet), complete);
    }
    const QStringList boxes = recorder.boxes();
    ASSERT_EQ(boxes.size(), GetParam().boxes);
    // The boxes follow the module's table order, which is also the order in which the row lists
    // the dropped names.
    if (GetParam().boxes == 3) {
        EXPECT_EQ(boxes[0], "Fout| Tabel niet aanwezig : (" + folder() + "/NlRadar.DB) ");
        EXPECT_TRUE(boxes[1].contains("/Normalen.DB"));
        EXPECT_TRUE(boxes[2].contains("/Eps.DB"));
    }
    // Checking made no database where there was none.
    EXPECT_EQ(db::Database::fileExistsIn(folder()), GetParam().withFile);
}

INSTANTIATE_TEST_SUITE_P(Rows, DbModuleCheck, testing::ValuesIn(checkRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DbModule, OpenOrCreateTableCreatesAMissingTableAfterItsBox)
{
    TNimbarDbModule module(folder(), dir.path(), "NimbdAkt");
    // The result tells whether the table was already there, not whether it can be used: it is
    // false here although the table has been created and is open.
    EXPECT_FALSE(module.OpenOrCreateTable(module.TableObsRk, false));
    EXPECT_TRUE(module.TableObsRk.isOpen());
    EXPECT_EQ(recorder.boxes(),
              QStringList{"Fout| Tabel niet aanwezig : (" + folder() + "/ObsRk.DB) "});
    module.CloseTable(module.TableObsRk);
    EXPECT_TRUE(module.OpenOrCreateTable(module.TableObsRk, false));
    EXPECT_TRUE(module.OpenOrCreateTable(module.TableObsRk, false)); // already open
    EXPECT_TRUE(module.FlushTable(&module.TableObsRk).ok());
    // A null table is accepted and counts as success, so a caller needn't check before flushing.
    EXPECT_TRUE(module.FlushTable(nullptr).ok());
    EXPECT_EQ(recorder.boxes().size(), 1);
}

TEST_F(DbModule, ATableThatExistsButCannotBeOpenedIsLeftWithItsRows)
{
    {
        Inspect db(folder());
        // A table of the right name with only one of its four columns. It exists, so it must not
        // be treated as missing and made anew, yet it doesn't fit the definition and can't be
        // opened.
        ASSERT_TRUE(db.m_database.execute("create table Normalen (Station INTEGER)").ok());
        ASSERT_TRUE(db.m_database.execute("insert into Normalen values (260)").ok());
    }
    TNimbarDbModule module(folder(), dir.path(), "NimbdAkt");
    EXPECT_FALSE(module.OpenOrCreateTable(module.TableNormalen, false));
    EXPECT_FALSE(module.TableNormalen.isOpen());
    EXPECT_NE(module.TableNormalen.lastError(), "");
    // Creating the whole database has to stop with an error as well, rather than drop the table;
    // the row read back below shows that the data survived.
    EXPECT_NE(module.CreateDatabase(folder()).error, "");
    Inspect db(folder());
    EXPECT_EQ(db.rows("select Station from Normalen"), (QList<QVariantList>{{260}}));
    EXPECT_EQ(recorder.boxes(), QStringList());
}

TEST_F(DbModule, OpeningPointsTheConnectionAndThePictureFolders)
{
    // Made with Nl, while the default spelling is NL. The first module folder has no such
    // directory and so shows the default; the second must show the spelling on disk.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("situation/Radar/Nl")));
    TNimbarDbModule module(folder(), dir.path(), "NimbdCur");
    EXPECT_EQ(module.DataFolder(), folder() + "/");
    EXPECT_EQ(module.FetchFileDefOf(DataKind::RadarNl)->Folder, folder() + "/Radar/NL/");

    module.OpenDatabase(dir.filePath("situation"), "NimbdCur");
    EXPECT_TRUE(module.NimbarDatabase.isConnected()); // no tables: no complaint
    // Opening another folder moves the connection and the picture folders, but DataFolder keeps
    // the folder given at construction.
    EXPECT_EQ(module.DataFolder(), folder() + "/");
    EXPECT_EQ(module.FetchFileDefOf(DataKind::RadarNl)->Folder,
              dir.filePath("situation/Radar/Nl/")); // the folder that exists, in its case
    EXPECT_EQ(module.FetchFileDefOf(DataKind::ShortTexts)->Folder,
              dir.filePath("situation/Text/Forecast/Short/"));

    // A failed open must not leave the earlier connection in place, or queries would silently go
    // on reading the previous folder.
    module.OpenDatabase(dir.filePath("missing"), "NimbdCur");
    EXPECT_FALSE(module.NimbarDatabase.isConnected());
    EXPECT_TRUE(module.NimbarDatabase.lastError().contains("missing"));
    EXPECT_EQ(recorder.boxes(), QStringList());
}

// A module on no folder, as a frame whose layout gave none makes it: it opens nothing, and
// neither "/" nor the working folder gets a database or a picture folder.
TEST_F(DbModule, OnNoFolderItOpensNothingAnywhere)
{
    const QString previous = QDir::currentPath();
    // A path built from an empty folder name would be either relative or start at the root.
    // Working inside the empty test folder makes relative leftovers visible, and the root is
    // compared before and after.
    ASSERT_TRUE(QDir::setCurrent(folder()));
    const auto entries = [](const QString &path) {
        return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const QStringList rootBefore = entries("/");
    {
        TNimbarDbModule module(QString(), QString(), "NimbdAkt");
        EXPECT_FALSE(module.NimbarDatabase.isConnected());
        EXPECT_EQ(module.DataFolder(), QString());
        EXPECT_EQ(module.FetchFileDefOf(DataKind::RadarNl)->Folder, QString());
        EXPECT_FALSE(module.CreateDatabase(module.DataFolder()).ok());
    }
    EXPECT_EQ(entries("/"), rootBefore);
    EXPECT_EQ(entries(folder()), QStringList());
    // The working folder belongs to the whole process, so it must be put back for later tests and
    // before the temporary folder is removed.
    QDir::setCurrent(previous);
}

TEST_F(DbModule, FileDefinitionsGiveThePrefixesAndIntervals)
{
    TNimbarDbModule module(folder(), dir.path(), "NimbdAkt");
    QStringList prefixes;
    // Joins prefix, interval and data kind into one word: Ei1:10 is prefix Ei, interval 1, kind
    // 10, and 0:24 is an empty prefix with interval 0 and kind 24. The joined text fixes the order
    // of the definitions too.
    for (const auto &row : module.FetchFileDefs())
        prefixes << QString("%1%2:%3").arg(row.Prefix).arg(row.Interval).arg(row.DataKind);
    EXPECT_EQ(prefixes.join(' '),
              "0:24 0:25 0:26 1:8 1:9 Ei1:10 Ev1:11 Pp1:12 Rr1:13 Pr1:14 Tn1:15 Tx1:16 "
              "Wk1:0 Wl1:1 Tk1:2 Tm1:3 Tl1:4 Ob1:17 Ol1:20 Or1:21 Ep0:-1");
    EXPECT_EQ(module.FetchFileDefOf(DataKind::ObsRo)->Folder, "");
    EXPECT_EQ(module.FetchFileDefOf(DataKind::ChartMaxTemperature)->Folder, folder() + "/Charts/");
    // An unknown kind gives a null pointer, so callers that can't be sure of the kind have to
    // check before using the result.
    EXPECT_EQ(module.FetchFileDefOf(99), nullptr);
}

// The fetch thread imports into NimbdAkt while the main thread queries it and NimbdCur reads
// the same folder.
TEST_F(DbModule, ImportOnOneThreadWhileTheOtherQueries)
{
    TNimbarDbModule akt(folder(), dir.path(), "NimbdAkt");
    ASSERT_TRUE(akt.CreateDatabase(folder()).ok());
    // Needed because CreateDatabase leaves the connection closed.
    akt.OpenDatabase(folder(), "NimbdAkt");
    TNimbarDbModule cur(folder(), dir.path(), "NimbdCur");
    constexpr int kRows = 300;

    // A plain string shared with the thread without a lock. That works because the main thread
    // reads it only after the join; only the done flag is looked at while both are running.
    QString importError;
    std::atomic<bool> done{false};
    // From here to the join there must be no ASSERT or other early return: destroying a thread
    // that hasn't been joined ends the whole program. That is why errors are gathered in strings
    // and checked afterwards.
    std::thread fetch([&] {
        if (akt.OpenOrCreateTable(akt.TableVerwachtKt, false)) {
            auto insert = akt.CreateQuery();
            insert->setSql("insert into FcstSrt (FileTime, Station, Dtg, El4, El7) "
                           "values (:FileTime, :Station, :Dtg, :El4, :El7)");
            for (int i = 0; i < kRows && importError.isEmpty(); ++i) {
                // Parameters are set by position here, counted from zero in the order of the
                // values list, so 4 is El7, which is stored as null.
                insert->setParam(0, 45000.0);
                insert->setParam(1, 6260);
                insert->setParam(2, 45000.0 + i / 24.0);
                insert->setParam(3, i % 9);
                insert->setParam(4, QVariant());
                importError = insert->exec().error;
                // Flushing after each row gives the readers many moments at which a write has just
                // been finished.
                akt.FlushTable(&akt.TableVerwachtKt);
            }
            akt.FreeQuery(std::move(insert));
        } else {
            importError = "table not opened";
        }
        akt.CloseTable(akt.TableVerwachtKt);
        // Set last, after the table is closed, and on the failure path as well, so that the
        // reading loop can stop.
        done = true;
    });

    auto onAkt = akt.CreateQuery();
    onAkt->setSql("select MAX(Dtg) AS MaxDtg from FcstSrt where Station = :Station");
    auto onCur = cur.CreateQuery();
    onCur->setSql("select count(*) AS Cnt from FcstSrt");
    QString readError;
    int last = 0;
    // The limit keeps a stuck import from holding the loop forever; normally the done flag ends
    // it.
    for (int round = 0; round < 20000 && readError.isEmpty(); ++round) {
        // Read before the queries, not after. When it is true, both queries of this round still
        // run against the finished import, so the loop never ends on an older view.
        const bool finished = done;
        onAkt->setParam("Station", 6260);
        if (!onAkt->open().ok() || !onCur->open().ok()) {
            readError = onAkt->lastError() + onCur->lastError();
            break;
        }
        const int seen = onCur->value("Cnt").toInt();
        // Rows are only added, so a reader on the other connection may lag behind but must never
        // see fewer rows than before.
        if (seen < last)
            readError = "count went back";
        last = seen;
        if (finished)
            break;
    }
    fetch.join();
    EXPECT_EQ(importError, "");
    EXPECT_EQ(readError, "");
    // Opens the query again to count after the join; the value from the loop may be older if the
    // loop ended early.
    ASSERT_TRUE(onCur->open().ok());
    EXPECT_EQ(onCur->value("Cnt").toInt(), kRows);
}
