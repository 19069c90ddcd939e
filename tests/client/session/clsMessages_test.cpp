// Request files packed into message archives, and owner and message archives of the inbox
// delivered to the owners' folders.
#include "client/session/clsMessages.h"
#include "client/session/clsZip.h"

#include "tests/client/session/SessionHarness.h"
#include "tests/fixtures/SampleFiles.h"
#include "tests/fixtures/UnzipProgram.h"
#include "tests/fixtures/ZipWriter.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace sessiontest;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Joins a session run, the zip helper and the message handler under test. The framework builds a
// new fixture for each test, so the recorded counter texts start empty.
class MessagesTest : public testing::Test
{
protected:
    // Must stay the first member: members are built in order of declaration, and zip and messages
    // are both constructed from run. For the same reason zip comes before messages.
    SessionRun run;
    clsZip zip{run.main, run.session};
    clsMessages messages{run.main, run.session, zip};
    // The progress texts in the order in which they were reported.
    QStringList counter;

    void SetUp() override
    {
        // Capturing this is sound because messages is a member and does not outlive the fixture.
        messages.setFileCounter([this](const QString &text) { counter << text; });
    }

    QString path(const QString &relative) const { return run.path(relative); }

    // Creates the parent folder first, so a test can name an inbox folder that does not exist yet.
    // A failed assertion here ends only this helper: the test is marked as failed but runs on.
    void makeArchive(const QString &relative, const QList<ZipWriter::Entry> &entries)
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QString error;
        ASSERT_TRUE(ZipWriter::write(path(relative), entries, &error)) << error.toStdString();
    }

    // Keeps the log order and drops other lines, such as the zipfile counts, so tests can compare
    // the errors as a complete list.
    QStringList errorLines() const { return run.logLines().filter("[ERROR] "); }
};

} // namespace

// ---- out box

TEST_F(MessagesTest, ARequestBecomesAnArchiveWithItsHeader)
{
    ASSERT_TRUE(writeFile(path("Out/data/r1.txt"), "first"));
    ASSERT_TRUE(writeFile(path("Out/data/r2.txt"), "second"));
    ASSERT_TRUE(writeFile(path("Out/x.txt"), "x"));
    // The request exercises the reading rules. Keys ignore case, both recipients are kept in
    // order, and the later subject replaces a=b. A line without an equals sign before the section
    // is ignored, as is the empty line between the files. The pattern with backslashes expands to
    // r1.txt and r2.txt, which both get ABC. The reference with two equals signs still attaches
    // x.txt but loses its owner.
    ASSERT_TRUE(writeFile(path("Task/abc.put"), "TO = kdx@example.nl\r\n"
                                                "Subject = a=b\r\n"
                                                "to = desk@example.nl\r\n"
                                                "SUBJECT = Weekly report\r\n"
                                                "ignored\r\n"
                                                "[Files]\r\n"
                                                "Out\\data\\r*.txt = ABC\r\n"
                                                "\r\n"
                                                "Out/x.txt = A = B\r\n"));
    // Covers an upper-case extension, a lower-case section name and a file without an owner.
    ASSERT_TRUE(
        writeFile(path("Task/second.PUT"), "to = kdx@example.nl\r\n[files]\r\nOut/x.txt\r\n"));

    messages.ProcessOutBox();

    // Name is the request's file name without extension, and the files are listed without their
    // folders, since the archive stores them that way.
    const QString header = "[Message]\r\n"
                           "Name = abc\r\n"
                           "To = kdx@example.nl\r\n"
                           "To = desk@example.nl\r\n"
                           "From = bob@example.nl\r\n"
                           "Subject = Weekly report\r\n"
                           "Protocol = 2.1.4\r\n"
                           "Date = 2024-03-05 14:03:07\r\n"
                           "\r\n"
                           "[Files]\r\n"
                           "r1.txt = ABC\r\n"
                           "r2.txt = ABC\r\n"
                           "x.txt\r\n";
    // The header that went into abc.zip is also kept in the log folder.
    EXPECT_EQ(basetest::readText(path("Out/log/hd240305.0")), header);
    // The attachments are copied, not moved: data and x.txt are still there beside the two
    // archives.
    EXPECT_EQ(folderContents(path("Out")),
              QStringList({"abc.zip", "data", "log", "second.zip", "x.txt"}));
    EXPECT_EQ(folderContents(path("Task")), QStringList());
    // The header is first written to the work folder, so nothing may be left there once it is
    // packed.
    EXPECT_EQ(folderContents(path("Temp")), QStringList());
    // One text per request, not per attachment. Unlike the inbox, the out box does not end with an
    // empty text.
    EXPECT_EQ(counter, QStringList({"Bestand 1 van 2", "Bestand 2 van 2"}));
    EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join('\n').toStdString();
    EXPECT_EQ(run.session.FailedFiles, QStringList({""}));
    EXPECT_EQ(run.session.RunningAction, nullptr);

    // A separate unzip program reads the archive, so a mistake shared by the program's own packing
    // and unpacking would still show. Here -l lists the names, -t checks the stored data and -p
    // prints one entry.
    const UnzipProgram listed = UnzipProgram::run({"-l", path("Out/abc.zip")});
    ASSERT_EQ(listed.exitCode, 0) << listed.output.toStdString();
    // The space in front matters: a name stored with its folder, such as data/r1.txt, would not
    // match.
    for (const char *name : {" r1.txt", " r2.txt", " x.txt", " header.txt"})
        EXPECT_TRUE(listed.output.contains(QLatin1String(name))) << listed.output.toStdString();
    EXPECT_EQ(UnzipProgram::run({"-t", path("Out/abc.zip")}).exitCode, 0);
    EXPECT_EQ(UnzipProgram::run({"-p", path("Out/abc.zip"), "header.txt"}).output, header);
}

struct RequestCase
{
    const char *name;
    const char *request;
    // The complete list of error lines in log order, not a selection.
    std::vector<const char *> errors;
    const char *failed; // the failed-files entry
};

// MessagesTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class RequestRefusal : public MessagesTest, public testing::WithParamInterface<RequestCase>
{
};

// A refused request leaves no archive and is gone from the task folder, but its text survives
// unchanged in the log folder.
TEST_P(RequestRefusal, IsSavedAndBooked)
{
    // This file exists so that the first two cases are refused for their own reason and not for a
    // missing attachment.
    ASSERT_TRUE(writeFile(path("Out/ok.txt"), "fine"));
    ASSERT_TRUE(writeFile(path("Task/r.put"), GetParam().request));

    messages.ProcessOutBox();

    QStringList errors;
    for (const char *line : GetParam().errors)
        errors << QString::fromUtf8(line);
    EXPECT_EQ(errorLines(), errors);
    // A refusal is booked once, even when it took three error lines to get there.
    EXPECT_EQ(run.session.FailedFiles, QStringList({"", GetParam().failed}));
    EXPECT_FALSE(QFileInfo::exists(path("Out/r.zip")));
    EXPECT_FALSE(QFileInfo::exists(path("Task/r.put")));
    EXPECT_EQ(readFile(path("Out/log/hd240305.0")), GetParam().request);
}

// A file named before any [FILES] line does not count as an attachment. In the last case a plain
// name and a pattern without matches are each reported and skipped, and the request is refused
// only because nothing is left to send.
const RequestCase requestCases[] = {
    {"no_recipient",
     "subject = x\r\n[FILES]\r\nOut/ok.txt\r\n",
     {"[ERROR] Put file: Task/r.put has no recipient, file saved as Out/log/hd240305.0"},
     "Putfile Task/r.put heeft geen geadresseerde"},
    {"no_files_section",
     "to = kdx@example.nl\r\nOut/ok.txt\r\n",
     {"[ERROR] Put file: Task/r.put has no (valid) attachments, file saved as "
      "Out/log/hd240305.0"},
     "Putfile Task/r.put heeft geen gekoppelde bestanden"},
    {"only_missing_files",
     "to = kdx@example.nl\r\n[FILES]\r\nOut/missing.txt\r\nDocs/r*.txt\r\n",
     {"[ERROR] Put file Task/r.put references file Out/missing.txt which does not exist, file "
      "skipped",
      "[ERROR] Put file Task/r.put references file Docs/r*.txt which does not exist, file "
      "skipped",
      "[ERROR] Put file: Task/r.put has no (valid) attachments, file saved as "
      "Out/log/hd240305.0"},
     "Putfile Task/r.put heeft geen gekoppelde bestanden"},
};
INSTANTIATE_TEST_SUITE_P(Requests, RequestRefusal, testing::ValuesIn(requestCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A reference names its files wherever they are: relative to the working folder, or absolute.
struct ReferenceCase
{
    const char *name;
    // A fixed table cannot hold the absolute path, which is known only once the run has its
    // folder.
    const char *line; // HOME stands for an absolute folder outside the program's own
    std::vector<const char *> listed; // under "[Files]"
};

class AttachmentReference : public MessagesTest, public testing::WithParamInterface<ReferenceCase>
{
};

// The expected archive is derived from the listed lines: their names plus header.txt must be
// exactly its entries, and each entry must have the content of the file it came from.
TEST_P(AttachmentReference, AttachesTheFilesItNames)
{
    const QString home = path("Home");
    ASSERT_TRUE(writeFile(home + "/data/r1.txt", "first"));
    ASSERT_TRUE(writeFile(home + "/data/r2.txt", "second"));
    // Lies beside the wanted files but does not match r*.txt. Attaching it would show up as an
    // extra entry.
    ASSERT_TRUE(writeFile(home + "/data/other.csv", "not asked for"));
    ASSERT_TRUE(writeFile(path("Docs/notes.txt"), "notes"));
    // The archive must hold the content behind the link under the link's own name, so linked.txt
    // is expected to read "first".
    ASSERT_TRUE(QFile::link(home + "/data/r1.txt", path("Out/linked.txt")));
    const QString line = QString::fromUtf8(GetParam().line).replace("HOME", home);
    ASSERT_TRUE(writeFile(path("Task/r.put"),
                          "to = kdx@example.nl\r\n[FILES]\r\n" + line.toUtf8() + "\r\n"));

    messages.ProcessOutBox();

    EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join('\n').toStdString();
    EXPECT_EQ(run.session.FailedFiles, QStringList({""}));
    EXPECT_FALSE(QFileInfo::exists(path("Task/r.put")));
    const auto entries = unzipped(path("Out/r.zip"));
    // Stops here when the archive could not be read, because the lines below dereference the
    // result.
    ASSERT_TRUE(entries);
    const QString header = entries->value("header.txt");
    QStringList listed;
    QStringList names{"header.txt"};
    for (const char *entry : GetParam().listed) {
        listed << QString::fromUtf8(entry);
        // Takes the part before the separator: "r1.txt = ABC" gives r1.txt, and a line without an
        // owner, such as notes.txt, is taken whole.
        names << listed.last().section(" = ", 0, 0);
    }
    // Comparing the end of the header fixes the file lines, their order and that nothing follows
    // them, without repeating the fields above.
    EXPECT_TRUE(header.endsWith("\r\n[Files]\r\n" + listed.join("\r\n") + "\r\n"))
        << header.toStdString();
    // The entries come back in key order, while the names were gathered in listing order with
    // header.txt first.
    names.sort();
    EXPECT_EQ(entries->keys(), names);
    const QMap<QString, QString> contents{
        {"notes.txt", "notes"}, {"r1.txt", "first"}, {"r2.txt", "second"}, {"linked.txt", "first"}};
    for (const QString &name : names) {
        if (name != "header.txt")
            EXPECT_EQ(entries->value(name), contents.value(name)) << name.toStdString();
    }
}

// The owner after the equals sign goes into the header as written, but the folder is dropped for
// absolute paths and for paths through a parent folder alike.
const ReferenceCase referenceCases[] = {
    {"relative_to_the_working_folder", "Docs/notes.txt", {"notes.txt"}},
    {"absolute_folder_with_a_pattern",
     "HOME\\data\\r*.txt = ABC",
     {"r1.txt = ABC", "r2.txt = ABC"}},
    {"through_a_parent_folder", "Out/../Docs/notes.txt = CVSAT", {"notes.txt = CVSAT"}},
    {"a_link_to_a_file_elsewhere", "Out/linked.txt", {"linked.txt"}},
};
INSTANTIATE_TEST_SUITE_P(References, AttachmentReference, testing::ValuesIn(referenceCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A message that its session could not send waits in the out box; a later request of the same
// name is a message of its own, and the waiting one stays as it was.
TEST_F(MessagesTest, ARequestNamedLikeAWaitingMessageBecomesAMessageOfItsOwn)
{
    ASSERT_TRUE(writeFile(path("Out/data/eerste.txt"), "eerste"));
    ASSERT_TRUE(writeFile(path("Task/vraag.put"), "TO = kdx@example.nl\r\nSubject = Eerste\r\n"
                                                  "[Files]\r\nOut/data/eerste.txt\r\n"));
    messages.ProcessOutBox();
    const QByteArray waiting = readFile(path("Out/vraag.zip"));
    // Without this check, two failed reads would compare as equal further down.
    ASSERT_FALSE(waiting.isEmpty());

    ASSERT_TRUE(writeFile(path("Out/data/tweede.txt"), "tweede"));
    // Another subject and another attachment, so the two messages can be told apart by their
    // content.
    ASSERT_TRUE(writeFile(path("Task/vraag.put"), "TO = kdx@example.nl\r\nSubject = Tweede\r\n"
                                                  "[Files]\r\nOut/data/tweede.txt\r\n"));
    messages.ProcessOutBox();

    EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join('\n').toStdString();
    EXPECT_EQ(readFile(path("Out/vraag.zip")), waiting);
    // The test does not prescribe the name of the second archive, only that there are two; it
    // picks the one that is not vraag.zip.
    const QStringList archives = folderContents(path("Out")).filter(".zip");
    ASSERT_EQ(archives.size(), 2) << archives.join(' ').toStdString();
    const QString second = archives[0] == "vraag.zip" ? archives[1] : archives[0];
    const auto entries = unzipped(path("Out/" + second));
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->keys(), QStringList({"header.txt", "tweede.txt"}));
    EXPECT_EQ(entries->value("tweede.txt"), "tweede");
    const QString header = entries->value("header.txt");
    // Only the archive's file name changes to avoid the clash. Inside, the message is still called
    // vraag, after its request.
    EXPECT_TRUE(header.startsWith("[Message]\r\nName = vraag\r\n")) << header.toStdString();
    EXPECT_TRUE(header.contains("\r\nSubject = Tweede\r\n")) << header.toStdString();
    EXPECT_TRUE(header.endsWith("\r\n[Files]\r\ntweede.txt\r\n")) << header.toStdString();
    EXPECT_EQ(folderContents(path("Task")), QStringList());
}

TEST_F(MessagesTest, ARequestWhoseArchiveCannotBeWrittenStays)
{
    // The longest name a file may have: the archive may take it, the file it is written through
    // first may not.
    const QString name = QString(251, 'r');
    ASSERT_TRUE(writeFile(path("Out/ok.txt"), "fine"));
    ASSERT_TRUE(writeFile(path("Task/" + name + ".put"),
                          "to = kdx@example.nl\r\n[FILES]\r\nOut/ok.txt\r\n"));

    messages.ProcessOutBox();

    // Unlike a refused request, this one has nothing wrong with it, so it stays in the task folder
    // and is not moved to the log folder.
    EXPECT_TRUE(QFileInfo::exists(path("Task/" + name + ".put")));
    EXPECT_TRUE(errorLines().contains("[ERROR] Put file: Task/" + name +
                                      ".put could not be packed into Out/" + name +
                                      ".zip, file kept"))
        << errorLines().join('\n').toStdString();
    EXPECT_TRUE(folderContents(path("Out")).filter(".zip").isEmpty());
    // The header never stays behind in the work folder.
    EXPECT_EQ(folderContents(path("Temp")), QStringList());
}

// ---- inbox

TEST_F(MessagesTest, OwnerArchivesAreUnpackedIntoTheOwnersFolderAndDeleted)
{
    // The row says CVSAT while the inbox folder below is cvsat: the folder is found without regard
    // to case.
    run.setRow(2, "CVSAT", "Sat", "replace");
    run.setRow(25, "Corvell", "TrvInBox", "replace");
    makeArchive("In/cvsat/a.zip", {{"sat1.jpg", "one", {}}});
    makeArchive("In/cvsat/b.zip", {{"sat2.jpg", SampleFiles::noise(20000, 1), {}}});
    QByteArray broken = readFile(path("In/cvsat/b.zip"));
    // A zip keeps its directory at the end, so half a file still starts like an archive but cannot
    // be read as one.
    broken.truncate(broken.size() / 2);
    ASSERT_TRUE(writeFile(path("In/cvsat/b.zip"), broken));
    // One entry lies in a folder and one points above the target. The first is delivered without
    // its folder as sat3.jpg; the second is skipped without stopping the rest.
    makeArchive("In/cvsat/c.zip", {{"dir/sat3.jpg", "three", {}}, {"../up.jpg", "up", {}}});

    messages.ProcessInBox();

    EXPECT_EQ(folderContents(path("Sat")), QStringList({"sat1.jpg", "sat3.jpg"}));
    EXPECT_EQ(readFile(path("Sat/sat3.jpg")), "three");
    // The archive with the skipped entry is deleted as well: a refused name does not count as a
    // failed unpacking.
    EXPECT_EQ(folderContents(path("In/cvsat")), QStringList());
    // These are the two places where ../up.jpg would land, seen from Sat and from In/cvsat.
    EXPECT_FALSE(QFileInfo::exists(path("up.jpg")));
    EXPECT_FALSE(QFileInfo::exists(path("In/up.jpg")));
    const QStringList log = run.logLines();
    // The count is logged under the folder's name on disk. An owner without archives is still
    // logged, with 0 and the spelling of its row.
    EXPECT_TRUE(log.contains("3 zipfiles in In/cvsat"));
    EXPECT_TRUE(log.contains("0 zipfiles in In/Corvell"));
    EXPECT_TRUE(log.contains("[ERROR] In/cvsat/b.zip is not a valid zipfile, file deleted"));
    EXPECT_TRUE(log.contains(
        "[ERROR] ZIP: Skipping file ../up.jpg; The name leads outside the target folder"));
    // The broken archive is counted too, the owner without archives adds no text, and an empty
    // text closes the run.
    EXPECT_EQ(counter, QStringList({"Bestand 1 van 3", "Bestand 2 van 3", "Bestand 3 van 3", ""}));
}

TEST_F(MessagesTest, AnOwnerArchiveThatCannotBeUnpackedIsKept)
{
    run.setRow(2, "CVSAT", "Sat", "replace");
    // rmdir succeeds only on an empty folder. A file then takes the folder's place, so nothing can
    // be written into it.
    ASSERT_TRUE(QDir().rmdir(path("Sat")));
    ASSERT_TRUE(writeFile(path("Sat"), "a file where the folder should be"));
    makeArchive("In/CVSAT/a.zip", {{"sat1.jpg", "one", {}}});

    messages.ProcessInBox();

    // The archive itself is good and only its target failed, so it is kept, whereas an invalid
    // archive is deleted.
    EXPECT_TRUE(QFileInfo::exists(path("In/CVSAT/a.zip")));
    EXPECT_TRUE(errorLines().contains("[ERROR] In/CVSAT/a.zip could not be unpacked, file kept"))
        << errorLines().join('\n').toStdString();
}

TEST_F(MessagesTest, AMessageArchiveDeliversWhatItsHeaderListsToTheOwners)
{
    run.setRow(4, "CVSAT", "Sat", "replace");
    // Differs from r1.txt only in case. On a file system that tells case apart, a plain write
    // would leave two files in Sat.
    ASSERT_TRUE(writeFile(path("Sat/R1.TXT"), "older"));
    // The header is found in a subfolder and in upper case. Its lines then try a padded lower-case
    // owner, an unknown owner, a full path of which only r3.txt is used, a file the archive does
    // not hold, a line without an owner, and a name that is no file.
    makeArchive("In/msg.zip", {{"sub/HEADER.TXT",
                                "[Message]\r\nName = msg\r\n[Files]\r\n"
                                "r1.txt = cvsat \r\n"
                                "r2.txt = NOBODY\r\n"
                                "C:\\out\\r3.txt = CVSAT\r\n"
                                "missing.txt = CVSAT\r\n"
                                "noowner.txt\r\n"
                                ".. = CVSAT\r\n"
                                "\r\n",
                                {}},
                               {"r1.txt", "one", {}},
                               {"r2.txt", "two", {}},
                               {"r3.txt", "three", {}},
                               {"noowner.txt", "none", {}}});
    // A leftover in the unpack folder must be gone afterwards and must not turn up among the
    // delivered files.
    ASSERT_TRUE(writeFile(path("In/temp/stale.txt"), "from an earlier message"));

    messages.ProcessInBox();

    // Replaced under the name the owner's folder had for it.
    EXPECT_EQ(folderContents(path("Sat")), QStringList({"R1.TXT", "r3.txt"}));
    EXPECT_EQ(readFile(path("Sat/R1.TXT")), "one");
    // An owner without a row falls back to the inbox itself, as the owner lookup does.
    EXPECT_EQ(readFile(path("In/r2.txt")), "two");
    EXPECT_FALSE(QFileInfo::exists(path("In/noowner.txt")));
    // Lines that name a missing file or no owner are reported but do not hold the message back.
    // Only files that are present but cannot be delivered do that.
    EXPECT_FALSE(QFileInfo::exists(path("In/msg.zip")));
    EXPECT_EQ(folderContents(path("In/temp")), QStringList());
    EXPECT_EQ(folderContents(path("In/log")), QStringList({"hd240305.0"}));
    // The errors follow the order of the header lines, which shows that a bad line does not end
    // the delivery: the line with two dots is still handled after the one without an owner.
    EXPECT_EQ(errorLines(),
              QStringList({"[ERROR] missing.txt specified in header file In/log/hd240305.0 was "
                           "not found in the message, file skipped",
                           "[ERROR] Error processing inbox (the line noowner.txt of "
                           "In/log/hd240305.0 names no owner)",
                           "[ERROR] .. specified in header file In/log/hd240305.0 was not found "
                           "in the message, file skipped"}));
    EXPECT_TRUE(run.logLines().contains("1 zipfiles in inbox"));
}

TEST_F(MessagesTest, AMessageThatCannotBeDeliveredWholeWaitsForTheNextSession)
{
    run.setRow(4, "CVSAT", "Sat", "replace");
    ASSERT_TRUE(QDir().rmdir(path("Sat")));
    // The file blocks the owner's folder, so r1.txt is in the message but has nowhere to go.
    ASSERT_TRUE(writeFile(path("Sat"), "a file where the folder should be"));
    makeArchive("In/msg.zip", {{"header.txt", "[Message]\r\n[Files]\r\nr1.txt = CVSAT\r\n", {}},
                               {"r1.txt", "one", {}}});

    messages.ProcessInBox();

    EXPECT_TRUE(QFileInfo::exists(path("In/msg.zip")));
    EXPECT_TRUE(
        errorLines().contains("[ERROR] In/msg.zip could not be delivered completely, file kept"))
        << errorLines().join('\n').toStdString();

    // With the obstacle gone, the same archive is delivered by the next pass. Sat does not exist
    // at this point, so the delivery has to create it.
    ASSERT_TRUE(QFile::remove(path("Sat")));
    messages.ProcessInBox();

    EXPECT_EQ(readFile(path("Sat/r1.txt")), "one");
    EXPECT_FALSE(QFileInfo::exists(path("In/msg.zip")));
}

TEST_F(MessagesTest, InvalidMessagesAreDeletedAndOnesWithoutHeaderWaitInTheInbox)
{
    makeArchive("In/plain.zip", {{"data.bin", "x", {}}});
    // Begins with the signature of a zip entry but has no directory, so a check of the first bytes
    // alone would accept it.
    ASSERT_TRUE(writeFile(path("In/broken.zip"), "PK\x03\x04 and nothing more"));

    // The second pass shows the difference: the broken archive was deleted in the first and is
    // reported once, while the one without a header stays and is reported both times, giving three
    // lines.
    messages.ProcessInBox();
    messages.ProcessInBox();

    EXPECT_TRUE(QFileInfo::exists(path("In/plain.zip")));
    EXPECT_FALSE(QFileInfo::exists(path("In/broken.zip")));
    EXPECT_EQ(errorLines(),
              QStringList({"[ERROR] In/broken.zip is not a valid zipfile, file is deleted",
                           "[ERROR] In/plain.zip is not a message file (contains no header.txt), "
                           "file skipped",
                           "[ERROR] In/plain.zip is not a message file (contains no header.txt), "
                           "file skipped"}));
}
