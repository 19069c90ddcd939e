// The session's blocking zip wrapper: its messages, tests, entry search and aborts.
#include "client/session/clsZip.h"

#include "tests/client/session/SessionHarness.h"
#include "tests/fixtures/SampleFiles.h"
#include "tests/fixtures/UnzipProgram.h"
#include "tests/fixtures/ZipWriter.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <utility>

using namespace sessiontest;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

struct ProgressReport
{
    QString archive;
    QString file;
    double total;
    double thisFile;
    int action;
};

class ZipWrapper : public testing::Test
{
protected:
    // Declared before zip because zip's initializer takes run.main and run.session; members are
    // built in order of declaration and destroyed in reverse, so zip never outlives them.
    SessionRun run;
    clsZip zip{run.main, run.session};
    QStringList messages;
    // Each tuple holds action, description and result in that order, which is what std::get<0>,
    // <1> and <2> pick out in the tests.
    std::vector<std::tuple<int, QString, int>> errors;
    std::vector<ProgressReport> progress;

    // Connects before a test body runs, so the recorders also catch the first signal of the first
    // action. zip is the context object of each connection, which ends the connections together
    // with it.
    void SetUp() override
    {
        QObject::connect(&zip, &clsZip::sMsg, &zip, [this](const QString &m) { messages << m; });
        QObject::connect(&zip, &clsZip::Error, &zip,
                         [this](int action, const QString &description, int result) {
                             errors.emplace_back(action, description, result);
                         });
        QObject::connect(&zip, &clsZip::Progress, &zip,
                         [this](const QString &a, const QString &f, double t, double p, int c) {
                             progress.push_back({a, f, t, p, c});
                         });
    }

    // An archive of the given entries below the program folder.
    QString archive(const QString &name, const QList<ZipWriter::Entry> &entries)
    {
        // EXPECT_TRUE is used because this helper returns a value, and a fatal ASSERT_TRUE
        // compiles only in a function returning void. The name comes back relative to the program
        // folder, ready for setZipfile, while the writing itself uses the full path from run.path.
        QString error;
        QDir().mkpath(QFileInfo(run.path(name)).path());
        EXPECT_TRUE(ZipWriter::write(run.path(name), entries, &error)) << error.toStdString();
        return name;
    }
};

} // namespace

TEST_F(ZipWrapper, ZippingReportsOnceAndTheArchiveIsSound)
{
    ASSERT_TRUE(writeFile(run.path("Out/data/r1.txt"), SampleFiles::noise(20000, 1)));
    ASSERT_TRUE(writeFile(run.path("Out/data/r2.txt"), SampleFiles::noise(20000, 2)));
    ASSERT_TRUE(writeFile(run.path("Temp/header.txt"), "[Message]\r\n"));

    zip.ResetFilesToProcess();
    // The wildcard matches r1.txt and r2.txt; with header.txt that makes the three files counted
    // in the expected "3 van 3".
    zip.AddFileToZip("Out/data/r*.txt");
    zip.AddFileToZip("Temp/header.txt");
    zip.setZipfile("Out/abc.zip");
    zip.Zip();

    EXPECT_FALSE(zip.Busy());
    EXPECT_EQ(messages, QStringList({"3 van 3 zipped into Out/abc.zip\r\n result: Success"}));
    ASSERT_FALSE(progress.empty());
    // The last report carries empty names, a total of 0 and NoAction, so a listener can clear its
    // display when the work ends.
    EXPECT_EQ(progress.back().archive, "");
    EXPECT_EQ(progress.back().file, "");
    EXPECT_EQ(progress.back().total, 0);
    EXPECT_EQ(progress.back().action, clsZip::NoAction);
    // Before the closing report, the packing itself was reported under its code.
    EXPECT_EQ(progress.front().action, clsZip::ActionZip);
    EXPECT_EQ(progress.front().archive, "Out/abc.zip");
    EXPECT_TRUE(errors.empty());

    const UnzipProgram listed = UnzipProgram::run({"-l", run.path("Out/abc.zip")});
    EXPECT_EQ(listed.exitCode, 0);
    // The leading blank matters: in the listing a name follows a blank, so an entry stored as
    // "data/r1.txt" would not contain " r1.txt". This proves that folders are left out of the
    // entry names.
    for (const char *name : {" r1.txt", " r2.txt", " header.txt"})
        EXPECT_TRUE(listed.output.contains(QLatin1String(name))) << listed.output.toStdString();
    EXPECT_EQ(UnzipProgram::run({"-t", run.path("Out/abc.zip")}).exitCode, 0);

    // The recorder keeps the message of Zip; without clearing, the comparison with a one-element
    // list below would fail.
    messages.clear();
    EXPECT_EQ(zip.TestZip(), 0);
    EXPECT_EQ(messages, QStringList({"Out/abc.zip checked : Success"}));
}

TEST_F(ZipWrapper, FileInZipIgnoresFoldersCaseAndBlanks)
{
    zip.setZipfile(
        archive("In/m.zip", {{"sub/HEADER.TXT", "[Files]\r\n", {}}, {"data.bin", "x", {}}}));

    EXPECT_TRUE(zip.FileInZip(" header.txt "));
    EXPECT_TRUE(zip.FileInZip("DATA.BIN"));
    // "sub" occurs only as the folder part of "sub/HEADER.TXT". Only the last part of an entry
    // name is compared, so a folder does not count as a file.
    EXPECT_FALSE(zip.FileInZip("sub"));
    EXPECT_FALSE(zip.FileInZip("other.txt"));
    // An archive that does not exist gives the answer false, and the wrapper must not stay busy
    // after it.
    zip.setZipfile("In/missing.zip");
    EXPECT_FALSE(zip.FileInZip("header.txt"));
    EXPECT_FALSE(zip.Busy());
}

// Guards against answers kept from an earlier TestZip: the search has to follow both a change of
// the archive name and a change of the file behind the same name.
TEST_F(ZipWrapper, FileInZipAfterATestAnswersForTheArchiveAsItIsNow)
{
    zip.setZipfile(archive("In/m.zip", {{"header.txt", "[Files]\r\n", {}}, {"a.txt", "a", {}}}));
    archive("In/other.zip", {{"other.txt", "o", {}}});
    ASSERT_EQ(zip.TestZip(), 0);
    EXPECT_TRUE(zip.FileInZip("HEADER.TXT"));
    EXPECT_FALSE(zip.FileInZip("other.txt"));

    // Another archive than the tested one.
    zip.setZipfile("In/other.zip");
    EXPECT_TRUE(zip.FileInZip("other.txt"));
    EXPECT_FALSE(zip.FileInZip("header.txt"));

    // The tested archive replaced after its test.
    zip.setZipfile("In/m.zip");
    ASSERT_EQ(zip.TestZip(), 0);
    // Same path, other entries and other text than the archive just tested, so an answer
    // remembered by name alone would still find header.txt.
    archive("In/m.zip", {{"other.txt", "a longer text than before", {}}});
    EXPECT_FALSE(zip.FileInZip("header.txt"));
    EXPECT_TRUE(zip.FileInZip("other.txt"));
    EXPECT_EQ(zip.LastResult(), 0);
    EXPECT_FALSE(zip.Busy());
}

// Ties one way of making the archive to the result code and the message text that must go with it;
// adding a case takes only a maker function and a row in testCases.
struct TestCase
{
    const char *name;
    // Makes the archive "In/t.zip" of the case.
    void (*make)(const QString &path);
    int result;
    const char *description;
};

void soundArchive(const QString &path)
{
    ASSERT_TRUE(ZipWriter::write(path, {{"a.txt", SampleFiles::noise(40000, 3), {}}}));
}
void corruptArchive(const QString &path)
{
    soundArchive(path);
    QByteArray bytes = readFile(path);
    // XOR with 0x33 changes each of these 60 bytes whatever its value, and the length of the file
    // stays the same. Offset 100 lies beyond the 30-byte local header and the 5-byte name "a.txt",
    // so the file still starts like a zip archive.
    for (int i = 100; i < 160; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x33);
    ASSERT_TRUE(writeFile(path, bytes));
}
void truncatedArchive(const QString &path)
{
    soundArchive(path);
    // A zip file keeps its central directory at the end, so keeping only the first 5000 bytes
    // loses it along with the rest of the entry.
    ASSERT_TRUE(writeFile(path, readFile(path).left(5000)));
}
// Creates nothing, so that the path stays free for the "missing" case.
void noArchive(const QString &) {}

class ZipWrapperTest : public ZipWrapper, public testing::WithParamInterface<TestCase>
{
};

TEST_P(ZipWrapperTest, TestGivesZeroOnlyForASoundArchive)
{
    GetParam().make(run.path("In/t.zip"));
    zip.setZipfile("In/t.zip");

    EXPECT_EQ(zip.TestZip(), GetParam().result);
    EXPECT_EQ(messages, QStringList({QStringLiteral("In/t.zip checked : ") +
                                     QLatin1String(GetParam().description)}));
    // A bad archive is an outcome of the test, told through the return value and sMsg; the Error
    // signal stays silent even for codes such as 505.
    EXPECT_TRUE(errors.empty());
}

const TestCase testCases[] = {
    {"sound", soundArchive, 0, "Success"},
    {"corrupt", corruptArchive, 505, "Error reading the zip file"},
    {"truncated", truncatedArchive, 502, "Unexpected end of the zip file"},
    {"missing", noArchive, 503, "The zip file cannot be found or opened"},
};
INSTANTIATE_TEST_SUITE_P(Archives, ZipWrapperTest, testing::ValuesIn(testCases),
                         [](const auto &info) { return std::string(info.param.name); });

// With no archive name the test cannot begin. That path differs from a bad archive: it raises
// Error and sends no message, and it must not hand back the 0 of the sound test before it.
TEST_F(ZipWrapper, ATestThatCannotStartFailsAfterASoundOne)
{
    soundArchive(run.path("In/t.zip"));
    zip.setZipfile("In/t.zip");
    ASSERT_EQ(zip.TestZip(), 0);
    messages.clear();

    zip.setZipfile(QString());
    const int result = zip.TestZip();

    EXPECT_NE(result, 0);
    // Fatal, because the lines below read errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(std::get<0>(errors[0]), clsZip::ActionTest);
    EXPECT_EQ(std::get<2>(errors[0]), result);
    EXPECT_EQ(std::get<1>(errors[0]), "The zip file cannot be found or opened");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(zip.Busy());
}

TEST_F(ZipWrapper, UnzipReportsAndLogsTheEntriesItLeavesOut)
{
    // Unpacked as named, "../escape.txt" would land beside Sat in the program folder, where the
    // test looks for it. The other entry loses its "pics" folder and lands directly in Sat.
    zip.setZipfile(archive("In/CVSAT/m.zip",
                           {{"../escape.txt", "out", {}}, {"pics/sat1.jpg", "picture", {}}}));
    zip.setDestDir("Sat");
    zip.Unzip();

    EXPECT_EQ(folderContents(run.path("Sat")), QStringList({"sat1.jpg"}));
    EXPECT_EQ(readFile(run.path("Sat/sat1.jpg")), "picture");
    EXPECT_FALSE(QFileInfo::exists(run.path("escape.txt")));
    EXPECT_EQ(messages, QStringList({"1 van 2 unzipped from In/CVSAT/m.zip to Sat\r\n result: "
                                     "Files were skipped"}));
    EXPECT_EQ(run.logLines(), QStringList({"[ERROR] ZIP: Skipping file ../escape.txt; The name "
                                           "leads outside the target folder"}));
    EXPECT_EQ(progress.back().action, clsZip::NoAction);
}

TEST_F(ZipWrapper, AbortFlagStopsALongUnzipAndWithdrawingItDoesNot)
{
    // 4 << 20 is 4194304 bytes of noise, enough for a number of progress reports, so that an abort
    // can fall between the first and the last.
    zip.setZipfile(archive("In/big.zip", {{"big.bin", SampleFiles::noise(4 << 20, 4), {}}}));
    zip.setDestDir("Out");

    int reports = 0;
    QObject::connect(&zip, &clsZip::Progress, &zip, [&] { ++reports; });

    // Withdrawing an abort that nobody asked for changes nothing.
    bool withdrawn = false;
    auto handler = QObject::connect(&zip, &clsZip::Progress, &zip, [&] {
        // Acts on the first report only; the flag lives outside the handler because the handler
        // runs again for each later report.
        if (!withdrawn) {
            withdrawn = true;
            zip.AbortAllActions(false);
            EXPECT_TRUE(zip.Busy());
        }
    });
    zip.Unzip();
    QObject::disconnect(handler);
    // Takes the count of the complete run and sets the counter back to 0, so that the same
    // connection counts the aborted run from the start.
    const int fullReports = std::exchange(reports, 0);
    EXPECT_EQ(zip.LastResult(), 0);
    ASSERT_EQ(QFileInfo(run.path("Out/big.bin")).size(), 4 << 20);
    // Known text in place of the unpacked file makes it visible whether the aborted run touches a
    // file that was already there.
    ASSERT_TRUE(writeFile(run.path("Out/big.bin"), "the user's copy"));

    messages.clear();
    // Raises the session's flag from inside the unzip, at its first report; the wrapper has to
    // notice it by itself, as AbortAllActions is not called here.
    handler =
        QObject::connect(&zip, &clsZip::Progress, &zip, [&] { run.session.AbortSession = true; });
    zip.Unzip();
    QObject::disconnect(handler);

    // Stopped early: it reports only a part of what the whole unzip reported.
    EXPECT_LT(reports, fullReports);
    EXPECT_FALSE(zip.Busy());
    EXPECT_EQ(zip.LastResult(), 518);
    EXPECT_EQ(readFile(run.path("Out/big.bin")), "the user's copy");
    // No partly written file may stay behind next to the old one.
    EXPECT_EQ(folderContents(run.path("Out")), QStringList({"big.bin"}));

    // The abort request stays with the engine until it is withdrawn.
    run.session.AbortSession = false;
    zip.setZipfile("In/big.zip");
    EXPECT_EQ(zip.TestZip(), 518);
    zip.AbortAllActions(false);
    EXPECT_EQ(zip.TestZip(), 0);
}
