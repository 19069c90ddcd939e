// The task and message files of a session that the disk refuses: a request's message header,
// a rejected task file's move, a message's delivery to its owner.
#include "client/base/ClientError.h"
#include "client/session/clsActions.h"
#include "client/session/clsMessages.h"
#include "client/session/clsZip.h"

#include "tests/client/session/SessionHarness.h"
#include "tests/fixtures/ZipWriter.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>

using namespace sessiontest;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The error box with that title, or nothing.
std::optional<basetest::ScriptedBoxes::Box> boxTitled(const SessionRun &run, const QString &title)
{
    for (const auto &box : run.client.boxes.shown) {
        if (box.title == title)
            return box;
    }
    return std::nullopt;
}

class HeaderRefused : public testing::TestWithParam<fulldisk::Refusal>
{
};

// Whichever call of the header's save refuses, the user hears why, the request stays for the
// next session, no archive and no header are left, and the next session sends it.
TEST_P(HeaderRefused, TheRequestStaysAndTheNextSessionSendsIt)
{
    SessionRun run;
    clsZip zip{run.main, run.session};
    clsMessages messages{run.main, run.session, zip};
    ASSERT_TRUE(writeFile(run.path("Out/ok.txt"), "fine"));
    ASSERT_TRUE(
        writeFile(run.path("Task/r.put"), "to = kdx@example.nl\r\n[FILES]\r\nOut/ok.txt\r\n"));
    const auto before = fulldisk::snapshot(run.path("Task"));
    const QString reason = QString::fromLocal8Bit(std::strerror(GetParam().error));

    for (const fulldisk::Call &call : fulldisk::kWriteCalls) {
        SCOPED_TRACE(call.name);
        run.client.boxes.shown.clear();
        {
            fulldisk::RefuseCall refuse(call.kind, GetParam().error);
            messages.ProcessOutBox();
        }
        ASSERT_EQ(run.client.boxes.shown.size(), 1u);
        EXPECT_EQ(run.client.boxes.shown[0].title, "frmFeedback!ProcessOutBox");
        EXPECT_TRUE(run.client.boxes.shown[0].prompt.contains(reason))
            << run.client.boxes.shown[0].prompt.toStdString();
        EXPECT_EQ(fulldisk::snapshot(run.path("Task")), before);
        EXPECT_EQ(folderContents(run.path("Out")), QStringList({"ok.txt"}));
        EXPECT_EQ(folderContents(run.path("Temp")), QStringList());
    }

    run.client.boxes.shown.clear();
    messages.ProcessOutBox();
    EXPECT_TRUE(run.client.boxes.shown.empty());
    EXPECT_TRUE(QFileInfo::exists(run.path("Out/r.zip")));
    EXPECT_FALSE(QFileInfo::exists(run.path("Task/r.put")));
}

INSTANTIATE_TEST_SUITE_P(Errors, HeaderRefused, testing::ValuesIn(fulldisk::kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

using CallAndRefusal = std::tuple<fulldisk::Call, fulldisk::Refusal>;

class TaskMoveRefused : public testing::TestWithParam<CallAndRefusal>
{
};

// A task file without an owner is moved into the inbox's log folder. Whichever call of the move
// refuses (every one of its kind, the log's included): the box gives the disk's error, the task
// file stays whole where it was, no part of it lands in the log folder, and the next session
// moves it.
TEST_P(TaskMoveRefused, IsReportedAndTheTaskFileStaysForTheNextSession)
{
    const auto &[call, refusal] = GetParam();
    SessionRun run;
    const QByteArray task = "file = a.zip\r\nowner = CVSAT\r\n";
    ASSERT_TRUE(writeFile(run.path("Task/x.get"), task));
    const auto load = [&run] {
        clsActions list(run.main, run.session);
        list.setTaskDir(run.settings.TaskDir);
        list.LoadTasks();
    };
    {
        fulldisk::RefuseCall refuse(call.kind, refusal.error);
        load();
        EXPECT_GT(refuse.refused(), 0);
    }
    const auto box = boxTitled(run, "modMain!LogIncomingHeader(Task/x.get)");
    ASSERT_TRUE(box.has_value());
    EXPECT_TRUE(box->prompt.startsWith(
        "Fout #  " + QString::number(ClientError::FromErrno(refusal.error).Number)))
        << box->prompt.toStdString();
    EXPECT_EQ(readFile(run.path("Task/x.get")), task);
    EXPECT_EQ(fulldisk::snapshot(run.path("In")).keys(), QStringList());

    run.client.boxes.shown.clear();
    load();
    EXPECT_TRUE(run.client.boxes.shown.empty());
    EXPECT_EQ(folderContents(run.path("Task")), QStringList());
    // Under the next number of the run: the refused one was taken.
    const auto moved = fulldisk::snapshot(run.path("In"));
    EXPECT_EQ(moved.keys(), QStringList({"log/hd240305.1"}));
    EXPECT_EQ(moved.value("log/hd240305.1"), task);
}

INSTANTIATE_TEST_SUITE_P(Calls, TaskMoveRefused,
                         testing::Combine(testing::ValuesIn(fulldisk::kMoveCalls),
                                          testing::ValuesIn(fulldisk::kRefusals)),
                         fulldisk::CaseName());

// One message for the owner CVSAT (folder Sat) waiting in the inbox: its header, then r1.txt.
class WaitingMessage : public testing::TestWithParam<CallAndRefusal>
{
protected:
    SessionRun run;
    clsZip zip{run.main, run.session};
    clsMessages messages{run.main, run.session, zip};

    void SetUp() override
    {
        run.setRow(4, "CVSAT", "Sat", "replace");
        QString error;
        ASSERT_TRUE(
            ZipWriter::write(run.path("In/msg.zip"),
                             {{"header.txt", "[Message]\r\n[Files]\r\nr1.txt = CVSAT\r\n", {}},
                              {"r1.txt", "one", {}}},
                             &error))
            << error.toStdString();
    }

    // The next session delivers the message.
    void expectDeliveredNextTime()
    {
        run.client.boxes.shown.clear();
        messages.ProcessInBox();
        EXPECT_TRUE(run.client.boxes.shown.empty());
        EXPECT_EQ(fulldisk::snapshot(run.path("Sat")),
                  (QMap<QString, QByteArray>{{"r1.txt", "one"}}));
        EXPECT_FALSE(QFileInfo::exists(run.path("In/msg.zip")));
    }
};

class DeliveryRefused : public WaitingMessage
{
};

// A message whose delivery the disk refuses (every call of the kind, the log's and the header's
// included): the owner's file keeps its old bytes, the message stays in the inbox, the user hears
// the disk's error, and the next session delivers it.
TEST_P(DeliveryRefused, KeepsTheOwnersFileAndTheMessageForTheNextSession)
{
    const auto &[call, refusal] = GetParam();
    ASSERT_TRUE(writeFile(run.path("Sat/r1.txt"), "older"));
    const auto before = fulldisk::snapshot(run.path("Sat"));
    {
        // The message's own two entries unpack first, each with one call of every kind but the
        // flush; the refusal is for what the delivery writes.
        const int unpacking = call.kind == faults::FaultKind::Fsync ? 0 : 2;
        fulldisk::RefuseCall refuse(call.kind, refusal.error, unpacking);
        messages.ProcessInBox();
        EXPECT_GT(refuse.refused(), 0);
    }
    EXPECT_EQ(fulldisk::snapshot(run.path("Sat")), before);
    EXPECT_TRUE(QFileInfo::exists(run.path("In/msg.zip")));
    const QString description =
        ClientError::DescriptionOf(ClientError::FromErrno(refusal.error).Number);
    // Told by the header's move, or, where the refusal meets the log or the unpacking first,
    // by the log's own box.
    const bool told =
        std::any_of(run.client.boxes.shown.begin(), run.client.boxes.shown.end(),
                    [&](const auto &box) { return box.prompt.endsWith(description); });
    EXPECT_TRUE(told);
    // Where the log itself can still be written, it says what was not delivered.
    if (call.kind == faults::FaultKind::Fsync || call.kind == faults::FaultKind::Rename) {
        EXPECT_TRUE(run.logLines().contains("[ERROR] Error processing inbox (r1.txt could not be "
                                            "copied to Sat/: " +
                                            description + ")"))
            << run.logLines().join('\n').toStdString();
    }
    expectDeliveredNextTime();
}

INSTANTIATE_TEST_SUITE_P(Calls, DeliveryRefused,
                         testing::Combine(testing::ValuesIn(fulldisk::kWriteCalls),
                                          testing::ValuesIn(fulldisk::kRefusals)),
                         fulldisk::CaseName());

class UnpackingRefused : public WaitingMessage
{
};

// The disk refuses to unpack the message's header or its file: the log gives the disk's reason,
// nothing reaches the owner, the message stays in the inbox and the next session delivers it.
TEST_P(UnpackingRefused, IsLoggedWithTheDisksReasonAndTheMessageWaits)
{
    const auto &[call, refusal] = GetParam();
    // Only error lines go into the log, so that the unpacking makes the first calls.
    run.settings.LogErrorsOnly = true;
    const QString reason = QString::fromLocal8Bit(std::strerror(refusal.error));
    const struct
    {
        int entry; // which entry's call is refused
        QString line;
    } entries[] = {
        {0, "[ERROR] Error processing inbox (In/msg.zip: header.txt: " + reason + ")"},
        {1, "[ERROR] In/msg.zip could not be delivered completely, file kept (r1.txt: " + reason +
                ")"},
    };
    for (const auto &e : entries) {
        SCOPED_TRACE(e.entry);
        {
            fulldisk::RefuseCall refuse(call.kind, refusal.error, e.entry, 1);
            messages.ProcessInBox();
            EXPECT_EQ(refuse.refused(), 1);
        }
        EXPECT_TRUE(run.logLines().contains(e.line)) << run.logLines().join('\n').toStdString();
        EXPECT_TRUE(QFileInfo::exists(run.path("In/msg.zip")));
        EXPECT_EQ(folderContents(run.path("Sat")), QStringList());
    }
    expectDeliveredNextTime();
}

INSTANTIATE_TEST_SUITE_P(Calls, UnpackingRefused,
                         testing::Combine(testing::ValuesIn(fulldisk::kUnflushedWriteCalls),
                                          testing::ValuesIn(fulldisk::kRefusals)),
                         fulldisk::CaseName());

} // namespace
