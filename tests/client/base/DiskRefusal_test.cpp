#include "client/base/ClientError.h"
#include "client/base/ClientSettingsFile.h"
#include "tests/client/base/BaseTestSupport.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace basetest;
using testsupport::readFile;

namespace {

int numberOf(int error)
{
    return error == ENOSPC ? ClientError::DiskFull : ClientError::DeviceIO;
}

// The calls an appended log line makes.
const fulldisk::Call kAppendCalls[] = {{"open", faults::FaultKind::Open},
                                       {"write", faults::FaultKind::Write},
                                       {"close", faults::FaultKind::Close}};

class LogRefused : public testing::TestWithParam<std::tuple<fulldisk::Call, fulldisk::Refusal>>
{
};

// A line the disk refuses is reported in the error box, leaves the log as it was, and the next
// line goes in after the earlier ones.
TEST_P(LogRefused, IsReportedAndTheLogKeepsItsWholeLines)
{
    const auto &[call, refusal] = GetParam();
    QTemporaryDir dir;
    ClientRun run(dir.path());
    run.main.LogMsg("eerste", modMain::Information);
    const QByteArray before = readFile(run.settings.LogFileName);
    ASSERT_EQ(before, "eerste\r\n");
    {
        fulldisk::RefuseCall refuse(call.kind, refusal.error);
        run.main.LogMsg("tweede", modMain::Information);
        EXPECT_GT(refuse.refused(), 0);
    }
    ASSERT_EQ(run.boxes.shown.size(), 1u);
    EXPECT_TRUE(
        run.boxes.shown[0].prompt.contains(ClientError::DescriptionOf(numberOf(refusal.error))))
        << run.boxes.shown[0].prompt.toStdString();
    EXPECT_EQ(run.boxes.shown[0].title, "modMain!LogMsg");
    EXPECT_EQ(readFile(run.settings.LogFileName), before);

    run.main.LogMsg("derde", modMain::Information);
    EXPECT_EQ(readFile(run.settings.LogFileName), "eerste\r\nderde\r\n");
}

INSTANTIATE_TEST_SUITE_P(Calls, LogRefused,
                         testing::Combine(testing::ValuesIn(kAppendCalls),
                                          testing::ValuesIn(fulldisk::kRefusals)),
                         fulldisk::CaseName());

// On a really full disk a long line fits only in part: the part is taken back.
TEST(LogOnAFullDisk, ALineThatDoesNotFitLeavesNoHalfLine)
{
    FULLDISK_MOUNT_OR_SKIP(disk, 64);
    ClientRun run(disk.path());
    run.main.LogMsg("eerste", modMain::Information);
    ASSERT_TRUE(disk.fill());

    run.main.LogMsg(QString(6000, 'x'), modMain::Information);
    ASSERT_FALSE(run.boxes.shown.empty());
    EXPECT_TRUE(
        run.boxes.shown[0].prompt.contains(ClientError::DescriptionOf(ClientError::DiskFull)));
    // The short error report still fits where the line did not.
    const QByteArray log = readFile(run.settings.LogFileName);
    EXPECT_TRUE(log.startsWith("eerste\r\n\r\nFout     : 61\r\n")) << log.left(40).toStdString();
    EXPECT_FALSE(log.contains('x'));

    disk.release();
    run.main.LogMsg("derde", modMain::Information);
    EXPECT_EQ(readFile(run.settings.LogFileName), log + "derde\r\n");
}

class SettingsRefused : public testing::TestWithParam<fulldisk::Refusal>
{
};

// Whichever call of the save refuses, the user hears which file was not saved, the file keeps
// its bytes, and the next save of the settings goes through.
TEST_P(SettingsRefused, AreReportedAndTheOldFileStays)
{
    QTemporaryDir dir;
    ClientRun run(dir.path());
    ClientSettingsFile file(run.main, dir.filePath("registry.ini"));
    file.ReadIniFile();
    file.WriteIniFile();
    const QString ini = dir.filePath("kdxclient.ini");
    const QByteArray before = readFile(ini);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(run.boxes.shown.empty());

    run.settings.Username = "boerin";
    for (const fulldisk::Call &call : fulldisk::kWriteCalls) {
        SCOPED_TRACE(call.name);
        run.boxes.shown.clear();
        {
            fulldisk::RefuseCall refuse(call.kind, GetParam().error);
            file.WriteIniFile();
        }
        ASSERT_EQ(run.boxes.shown.size(), 1u);
        EXPECT_EQ(run.boxes.shown[0].title, "modMain!WriteIniFile");
        EXPECT_TRUE(run.boxes.shown[0].prompt.contains(ini))
            << run.boxes.shown[0].prompt.toStdString();
        EXPECT_EQ(readFile(ini), before);
        EXPECT_EQ(QDir(dir.path()).entryList({"kdxclient.ini*"}, QDir::Files | QDir::Hidden),
                  QStringList({"kdxclient.ini"}));
    }

    run.boxes.shown.clear();
    file.WriteIniFile();
    EXPECT_TRUE(run.boxes.shown.empty());
    EXPECT_TRUE(readFile(ini).contains("Username=boerin\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Errors, SettingsRefused, testing::ValuesIn(fulldisk::kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

class WatchFileRefused
    : public testing::TestWithParam<std::tuple<fulldisk::Call, fulldisk::Refusal>>
{
};

// Whichever call of the watch file's replacement refuses, the file keeps what it said, nothing
// half written is left beside it, the message is still logged and the run goes on unasked.
TEST_P(WatchFileRefused, KeepsTheOldFileAndTheRunGoesOn)
{
    const auto &[call, refusal] = GetParam();
    QTemporaryDir dir;
    ClientRun run(dir.path(), "COMM WATCH");
    const QString watch = dir.filePath("Log.txt");
    run.main.ShowMsg("eerste", 16, "Fout");
    const QByteArray before = readFile(watch);
    ASSERT_EQ(before, "KDXServer down\r\n");
    {
        // The log line goes first, with one call of each kind but the flush and the rename.
        const bool logged =
            call.kind != faults::FaultKind::Fsync && call.kind != faults::FaultKind::Rename;
        fulldisk::RefuseCall refuse(call.kind, refusal.error, logged ? 1 : 0);
        EXPECT_EQ(run.main.ShowMsg("tweede", 16, "Fout"), 0);
        EXPECT_GT(refuse.refused(), 0);
    }
    EXPECT_TRUE(run.boxes.shown.empty());
    EXPECT_EQ(readFile(watch), before);
    EXPECT_EQ(QDir(dir.path()).entryList({"Log.txt*"}, QDir::Files | QDir::Hidden),
              QStringList({"Log.txt"}));
    EXPECT_EQ(readFile(run.settings.LogFileName), "[ERROR] FTP: eerste\r\n[ERROR] FTP: tweede\r\n");

    ASSERT_TRUE(QFile::remove(watch));
    EXPECT_EQ(run.main.ShowMsg("derde", 16, "Fout"), 0);
    EXPECT_EQ(readFile(watch), before);
}

INSTANTIATE_TEST_SUITE_P(Calls, WatchFileRefused,
                         testing::Combine(testing::ValuesIn(fulldisk::kWriteCalls),
                                          testing::ValuesIn(fulldisk::kRefusals)),
                         fulldisk::CaseName());

} // namespace
