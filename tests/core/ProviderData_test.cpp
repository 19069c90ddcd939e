/*
 * Checks generated provider data from end to end: a Shape sets the size of a fetch, fetch() or
 * day() builds archives of items from it, and the tests look at these as zip files, as imported
 * rows and as counts per name prefix. Two helpers read zip members and JPEG headers with libzip
 * and libjpeg directly, so the results do not depend on the project's own readers. The import test
 * needs its steps in order: items are unpacked into the inbox, then imported, and only then are
 * the tables counted.
 */
#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/TNbDbShareMod.h"
#include "tests/core/ImportTestSupport.h"
#include "tests/fixtures/FetchedImport.h"
#include "tests/fixtures/PictureWriter.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <jpeglib.h>
#include <zip.h>

#include <map>

namespace {

// The names of the members of a zip archive, read back with libzip.
QStringList membersOf(const QString &path)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    // A failed open gives a one-entry list holding a message, so a comparison of member names
    // fails with a readable reason.
    if (!archive)
        return {QStringLiteral("cannot open")};
    QStringList names;
    // Each name is copied into a QString here, because libzip's pointers are valid only while the
    // archive is open.
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
    zip_close(archive);
    // Sorting frees the expected lists from the order of writing. Capitals sort before small
    // letters, so Ep1012aa.txt comes ahead of wepsinfo.dat.
    names.sort();
    return names;
}

// Width and height read from a JPEG's header.
std::pair<int, int> jpegSize(const QByteArray &bytes)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    // The source reads straight from these bytes without copying them, so they must outlive the
    // decompressor.
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    const int read = jpeg_read_header(&info, TRUE);
    const std::pair<int, int> size{int(info.image_width), int(info.image_height)};
    jpeg_destroy_decompress(&info);
    return read == JPEG_HEADER_OK ? size : std::pair<int, int>{0, 0};
}

} // namespace

TEST_F(ImportTest, ArchivesAreNamedAsTheFetchAsksForThem)
{
    ProviderDataSet::Shape shape;
    shape.issueTime = kNow; // Sunday 10 March 2024 12:00
    shape.regions = {1, 28};
    shape.radarPictures = 3;
    const QString folder = m_dir.filePath("archives");
    QString error;
    const QStringList names =
        ProviderDataSet::writeArchives(ProviderDataSet::fetch(shape), folder, &error);
    ASSERT_EQ(error, "");
    // The issue time shows in the names: 1012 is day 10, hour 12. Three radar pictures ending at
    // 12:00 reach back to 11:50, hence R1101150 and R1101200.
    for (const char *name :
         {"Wk1012aa.zip", "Wl1012bb.zip", "Tk1012aa.zip", "Tm1012bb.zip", "Tl1012aa.zip",
          "Ob1012aa.zip", "Ob1012zz.zip", "Ol1000zz.zip", "Or2403bb.zip", "Ep1012aa.zip",
          "R1101150.zip", "R1101200.zip", "R1888888.zip", "Rd101200.zip", "Rg101200.zip",
          "Ev101200.zip", "Ei101200.zip", "Pp101200.zip", "Pr190000.zip", "Tn110600.zip",
          "Tx101800.zip", "Rr110000.zip"})
        EXPECT_TRUE(names.contains(name)) << name;
    EXPECT_EQ(membersOf(folder + "/Wk1012aa.zip"), (QStringList{"Wk1012aa.inf", "Wk1012aa.txt"}));
    EXPECT_EQ(membersOf(folder + "/Ep1012aa.zip"),
              (QStringList{"Ep1012aa.inf", "Ep1012aa.txt", "wepsinfo.dat"}));
    EXPECT_EQ(membersOf(folder + "/R1888888.zip").size(), 2 * shape.forecastRadarPictures);
    // QFileInfo reports size 0 for a file that does not exist, so the size check also catches a
    // missing archive.
    const QFileInfo archive(folder + "/Pp101200.zip");
    EXPECT_GT(archive.size(), 1000);
}

TEST_F(ImportTest, PicturesAreRealJpegs)
{
    EXPECT_EQ(jpegSize(PictureWriter::jpeg(160, 120, 3)), (std::pair<int, int>{160, 120}));
    const ProviderDataSet::Item chart = ProviderDataSet::chart(DataKind::ChartPressure, kNow, 1);
    EXPECT_EQ(jpegSize(chart.data).first, 200);
}

// Every kind of one fetch goes through its importer: the rows the files hold arrive.
TEST_F(ImportTest, AGeneratedFetchImportsCompletely)
{
    ProviderDataSet::Shape shape;
    shape.issueTime = kNow;
    shape.regions = {1, 2};
    shape.ensembleMembers = 4;
    const QList<ProviderDataSet::Archive> archives = ProviderDataSet::fetch(shape);
    ASSERT_TRUE(ProviderDataSet::writeUnpacked(archives, inbox()));
    for (const ProviderDataSet::Archive &archive : archives) {
        for (const ProviderDataSet::Item &item : archive.items) {
            const db::Result result = FetchedImport::importItem(*m_module, item, inbox());
            EXPECT_TRUE(result.ok()) << result.error.toStdString();
        }
    }
    // The expected counts are worked out from the same archives that were imported, so a change of
    // the shape needs no new numbers here.
    for (const auto &[table, rows] : rowsByTable(*m_module, archives))
        EXPECT_EQ(m_db->count(table), rows) << table.toStdString();
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath("common")));
    TNbDbShareMod share(m_dir.filePath("common"), m_dir.path(), "NimbdShare");
    EXPECT_TRUE(share.ImportEpsInfo(inbox() + "wepsinfo.dat", '|').ok());
    Inspect common(m_dir.filePath("common"));
    EXPECT_EQ(common.count("EpsInfo"), 2 * shape.stationsPerRegion + 4 + 1);
    EXPECT_EQ(m_recorder.boxes().size(), 1); // the new EpsInfo table
}

TEST_F(ImportTest, ADayOfDataHoldsTheFetchesOfEveryHour)
{
    ProviderDataSet::Shape shape;
    shape.regions = {1};
    const auto day = ProviderDataSet::day(kNow, shape);
    std::map<QString, int> archives;
    // Only the two-letter prefix is counted, so measured R1 pictures and the R1888888 forecasts
    // land in one entry. A prefix that never occurs reads as 0 below.
    for (const ProviderDataSet::Archive &archive : day)
        ++archives[archive.name.left(2)];
    EXPECT_EQ(archives["R1"], 24 * shape.radarPictures + 24); // and the forecasts each hour
    EXPECT_EQ(archives["Rd"], 24 * shape.radarPictures / 3);
    EXPECT_EQ(archives["Tk"], 4);
    EXPECT_EQ(archives["Tm"], 2);
    EXPECT_EQ(archives["Tl"], 1);
    EXPECT_EQ(archives["Ob"], 48); // regional and national every hour
    EXPECT_EQ(archives["Ev"], 24);
    EXPECT_EQ(archives["Pp"], 10);
    EXPECT_EQ(archives["Ep"], 1);
    EXPECT_GT(ProviderDataSet::rowCount(day), 1000);
}
