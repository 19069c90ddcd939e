/*
 * Tests the client's file helpers: the check on file names, the splitting of paths, the search for
 * directory entries, the read-only bit and the question whether a file is free to use. Splitting
 * works on text alone and is driven by a table, with Windows, share, Linux and web paths side by
 * side. The other helpers run against a small temporary folder whose entries differ in case, kind
 * and visibility. The last test scripts the answers to the message box to follow the retry loop.
 */
#include "client/base/FileFunctions.h"
#include "tests/client/base/BaseTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace basetest;
using testsupport::writeFile;

// Separators and the colon are refused too, so this accepts a bare name and not a path. In the
// third text \t is a real tab character followed by "here".
TEST(HPX_IsValidFileName, RefusesEmptyTextsAndForbiddenCharacters)
{
    EXPECT_FALSE(HPX_IsValidFileName(""));
    EXPECT_TRUE(HPX_IsValidFileName("a"));
    EXPECT_TRUE(HPX_IsValidFileName("tr240305.001"));
    for (const char *bad : {"wat?", "c:", "tab\there", "a/b", "a\\b", "\"x\"", "<", "|", "*"})
        EXPECT_FALSE(HPX_IsValidFileName(bad)) << bad;
}

struct SplitRow
{
    const char *name;
    const char *path;
    // In order: the root, the folder with its root and closing separator, the full name, the name
    // without extension, the extension without its dot, and the folder plus the name without
    // extension.
    const char *parts[6]; // selectors 1 to 6
};

class SplitPathRows : public testing::TestWithParam<SplitRow>
{
};

TEST_P(SplitPathRows, GivesTheChosenPart)
{
    const SplitRow &row = GetParam();
    for (int selector = 1; selector <= 6; ++selector)
        EXPECT_EQ(SplitPath(row.path, selector), row.parts[selector - 1]) << selector;
    // Selectors just outside the range give an empty text rather than an error.
    EXPECT_EQ(SplitPath(row.path, 0), "");
    EXPECT_EQ(SplitPath(row.path, 7), "");
}

// The last dot after the last separator splits the name, so dir.x\file has no extension and
// .profile is all extension. A Linux path has no root part. C: on its own gets a forward slash, a
// server on its own a backslash, and a path that starts with a colon is taken to be on C:.
const SplitRow splitRows[] = {
    {"drive_path",
     "c:\\Data\\Log\\tr040101.001",
     {"c:\\", "c:\\Data\\Log\\", "tr040101.001", "tr040101", "001", "c:\\Data\\Log\\tr040101"}},
    {"share_path",
     "\\\\server\\share\\dir\\file.zip",
     {"\\\\server\\share\\", "\\\\server\\share\\dir\\", "file.zip", "file", "zip",
      "\\\\server\\share\\dir\\file"}},
    {"server_alone", "\\\\server", {"\\\\server\\", "\\\\server\\", "", "", "", "\\\\server\\"}},
    {"linux_path",
     "/home/boer/log/tr240305.001",
     {"", "/home/boer/log/", "tr240305.001", "tr240305", "001", "/home/boer/log/tr240305"}},
    {"web_address",
     "ftp://host/dir/file.txt",
     {"ftp://host/", "ftp://host/dir/", "file.txt", "file", "txt", "ftp://host/dir/file"}},
    {"bare_name", "header", {"", "", "header", "header", "", "header"}},
    {"leading_dot", ".profile", {"", "", "profile", "", "profile", ""}},
    {"dot_in_folder", "dir.x\\file", {"", "dir.x\\", "file", "file", "", "dir.x\\file"}},
    {"lone_drive", "C:", {"C:/", "C:/", "", "", "", "C:/"}},
    {"lone_separator", "\\", {"", "", "", "", "", ""}},
    {"leading_colon", ":x.txt", {"C:/", "C:/", "x.txt", "x", "txt", "C:/x"}},
    {"case_kept",
     "\\\\Server\\Share\\F.ZIP",
     {"\\\\Server\\Share\\", "\\\\Server\\Share\\", "F.ZIP", "F", "ZIP", "\\\\Server\\Share\\F"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, SplitPathRows, testing::ValuesIn(splitRows),
                         [](const auto &info) { return std::string(info.param.name); });

class FilesInFolder : public testing::Test
{
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on these
    // four entries. The folder is called a.txt so that it matches the same pattern as the files
    // and sorts before b.txt.
    void SetUp() override
    {
        ASSERT_TRUE(writeFile(dir.filePath("Log.TXT"), "log"));
        ASSERT_TRUE(writeFile(dir.filePath("b.txt"), "b"));
        ASSERT_TRUE(writeFile(dir.filePath(".hidden.txt"), "h"));
        ASSERT_TRUE(QDir().mkpath(dir.filePath("a.txt")));
    }
    QString path(const char *name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// The mask adds kinds of entries to the visible files, which are found with 0 as well. That is why
// *.txt gives b.txt, then the folder a.txt once folders are admitted, and .hidden.txt once hidden
// entries are. Matching ignores case, and the result is the name as it is on disk, without its
// folder.
TEST_F(FilesInFolder, SafeDirFindsTheFirstEntryTheMaskAdmits)
{
    EXPECT_EQ(SafeDir(path("*.txt"), 0), "b.txt");
    EXPECT_EQ(SafeDir(path("*.txt"), DirectoryAttribute), "a.txt");
    EXPECT_EQ(SafeDir(path("*.txt"), HiddenAttribute), ".hidden.txt");
    EXPECT_EQ(SafeDir(path("log.txt"), 0), "Log.TXT");
    EXPECT_EQ(SafeDir(path("L?g.*"), 0), "Log.TXT");
    EXPECT_EQ(SafeDir(path("*.zip"), 0), "");
    EXPECT_EQ(SafeDir("   ", 0), "");
    EXPECT_EQ(SafeDir(QString(path("b.txt")).replace('/', '\\'), 0), "b.txt");
}

TEST_F(FilesInFolder, FileExistsOnlyForPlainVisibleFiles)
{
    EXPECT_TRUE(FileExists(path("b.txt")));
    EXPECT_TRUE(FileExists(path("LOG.txt")));
    EXPECT_FALSE(FileExists(path("a.txt")));       // a folder
    EXPECT_FALSE(FileExists(path(".hidden.txt"))); // hidden
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists(path("missing.txt")));
}

// True means the file now has the wanted state, even if nothing had to change. Hidden depends on
// the leading dot: .hidden.txt already complies, while b.txt would need another name and gives
// false.
TEST_F(FilesInFolder, SetFileAttributeChangesTheReadOnlyBit)
{
    const QString file = path("b.txt");
    EXPECT_TRUE(SetFileAttribute(file, ReadOnlyAttribute, true));
    EXPECT_FALSE(QFileInfo(file).permissions() & QFile::WriteOwner);
    EXPECT_TRUE(SetFileAttribute(file, ReadOnlyAttribute, true)); // already set: nothing written
    EXPECT_TRUE(SetFileAttribute(file, ReadOnlyAttribute, false));
    EXPECT_TRUE(QFileInfo(file).permissions() & QFile::WriteOwner);
    EXPECT_TRUE(SetFileAttribute(path(".hidden.txt"), HiddenAttribute, true));
    EXPECT_FALSE(SetFileAttribute(file, HiddenAttribute, true)); // a name, not a bit here
    EXPECT_FALSE(SetFileAttribute(path("missing.txt"), ReadOnlyAttribute, false));
}

TEST_F(FilesInFolder, FileAvailableUnlessAnotherHolderHasItOpen)
{
    ClientRun run(dir.path());
    // A file that does not exist counts as available.
    EXPECT_TRUE(HPX_FileAvailable(run.main, path("missing.txt"), true));
    const QString file = path("b.txt");
    ASSERT_TRUE(SetFileAttribute(file, ReadOnlyAttribute, true));
    EXPECT_TRUE(HPX_FileAvailable(run.main, file, true));
    EXPECT_TRUE(QFileInfo(file).permissions() & QFile::WriteOwner); // cleared on the way
    EXPECT_TRUE(run.boxes.shown.empty());

    // Opening the file for reading, even within this same process, is enough to make it count as
    // held.
    QFile holder(file);
    ASSERT_TRUE(holder.open(QIODevice::ReadOnly));
    // With false as the last argument the answer comes at once, without a box.
    EXPECT_FALSE(HPX_FileAvailable(run.main, file, false));
    EXPECT_TRUE(run.boxes.shown.empty());

    // Retry asks again while the file is held; once the holder lets go the retry succeeds.
    run.boxes.answers = {[] { return int(MessageBoxes::Retry); },
                         [&] {
                             // Runs while the second box is being answered, so the file is free by
                             // the time the retry checks it.
                             holder.close();
                             return int(MessageBoxes::Retry);
                         }};
    // Three checks and two boxes: the file is held, then held again after the first retry, then
    // free after the second.
    EXPECT_TRUE(HPX_FileAvailable(run.main, file, true));
    ASSERT_EQ(run.boxes.shown.size(), 2u);
    EXPECT_EQ(run.boxes.shown[0].prompt,
              "De toegang tot het bestand '" + file +
                  "' is geweigerd.\n\nControleer of het bestand is geopend in een andere "
                  "toepassing en sluit het daar.");
    EXPECT_EQ(run.boxes.shown[0].style, 48 + 5);

    ASSERT_TRUE(holder.open(QIODevice::ReadOnly));
    run.boxes.answers.push_back([] { return int(MessageBoxes::Cancel); });
    EXPECT_FALSE(HPX_FileAvailable(run.main, file, true));
    // The count includes the two earlier boxes, so Cancel ended the loop after a single new one.
    EXPECT_EQ(run.boxes.shown.size(), 3u);
}
