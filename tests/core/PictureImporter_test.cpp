/*
 * Runs picture imports against a test database and folders, then compares the rows, the files on
 * disk and the message boxes with what should be left. A Picture from a case table becomes a
 * provider item, is written to the inbox and goes through the import for its kind; pictures that
 * must already be there go first. The parameterised tests cover replacement, ageing and changes
 * made between imports. The others watch the state at each commit, the columns written and the
 * rollback of a refused row.
 */
#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "platform/db/Transaction.h"
#include "platform/faults/FaultPoint.h"
#include "tests/core/ImportTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <vector>

namespace {

using Item = ProviderDataSet::Item;

// Short79, Month13 and UpFolder alter the item before it is written; NoDataFile is carried out in
// import, once the data file exists.
enum class Spoil { None, Short79, Month13, UpFolder, NoDataFile };

// One picture as the provider sends it; minutes from now.
struct Picture
{
    int kind;
    std::int64_t minutes;
    // Radar cases use 100 for a measured picture and 101 for a forecast, chart cases the number of
    // the run; a satellite picture is built without it.
    int version = 100;
    Spoil spoil = Spoil::None;
};

Item itemOf(const Picture &p, double now)
{
    const double t = AddMinutes(now, p.minutes);
    // The kinds form ascending ranges, so the highest bound is tested first: kind 24 also passes
    // the chart test and would become a chart if the two were swapped.
    Item item = p.kind >= DataKind::RadarNl         ? ProviderDataSet::radar(p.kind, t, p.version)
                : p.kind >= DataKind::ChartPressure ? ProviderDataSet::chart(p.kind, t, p.version)
                                                    : ProviderDataSet::satellite(p.kind, t);
    switch (p.spoil) {
    case Spoil::Short79:
        item.indexLength = 79;
        break;
    case Spoil::Month13:
        // Replaces the two month digits and keeps year and day: 20240310 / 10000 * 10000 gives
        // 20240000, plus 1300 and the day 10 makes 20241310.
        item.record.date = item.record.date / 10000 * 10000 + 1300 + item.record.date % 100;
        break;
    case Spoil::UpFolder:
        item.record.fileName = "../" + item.record.fileName;
        break;
    case Spoil::NoDataFile:
    case Spoil::None:
        break;
    }
    return item;
}

constexpr int kDay = 24 * 60;
constexpr int kRun1 = 2024030900;
constexpr int kRun2 = 2024031000;

struct PictureCase
{
    const char *name;
    std::vector<Picture> stored; // imported first
    Picture picture;             // the import under test
    // What the table (of the kind checked) holds afterwards: indexes into stored, -1 the
    // picture imported.
    std::vector<int> kept;
    int boxes = 0;
    // Set where the effect on another kind is the point: a measured picture of kind 24 must leave
    // the forecast of kind 25 alone.
    int checkedKind = 0; // 0: the kind of the picture
};

// Ages are in minutes: with a picture at 0, one at -7 * 1440 = -10080 stays and one at -10081
// goes. A measured radar picture clears the forecasts of its own table, while a forecast at 15
// joins those at 5 and 10. For charts a newer run drops the older run of its own type, an equal
// run adds to it and an older run is left out; an empty type takes 19980101 but not 19971231. A
// short index or a missing data file passes without a box, unlike a bad date or folder.
const PictureCase pictureCases[] = {
    {"measured_radar_removes_the_forecasts",
     {{24, -5, 100}, {24, 5, 101}, {24, 10, 101}},
     {24, 0, 100},
     {0, -1}},
    {"forecast_radar_keeps_the_other_forecasts",
     {{24, -5, 100}, {24, 5, 101}, {24, 10, 101}},
     {24, 15, 101},
     {0, 1, 2, -1}},
    {"measured_nl_radar_keeps_the_dl_forecasts", {{25, 15, 101}}, {24, 0, 100}, {0}, 0, 25},
    {"same_radar_picture_twice", {{26, 0, 100}}, {26, 0, 100}, {-1}},
    {"radar_at_the_age_limit_stays_one_older_goes",
     {{24, -7 * kDay, 100}, {24, -7 * kDay - 1, 100}},
     {24, 0, 100},
     {0, -1}},
    {"older_chart_run_is_not_stored", {{12, 0, kRun2}}, {12, kDay, kRun1}, {0}},
    {"newer_chart_run_replaces_the_run_of_its_type",
     {{12, 0, kRun1}, {12, kDay, kRun1}},
     {12, 0, kRun2},
     {-1}},
    {"newer_chart_run_keeps_other_types", {{15, 0, kRun1}}, {12, 0, kRun2}, {0}, 0, 15},
    {"second_chart_of_the_same_run_joins_it", {{16, 0, kRun1}}, {16, kDay, kRun1}, {0, -1}},
    {"empty_chart_type_takes_run_19980101", {}, {13, 0, 19980101}, {-1}},
    {"empty_chart_type_refuses_an_older_run", {}, {13, 0, 19971231}, {}},
    {"satellite_ages_out_per_type", {{10, -8 * kDay}, {10, -kDay}}, {10, 0}, {1, -1}},
    {"infrared_never_removes_visible", {{11, -8 * kDay}}, {10, 0}, {0}, 0, 11},
    {"index_of_79_bytes_changes_nothing", {{24, 5, 101}}, {24, 0, 100, Spoil::Short79}, {0}},
    {"month_13_is_a_read_error", {{24, 5, 101}}, {24, 0, 100, Spoil::Month13}, {0}, 1},
    {"name_leaving_the_folder_is_a_read_error", {}, {11, 0, 1, Spoil::UpFolder}, {}, 1},
    {"missing_picture_keeps_the_stored_one", {{24, 0, 100}}, {24, 0, 100, Spoil::NoDataFile}, {0}},
};

class PictureImportTest : public ImportTest
{
protected:
    void import(const Item &item, int kind, Spoil spoil = Spoil::None)
    {
        const QString index = put(item);
        // Has to follow put, which writes the file that is removed here.
        if (spoil == Spoil::NoDataFile)
            QFile::remove(inbox() + item.record.fileName);
        db::Result result;
        if (kind >= DataKind::RadarNl)
            result = m_module->ImportRadar(index, inbox(), kind);
        else if (kind >= DataKind::ChartPressure)
            result = m_module->ImportChart(index, inbox(), kind);
        else
            result = m_module->ImportSatellite(index, inbox(), kind);
        // Holds for spoiled pictures too: the importer answers ok for input it turns down, and a
        // read error shows as a message box instead.
        EXPECT_TRUE(result.ok()) << result.error.toStdString();
    }

    // FileName:VersionNo of each row of kind's table (of its Type), in order.
    QStringList rowsOf(int kind)
    {
        const QString table = m_module->TableOfKind(kind)->sqlName();
        // Satellite pictures share one table and charts another, so their rows are picked by Type;
        // a radar kind has a table of its own and needs no filter.
        const QString ofType =
            kind < DataKind::RadarNl ? QString(" where Type = %1").arg(kind) : "";
        // In SQL a null joined with text gives null, so a row without a VersionNo loses its name
        // here too; the case with such a row expects "-" for it.
        return m_db->column("select FileName || ':' || VersionNo from " + table + ofType +
                            " order by 1");
    }
};

class PictureImport : public PictureImportTest, public testing::WithParamInterface<PictureCase>
{
};

} // namespace

TEST_P(PictureImport, KeepsTheRowsAndFilesItShould)
{
    const PictureCase &c = GetParam();
    std::vector<Item> stored;
    for (const Picture &p : c.stored) {
        stored.push_back(itemOf(p, m_now));
        import(stored.back(), p.kind);
    }
    const Item item = itemOf(c.picture, m_now);
    import(item, c.picture.kind, c.picture.spoil);

    const int kind = c.checkedKind ? c.checkedKind : c.picture.kind;
    QStringList expectedRows;
    QStringList expectedFiles;
    for (int i : c.kept) {
        const Item &kept = i < 0 ? item : stored[size_t(i)];
        expectedRows
            << QStringLiteral("%1:%2").arg(kept.record.fileName).arg(kept.record.versionNo);
        if (!expectedFiles.contains(kept.record.fileName))
            expectedFiles << kept.record.fileName;
    }
    expectedRows.sort();
    expectedFiles.sort();
    EXPECT_EQ(rowsOf(kind), expectedRows);
    const QString folder = folderOf(kind);
    QStringList files;
    for (const QString &name : filesIn(folder)) {
        // Files of other kinds in the folder are passed over. Names starting with a dot are kept
        // in, so that a hidden file left behind makes the comparison fail.
        if (name.startsWith(ProviderDataSet::prefixOf(kind)) || name.startsWith('.'))
            files << name;
    }
    EXPECT_EQ(files, expectedFiles);
    for (const QString &name : expectedFiles) {
        // Finds nothing when the name belongs to the picture just imported alone. The end iterator
        // is then not dereferenced, because the choice below takes item.data for an unspoiled
        // picture of that name. With a missing data file the stored picture has the same name, and
        // its bytes are the ones to compare.
        const auto source = std::find_if(stored.begin(), stored.end(),
                                         [&](const Item &s) { return s.record.fileName == name; });
        const QByteArray bytes = testsupport::readFile(folder + name);
        EXPECT_TRUE(bytes == (name == item.record.fileName && c.picture.spoil == Spoil::None
                                  ? item.data
                                  : source->data))
            << name.toStdString();
    }
    if (c.picture.spoil == Spoil::UpFolder) { // nothing reached the folder above
        EXPECT_FALSE(QFileInfo::exists(folder + item.record.fileName));
    }
    const QStringList boxes = m_recorder.boxes();
    // Asserts instead of expects, because boxes[0] is read below when a box is due.
    ASSERT_EQ(boxes.size(), c.boxes) << boxes.join('\n').toStdString();
    if (c.boxes) {
        EXPECT_EQ(boxes[0], "Fout| Algemene leesfout  : (" + inbox() + item.indexName + ") ");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureImport, testing::ValuesIn(pictureCases),
                         [](const auto &info) { return std::string(info.param.name); });

// At every commit, what the database already holds must have its file on disk: a run that
// dies there must not leave a row without its picture.
TEST_F(ImportTest, EveryCommittedPictureRowKeepsItsFileWhileForecastsAreReplaced)
{
    for (int minutes : {5, 10}) {
        const Item forecast =
            ProviderDataSet::radar(DataKind::RadarNl, AddMinutes(m_now, minutes), 101);
        ASSERT_TRUE(m_module->ImportRadar(put(forecast), inbox(), DataKind::RadarNl).ok());
    }
    // The hook is a plain function, so it finds the store through these.
    static QString folder;
    static Inspect *store = nullptr;
    static QStringList orphans;
    folder = folderOf(DataKind::RadarNl);
    store = m_db.get();
    orphans.clear();
    // Called from inside the import. It reads through the test's own connection, so it sees what
    // is committed and not the pending changes of the importer. If the forecasts' files were
    // deleted before the commit that removes their rows, their names would end up in orphans.
    faults::installFaultHook([](faults::FaultKind kind) {
        if (kind != faults::FaultKind::Commit)
            return;
        for (const QString &name : store->column("select FileName from NlRadar")) {
            if (!QFileInfo::exists(folder + name))
                orphans << name;
        }
    });
    const Item measured = ProviderDataSet::radar(DataKind::RadarNl, m_now, 100);
    const db::Result result = m_module->ImportRadar(put(measured), inbox(), DataKind::RadarNl);
    // The hook is global. Left in place it would run in later tests with a pointer to a fixture
    // that is gone.
    faults::installFaultHook(nullptr);

    EXPECT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(orphans, QStringList());
    EXPECT_EQ(m_db->column("select FileName from NlRadar"),
              QStringList({measured.record.fileName}));
}

TEST_F(ImportTest, PictureRowsCarryTheIndexRecordAndThePictureKeepsItsTime)
{
    const double fileTime = AddMinutes(m_now, -10);
    Item radar = ProviderDataSet::radar(DataKind::RadarGb, fileTime, 100);
    Item satellite = ProviderDataSet::satellite(DataKind::SatEuropeVisible, fileTime);
    Item chart = ProviderDataSet::chart(DataKind::ChartMinTemperature, fileTime, kRun2);
    for (Item *item : {&radar, &satellite, &chart})
        item->record.infoString = QString::fromUtf8("Beeld één");
    const QString radarIndex = put(radar);
    const QString satIndex = put(satellite);
    const QString chartIndex = put(chart);
    const QDateTime fetched(QDate(2024, 3, 10), QTime(11, 55));
    {
        QFile file(inbox() + satellite.record.fileName);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(fetched, QFileDevice::FileModificationTime));
    }
    // Moves the clock after the index files are written, so InsertTime can be traced to the moment
    // of import.
    m_now = AddMinutes(m_now, 3);
    EXPECT_TRUE(m_module->ImportRadar(radarIndex, inbox(), DataKind::RadarGb).ok());
    EXPECT_TRUE(m_module->ImportSatellite(satIndex, inbox(), DataKind::SatEuropeVisible).ok());
    EXPECT_TRUE(m_module->ImportChart(chartIndex, inbox(), DataKind::ChartMinTemperature).ok());

    const auto row = [&](const QString &sql) { return m_db->rows(sql).value(0); };
    // The radar row takes the picture's time for both columns; the satellite and chart rows below
    // take the clock as InsertTime.
    EXPECT_EQ(row("select InsertTime, FileTime, VersionNo, FileName, InfoString from GbRadar"),
              (QVariantList{fileTime, fileTime, 100, radar.record.fileName,
                            QString::fromUtf8("Beeld één")}));
    EXPECT_EQ(row("select InsertTime, FileTime, Type from Sat"),
              (QVariantList{m_now, fileTime, DataKind::SatEuropeVisible}));
    EXPECT_EQ(row("select InsertTime, VersionNo, Type from Charts"),
              (QVariantList{m_now, kRun2, DataKind::ChartMinTemperature}));
    EXPECT_EQ(
        QFileInfo(folderOf(DataKind::SatEuropeVisible) + satellite.record.fileName).lastModified(),
        fetched);
    // The importer copies: what it was given stays.
    EXPECT_TRUE(QFileInfo::exists(inbox() + satellite.record.fileName));
    EXPECT_TRUE(QFileInfo::exists(satIndex));
    EXPECT_EQ(m_recorder.boxes(), QStringList());
}

// A measured picture whose row is refused rolls back the removal of the forecasts it would
// replace: their rows stay and so do their files, and the new picture does not stay behind.
TEST_F(ImportTest, ARefusedPictureKeepsTheForecastsItWouldHaveReplaced)
{
    QStringList forecasts;
    for (int minutes : {5, 10}) {
        const Item forecast =
            ProviderDataSet::radar(DataKind::RadarNl, AddMinutes(m_now, minutes), 101);
        ASSERT_TRUE(m_module->ImportRadar(put(forecast), inbox(), DataKind::RadarNl).ok());
        forecasts << forecast.record.fileName;
    }
    // Made after the forecasts are in and limited to version 100, so what fails is the insert of
    // the measured picture. It is created over the test's connection and acts on the importer's
    // too, since a trigger is part of the database.
    ASSERT_TRUE(m_db->m_database
                    .execute("create trigger refuse before insert on NlRadar when "
                             "new.VersionNo = 100 begin select raise(abort, 'refused'); end")
                    .ok());
    const Item measured = ProviderDataSet::radar(DataKind::RadarNl, m_now, 100);
    // A refused row is not returned as an error; it comes out as the one box counted below.
    EXPECT_TRUE(m_module->ImportRadar(put(measured), inbox(), DataKind::RadarNl).ok());
    const QString folder = folderOf(DataKind::RadarNl);
    EXPECT_EQ(m_db->column("select FileName from NlRadar order by 1"), forecasts);
    EXPECT_EQ(filesIn(folder), forecasts);
    EXPECT_EQ(m_recorder.boxes().size(), 1);

    // With the trigger gone the same picture goes in and takes the place of both forecasts, so the
    // refusal left nothing behind that blocks a retry.
    ASSERT_TRUE(m_db->m_database.execute("drop trigger refuse").ok());
    EXPECT_TRUE(m_module->ImportRadar(put(measured), inbox(), DataKind::RadarNl).ok());
    EXPECT_EQ(m_db->column("select FileName from NlRadar"), QStringList{measured.record.fileName});
    EXPECT_EQ(filesIn(folder), QStringList{measured.record.fileName});
}

namespace {

// A change to a picture table between two imports, made past the importers: by another
// connection, by the importers' own one, or an import undone with the write transaction it ran
// in.
enum class ChangedBy { Other, Own, RolledBack };

struct PictureBetweenCase
{
    const char *name;
    std::vector<Picture> before;
    ChangedBy by;
    QString change;                  // the statement, for Other and Own
    std::vector<Picture> rolledBack; // imported, for RolledBack
    Picture after;
    // The rows of the kind of after: indexes into before, -1 after; then further rows.
    std::vector<int> kept;
    QStringList added;
};

// The importer's earlier calls do not account for the state the last import meets. 'RX.img' copies
// a measured row as version 101, and the next measured picture has to remove it. 'SX.img' is dated
// 8 days before a row of one day ago, so it is 9 days old and over the limit. Emptied or rolled
// back, a chart type has no run left and takes kRun1 although kRun2 was imported. The row with a
// null run stays while the row of kRun1 gives way to kRun2.
const PictureBetweenCase pictureBetweenCases[] = {
    {"a_forecast_another_connection_added_goes_with_a_measured_picture",
     {{24, -5, 100}},
     ChangedBy::Other,
     "insert into NlRadar select InsertTime, FileTime, 101, 'RX.img', InfoString from NlRadar",
     {},
     {24, 0, 100},
     {0, -1},
     {}},
    {"a_forecast_the_own_connection_added_goes_with_a_measured_picture",
     {{24, -5, 100}},
     ChangedBy::Own,
     "insert into NlRadar select InsertTime, FileTime, 101, 'RX.img', InfoString from NlRadar",
     {},
     {24, 0, 100},
     {0, -1},
     {}},
    {"a_satellite_picture_another_connection_added_ages_out",
     {{10, -kDay}},
     ChangedBy::Other,
     "insert into Sat select InsertTime, FileTime - 8, VersionNo, 'SX.img', InfoString, Type "
     "from Sat",
     {},
     {10, 0},
     {0, -1},
     {}},
    {"a_picture_the_own_connection_made_a_forecast_goes_with_a_measured_picture",
     {{24, -5, 100}, {24, -10, 100}},
     ChangedBy::Own,
     "update NlRadar set VersionNo = 101 where FileTime = (select max(FileTime) from NlRadar)",
     {},
     {24, 0, 100},
     {1, -1},
     {}},
    {"charts_the_own_connection_emptied_at_once_take_an_older_run",
     {{12, 0, kRun2}},
     ChangedBy::Own,
     "delete from Charts",
     {},
     {12, 0, kRun1},
     {-1},
     {}},
    {"a_chart_rolled_back_with_its_transaction_leaves_the_type_empty",
     {},
     ChangedBy::RolledBack,
     {},
     {{12, 0, kRun2}},
     {12, 0, kRun1},
     {-1},
     {}},
    {"a_chart_row_another_connection_left_without_a_run_stays",
     {{13, 0, kRun1}},
     ChangedBy::Other,
     "insert into Charts select InsertTime, FileTime, null, 'CX.img', InfoString, Type from "
     "Charts",
     {},
     {13, 0, kRun2},
     {-1},
     {"-"}},
};

class PictureChangedBetween : public PictureImportTest,
                              public testing::WithParamInterface<PictureBetweenCase>
{
};

} // namespace

TEST_P(PictureChangedBetween, TheNextImportSeesTheChange)
{
    const PictureBetweenCase &c = GetParam();
    std::vector<Item> before;
    for (const Picture &p : c.before) {
        before.push_back(itemOf(p, m_now));
        import(before.back(), p.kind);
    }
    {
        // Own and RolledBack have to use the importer's connection: a rollback undoes the work of
        // its own connection only.
        db::Database &database =
            c.by == ChangedBy::Other ? m_db->m_database : m_module->NimbarDatabase;
        // Filled for Own and RolledBack; the statement of the other connection commits by itself.
        // The enclosing block ends the transaction's life before the next import starts.
        std::optional<db::Transaction> transaction;
        if (c.by != ChangedBy::Other) {
            ASSERT_TRUE(transaction.emplace(database).begun().ok());
        }
        if (!c.change.isEmpty()) {
            ASSERT_TRUE(database.execute(c.change).ok());
        }
        for (const Picture &p : c.rolledBack)
            import(itemOf(p, m_now), p.kind);
        if (c.by == ChangedBy::RolledBack)
            transaction->rollback();
        else if (transaction) {
            ASSERT_TRUE(transaction->commit().ok());
        }
    }
    const Item after = itemOf(c.after, m_now);
    import(after, c.after.kind);

    QStringList expected = c.added;
    for (int i : c.kept) {
        const Item &kept = i < 0 ? after : before[size_t(i)];
        expected << QStringLiteral("%1:%2").arg(kept.record.fileName).arg(kept.record.versionNo);
    }
    expected.sort();
    // Rows alone are compared, as those inserted by a statement have no picture file.
    EXPECT_EQ(rowsOf(c.after.kind), expected);
    EXPECT_EQ(m_recorder.boxes(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureChangedBetween, testing::ValuesIn(pictureBetweenCases),
                         [](const auto &info) { return std::string(info.param.name); });
