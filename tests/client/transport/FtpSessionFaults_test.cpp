// The blocking FTP session against the scripted server: hostile names, odd replies, silence.
#include "tests/client/transport/FtpSessionRecorder.h"

#include "tests/support/Canary.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using testsupport::PeerProcess;
using testsupport::readFile;

namespace {

class FtpSessionFaults : public testing::Test
{
protected:
    PeerProcess server;
    FtpSessionRecorder rec;
    clsFTP &ftp = rec.ftp;

    void start(const char *scenario)
    {
        ASSERT_TRUE(
            server.start(PeerProcess::script("ftp_faults.py"), {QString::fromLatin1(scenario)}))
            << server.error().toStdString();
        ASSERT_TRUE(rec.logIn(server.port(), "user", canary::kFtpPassword)) << rec.transcript();
        rec.clear();
    }

    QStringList commandsSeen()
    {
        QStringList seen;
        for (const QString &line : server.lines()) {
            if (line.startsWith("CMD "))
                seen << line.mid(4);
        }
        return seen;
    }
};

} // namespace

TEST_F(FtpSessionFaults, RefusesRemoteNamesThatAreNoPlainFileName)
{
    start("hostile-names");
    QTemporaryDir scratch;
    const QString folder = scratch.filePath("in");
    ASSERT_TRUE(QDir().mkpath(folder));
    ftp.setLocalDir(folder);
    ASSERT_TRUE(ftp.DirectoryList("")) << rec.transcript();
    ASSERT_EQ(ftp.DirectoryFiles().count(), 5);

    for (const clsFTPFile &entry : ftp.DirectoryFiles()) {
        rec.clear();
        const bool plain = entry.FileName() == "ok.bin";
        EXPECT_EQ(ftp.FileDownload(entry, QString(), true), plain)
            << entry.FileName().toStdString();
        EXPECT_EQ(rec.stepTexts().value(1),
                  "Complete 15 " + entry.FileName() + (plain ? " 1" : " 0"));
        if (!plain) {
            ASSERT_EQ(rec.errors.size(), 1u);
            EXPECT_EQ(rec.errors[0].first, 15);
            EXPECT_EQ(rec.errors[0].second.number, 52);
            EXPECT_EQ(rec.errors[0].second.procedure, "clsFTP.FileDownload");
            EXPECT_TRUE(rec.errors[0].second.description.endsWith(": " + entry.FileName()));
        }
    }
    // A name given by the caller must stay inside the local folder as well.
    const clsFTPFile &ok = *ftp.DirectoryFiles().find("ok.bin");
    for (const QString &name :
         {QString("../escape.bin"), ftp.LocalDir() + "../escape.bin", QString("/tmp/escape.bin")}) {
        EXPECT_FALSE(ftp.FileDownload(ok, name, true)) << name.toStdString();
    }

    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"ok.bin"});
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"in"});
    EXPECT_EQ(commandsSeen().filter("RETR"), QStringList{"RETR ok.bin"});
}

TEST_F(FtpSessionFaults, AsksForTheFolderWhenTheServerDoesNotQuoteIt)
{
    start("plain");
    ASSERT_TRUE(ftp.SetCurrentDirectory("/data")) << rec.transcript();
    EXPECT_EQ(rec.commandsSent(), QStringList({"CWD /data", "PWD"}));
    EXPECT_EQ(ftp.CurrentDirectory(), "/home/ftp/");
}

// Nothing after the log-in is answered: every wait must still end, the quit within its bound.
TEST_F(FtpSessionFaults, EndsEveryWaitOnASilentServer)
{
    start("silent");
    QTimer::singleShot(300, &ftp, [this] { ftp.Abort(false); });
    EXPECT_FALSE(ftp.GetCurrentDirectory());
    EXPECT_EQ(rec.messages.back(), std::make_pair(QString("Actie geannuleerd door gebruiker."), 0));
    EXPECT_EQ(rec.stepTexts(), QStringList({"Start 13 ", "Complete 13  0"}));

    // The reply time-out ends the wait but leaves the command open, so the next is refused.
    ftp.setTimeOut(1);
    rec.clear();
    EXPECT_FALSE(ftp.FileDelete("gone.txt"));
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_EQ(rec.errors[0].second.number, 10060);
    // Refused at once: no reply time-out (10060) comes before the refusal.
    rec.clear();
    EXPECT_FALSE(ftp.FileRename("a.txt", "b.txt"));
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_EQ(rec.errors[0].second.number, 16007);
    EXPECT_EQ(rec.stepTexts().value(1), "Complete 10 a.txt 0");

    rec.clear();
    ftp.Abort(true);
    EXPECT_TRUE(rec.messages.empty());
    // The quit is never answered: its bound ends the wait, which ran events until then.
    EXPECT_EQ(ftp.QuitWait(), 10000);
    rec.clear();
    ftp.setTimeOut(60);
    ftp.setQuitWait(300);
    std::vector<QString> order;
    QObject::connect(&ftp, &clsFTP::Start, &ftp,
                     [&](int action) { order.push_back("start " + QString::number(action)); });
    QTimer::singleShot(0, &ftp, [&] {
        order.push_back(ftp.Busy() ? QStringLiteral("busy in the wait")
                                   : QStringLiteral("idle in the wait"));
    });
    ftp.Disconnect();
    order.push_back(QStringLiteral("returned"));
    EXPECT_EQ(order, std::vector<QString>({"start 19", "busy in the wait", "returned"}));
    EXPECT_EQ(rec.stepTexts(), QStringList({"Start 19 127.0.0.1"}));
    EXPECT_TRUE(server.waitForLine("CMD QUIT", 10000).has_value());
}
