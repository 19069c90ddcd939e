// The canary check after a run (CanaryCheck.cpp) on what test processes left: it removes the
// folder, whose folders are open to all, only when no marker turned up and every process passed.
#include "tests/support/Canary.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct CheckCase
{
    const char *name;
    bool unfinished; // one process's cases did not all pass
    bool marker;     // one process left a password in a log
    int status;
    const char *said;
    bool removed;
};

const CheckCase checkCases[] = {
    {"every_process_passed", false, false, 0, " removed", true},
    {"a_process_did_not_pass", true, false, 0, " kept: 1 test processes did not pass", false},
    {"a_marker_was_left", false, true, 1, ": 1 canary hits", false},
};

class CanaryCheckCases : public testing::TestWithParam<CheckCase>
{
};

void setMode(const QString &path, std::filesystem::perms mode)
{
    std::filesystem::permissions(QFile::encodeName(path).toStdString(), mode);
}

TEST_P(CanaryCheckCases, RemovesWhatAPassingRunLeftAndKeepsTheEvidenceOfOneThatFailed)
{
    const CheckCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("root"));
    const QByteArray tag = "check fixture " + QByteArray::number(::getpid());
    for (const char *process : {"100", "200"}) {
        const QString folder = root + u'/' + QLatin1String(process);
        ASSERT_TRUE(testsupport::writeFile(folder + "/program", "a_test_program\n"));
        ASSERT_TRUE(testsupport::writeFile(folder + "/tmp/settings.ini", tag + " [Server]\n"));
        ASSERT_TRUE(QDir().mkpath(folder + "/kept"));
    }
    // A test may leave a folder that even its owner cannot empty.
    const QString locked = root + QStringLiteral("/100/tmp/locked");
    ASSERT_TRUE(testsupport::writeFile(locked + "/inner/file.txt", tag + " data\n"));
    setMode(locked + "/inner", std::filesystem::perms::none);
    setMode(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (c.unfinished)
        ASSERT_TRUE(testsupport::writeFile(root + "/200/unfinished", ""));
    if (c.marker)
        ASSERT_TRUE(testsupport::writeFile(root + "/200/tmp/log.txt",
                                           tag + " PASS " + canary::kFtpPassword + "\n"));
    const QString link = dir.filePath(QStringLiteral("test-artifacts"));
    ASSERT_TRUE(QFile::link(root, link));

    QProcess check;
    check.start(QStringLiteral(CANARY_CHECK), {root, link});
    ASSERT_TRUE(check.waitForFinished(60000));
    const QByteArray said = check.readAllStandardOutput();
    EXPECT_EQ(check.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(check.exitCode(), c.status) << said.constData();
    EXPECT_TRUE(said.contains(c.said)) << said.constData();
    EXPECT_EQ(QFileInfo::exists(root), !c.removed);
    EXPECT_EQ(QFileInfo(link).isSymLink(), !c.removed);

    if (QFileInfo::exists(locked)) {
        setMode(locked, std::filesystem::perms::owner_all);
        setMode(locked + "/inner", std::filesystem::perms::owner_all);
    }
    ASSERT_TRUE(dir.remove());
    // The marker this test wrote on purpose was kept when it went; it must not fail the check
    // after the run.
    const QString kept = QDir::tempPath() + QStringLiteral("/../kept");
    for (const QFileInfo &entry : QDir(kept).entryInfoList(QDir::Files)) {
        if (testsupport::readFile(entry.filePath()).startsWith(tag))
            QFile::remove(entry.filePath());
    }
}

INSTANTIATE_TEST_SUITE_P(Leftovers, CanaryCheckCases, testing::ValuesIn(checkCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A check run again after one that removed a clean run's folder, as ctest --repeat and a run of
// the check alone do, and what is left then.
struct AgainCase
{
    const char *name;
    bool record;      // the first check's record of what it searched is there
    bool folderAgain; // the folder is there again, empty
    int status;
    const char *said;
};

const AgainCase againCases[] = {
    {"after_a_clean_check", true, false, 0,
     " searched and removed by the check before: 1 test processes, 2 files, "},
    {"without_the_record", false, false, 2, "no test process left its files in "},
    {"on_the_folder_made_again", true, true, 2, "no test process left its files in "},
};

void PrintTo(const AgainCase &c, std::ostream *os)
{
    *os << c.name;
}

class CanaryCheckAgain : public testing::TestWithParam<AgainCase>
{
};

TEST_P(CanaryCheckAgain, PassesOnlyOnWhatACleanCheckBeforeItSearched)
{
    const AgainCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("root"));
    const QString link = dir.filePath(QStringLiteral("test-artifacts"));
    const QString record = dir.filePath(QStringLiteral("test-artifacts.searched"));
    ASSERT_TRUE(testsupport::writeFile(root + "/100/program", "a_test_program\n"));
    ASSERT_TRUE(testsupport::writeFile(root + "/100/tmp/settings.ini", "[Server]\n"));
    ASSERT_TRUE(QFile::link(root, link));
    const auto check = [&] {
        QProcess process;
        process.start(QStringLiteral(CANARY_CHECK), {root, link, record});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return std::pair(process.exitCode(),
                         process.readAllStandardOutput() + process.readAllStandardError());
    };
    const auto [firstStatus, firstSaid] = check();
    ASSERT_EQ(firstStatus, 0) << firstSaid.constData();
    ASSERT_FALSE(QFileInfo::exists(root));
    EXPECT_EQ(testsupport::readFile(record).toStdString(),
              "1 test processes, 2 files, 24 bytes searched: 0 canary hits\n");
    if (!c.record)
        ASSERT_TRUE(QFile::remove(record));
    if (c.folderAgain)
        ASSERT_TRUE(QDir().mkdir(root));

    for (int again = 0; again < 2; ++again) {
        const auto [status, said] = check();
        EXPECT_EQ(status, c.status) << said.constData();
        EXPECT_TRUE(said.contains(c.said)) << said.constData();
        // Nothing is made again below the temporary folder.
        EXPECT_EQ(QFileInfo::exists(root), c.folderAgain);
        EXPECT_FALSE(QFileInfo(link).isSymLink());
    }
}

INSTANTIATE_TEST_SUITE_P(Leftovers, CanaryCheckAgain, testing::ValuesIn(againCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
