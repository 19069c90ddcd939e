/*
 * Imports small made-up station files into the test database and compares the rows that are left.
 * A case describes its files as hours relative to now; itemOf turns each into an index and data
 * item, put() hands it over, and ImportStationData stores it under its kind. The rows are then
 * read back through the test's own database object, as short texts or single columns. The tests
 * cover which rows a file replaces, how long rows are kept, how a bad file is rolled back and
 * whether changes made outside the importer are seen. `m_now` is the time an import runs at and
 * `kNow` the fixed moment that expected hours count from, so moving the first ages the data.
 */
#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/WeatherSchema.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/core/ImportTestSupport.h"
#include "tests/core/ScopedZone.h"

#include <cmath>
#include <optional>
#include <vector>

namespace {

using Item = ProviderDataSet::Item;
using Writer = StationDataWriter;

// One record: station, valid time in hours from now, and the values that tell copies apart.
struct Rec
{
    // The station and valid time identify a record; el9 and el4 are the values a case can vary,
    // with defaults that most cases leave alone.
    int station;
    std::int64_t hours;
    int el9 = 50;
    int el4 = 3;
    // Gives the valid date an impossible month, to spoil one record amid good ones.
    bool month13 = false;
    int year = 0; // the valid date's year instead, when set
};

struct StationFile
{
    int kind;
    // Issue time of the file, in hours from now.
    std::int64_t issueHours;
    std::vector<Rec> records;
    bool supplement = false; // named "..zz.inf"
    // Filler bytes put after the last record, for a file that ends in a part of a record.
    int tailBytes = 0;
};

// Builds the file in memory. `number` must differ for each file of a test, as it makes the name: 3
// gives "0003aa", or "0003zz" for a supplement.
Item itemOf(const StationFile &file, int number, double now)
{
    QList<Writer::Record> records;
    for (const Rec &r : file.records) {
        Writer::Record record = Writer::weather(r.station, AddHours(now, r.hours));
        record.values[Writer::column(9)] = r.el9;
        record.values[Writer::column(4)] = r.el4;
        // The date is yyyymmdd, so the month is cut out and 13 put in: 20241011 becomes 20240000 +
        // 1300 + 11 = 20241311.
        if (r.month13)
            record.date = record.date / 10000 * 10000 + 1300 + record.date % 100;
        // Keeps month and day: with 2936, 20241011 becomes 29361011. With two more digits for the
        // hour that is above 2147483647, the largest signed 32-bit number.
        if (r.year)
            record.date = r.year * 10000 + record.date % 10000;
        records << record;
    }
    const QString stem = QStringLiteral("%1%2")
                             .arg(number, 4, 10, QLatin1Char('0'))
                             .arg(file.supplement ? "zz" : "aa");
    Item item =
        ProviderDataSet::stationData(file.kind, stem, AddHours(now, file.issueHours), records);
    // Added behind the finished records, so the whole ones before it stay readable.
    item.data += QByteArray(file.tailBytes, '\x7F');
    return item;
}

// A is the lower number, so its rows come before those of B in results ordered by station.
constexpr int A = 6260;
constexpr int B = 6280;

struct StationCase
{
    const char *name;
    std::vector<StationFile> files; // imported in this order
    // "station valid-hour issue-hour El9" per row, hours from now.
    QStringList rows;
    // Error boxes the whole case must raise: 1 for a file that is rolled back, 0 otherwise.
    int boxes = 0;
};

// The rule differs per kind. Observations replace per station and valid time: in the first case
// the second file takes over A at -2 from an older issue, and A at -3 stays. Forecasts replace per
// station and issue: a second copy with only A at 6 also removes A at 12, but leaves B. A
// supplement adds what is missing and changes nothing, except for national observations, where it
// replaces. A bad record takes its whole file back, so the good records before it are not stored
// either.
const StationCase stationCases[] = {
    {"observations_replace_per_valid_time_whatever_the_issue",
     {{17, -2, {{A, -3}, {A, -2}}}, {17, -1, {{A, -2, 60}, {A, -1, 60}, {B, -1, 70}}}},
     {"6260 -3 -2 50", "6260 -2 -1 60", "6260 -1 -1 60", "6280 -1 -1 70"}},
    {"same_observation_file_twice",
     {{17, -1, {{A, -2}, {A, -1}}}, {17, -1, {{A, -2}, {A, -1}}}},
     {"6260 -2 -1 50", "6260 -1 -1 50"}},
    {"same_forecast_file_twice",
     {{2, 0, {{A, 1}, {A, 2}}}, {2, 0, {{A, 1}, {A, 2}}}},
     {"6260 1 0 50", "6260 2 0 50"}},
    {"newer_forecast_issue_adds_a_copy",
     {{3, -6, {{A, 3}}}, {3, 0, {{A, 3, 60}}}},
     {"6260 3 -6 50", "6260 3 0 60"}},
    {"forecast_of_the_same_issue_replaces_the_station_copy",
     {{4, 0, {{A, 6}, {A, 12}, {B, 6}}}, {4, 0, {{A, 6, 60}}}},
     {"6260 6 0 60", "6280 6 0 50"}},
    {"forecast_in_station_order_a_b_a_keeps_both_runs_of_a",
     {{2, 0, {{A, 1}, {B, 1}, {A, 2}}}},
     {"6260 1 0 50", "6260 2 0 50", "6280 1 0 50"}},
    {"supplement_adds_only_what_is_missing",
     {{21, 0, {{A, -48}, {A, -24}}}, {21, 0, {{A, -24, 60}, {A, 0, 60}}, true}},
     {"6260 -48 0 50", "6260 -24 0 50", "6260 0 0 60"}},
    {"supplement_of_national_observations_replaces",
     {{20, 0, {{A, -2}}, true}, {20, 0, {{A, -2, 60}}, true}},
     {"6260 -2 0 60"}},
    {"observation_file_with_a_valid_time_twice_keeps_the_later",
     {{17, -1, {{A, -1}, {B, -1}, {A, -1, 60}}}},
     {"6260 -1 -1 60", "6280 -1 -1 50"}},
    {"supplement_with_a_valid_time_twice_adds_the_first",
     {{21, 0, {{A, -1}, {A, -1, 60}}, true}},
     {"6260 -1 0 50"}},
    {"supplement_twice_adds_nothing_more",
     {{17, 0, {{A, -1}, {A, 0}}, true}, {17, 0, {{A, -1, 60}, {A, 0, 60}}, true}},
     {"6260 -1 0 50", "6260 0 0 50"}},
    {"smallint_out_of_range_rolls_the_file_back",
     {{2, 0, {{A, 1}, {A, 2, 50, 40000}, {A, 3}}}},
     {},
     1},
    {"month_13_in_a_valid_date_rolls_the_file_back",
     {{17, 0, {{A, -1}, {A, 0, 50, 3, true}, {B, 0}}}},
     {},
     1},
    {"valid_year_past_what_yyyymmddhh_holds_rolls_the_file_back",
     {{17, 0, {{A, -1}, {A, 0, 50, 3, false, 2936}, {B, 0}}}},
     {},
     1},
    {"cut_short_record_at_the_end_is_ignored",
     {{17, 0, {{A, -1}, {A, 0}}, false, 164}},
     {"6260 -1 0 50", "6260 0 0 50"}},
    {"empty_data_file_stores_nothing", {{17, 0, {}}}, {}},
};

// Shows a kind's rows as the cases give them.
class StationRows : public ImportTest
{
protected:
    // The ordering makes the list comparable whatever order the rows were inserted in.
    QStringList rowsOf(int kind)
    {
        QStringList out;
        const QString table = m_module->TableOfKind(kind)->sqlName();
        for (const QVariantList &row : m_db->rows("select Station, Dtg, FileTime, El9 from " +
                                                  table + " order by Station, Dtg, FileTime")) {
            const auto hours = [&](const QVariant &t) {
                // Times are stored as days in a double, so the difference times 24 gives hours.
                // Rounding removes the small error: -2/24 of a day comes back as -2, not as
                // something just beside it.
                return QString::number(std::lround((t.toDouble() - kNow) * 24));
            };
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(row[0].toInt())
                       .arg(hours(row[1]), hours(row[2]))
                       .arg(row[3].toInt());
        }
        return out;
    }
};

// Both the database fixture and the parameter come in by inheritance, since the fixture itself
// takes no parameter.
class StationImport : public StationRows, public testing::WithParamInterface<StationCase>
{
};

} // namespace

TEST_P(StationImport, StoresAndReplacesTheRecords)
{
    const StationCase &c = GetParam();
    int number = 0;
    for (const StationFile &file : c.files) {
        const Item item = itemOf(file, ++number, m_now);
        // The result is expected to be ok for the rolled-back files too: bad content is reported
        // by a box, not by the result.
        const db::Result result = m_module->ImportStationData(put(item), inbox(), file.kind);
        EXPECT_TRUE(result.ok()) << result.error.toStdString();
    }
    // The files of a case share one kind, so the first one tells which table to read.
    EXPECT_EQ(rowsOf(c.files.front().kind), c.rows);
    EXPECT_EQ(m_recorder.boxes().size(), c.boxes) << m_recorder.boxes().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, StationImport, testing::ValuesIn(stationCases),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

struct KeepCase
{
    const char *name;
    int kind;
    // Days the rows of this kind are kept, counted from the issue of their file.
    int days;
};

const KeepCase keepCases[] = {
    {"short_forecasts", 2, 7},         {"mid_forecasts", 3, 7},
    {"long_forecasts", 4, 7},          {"hourly_observations", 17, 7},
    {"national_observations", 20, 31}, {"monthly_observations", 21, 250},
};

class StationKeep : public ImportTest, public testing::WithParamInterface<KeepCase>
{
};

} // namespace

// Rows leave by the issue of their file: one exactly as old as the kind keeps stays.
TEST_P(StationKeep, EachKindKeepsItsDays)
{
    const KeepCase &c = GetParam();
    // In hours: 7 days give -168, so the first file below is issued at -169 and the second at
    // -168.
    const std::int64_t limit = -24 * std::int64_t(c.days);
    int number = 0;
    for (const StationFile &file : {StationFile{c.kind, limit - 1, {{A, limit - 1}}},
                                    StationFile{c.kind, limit, {{B, limit}}}}) {
        // Each of the two is imported at its own issue time. Imported at kNow, the older one would
        // be past its limit from the start and the test would not show a removal.
        m_now = AddHours(kNow, file.issueHours);
        ASSERT_TRUE(
            m_module->ImportStationData(put(itemOf(file, ++number, kNow)), inbox(), c.kind).ok());
    }
    // The third import, at kNow, is the one that removes. It drops A at one hour past the limit
    // and keeps B exactly on it.
    m_now = kNow;
    ASSERT_TRUE(
        m_module
            ->ImportStationData(put(itemOf({c.kind, 0, {{A, 0}}}, ++number, kNow)), inbox(), c.kind)
            .ok());
    // The 6260 left is the new row, which is why it comes after 6280 in order of issue.
    const QString table = m_module->TableOfKind(c.kind)->sqlName();
    EXPECT_EQ(m_db->column("select Station from " + table + " order by FileTime"),
              (QStringList{"6280", "6260"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, StationKeep, testing::ValuesIn(keepCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ImportTest, MissingValuesAreStoredAsEmptyColumns)
{
    Writer::Record record = Writer::weather(A, AddHours(kNow, -1));
    // Missing is marked by one value for both column types, so a float and an integer element are
    // each tried.
    record.values[Writer::column(45)] = Writer::kMissing; // the float 32766.0
    record.values[Writer::column(4)] = Writer::kMissing;  // the integer 32766
    record.values[Writer::column(7)] = 12.3;
    // One below the missing mark, and so an ordinary value that must be stored.
    record.values[Writer::column(9)] = 32765;
    const Item item = ProviderDataSet::stationData(DataKind::ObsRo, "1011aa", kNow, {record});
    ASSERT_TRUE(m_module->ImportStationData(put(item), inbox(), DataKind::ObsRo).ok());

    const QVariantList row = m_db->rows("select * from ObsRo").value(0);
    ASSERT_EQ(row.size(), 42);
    QStringList empty;
    // The first three columns are FileTime, Station and Dtg, so element k of the schema is at 3 +
    // k. The order of the schema and of the table must agree for this to hold.
    const auto &elements = WeatherSchema::StationElements();
    for (int k = 0; k < elements.size(); ++k) {
        if (row[3 + k].isNull())
            empty << QString::number(elements[k].element);
    }
    EXPECT_EQ(empty, (QStringList{"4", "45"}));
    EXPECT_EQ(row[0].toDouble(), kNow);
    EXPECT_EQ(row[1].toInt(), A);
    EXPECT_EQ(row[2].toDouble(), AddHours(kNow, -1));
    // The value has passed through a float, and 12.3f widened to double is not equal to the double
    // 12.3.
    EXPECT_EQ(row[3 + Writer::column(7)].toDouble(), double(12.3f));
    EXPECT_EQ(row[3 + Writer::column(9)].toInt(), 32765);
}

namespace {

struct ZoneCase
{
    const char *name;
    int year, month, day, hour;
    // UTC minus local time in hours: at 12:00 UTC in winter it is 13:00 in Amsterdam, so -1; in
    // summer it is 14:00, so -2.
    int el152;
};

// Summer time runs from 01:00 UTC on the last Sunday of March to 01:00 UTC on the last Sunday
// of October.
const ZoneCase zoneCases[] = {
    {"winter", 2024, 1, 15, 12, -1},
    {"march_changeover_hour_before", 2024, 3, 31, 0, -1},
    {"march_changeover_hour_of", 2024, 3, 31, 1, -2},
    {"summer", 2024, 7, 1, 12, -2},
    {"october_changeover_hour_before", 2024, 10, 27, 0, -2},
    {"october_changeover_hour_of", 2024, 10, 27, 1, -1},
};

class El152 : public ImportTest, public testing::WithParamInterface<ZoneCase>
{
};

} // namespace

TEST_P(El152, IsUtcMinusLocalTimeAtTheValidTime)
{
    // The expected values hold for this zone alone, so the test must not depend on the zone of the
    // machine.
    const ScopedZone zone("Europe/Amsterdam");
    const ZoneCase &c = GetParam();
    // The hour is in UTC, and the dates of the table all exist, so the result can be taken without
    // a check.
    const double dtg = *EncodeDateTime(c.year, c.month, c.day, c.hour, 0, 0, 0);
    Writer::Record record = Writer::weather(A, dtg);
    record.values[Writer::column(152)] = 99; // never taken from the file
    const Item item =
        ProviderDataSet::stationData(DataKind::ShortForecasts, "1012aa", kNow, {record});
    ASSERT_TRUE(m_module->ImportStationData(put(item), inbox(), DataKind::ShortForecasts).ok());
    EXPECT_EQ(m_db->rows("select El152 from FcstSrt").value(0).value(0), QVariant(c.el152));
}

INSTANTIATE_TEST_SUITE_P(Amsterdam, El152, testing::ValuesIn(zoneCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A file that turns bad midway, after its retention removal, its replacing deletes and some
// inserts, leaves the table exactly as it was; the next index file goes in as usual.
TEST_F(ImportTest, AFileThatTurnsBadMidwayLeavesItsTableAsItWas)
{
    // Reads all columns, so a row deleted and put back with another value or issue would show.
    const auto all = [&] { return m_db->rows("select * from ObsRo order by Station, Dtg"); };
    // The first file is gone by the retention of an import at kNow, not of one two hours before.
    m_now = AddHours(kNow, -2);
    // Issued 169 hours before kNow. The limit is 168: at kNow - 2 the file is 167 hours old and
    // stays, at kNow it is over.
    ASSERT_TRUE(m_module
                    ->ImportStationData(
                        put(itemOf({17, 0, {{A, -1}, {B, -1}}}, 1, AddHours(kNow, -7 * 24 - 1))),
                        inbox(), DataKind::ObsRo)
                    .ok());
    ASSERT_TRUE(m_module
                    ->ImportStationData(put(itemOf({17, 0, {{A, -2}, {B, -2}}}, 2, kNow)), inbox(),
                                        DataKind::ObsRo)
                    .ok());
    const QList<QVariantList> before = all();
    // Two rows of each file: the second import has not removed the first file's rows yet.
    ASSERT_EQ(before.size(), 4);

    m_now = kNow;
    // The first two records are good and the third has month 13, so the import fails after work
    // has been done. The fourth must not be stored either.
    const Item bad =
        itemOf({17, 0, {{A, -2, 60}, {B, -1, 60}, {A, 0, 50, 3, true}, {B, 0}}}, 3, kNow);
    // The failure shows in the box, which names the index file, and not in the result.
    EXPECT_TRUE(m_module->ImportStationData(put(bad), inbox(), DataKind::ObsRo).ok());
    EXPECT_EQ(all(), before);
    EXPECT_EQ(m_recorder.boxes(),
              QStringList{"Fout| Algemene leesfout  : (" + inbox() + bad.indexName + ") "});

    // Runs at kNow, so the first file's two rows now do leave. Of the second file, A is replaced
    // by 70 and B keeps 50, which leaves two rows.
    const StationFile next{17, 0, {{A, -2, 70}}};
    EXPECT_TRUE(
        m_module->ImportStationData(put(itemOf(next, 4, kNow)), inbox(), DataKind::ObsRo).ok());
    EXPECT_EQ(m_db->column("select El9 from ObsRo order by Station, Dtg"),
              (QStringList{"70", "50"}));
}

namespace {

// More stations and valid times in one file than one replacing statement takes.
struct ManyKeysCase
{
    const char *name;
    int kind;
    std::int64_t hours; // of the valid times
};

const ManyKeysCase manyKeysCases[] = {
    {"forecast", 2, 1},
    {"observation", 17, -1},
};

class StationManyKeys : public ImportTest, public testing::WithParamInterface<ManyKeysCase>
{
};

} // namespace

TEST_P(StationManyKeys, ASecondCopyReplacesEveryRowOfTheFirst)
{
    const ManyKeysCase &c = GetParam();
    // Large enough to need more than one replacing statement, so an error at the border between
    // two would leave rows doubled or old.
    constexpr int kStations = 300;
    const auto file = [&](int el9, int stations) {
        StationFile made{c.kind, 0, {}};
        // Stations 1000 to 1299, each with one record at the same valid time.
        for (int s = 0; s < stations; ++s)
            made.records.push_back({1000 + s, c.hours, el9});
        return made;
    };
    ASSERT_TRUE(
        m_module->ImportStationData(put(itemOf(file(50, kStations), 1, m_now)), inbox(), c.kind)
            .ok());
    // One station fewer than the first file: 1299 is not in it, so its row must stay at 50 while
    // the other 299 become 60.
    ASSERT_TRUE(
        m_module->ImportStationData(put(itemOf(file(60, kStations - 1), 2, m_now)), inbox(), c.kind)
            .ok());
    const QString table = m_module->TableOfKind(c.kind)->sqlName();
    // Ordered by station, the one row that was not replaced comes last.
    QStringList expected(kStations - 1, "60");
    expected << "50";
    EXPECT_EQ(m_db->column("select El9 from " + table + " order by Station"), expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StationManyKeys, testing::ValuesIn(manyKeysCases),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

// A change to a station table between two of its files, made past the importers.
struct BetweenCase
{
    const char *name;
    int kind;
    // Imported first, so that the importer has already worked on the table when the change comes.
    std::vector<StationFile> before;
    // On the other connection, or in a write transaction of the importers' own connection.
    bool ownConnection;
    // The statement run between the imports. The two times are bound only if it contains :Issue.
    QString change;
    std::int64_t issueHours, validHours; // of the row it adds
    std::vector<StationFile> after;
    QStringList rows; // as in the cases above
};

// A row of station B with El9 80, of the issue and valid time the case gives.
QString rowOfB(const QString &table)
{
    // Takes the place of an imported row: 6280 is station B, and El9 80 is in no file of the
    // cases, so a row that was not replaced can be told at once.
    return QStringLiteral("insert into %1 (FileTime, Station, Dtg, El9) values (:Issue, 6280, "
                          ":Valid, 80)")
        .arg(table);
}

// A file is matched against what the table holds when it comes, not against what earlier files put
// there. In the first two cases B at -1 was never imported, yet the file's record for that key
// replaces its 80 by 60. In the forecast case B has valid time 1 and the file brings 2, but the
// issue is the same, so the added row goes, as does A at 1.
const BetweenCase betweenCases[] = {
    {"a_row_another_connection_added_is_replaced",
     17,
     {{17, -2, {{A, -2}}}},
     false,
     rowOfB("ObsRo"),
     -1,
     -1,
     {{17, -1, {{A, -2, 60}, {B, -1, 60}}}},
     {"6260 -2 -1 60", "6280 -1 -1 60"}},
    {"a_row_the_own_connection_added_is_replaced",
     17,
     {{17, -2, {{A, -2}}}},
     true,
     rowOfB("ObsRo"),
     -1,
     -1,
     {{17, -1, {{A, -2, 60}, {B, -1, 60}}}},
     {"6260 -2 -1 60", "6280 -1 -1 60"}},
    {"rows_the_own_connection_deleted_at_once_stay_deleted",
     17,
     {{17, -2, {{A, -2}, {A, -1}}}},
     true,
     "delete from ObsRo",
     0,
     0,
     // The new row takes the id a deleted one had; the last file replaces only its own key.
     {{17, -1, {{B, -1}}}, {17, 0, {{A, -2, 60}}}},
     {"6260 -2 0 60", "6280 -1 -1 50"}},
    {"a_forecast_copy_another_connection_added_is_replaced",
     2,
     {{2, 0, {{A, 1}}}},
     false,
     rowOfB("FcstSrt"),
     0,
     1,
     {{2, 0, {{A, 2, 60}, {B, 2, 60}}}},
     {"6260 2 0 60", "6280 2 0 60"}},
};

class StationChangedBetween : public StationRows, public testing::WithParamInterface<BetweenCase>
{
};

} // namespace

TEST_P(StationChangedBetween, TheNextFileSeesTheChange)
{
    const BetweenCase &c = GetParam();
    int number = 0;
    // The count runs on over both calls, so no file name comes back. A failed assertion leaves
    // this lambda, not the test.
    const auto import = [&](const std::vector<StationFile> &files) {
        for (const StationFile &file : files) {
            const db::Result result =
                m_module->ImportStationData(put(itemOf(file, ++number, m_now)), inbox(), file.kind);
            ASSERT_TRUE(result.ok()) << result.error.toStdString();
        }
    };
    import(c.before);
    {
        // The importers use the module's connection; the other one belongs to the test's database
        // object.
        db::Database &database = c.ownConnection ? m_module->NimbarDatabase : m_db->m_database;
        // Filled only for the importers' own connection. On the other one the statement runs
        // without a transaction opened here.
        std::optional<db::Transaction> transaction;
        if (c.ownConnection) {
            ASSERT_TRUE(transaction.emplace(database).begun().ok());
        }
        db::Query query(database);
        query.setSql(c.change);
        // The delete has no such parameters, so nothing is bound for it.
        if (c.change.contains(":Issue")) {
            query.setParam(QStringLiteral("Issue"), AddHours(kNow, c.issueHours));
            query.setParam(QStringLiteral("Valid"), AddHours(kNow, c.validHours));
        }
        ASSERT_TRUE(query.exec().ok());
        // Committed inside this block, so the change stands and the transaction is gone before the
        // next import uses the same connection.
        if (transaction) {
            ASSERT_TRUE(transaction->commit().ok());
        }
    }
    import(c.after);

    EXPECT_EQ(rowsOf(c.kind), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Cases, StationChangedBetween, testing::ValuesIn(betweenCases),
                         [](const auto &info) { return std::string(info.param.name); });
