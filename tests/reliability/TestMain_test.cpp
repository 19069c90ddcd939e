// The shared test main (tests/support/TestMain.cpp) as ctest and scripts/test meet it: a run that
// ran nothing of what it was asked for fails and says why; each skipped case's reason reaches the
// file the run names; a process whose cases did not all pass leaves its mark for the canary check.
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct MainCase
{
    const char *name;
    QStringList arguments;
    int status;
    const char *said;    // on the standard error, "" for nothing of the main's own
    const char *skipped; // what the skip file holds afterwards
    bool unfinished;
};

const MainCase mainCases[] = {
    {"selects_a_case", {"--gtest_filter=Probe.Passes"}, 0, "", "", false},
    {"selects_nothing",
     {"--gtest_filter=Probe.Renamed*"},
     1,
     "no case matches --gtest_filter=Probe.Renamed*\n",
     "",
     true},
    {"one_pattern_selects_nothing",
     {"--gtest_filter=Probe.Passes:Renamed.*"},
     1,
     "no case matches Renamed.* of --gtest_filter=Probe.Passes:Renamed.*\n",
     "",
     true},
    {"excludes_what_it_selected",
     {"--gtest_filter=Probe.P*-Probe.Passes"},
     1,
     "no case matches --gtest_filter=Probe.P*-Probe.Passes\n",
     "",
     true},
    {"lists_what_selects_nothing",
     {"--gtest_list_tests", "--gtest_filter=Renamed.*"},
     0,
     "",
     "",
     false},
    {"misspells_an_option",
     {"--gtest_filer=Probe.Passes"},
     1,
     "no case ran: unknown option --gtest_filer=Probe.Passes\n",
     "",
     true},
    {"skips",
     {"--gtest_filter=Probe.Passes:Probe.Skips"},
     0,
     "",
     "needs what this machine lacks\n",
     false},
    {"fails", {"--gtest_filter=Probe.Fails"}, 1, "", "", true},
};

class TestMainCases : public testing::TestWithParam<MainCase>
{
};

TEST_P(TestMainCases, FailsARunThatRanNothingAskedForAndRecordsWhatItSkipped)
{
    const MainCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString artifacts = dir.filePath(QStringLiteral("artifacts"));
    const QString skipped = dir.filePath(QStringLiteral("skipped.txt"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARVOLA_TEST_ARTIFACTS"), artifacts);
    environment.insert(QStringLiteral("TARVOLA_SKIPPED_CASES"), skipped);
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(TESTMAIN_PROBE), c.arguments);
    ASSERT_TRUE(probe.waitForStarted(10000));
    const qint64 pid = probe.processId();
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QByteArray errors = probe.readAllStandardError();

    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), c.status) << errors.constData();
    QByteArray own;
    for (const QByteArray &line : errors.split('\n')) {
        if (line.startsWith("no case"))
            own += line + '\n';
    }
    EXPECT_EQ(own.toStdString(), c.said);
    EXPECT_EQ(testsupport::readFile(skipped).toStdString(), c.skipped);
    const QString mark = artifacts + u'/' + QString::number(pid) + QStringLiteral("/unfinished");
    EXPECT_TRUE(QFileInfo(mark).dir().exists());
    EXPECT_EQ(QFileInfo::exists(mark), c.unfinished);
}

INSTANTIATE_TEST_SUITE_P(Runs, TestMainCases, testing::ValuesIn(mainCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
