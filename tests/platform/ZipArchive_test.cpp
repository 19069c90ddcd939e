// Zip archives made, listed, tested and unpacked, checked against the unzip program; damaged
// archives and entries that would land outside their folder.
#include "platform/zip/ZipArchive.h"

#include "platform/files/FolderIndex.h"

#include "tests/fixtures/SampleFiles.h"
#include "tests/fixtures/UnzipProgram.h"
#include "tests/fixtures/ZipWriter.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

using namespace ziparchive;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// DOS times keep even seconds only.
const QDateTime kStamp(QDate(2023, 6, 1), QTime(12, 0, 0));

// The same size and seed must give the same bytes each time: the tests call this again to get the
// expected content instead of keeping a copy.
QByteArray noise(int size, quint32 seed)
{
    return SampleFiles::noise(size, seed);
}

// A failed ASSERT in this helper leaves only the helper; the calling test is marked as failed but
// runs on.
void makeFile(const QString &path, const QByteArray &bytes, const QDateTime &when = kStamp)
{
    ASSERT_TRUE(SampleFiles::make(path, bytes, when)) << path.toStdString();
}

UnzipProgram unzip(const QStringList &arguments)
{
    return UnzipProgram::run(arguments);
}

QStringList entryNames(const Result &result)
{
    QStringList names;
    for (const Entry &entry : result.entries)
        names << entry.name;
    return names;
}

QStringList folderContents(const QString &folder)
{
    // Hidden and system entries are included so that a leftover temporary file with a leading dot
    // shows up too. Sorting by name lets callers compare with a fixed list.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Adds an entry that unpacks as a symbolic link to target.
void addLink(const QString &archivePath, const QString &name, const QByteArray &target)
{
    int code = 0;
    // ZIP_CREATE makes the archive when there is none and otherwise opens the one present, so a
    // link can be appended to entries written earlier.
    zip_t *archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE, &code);
    ASSERT_NE(archive, nullptr);
    // The last argument 0 leaves the buffer with the caller. libzip neither copies nor frees it
    // and reads it only in zip_close, so target must stay alive until then.
    zip_source_t *source =
        zip_source_buffer(archive, target.constData(), static_cast<zip_uint64_t>(target.size()), 0);
    const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source, 0);
    ASSERT_GE(index, 0);
    // For Unix entries the upper 16 bits of the external attributes hold the file mode. S_IFLNK
    // there is what makes the entry a link; without it, this would be a plain file holding the
    // target's path.
    ASSERT_EQ(zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                               ZIP_OPSYS_UNIX,
                                               static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16),
              0);
    ASSERT_EQ(zip_close(archive), 0);
}

// Each test gets its own temporary folder, removed with the fixture, so the checks of whole folder
// contents see only what that test made.
class ZipArchiveTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

    // Three files in two folders, packed into one archive.
    QString packThree()
    {
        makeFile(path("src/a.txt"), noise(50000, 1));
        makeFile(path("src/sub/b.dat"), noise(3000, 2));
        makeFile(path("other/header.txt"), "[Message]\r\n");
        const QString archive = path("out/three.zip");
        QDir().mkpath(path("out"));
        const Result made =
            create(archive, {path("src/a.txt"), path("src/sub/b.dat"), path("other/header.txt")});
        // ASSERT macros need a function that returns void, so these are EXPECTs, and the path is
        // returned even when packing failed.
        EXPECT_TRUE(made.ok()) << made.message.toStdString();
        EXPECT_EQ(made.processed, 3);
        return archive;
    }
};

} // namespace

// Packs with the code under test and reads back with both the unzip program and the code itself,
// so an error shared by writer and reader can't hide.
TEST_F(ZipArchiveTest, PacksByFileNameThatUnzipReadsBack)
{
    const QString archive = packThree();

    const UnzipProgram listed = unzip({"-l", archive});
    ASSERT_EQ(listed.exitCode, 0) << listed.output.toStdString();
    // The leading space is part of the check: in a listing line ending in "src/a.txt" the name
    // follows a slash, and " a.txt" would not match.
    for (const char *name : {" a.txt", " b.dat", " header.txt"})
        EXPECT_TRUE(listed.output.contains(QLatin1String(name))) << listed.output.toStdString();
    EXPECT_FALSE(listed.output.contains(QLatin1String("src/"))) << listed.output.toStdString();
    const UnzipProgram tested = unzip({"-t", archive});
    EXPECT_EQ(tested.exitCode, 0) << tested.output.toStdString();
    EXPECT_TRUE(tested.output.contains(QLatin1String("No errors detected")));

    const Result entries = list(archive);
    ASSERT_TRUE(entries.ok());
    EXPECT_EQ(entryNames(entries), QStringList({"a.txt", "b.dat", "header.txt"}));
    EXPECT_EQ(entries.entries[0].size, 50000);
    // Shows that the entry is really compressed and not just stored.
    EXPECT_LT(entries.entries[0].compressedSize, 50000);
    EXPECT_EQ(test(archive).status, Status::Ok);

    // Neither "in" nor "in/deeper" exists yet, so extraction has to create the whole path.
    const Result unpacked = extractAll(archive, path("in/deeper"));
    ASSERT_TRUE(unpacked.ok()) << unpacked.message.toStdString();
    EXPECT_EQ(unpacked.processed, 3);
    EXPECT_EQ(readFile(path("in/deeper/a.txt")), noise(50000, 1));
    EXPECT_EQ(readFile(path("in/deeper/b.dat")), noise(3000, 2));
    EXPECT_EQ(QFileInfo(path("in/deeper/a.txt")).lastModified(), kStamp);
    EXPECT_EQ(folderContents(path("in/deeper")), QStringList({"a.txt", "b.dat", "header.txt"}));
}

TEST_F(ZipArchiveTest, PackingAgainUpdatesEntriesOfTheSameName)
{
    const QString archive = packThree();
    makeFile(path("new/a.txt"), "replaced");
    makeFile(path("new/c.txt"), "added");

    const Result made = create(archive, {path("new/a.txt"), path("new/c.txt")});
    ASSERT_TRUE(made.ok()) << made.message.toStdString();

    // The replaced a.txt keeps its first place and is not listed twice; the new c.txt goes to the
    // end.
    EXPECT_EQ(entryNames(list(archive)), QStringList({"a.txt", "b.dat", "header.txt", "c.txt"}));
    // The entry is asked for in another case than it is stored in. It must be found all the same,
    // and the file written takes the spelling stored in the archive.
    ASSERT_TRUE(extractOne(archive, "A.TXT", path("one")).ok());
    EXPECT_EQ(folderContents(path("one")), QStringList({"a.txt"}));
    EXPECT_EQ(readFile(path("one/a.txt")), "replaced");
    EXPECT_EQ(unzip({"-t", archive}).exitCode, 0);
}

TEST_F(ZipArchiveTest, PackingReportsFilesItCannotReadAndNothingToDo)
{
    makeFile(path("a.txt"), "a");
    std::vector<QString> skipped;
    Observer observer;
    observer.skipping = [&](const QString &name, SkipReason) { skipped.push_back(name); };

    // An unreadable input does not void the archive: a.txt is packed and counted, and the status
    // tells that something was left out. The observer gets the full path as it was passed in, not
    // the entry name.
    const Result made = create(path("x.zip"), {path("a.txt"), path("missing.txt")}, 9, observer);
    EXPECT_EQ(made.status, Status::Skipped);
    EXPECT_EQ(made.processed, 1);
    EXPECT_EQ(skipped, std::vector<QString>{path("missing.txt")});
    EXPECT_EQ(entryNames(list(path("x.zip"))), QStringList({"a.txt"}));

    EXPECT_EQ(create(path("y.zip"), {}).status, Status::NothingToDo);
    // An empty list of inputs must end before any file is created.
    EXPECT_FALSE(QFileInfo::exists(path("y.zip")));
}

TEST_F(ZipArchiveTest, ProgressEndsAtAHundredForPackingAndUnpacking)
{
    makeFile(path("a.txt"), noise(200000, 3));
    makeFile(path("b.txt"), noise(200000, 4));
    std::vector<int> overall;
    QStringList files;
    Observer observer;
    observer.overallStatus = [&](int percent) { overall.push_back(percent); };
    observer.fileStatus = [&](const QString &name, int) {
        // The callback can come many times for one file, so only a change of name is recorded. A
        // file reported again after another one would appear twice and fail the comparison below.
        if (files.isEmpty() || files.last() != name)
            files << name;
    };

    ASSERT_TRUE(create(path("p.zip"), {path("a.txt"), path("b.txt")}, 9, observer).ok());
    ASSERT_FALSE(overall.empty());
    EXPECT_EQ(overall.back(), 100);
    // is_sorted accepts equal neighbours, so a percentage may repeat but must not go back, not
    // even when the second file starts.
    EXPECT_TRUE(std::is_sorted(overall.begin(), overall.end()));
    EXPECT_EQ(files, QStringList({"a.txt", "b.txt"}));

    overall.clear();
    files.clear();
    ASSERT_TRUE(extractAll(path("p.zip"), path("x"), observer).ok());
    EXPECT_EQ(overall.back(), 100);
    EXPECT_TRUE(std::is_sorted(overall.begin(), overall.end()));
    EXPECT_EQ(files, QStringList({"a.txt", "b.txt"}));
}

// ---- damaged archives

struct DamageCase
{
    const char *name;
    // Turns the sound archive at the path into the case's file.
    void (*damage)(const QString &path);
    // The exact result expected of test(); for extractAll only success or failure is compared.
    Status status;
    bool unzipAgrees; // the unzip program rejects it too
};

// XOR with a non-zero value changes each of the 60 bytes, while the file length and the directory
// at the end stay as they were. That makes the case corrupt data and not a truncated archive.
// Offset 200 lies well beyond the 35 bytes of header and name.
void flipCompressedData(const QString &path)
{
    QByteArray bytes = readFile(path);
    // The first entry's data starts after its 30-byte header and its name "a.txt".
    for (int i = 200; i < 260; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
    ASSERT_TRUE(writeFile(path, bytes));
}
// The central directory stands at the end of a zip file, so the front half keeps entry data but
// has no directory to find it by.
void cutInHalf(const QString &path)
{
    ASSERT_TRUE(writeFile(path, readFile(path).left(QFileInfo(path).size() / 2)));
}
// The end record of an archive without a comment is 22 bytes long. Taking off 10 leaves its first
// 12, signature included, so the record is found but incomplete.
void cutDirectoryEnd(const QString &path)
{
    ASSERT_TRUE(writeFile(path, readFile(path).chopped(10)));
}
void replaceByText(const QString &path)
{
    ASSERT_TRUE(writeFile(path, "This is no archive at all.\r\n"));
}
void makeEmptyFile(const QString &path)
{
    ASSERT_TRUE(writeFile(path, QByteArray()));
}
// Four signature bytes and 18 zeros form a complete 22-byte end record that counts no entries: a
// well-formed archive with nothing in it, to be told apart from a file that is no zip.
void makeEmptyArchive(const QString &path)
{
    ASSERT_TRUE(writeFile(path, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')));
}
void removeFile(const QString &path)
{
    ASSERT_TRUE(QFile::remove(path));
}
// Leaves the archive sound, as the control case for the checks that the damaged ones must fail.
void keep(const QString &) {}

// ZipArchiveTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class DamagedArchive : public ZipArchiveTest, public testing::WithParamInterface<DamageCase>
{
};

TEST_P(DamagedArchive, FailsItsTestAndUnpacksNothingOverExistingFiles)
{
    const QString archive = packThree();
    GetParam().damage(archive);
    // This file has the name of the first entry, the one whose data gets corrupted, so a write
    // made before the data is verified would destroy it.
    makeFile(path("target/a.txt"), "the user's copy");

    const Result tested = test(archive);
    EXPECT_EQ(tested.status, GetParam().status) << tested.message.toStdString();
    EXPECT_EQ(tested.ok(), GetParam().status == Status::Ok);
    if (GetParam().unzipAgrees) {
        const UnzipProgram checked = unzip({"-t", archive});
        EXPECT_NE(checked.exitCode, 0) << checked.output.toStdString();
    }

    const Result unpacked = extractAll(archive, path("target"));
    if (GetParam().status == Status::Ok) {
        EXPECT_TRUE(unpacked.ok());
        EXPECT_EQ(readFile(path("target/a.txt")), noise(50000, 1));
    } else {
        EXPECT_FALSE(unpacked.ok());
        EXPECT_EQ(readFile(path("target/a.txt")), "the user's copy");
        // No temporary file stays behind.
        EXPECT_EQ(folderContents(path("target")).filter(".unzip-"), QStringList());
    }
}

// In the "sound" row false only switches off the check that unzip rejects the archive; it does not
// stand for a disagreement.
const DamageCase damageCases[] = {
    {"sound", keep, Status::Ok, false},
    {"corrupt_data", flipCompressedData, Status::Corrupt, true},
    {"truncated", cutInHalf, Status::Truncated, true},
    {"directory_end_cut", cutDirectoryEnd, Status::Truncated, true},
    {"not_a_zip", replaceByText, Status::NotAZip, true},
    {"empty_file", makeEmptyFile, Status::NotAZip, true},
    {"no_entries", makeEmptyArchive, Status::Empty, true},
    {"missing", removeFile, Status::NotFound, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, DamagedArchive, testing::ValuesIn(damageCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- entries that would land elsewhere

TEST_F(ZipArchiveTest, EntriesOutsideTheTargetFolderAndLinksAreRefused)
{
    // Eight entries in all: six unsafe names, one sound file and, added last, one link. From
    // box/target, "../evil.txt" and "sub/../../climb.txt" would both land in box, which is why
    // that folder's contents are checked as well.
    const QString archive = path("hostile.zip");
    QString error;
    ASSERT_TRUE(ZipWriter::write(archive,
                                 {{"../evil.txt", "up one", kStamp},
                                  {"/tmp/absolute.txt", "absolute", kStamp},
                                  {"sub/../../climb.txt", "climb", kStamp},
                                  {"..\\back.txt", "backslash", kStamp},
                                  {"C:\\drive.txt", "drive", kStamp},
                                  {"folder/..", "dotdot at end", kStamp},
                                  {"kept/Ok.txt", "fine", kStamp}},
                                 &error))
        << error.toStdString();
    addLink(archive, "link.txt", "/etc/passwd");
    QDir().mkpath(path("box/target"));
    // Differs from the entry's file name only in case. The entry's own folder "kept" must not be
    // created either, since files are unpacked by name alone.
    makeFile(path("box/target/OK.TXT"), "older copy", kStamp.addDays(-1));

    std::vector<std::pair<QString, SkipReason>> skipped;
    Observer observer;
    observer.skipping = [&](const QString &name, SkipReason reason) {
        skipped.emplace_back(name, reason);
    };
    const Result unpacked = extractAll(archive, path("box/target"), observer);

    EXPECT_EQ(unpacked.status, Status::Skipped);
    EXPECT_EQ(unpacked.processed, 1);
    EXPECT_EQ(unpacked.skipped, 7);
    // The skips come in archive order, with backslashes already turned into slashes: "..\back.txt"
    // is reported as "../back.txt". That makes names written in the Windows manner subject to the
    // same rule.
    const std::vector<std::pair<QString, SkipReason>> expected = {
        {"../evil.txt", SkipReason::UnsafeName},
        {"/tmp/absolute.txt", SkipReason::UnsafeName},
        {"sub/../../climb.txt", SkipReason::UnsafeName},
        {"../back.txt", SkipReason::UnsafeName},
        {"C:/drive.txt", SkipReason::UnsafeName},
        {"folder/..", SkipReason::UnsafeName},
        {"link.txt", SkipReason::Link}};
    EXPECT_EQ(skipped, expected);
    // The one sound entry replaced the file of its name in another case, keeping that spelling.
    EXPECT_EQ(folderContents(path("box/target")), QStringList({"OK.TXT"}));
    EXPECT_EQ(readFile(path("box/target/OK.TXT")), "fine");
    EXPECT_EQ(folderContents(path("box")), QStringList({"target"}));
    EXPECT_EQ(folderContents(dir.path()), QStringList({"box", "hostile.zip"}));
    EXPECT_FALSE(QFileInfo::exists("/tmp/absolute.txt"));

    // The unzip program lists the same archive; the names are there to be refused.
    const UnzipProgram listed = unzip({"-l", archive});
    EXPECT_TRUE(listed.output.contains(QLatin1String("../evil.txt")))
        << listed.output.toStdString();
}

TEST_F(ZipArchiveTest, ArchivesUnpackedThroughOneIndexReplaceEachOthersFilesInAnyCase)
{
    makeFile(path("work/WK0110AA.INF"), "before the fetch");
    ASSERT_TRUE(ZipWriter::write(
        path("first.zip"), {{"wk0110aa.inf", "first", kStamp}, {"Tk0101aa.inf", "first", kStamp}}));
    ASSERT_TRUE(ZipWriter::write(path("second.zip"), {{"TK0101AA.INF", "second", kStamp},
                                                      {"sub/../../up.txt", "climb", kStamp}}));
    files::FolderIndex work(path("work"));
    // The listing has to be taken after WK0110AA.INF exists and before anything is unpacked, or
    // the index would not know which spelling to keep.
    work.Refresh();

    EXPECT_EQ(extractAll(path("first.zip"), work).status, Status::Ok);
    // Written after the listing: only the index can tell the second archive of it.
    EXPECT_EQ(work.NameOf("tk0101aa.inf"), "Tk0101aa.inf");
    // The climbing entry turns the status into Skipped, yet the sound entry beside it is still
    // unpacked, as the contents below show.
    EXPECT_EQ(extractAll(path("second.zip"), work).status, Status::Skipped);

    EXPECT_EQ(folderContents(path("work")), (QStringList{"Tk0101aa.inf", "WK0110AA.INF"}));
    // The content is new but the name on disk stays: the first spelling in the folder wins over
    // that of later entries.
    EXPECT_EQ(readFile(path("work/WK0110AA.INF")), "first");
    EXPECT_EQ(readFile(path("work/Tk0101aa.inf")), "second");
    EXPECT_EQ(work.Find("TK0101AA.inf"), path("work/Tk0101aa.inf"));
    EXPECT_EQ(folderContents(dir.path()), (QStringList{"first.zip", "second.zip", "work"}));
}

TEST_F(ZipArchiveTest, CancellingStopsAndLeavesNoPartialFile)
{
    makeFile(path("big.bin"), noise(1 << 20, 5));
    ASSERT_TRUE(create(path("big.zip"), {path("big.bin")}).ok());
    makeFile(path("target/big.bin"), "the user's copy");
    int blocks = 0;
    Observer observer;
    // Answers no three times and yes from the fourth call on, so the work is stopped after it has
    // begun. The file has to be large enough to be asked about more than three times.
    observer.cancelled = [&] { return ++blocks > 3; };

    EXPECT_EQ(extractAll(path("big.zip"), path("target"), observer).status, Status::Cancelled);
    EXPECT_EQ(folderContents(path("target")), QStringList({"big.bin"}));
    EXPECT_EQ(readFile(path("target/big.bin")), "the user's copy");

    // Without the reset the counter would still be above three, and the next operation would be
    // cancelled at its first question.
    blocks = 0;
    EXPECT_EQ(test(path("big.zip"), observer).status, Status::Cancelled);

    makeFile(path("more.bin"), noise(1 << 20, 6));
    blocks = 0;
    const qint64 before = QFileInfo(path("big.zip")).size();
    EXPECT_EQ(create(path("big.zip"), {path("more.bin")}, 9, observer).status, Status::Cancelled);
    // A cancelled update must leave the existing archive in place, with the same size and the same
    // single entry.
    EXPECT_EQ(QFileInfo(path("big.zip")).size(), before);
    EXPECT_EQ(entryNames(list(path("big.zip"))), QStringList({"big.bin"}));
}

namespace {

// The parameter pairs the kind of system call that fails with the error it fails with.
class ExtractRefused : public testing::TestWithParam<std::tuple<fulldisk::Call, fulldisk::Refusal>>
{
};

} // namespace

// Whichever call the disk refuses, the extraction ends as a failed write with the system's
// reason, not as a damaged archive; the folder keeps what it held, byte for byte, with no
// half file and no temporary; once the disk takes it, the same archive unpacks.
TEST_P(ExtractRefused, EndsAsAFailedWriteAndLeavesTheFolderAsItWas)
{
    const auto &[call, refusal] = GetParam();
    QTemporaryDir dir;
    const QString archive = dir.filePath("wk0110aa.zip");
    ASSERT_TRUE(ZipWriter::write(
        archive, {{"Wk0110aa.inf", noise(300000, 3), kStamp}, {"wk0110aa.txt", "text", kStamp}}));
    const QString target = dir.filePath("TmpData");
    makeFile(target + "/WK0110AA.INF", "the earlier fetch's");
    const auto before = fulldisk::snapshot(target);

    Result refused;
    {
        // The refusal lasts until the end of this block. The snapshot and the second extraction
        // below have to run after it is lifted.
        fulldisk::RefuseCall refuse(call.kind, refusal.error);
        refused = extractAll(archive, target);
        // Exactly one refusal: extraction has to give up at the first one and not go on to the
        // second entry.
        EXPECT_EQ(refuse.refused(), 1);
    }
    EXPECT_EQ(refused.status, Status::WriteFailed);
    // The message names the entry as the archive spells it, although the file on disk is
    // WK0110AA.INF.
    EXPECT_EQ(refused.message,
              "Wk0110aa.inf: " + QString::fromLocal8Bit(std::strerror(refusal.error)));
    EXPECT_EQ(fulldisk::snapshot(target), before);

    EXPECT_EQ(extractAll(archive, target).status, Status::Ok);
    EXPECT_EQ(readFile(target + "/WK0110AA.INF"), noise(300000, 3));
    EXPECT_EQ(folderContents(target), (QStringList{"WK0110AA.INF", "wk0110aa.txt"}));
}

// Runs each listed call with each listed error, so a new item in either list is covered without a
// change here.
INSTANTIATE_TEST_SUITE_P(Calls, ExtractRefused,
                         testing::Combine(testing::ValuesIn(fulldisk::kUnflushedWriteCalls),
                                          testing::ValuesIn(fulldisk::kRefusals)),
                         fulldisk::CaseName());

// A real full disk: an entry that would fit an empty one is a failed write, not a skip.
TEST(ExtractOnAFullDisk, EndsAsAFailedWriteAndUnpacksOnceThereIsRoom)
{
    FULLDISK_MOUNT_OR_SKIP(disk, 256);
    QTemporaryDir dir;
    // The archive lies in an ordinary temporary folder, off the small disk, so filling that disk
    // doesn't disturb reading it.
    const QString archive = dir.filePath("tk0110aa.zip");
    ASSERT_TRUE(ZipWriter::write(archive, {{"tk0110aa.inf", noise(2000, 4), kStamp},
                                           {"tk0110aa.bin", noise(60000, 5), kStamp}}));
    ASSERT_TRUE(disk.fill());

    const Result refused = extractAll(archive, disk.path());
    EXPECT_EQ(refused.status, Status::WriteFailed);
    // Only the end is compared, as the text before the system's reason depends on which entry was
    // refused first.
    EXPECT_TRUE(refused.message.endsWith(QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << refused.message.toStdString();
    EXPECT_EQ(fulldisk::snapshot(disk.path()), (QMap<QString, QByteArray>{}));

    disk.release();
    EXPECT_EQ(extractAll(archive, disk.path()).status, Status::Ok);
    EXPECT_EQ(readFile(disk.filePath("tk0110aa.bin")), noise(60000, 5));
}
