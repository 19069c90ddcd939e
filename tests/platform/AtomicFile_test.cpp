#include "platform/files/AtomicFile.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

using testsupport::readFile;

class AtomicFileRefused
    : public testing::TestWithParam<std::tuple<fulldisk::Call, fulldisk::Refusal>>
{
};

// Whichever call refuses, the caller hears why, the old file keeps its bytes and its mode, no
// temporary stays beside it, and the next save goes through.
TEST_P(AtomicFileRefused, KeepsTheOldFileAndTellsWhy)
{
    const auto &[call, refusal] = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("comm.ini");
    ASSERT_TRUE(files::saveAtomically(path, "first"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const auto before = fulldisk::snapshot(dir.path());

    QString error;
    {
        fulldisk::RefuseCall refuse(call.kind, refusal.error);
        EXPECT_FALSE(files::saveAtomically(path, "second", &error));
        EXPECT_EQ(refuse.refused(), 1);
    }
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(refusal.error)));
    EXPECT_EQ(fulldisk::snapshot(dir.path()), before);

    ASSERT_TRUE(files::saveAtomically(path, "second"));
    EXPECT_EQ(readFile(path), "second");
    EXPECT_EQ(QFileInfo(path).permissions() & QFileDevice::Permissions(0x7077),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

INSTANTIATE_TEST_SUITE_P(Calls, AtomicFileRefused,
                         testing::Combine(testing::ValuesIn(fulldisk::kWriteCalls),
                                          testing::ValuesIn(fulldisk::kRefusals)),
                         fulldisk::CaseName());

// A real full disk: the write itself meets ENOSPC, and the old file must not be emptied.
TEST(AtomicFile, AFullDiskKeepsTheOldFileWhole)
{
    FULLDISK_MOUNT_OR_SKIP(disk, 64);
    const QString path = disk.filePath("user.ini");
    ASSERT_TRUE(files::saveAtomically(path, QByteArray(900, 'o')));
    const auto before = fulldisk::snapshot(disk.path());
    ASSERT_TRUE(disk.fill());

    QString error;
    EXPECT_FALSE(files::saveAtomically(path, QByteArray(900, 'n'), &error));
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_EQ(fulldisk::snapshot(disk.path()), before);

    disk.release();
    ASSERT_TRUE(files::saveAtomically(path, QByteArray(900, 'n')));
    EXPECT_EQ(readFile(path), QByteArray(900, 'n'));
}

} // namespace
