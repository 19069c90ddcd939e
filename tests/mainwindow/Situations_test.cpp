/*
 * Checks how the folder of a weather situation is located, created and copied, working on real
 * files in temporary folders. Tables of rows cover the path rules of DataRootOf and Overlaps,
 * while the Copy fixture builds a small source with a database, a nested file and an empty folder
 * to copy from. The two tests on file modes do their work inside runUnprivileged and judge it by
 * the number the lambda returns. Closing slashes are part of what is tested: the source folder is
 * passed with one, the copy target without.
 */
#include "core/TNimbarDbModule.h"
#include "mainwindow/Situations.h"
#include "platform/db/Database.h"
#include "platform/registry/Registry.h"
#include "tests/core/DatabaseTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct RootRow
{
    const char *name;
    const char *chosen;
    const char *root;
};

// The match ignores case, takes either slash and cuts at the first hit: \x\Weer\Data\Current gives
// /x/Weer, and /x/data/current/Weer/data/Current gives /x although a second data/Current follows.
// Without a hit the path itself is the root, less its closing slash.
const RootRow rootRows[] = {
    {"data_current", "/x/Weer/data/Current", "/x/Weer"},
    {"other_case_and_slash", "/x/Weer/DATA/current/", "/x/Weer"},
    {"backslashes", "\\x\\Weer\\Data\\Current", "/x/Weer"},
    {"first_occurrence", "/x/data/current/Weer/data/Current", "/x"},
    {"below_current", "/x/Weer/data/Current/Archief", "/x/Weer"},
    {"no_data_current", "/x/Weer", "/x/Weer"},
    {"closing_slash_dropped", "/x/Weer/", "/x/Weer"},
};

class DataRoot : public testing::TestWithParam<RootRow>
{
};

TEST_P(DataRoot, IsThePathBeforeDataCurrent)
{
    EXPECT_EQ(situations::DataRootOf(GetParam().chosen), QString(GetParam().root));
}

INSTANTIATE_TEST_SUITE_P(Rows, DataRoot, testing::ValuesIn(rootRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CurrentFolder, ExistingFoldersAreFoundWithoutRegardToCaseMissingOnesMadeAsStartUpReadsThem)
{
    QTemporaryDir dir;
    const QString fresh = dir.filePath("Weer");
    ASSERT_TRUE(QDir().mkpath(fresh));
    EXPECT_EQ(situations::MakeCurrentFolder(fresh), fresh + "/data/Current/");
    EXPECT_TRUE(QFileInfo(fresh + "/data/Current").isDir());

    const QString old = dir.filePath("Oud");
    ASSERT_TRUE(QDir().mkpath(old + "/DATA/current"));
    // The existing spelling DATA/current comes back instead of data/Current, and the closing slash
    // of the argument must not be doubled in the result.
    EXPECT_EQ(situations::MakeCurrentFolder(old + "/"), old + "/DATA/current/");
    // On a file system that tells case apart, a second folder named data would show up here beside
    // DATA.
    EXPECT_EQ(QDir(old).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"DATA"});
}

struct OverlapRow
{
    const char *name;
    const char *target;
    bool overlaps;
};

// data/Current2 begins with the same letters as data/Current but is another folder, so a bare
// comparison of path prefixes would fail that row.
const OverlapRow overlapRows[] = {
    {"the_folder_itself", "data/Current", true}, {"other_case_with_slash", "DATA/current/", true},
    {"inside_it", "data/Current/Kopie", true},   {"holding_it", "data", true},
    {"beside_it", "data/Kopie", false},          {"name_that_starts_alike", "data/Current2", false},
};

class Overlap : public testing::TestWithParam<OverlapRow>
{
};

TEST_P(Overlap, RefusesTheFolderWhatLiesInItAndWhatHoldsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("data/Current")));
    EXPECT_EQ(situations::Overlaps(dir.filePath(GetParam().target), dir.filePath("data/Current/")),
              GetParam().overlaps);
}

INSTANTIATE_TEST_SUITE_P(Rows, Overlap, testing::ValuesIn(overlapRows),
                         [](const auto &info) { return std::string(info.param.name); });

class Copy : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(source() + "Radar/NL"));
        ASSERT_TRUE(QDir().mkpath(source() + "Charts"));
        ASSERT_TRUE(testsupport::writeFile(source() + "Radar/NL/r1.dat", "radar"));
        // A fixed time in the past, so that a copy stamped with the moment of copying cannot pass
        // for one that kept the time.
        const QDateTime time(QDate(2024, 3, 10), QTime(11, 55), QTimeZone::utc());
        QFile picture(source() + "Radar/NL/r1.dat");
        ASSERT_TRUE(picture.open(QIODevice::ReadWrite));
        ASSERT_TRUE(picture.setFileTime(time, QFileDevice::FileModificationTime));
        db::Database made("Made");
        made.setFolder(source());
        ASSERT_TRUE(made.connect().ok());
        ASSERT_TRUE(made.execute("create table T (x integer); insert into T values (7)").ok());
    }
    QString source() const { return dir.filePath("data/Current/"); }

    QTemporaryDir dir;
};

TEST_F(Copy, TakesTheDatabaseByBackupAndEveryFolderAndFileWithItsTime)
{
    const QString target = dir.filePath("data/Maart");
    QStringList steps;
    const situations::CopyOutcome outcome =
        situations::CopySituation(source(), target, [&](int done, int total, const QString &file) {
            steps << QString("%1/%2 %3").arg(done).arg(total).arg(QFileInfo(file).fileName());
        });
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    // Two files are counted, the database first; the folders are no steps of their own. The first
    // number is already 1 when the first file is reported.
    EXPECT_EQ(steps, QStringList({"1/2 Tarvola.sqlite", "2/2 r1.dat"}));
    EXPECT_TRUE(QFileInfo(target + "/Charts").isDir());
    EXPECT_EQ(QFileInfo(target + "/Radar/NL/r1.dat").lastModified(),
              QFileInfo(source() + "Radar/NL/r1.dat").lastModified());
    Inspect copy(target);
    EXPECT_EQ(copy.count("T"), 1);
}

TEST_F(Copy, StopsAtAFileThatCannotBeWrittenAndNamesIt)
{
    const QString target = dir.filePath("data/Maart");
    // A folder where the picture should go cannot be overwritten by a file.
    ASSERT_TRUE(QDir().mkpath(target + "/Radar/NL/r1.dat"));
    const situations::CopyOutcome outcome = situations::CopySituation(source(), target);
    EXPECT_FALSE(outcome.ok);
    // The file is named by its path in the source, not by the target path where the writing
    // failed.
    EXPECT_EQ(outcome.failedFile, source() + "Radar/NL/r1.dat");
    EXPECT_EQ(db::Database::tablesIn(source()).value_or(QStringList()), QStringList{"T"});
}

// Root ignores file modes: these run as an unprivileged user.
TEST(Unprivileged, ADatabaseInAFolderTheUserCannotWriteFailsAndLeavesNothing)
{
    // Mode 0555 lets the user list and enter the folder but make nothing in it, so the database
    // file cannot be created.
    QTemporaryDir dir;
    const QString folder = dir.filePath("Weer/data/Current");
    ASSERT_TRUE(QDir().mkpath(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    testsupport::openUpTo(folder);
    const auto code = testsupport::runUnprivileged([&] {
        const db::Result made = situations::CreateDatabase(folder + "/", dir.path(), dir.path());
        if (made.ok())
            return 1;
        // 0 means that creation failed and the folder is still empty, 1 that a database was made
        // after all, 2 that the failed attempt left something behind.
        return QDir(folder).isEmpty() ? 0 : 2;
    });
    if (!code)
        GTEST_SKIP() << "no unprivileged user";
    EXPECT_EQ(*code, 0);
}

TEST(Unprivileged, AReadOnlyRegistryFileIsNotWritten)
{
    // The file is read-only but its folder is open for writing, so the refusal has to come from
    // the file's own mode: replacing the file through the folder would be possible.
    QTemporaryDir dir;
    const QString path = dir.filePath("registry.ini");
    ASSERT_TRUE(testsupport::writeFile(path, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvell\\Tarvola]\n"
                                             "ReadWrite=/oud\n"));
    ::chmod(QFile::encodeName(path).constData(), 0444);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
    testsupport::openUpTo(path);
    const auto code = testsupport::runUnprivileged([&] {
        Registry registry(path);
        return situations::WriteDataRoot(registry, "/nieuw") ? 1 : 0;
    });
    if (!code)
        GTEST_SKIP() << "no unprivileged user";
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(Registry(path).readString(Registry::Root::LocalMachine, "SOFTWARE\\Corvell\\Tarvola",
                                        "ReadWrite"),
              QString("/oud"));
}

} // namespace
