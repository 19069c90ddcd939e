#include "core/StagedFile.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

struct stat statOf(const QString &path)
{
    struct stat info = {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

// The usual umask (022) takes bits from some of these modes: the copy still has the source's.
// The copy replaces a target or takes a new name.
class StagedFileModes : public testing::TestWithParam<std::tuple<mode_t, bool>>
{
};

} // namespace

TEST_P(StagedFileModes, TheCopyKeepsTheSourcesBytesModeAndTimeToTheNanosecond)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("in/R1101035.img");
    const QString target = dir.filePath("out/R1101035.img");
    ASSERT_TRUE(QDir(dir.path()).mkpath("in") && QDir(dir.path()).mkpath("out"));
    const auto [mode, replaces] = GetParam();
    const QByteArray bytes(70000, 'r'); // more than one block
    ASSERT_TRUE(writeFile(source, bytes));
    if (replaces) {
        ASSERT_TRUE(writeFile(target, "old"));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), mode), 0);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1710064800, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(source).constData(), times, 0), 0);

    {
        StagedFile copy(source, target);
        ASSERT_TRUE(copy.copied()) << copy.error().toStdString();
        // Until the commit.
        if (replaces) {
            EXPECT_EQ(readFile(target), "old");
        } else {
            EXPECT_FALSE(QFile::exists(target));
        }
        ASSERT_TRUE(copy.Commit());
    }

    EXPECT_EQ(readFile(target), bytes);
    EXPECT_EQ(statOf(target).st_mode & 07777, mode);
    EXPECT_EQ(statOf(target).st_mtim.tv_sec, 1710064800);
    EXPECT_EQ(statOf(target).st_mtim.tv_nsec, 123456789);
    EXPECT_EQ(namesIn(dir.filePath("out")), QStringList{"R1101035.img"});
}

INSTANTIATE_TEST_SUITE_P(Modes, StagedFileModes,
                         testing::Combine(testing::Values(0644, 0640, 0666, 0600), testing::Bool()),
                         [](const auto &info) {
                             return QStringLiteral("%1_%2")
                                 .arg(std::get<0>(info.param), 0, 8)
                                 .arg(std::get<1>(info.param) ? "replaces" : "new_name")
                                 .toStdString();
                         });

// What is not a whole copy stays neither under its own name nor under the target's.
TEST(StagedFile, ACopyThatFailsLeavesNothing)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("R1101035.img");
    ASSERT_TRUE(writeFile(target, "old"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    ASSERT_TRUE(writeFile(dir.filePath("big.img"), QByteArray(64 * 1024, 'b')));

    for (const QString &source : {dir.filePath("missing.img"), dir.filePath("folder")}) {
        StagedFile copy(source, target);
        EXPECT_FALSE(copy.copied()) << source.toStdString();
        EXPECT_FALSE(copy.Commit());
    }
    {
        // A file-size limit cuts the copy off after its first bytes. From another file system,
        // where the copy cannot be a second link to the source.
        QTemporaryDir other(testsupport::otherFileSystem() + QStringLiteral("/staged-XXXXXX"));
        if (!other.isValid() || statOf(other.path()).st_dev == statOf(dir.path()).st_dev)
            GTEST_SKIP() << "no second file system";
        const QString big = other.filePath("big.img");
        ASSERT_TRUE(writeFile(big, QByteArray(64 * 1024, 'b')));
        struct rlimit before;
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = before;
        small.rlim_cur = 4096;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        StagedFile copy(big, target);
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(copy.copied());
        EXPECT_FALSE(copy.error().isEmpty());
    }
    {
        StagedFile dropped(dir.filePath("big.img"), target);
        ASSERT_TRUE(dropped.copied()); // and not committed
    }

    EXPECT_EQ(namesIn(dir.path()), (QStringList{"R1101035.img", "big.img"}));
    EXPECT_EQ(readFile(target), "old");
}

// A target that already is the source's file, as after an import from the same work folder
// that is run again: the rename between two names of one file does nothing, and the staged
// name must not stay behind.
TEST(StagedFile, AFileStagedOverItsOwnSecondNameLeavesNoSpareName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("in") && QDir(dir.path()).mkpath("out"));
    const QString source = dir.filePath("in/Ev101200.jpg");
    const QString target = dir.filePath("out/Ev101200.jpg");
    ASSERT_TRUE(writeFile(source, "picture"));
    for (int run = 0; run < 2; ++run) {
        StagedFile copy(source, target);
        ASSERT_TRUE(copy.copied()) << copy.error().toStdString();
        ASSERT_TRUE(copy.Commit()) << copy.error().toStdString();
    }
    EXPECT_EQ(namesIn(dir.filePath("out")), QStringList{"Ev101200.jpg"});
    EXPECT_EQ(readFile(target), "picture");
}
