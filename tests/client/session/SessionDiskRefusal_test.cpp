// Whole sessions against pyftpdlib on 127.0.0.1 while the disk refuses what they write: the
// downloads, the outgoing archives and the unpacking at the window's unload. Every session that
// met the refusal is followed by the next one, with room on the disk again.
#include "client/base/ClientError.h"
#include "client/transport/clsFTP.h"

#include "tests/client/session/FeedbackHarness.h"
#include "tests/fixtures/SampleFiles.h"
#include "tests/fixtures/TaskFileWriter.h"
#include "tests/fixtures/ZipWriter.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace feedbacktest;
using sessiontest::folderContents;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

QString joined(const QStringList &lines)
{
    return lines.join('\n');
}

class DiskSession : public testing::Test, public SessionFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(startServer()) << server.error().toStdString(); }

    void makeRemote(const QString &relative, const QByteArray &bytes)
    {
        ASSERT_TRUE(SampleFiles::make(remote(relative), bytes, kServerTime));
    }
    void makeRemoteZip(const QString &relative, const QList<ZipWriter::Entry> &entries)
    {
        QDir().mkpath(QFileInfo(remote(relative)).path());
        QString error;
        ASSERT_TRUE(ZipWriter::write(remote(relative), entries, &error)) << error.toStdString();
    }
    // The radar files that a fetch of the main program asks for.
    void askForRadar()
    {
        ASSERT_FALSE(TaskFileWriter(path("Task"))
                         .AddFile(2, "nl*.zip", QDateTime::currentDateTime())
                         .isEmpty());
    }
    // Runs a session to its end; the lines it logged.
    QStringList session()
    {
        nextSession();
        const qsizetype first = logLines().size();
        EXPECT_TRUE(runToEnd());
        return logLines().mid(first);
    }
    // The entries of the summary of failed files among the lines.
    static QStringList summary(const QStringList &lines)
    {
        const qsizetype at = lines.indexOf("Samenvatting mislukte bestanden:");
        return at < 0 ? QStringList() : lines.mid(at + 1);
    }
    static QString downloadEntry(int number)
    {
        return QString::number(number) + " CVRADARNL: NL*.ZIP (corvell) " +
               clsFTP::SessionStateName(clsFTP::ActionFileDownload);
    }
    const QByteArray nl1 = SampleFiles::noise(30000, 1);
    const QByteArray nl2 = SampleFiles::noise(20000, 2);
};

class DownloadRefused
    : public DiskSession,
      public testing::WithParamInterface<std::tuple<fulldisk::Call, fulldisk::Refusal>>
{
protected:
    // Large enough that the server is still sending when the client gives a file up.
    const QByteArray large1 = SampleFiles::noise(8 << 20, 1);
    const QByteArray large2 = SampleFiles::noise(6 << 20, 2);
};

// The first write call of a download refused: the session books that file under the disk's
// error number, fetches the other one and sends the outbox; the copy that was there stays, no
// part of the refused file takes a name in the main program's inbox, and the next session
// fetches it.
TEST_P(DownloadRefused, BooksTheFileGoesOnAndTheNextSessionFetchesIt)
{
    const auto &[call, refusal] = GetParam();
    // Information lines stay out of the log, so that the download makes the first such call.
    run.settings.LogErrorsOnly = true;
    makeRemote("CVRADARNL/nl1.zip", large1);
    makeRemote("CVRADARNL/nl2.zip", large2);
    const QByteArray older = "last week's radar";
    ASSERT_TRUE(SampleFiles::make(path("TrvInBox/nl1.zip"), older, kServerTime.addDays(-7)));
    askForRadar();
    ASSERT_TRUE(writeFile(path("Out/request.zip"), "outgoing"));

    QStringList lines;
    {
        fulldisk::RefuseCall refuse(call.kind, refusal.error, 0, 1);
        lines = session();
        ASSERT_EQ(refuse.refused(), 1);
    }
    const int number = ClientError::FromErrno(refusal.error).Number;
    EXPECT_EQ(summary(lines), QStringList({downloadEntry(number)})) << joined(lines).toStdString();
    EXPECT_FALSE(lines.filter("[ERROR] FTP: ").filter(ClientError::DescriptionOf(number)).isEmpty())
        << joined(lines).toStdString();
    // One of the two arrived whole; the other is as it was.
    const QByteArray first = readFile(path("TrvInBox/nl1.zip"));
    const bool secondArrived = QFileInfo::exists(path("TrvInBox/nl2.zip"));
    EXPECT_EQ(first, secondArrived ? older : large1);
    if (secondArrived) {
        EXPECT_EQ(readFile(path("TrvInBox/nl2.zip")), large2);
    }
    // A part is kept to be resumed only after a full disk, and only what came from the server.
    const QStringList inbox = folderContents(path("TrvInBox"));
    for (const QString &part : inbox.filter(QRegularExpression("^\\."))) {
        EXPECT_EQ(refusal.error, ENOSPC) << part.toStdString();
        EXPECT_TRUE((part.startsWith(".nl1") ? large1 : large2)
                        .startsWith(readFile(path("TrvInBox/" + part))));
    }
    EXPECT_EQ(inbox.filter(QRegularExpression("^[^.]")).size(), secondArrived ? 2 : 1);
    EXPECT_EQ(folderContents(remote("upload")).size(), 1);
    EXPECT_TRUE(run.client.boxes.shown.empty());

    askForRadar();
    lines = session();
    EXPECT_TRUE(summary(lines).isEmpty()) << joined(lines).toStdString();
    EXPECT_EQ(folderContents(path("TrvInBox")), QStringList({"nl1.zip", "nl2.zip"}));
    EXPECT_EQ(readFile(path("TrvInBox/nl1.zip")), large1);
    EXPECT_EQ(readFile(path("TrvInBox/nl2.zip")), large2);
    EXPECT_EQ(folderContents(path("Task")), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Calls, DownloadRefused,
                         testing::Combine(testing::ValuesIn(fulldisk::kWriteCalls),
                                          testing::ValuesIn(fulldisk::kRefusals)),
                         fulldisk::CaseName());

// ---- a really full disk, where the machine lets the test mount one

TEST_F(DiskSession, AFullInBoxGetsNoHalfFileAndTheNextSessionFetchesEverything)
{
    FULLDISK_MOUNT_OR_SKIP(disk, 256);
    run.settings.DefaultPath[25].Folder = disk.path() + "/";
    makeRemote("CVRADARNL/nl1.zip", nl1);
    makeRemote("CVRADARNL/nl2.zip", nl2);
    askForRadar();
    ASSERT_TRUE(disk.fill());
    const auto before = fulldisk::snapshot(disk.path());

    QStringList lines = session();

    EXPECT_EQ(summary(lines), QStringList({downloadEntry(ClientError::DiskFull),
                                           downloadEntry(ClientError::DiskFull)}))
        << joined(lines).toStdString();
    EXPECT_TRUE(lines.contains("[ERROR] FTP: Schijf vol")) << joined(lines).toStdString();
    EXPECT_EQ(fulldisk::snapshot(disk.path()), before);

    disk.release();
    askForRadar();
    lines = session();

    EXPECT_TRUE(summary(lines).isEmpty()) << joined(lines).toStdString();
    EXPECT_EQ(fulldisk::snapshot(disk.path()),
              (QMap<QString, QByteArray>{{"nl1.zip", nl1}, {"nl2.zip", nl2}}));
}

// Both roads of unpacking meet the full folder of the main program's inbox: the owner archive
// and the message stay in the client's inbox, and the next session delivers both.
TEST_F(DiskSession, UnpackingIntoAFullFolderKeepsTheArchivesForTheNextSession)
{
    FULLDISK_MOUNT_OR_SKIP(disk, 256);
    const QString trvInBox = disk.path() + "/";
    run.settings.DefaultPath[25].Folder = trvInBox;
    const QByteArray picture = SampleFiles::noise(20000, 3);
    const QByteArray text = SampleFiles::noise(10000, 4);
    makeRemoteZip("CVSAT/sat.zip", {{"sat1.jpg", picture, {}}});
    makeRemoteZip("msg.zip", {{"header.txt", "[Message]\r\n[Files]\r\nr1.txt = Corvell\r\n", {}},
                              {"r1.txt", text, {}}});
    const QByteArray task = "owner = CVSAT\r\ndescription = Corvell\r\nunzip = True\r\n"
                            "file = *.zip\r\n";
    ASSERT_TRUE(writeFile(path("Task/sat.get"), task));
    ASSERT_TRUE(disk.fill());
    const auto before = fulldisk::snapshot(disk.path());

    QStringList lines = session();

    EXPECT_TRUE(
        // The zip layer ends the extraction at the refused write, rather than skipping the file.
        inOrder(lines, {"[ERROR] In/CORVELL/sat.zip could not be unpacked, file kept",
                        "[ERROR] Error processing inbox (r1.txt could not be copied to " +
                            trvInBox + ": Schijf vol)",
                        "[ERROR] In/msg.zip could not be delivered completely, file kept"}));
    EXPECT_EQ(fulldisk::snapshot(disk.path()), before);
    EXPECT_TRUE(QFileInfo::exists(path("In/CORVELL/sat.zip")));
    EXPECT_TRUE(QFileInfo::exists(path("In/msg.zip")));

    disk.release();
    ASSERT_TRUE(writeFile(path("Task/sat.get"), task));
    lines = session();

    EXPECT_TRUE(lines.filter("[ERROR]").isEmpty()) << joined(lines).toStdString();
    EXPECT_EQ(fulldisk::snapshot(disk.path()),
              (QMap<QString, QByteArray>{{"r1.txt", text}, {"sat1.jpg", picture}}));
    EXPECT_EQ(folderContents(path("In/CORVELL")), QStringList());
    EXPECT_FALSE(QFileInfo::exists(path("In/msg.zip")));
}

// A full out box: the request is not packed and stays, nothing half written is left there, the
// user hears that the disk is full, and the next session sends the message.
TEST_F(DiskSession, AMessageThatCannotBePackedWaitsAndTheNextSessionSendsIt)
{
    FULLDISK_MOUNT_OR_SKIP(disk, 256);
    const QString outbox = disk.filePath("Out");
    run.settings.OutDir = outbox + "/";
    ASSERT_TRUE(writeFile(disk.filePath("Out/data/vraag.txt"), SampleFiles::noise(5000, 5)));
    const QByteArray request = "TO = kdx@example.nl\r\n[Files]\r\n" +
                               disk.filePath("Out/data/vraag.txt").toUtf8() + "\r\n";
    ASSERT_TRUE(writeFile(path("Task/vraag.put"), request));
    ASSERT_TRUE(disk.fill());
    const auto before = fulldisk::snapshot(disk.path());

    const QStringList lines = session();

    EXPECT_TRUE(lines.contains("[ERROR] Put file: Task/vraag.put could not be packed into " +
                               outbox + "/vraag.zip, file kept"))
        << joined(lines).toStdString();
    ASSERT_EQ(run.client.boxes.shown.size(), 1u);
    EXPECT_EQ(run.client.boxes.shown[0].title, "modMain!LogOutgoingHeader(Temp/header.txt)");
    EXPECT_TRUE(run.client.boxes.shown[0].prompt.startsWith("Fout #  61 werd gegenereerd door"))
        << run.client.boxes.shown[0].prompt.toStdString();
    EXPECT_EQ(fulldisk::snapshot(disk.path()), before);
    EXPECT_EQ(readFile(path("Task/vraag.put")), request);
    EXPECT_EQ(folderContents(remote("upload")), QStringList());

    disk.release();
    run.client.boxes.shown.clear();
    session();

    EXPECT_TRUE(run.client.boxes.shown.empty());
    EXPECT_FALSE(QFileInfo::exists(path("Task/vraag.put")));
    ASSERT_EQ(folderContents(remote("upload")).size(), 1);
    EXPECT_TRUE(folderContents(outbox).filter(".zip").isEmpty());
}

} // namespace
