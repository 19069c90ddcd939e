#include "platform/files/AtomicFile.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <sys/stat.h>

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
// file is replaced, an existing file keeps its mode, a new one gets the source's (a copy or a
// move) or the usual one (a save). A move leaves no source.
TEST_P(AtomicTarget, KeepsWhatIsThereAndFollowsALink)
{
    enum class How { Copy, Move, Save };
    for (const How how : {How::Copy, How::Move, How::Save}) {
        SCOPED_TRACE(how == How::Copy ? "copy" : how == How::Move ? "move" : "save");
        QTemporaryDir dir;
        const QString source = dir.filePath("source");
        ASSERT_TRUE(testsupport::writeFile(source, "new"));
        ASSERT_TRUE(QFile::setPermissions(source, kSource));
        GetParam().layout(dir.path());
        const bool wasLink = QFileInfo(dir.filePath("target")).isSymLink();
        const QString target = dir.filePath("target");
        ASSERT_TRUE(how == How::Copy   ? files::copyAtomically(source, target)
                    : how == How::Move ? files::moveAtomically(source, target)
                                       : files::saveAtomically(target, "new"));
        const QString written = dir.filePath(GetParam().written);
        EXPECT_EQ(readFile(written), "new");
        EXPECT_EQ(QFileInfo(target).isSymLink(), wasLink);
        EXPECT_EQ(QFileInfo::exists(source), how != How::Move);
        ASSERT_TRUE(testsupport::writeFile(dir.filePath("fresh"), "x"));
        const auto fresh = QFileInfo(dir.filePath("fresh")).permissions() & kModes;
        EXPECT_EQ(QFileInfo(written).permissions() & kModes,
                  how == How::Save ? GetParam().saved.value_or(fresh) : GetParam().copied);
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

class AtomicMoveRefused
    : public testing::TestWithParam<std::tuple<fulldisk::Call, fulldisk::Refusal>>
{
};

// Whichever call of a move refuses, the caller hears why and the file stays where it was, whole.
TEST_P(AtomicMoveRefused, LeavesTheSourceAndTellsWhy)
{
    const auto &[call, refusal] = GetParam();
    QTemporaryDir dir;
    const QString source = dir.filePath("Task/x.get");
    ASSERT_TRUE(testsupport::writeFile(source, "file = a.zip"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("log")));
    const auto before = fulldisk::snapshot(dir.path());

    QString error;
    {
        fulldisk::RefuseCall refuse(call.kind, refusal.error);
        EXPECT_FALSE(files::moveAtomically(source, dir.filePath("log/hd1"), &error));
        EXPECT_EQ(refuse.refused(), 1);
    }
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(refusal.error)));
    EXPECT_EQ(fulldisk::snapshot(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Calls, AtomicMoveRefused,
                         testing::Combine(testing::ValuesIn(fulldisk::kMoveCalls),
                                          testing::ValuesIn(fulldisk::kRefusals)),
                         fulldisk::CaseName());

// Where no rename can do it, the move copies: from another disk, and from a link, whose file's
// bytes arrive while the file itself stays. The copy keeps the source's time.
TEST(AtomicMove, CopiesAcrossDisksAndFromALink)
{
    QTemporaryDir dir;
    QTemporaryDir memory(testsupport::otherFileSystem() + QStringLiteral("/tarvola-move-XXXXXX"));
    struct stat here
    {
    };
    struct stat there
    {
    };
    const bool twoDisks = memory.isValid() &&
                          ::stat(QFile::encodeName(dir.path()).constData(), &here) == 0 &&
                          ::stat(QFile::encodeName(memory.path()).constData(), &there) == 0 &&
                          here.st_dev != there.st_dev;
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("real"), "linked"));
    ASSERT_TRUE(QFile::link(dir.filePath("real"), dir.filePath("link")));
    struct Case
    {
        const char *name;
        QString source;
        QByteArray bytes;
    };
    std::vector<Case> cases = {{"from_a_link", dir.filePath("link"), "linked"}};
    if (twoDisks)
        cases.push_back({"from_another_disk", memory.filePath("header.txt"), "[Message]"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!QFileInfo(c.source).isSymLink())
            ASSERT_TRUE(testsupport::writeFile(c.source, c.bytes));
        const QDateTime time = QFileInfo(c.source).lastModified().addSecs(-3600);
        QFile timed(c.source);
        ASSERT_TRUE(timed.open(QIODevice::ReadWrite) &&
                    timed.setFileTime(time, QFileDevice::FileModificationTime));
        timed.close();
        const QString target = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(files::moveAtomically(c.source, target));
        EXPECT_EQ(readFile(target), c.bytes);
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        EXPECT_EQ(QFileInfo(target).lastModified(), time);
        EXPECT_FALSE(QFileInfo(c.source).exists() || QFileInfo(c.source).isSymLink());
    }
    EXPECT_EQ(readFile(dir.filePath("real")), "linked");
    if (!twoDisks)
        GTEST_SKIP() << "no second disk to move from";
}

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
