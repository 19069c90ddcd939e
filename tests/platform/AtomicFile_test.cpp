#include "platform/files/AtomicFile.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>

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

struct TargetCase
{
    const char *name;
    // Lays out what is at "target" (and perhaps "real") before the write.
    void (*layout)(const QString &folder);
    const char *written;             // where the bytes land, below the folder
    QFileDevice::Permissions copied; // the mode the copy has
    // The mode the save has; none: that of a new file.
    std::optional<QFileDevice::Permissions> saved;
};

constexpr auto kOwner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto kSource = kOwner | QFileDevice::ReadGroup;
constexpr QFileDevice::Permissions kModes(0x7077);

void nothing(const QString &) {}
void ownersOnly(const QString &folder)
{
    ASSERT_TRUE(testsupport::writeFile(folder + "/target", "old"));
    ASSERT_TRUE(QFile::setPermissions(folder + "/target", kOwner));
}
void linkToOwnersOnly(const QString &folder)
{
    ASSERT_TRUE(testsupport::writeFile(folder + "/real", "old"));
    ASSERT_TRUE(QFile::setPermissions(folder + "/real", kOwner));
    ASSERT_TRUE(QFile::link(folder + "/real", folder + "/target"));
}
void danglingLink(const QString &folder)
{
    ASSERT_TRUE(QFile::link(folder + "/real", folder + "/target"));
}

class AtomicTarget : public testing::TestWithParam<TargetCase>
{
};

// What is at the target decides where the bytes go and the mode they get: a link stays and its
// file is replaced, an existing file keeps its mode, a new one gets the source's (a copy) or the
// usual one (a save).
TEST_P(AtomicTarget, KeepsWhatIsThereAndFollowsALink)
{
    for (const bool copying : {true, false}) {
        SCOPED_TRACE(copying ? "copy" : "save");
        QTemporaryDir dir;
        const QString source = dir.filePath("source");
        ASSERT_TRUE(testsupport::writeFile(source, "new"));
        ASSERT_TRUE(QFile::setPermissions(source, kSource));
        GetParam().layout(dir.path());
        const bool wasLink = QFileInfo(dir.filePath("target")).isSymLink();
        const QString target = dir.filePath("target");
        ASSERT_TRUE(copying ? files::copyAtomically(source, target)
                            : files::saveAtomically(target, "new"));
        const QString written = dir.filePath(GetParam().written);
        EXPECT_EQ(readFile(written), "new");
        EXPECT_EQ(QFileInfo(target).isSymLink(), wasLink);
        ASSERT_TRUE(testsupport::writeFile(dir.filePath("fresh"), "x"));
        const auto fresh = QFileInfo(dir.filePath("fresh")).permissions() & kModes;
        EXPECT_EQ(QFileInfo(written).permissions() & kModes,
                  copying ? GetParam().copied : GetParam().saved.value_or(fresh));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System).filter(".tmp"),
                  QStringList());
    }
}

const TargetCase targetCases[] = {
    {"new_file", nothing, "target", kSource, std::nullopt},
    {"existing_file", ownersOnly, "target", kOwner, kOwner},
    {"link_to_a_file", linkToOwnersOnly, "real", kOwner, kOwner},
    {"dangling_link", danglingLink, "real", kSource, std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Targets, AtomicTarget, testing::ValuesIn(targetCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A file its owner made read-only is not replaced by someone who may write its folder, neither
// by its name nor through a link; the refusal says why.
TEST(AtomicFile, LeavesAReadOnlyFileToItsOwner)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("kdxclient.ini");
    ASSERT_TRUE(testsupport::writeFile(file, "kept"));
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadOther));
    ASSERT_TRUE(QFile::link(file, dir.filePath("link")));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("source"), "new"));
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("source"),
                                      kOwner | QFileDevice::ReadOther | QFileDevice::WriteOther));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
    testsupport::openUpTo(dir.path());
    const auto refused = testsupport::runUnprivileged([&] {
        int failures = 0;
        for (const QString &target : {file, dir.filePath("link")}) {
            QString saved;
            QString copied;
            failures += files::saveAtomically(target, "new", &saved) ? 1 : 0;
            failures += files::copyAtomically(dir.filePath("source"), target, &copied) ? 1 : 0;
            const QString why = QString::fromLocal8Bit(std::strerror(EACCES));
            failures += saved == why && copied == why ? 0 : 1;
        }
        return failures;
    });
    if (!refused)
        GTEST_SKIP() << "no unprivileged user to check file modes with";
    EXPECT_EQ(*refused, 0);
    EXPECT_EQ(readFile(file), "kept");
    EXPECT_TRUE(QFileInfo(dir.filePath("link")).isSymLink());
}

} // namespace
