#include "core/Errorhandling.h"
#include "core/TNimbarDbModule.h"
#include "core/WeatherSchema.h"
#include "dbtool/MakeEmptyDatabase.h"
#include "tests/dbtool/DbtoolTestSupport.h"
#include "tests/fixtures/NormalenWriter.h"
#include "tests/support/FullDisk.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

int folderCount(const QString &target)
{
    int n = 0;
    for (const QString &sub : WeatherSchema::DataFolders())
        n += QFileInfo(target + sub).isDir() ? 1 : 0;
    return n;
}

// A new database on a disk that fills up: the run says so and makes no folders, and once there
// is room again the next run gives what an undisturbed one gives.
TEST(EmptyDatabaseOnAFullDisk, IsReportedAndTheNextRunCompletes)
{
    FULLDISK_MOUNT_OR_SKIP(disk, 512);
    QTemporaryDir programDir;
    const QString program = programDir.path() + "/";
    ASSERT_TRUE(
        NormalenWriter::write(program + "Normalen.dat", NormalenWriter::season(6260, 44927.0, 40)));
    const QString target = disk.path() + "/";
    QStringList boxes;
    const ErrorSink previous =
        SetErrorSink([&](const QString &, const QString &message) { boxes << message; });

    ASSERT_TRUE(disk.fill());
    {
        TNimbarDbModule module(" ", program, "NimbdAkt");
        const db::Result result = MakeEmptyDatabase(module, target, program);
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.error.contains("disk is full")) << result.error.toStdString();
    }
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
    EXPECT_EQ(db.count("Normalen"), 40);
    SetErrorSink(previous);
}

} // namespace
