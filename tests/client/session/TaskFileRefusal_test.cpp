// A request whose message header the disk refuses.
#include "client/session/clsMessages.h"
#include "client/session/clsZip.h"

#include "tests/client/session/SessionHarness.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>

using namespace sessiontest;
using testsupport::writeFile;

namespace {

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

} // namespace
