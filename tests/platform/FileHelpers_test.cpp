/*
 * Checks the file helpers against real files in temporary folders: names and wildcards, look-up
 * without regard to case, folder listings, copying and atomic saving. Tables of cases drive the
 * parameterised tests, and each row's name becomes part of the test's name. Where a helper
 * replaces a Qt class, the expected value comes from running Qt on the same or an identical tree.
 * The tests of refused writes use the fulldisk helpers to make a system call fail and then compare
 * the folder with a snapshot. Each test that writes makes its own folder, so none depends on
 * another's files.
 */
#include "platform/files/AtomicFile.h"
#include "platform/files/FileHelpers.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

// One row of the name table; plain is the answer expected both from the check and from the join.
struct NameCase
{
    const char *name;
    const char *text;
    bool plain;
};

class PlainFileName : public testing::TestWithParam<NameCase>
{
};

TEST_P(PlainFileName, AcceptsOnlyANameInsideItsFolder)
{
    const QString name = QString::fromUtf8(GetParam().text);
    EXPECT_EQ(files::isPlainFileName(name), GetParam().plain);
    // safeJoin must refuse exactly the names that isPlainFileName refuses, so a caller that skips
    // the check still gets no path outside the folder.
    EXPECT_EQ(files::safeJoin(QStringLiteral("/data"), name).has_value(), GetParam().plain);
}

// Backslashes and drive letters are refused on every system, although Linux would allow them in a
// name. "..x" passes: two dots matter only when they are the whole name.
const NameCase nameCases[] = {
    {"plain", "NL200612.zip", true},
    {"with_blank", "a b.txt", true},
    {"empty", "", false},
    {"dot", ".", false},
    {"dotdot", "..", false},
    {"parent_slash", "../x", false},
    {"parent_backslash", "..\\x", false},
    {"absolute", "/etc/passwd", false},
    {"drive", "C:\\x", false},
    {"subfolder", "a/b", false},
    {"dots_in_name", "..x", true},
};
// The names become parts of test names, so they must be unique and may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Names, PlainFileName, testing::ValuesIn(nameCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct WildcardCase
{
    const char *name;
    const char *pattern;
    const char *file;
    bool match;
};

class Wildcard : public testing::TestWithParam<WildcardCase>
{
};

TEST_P(Wildcard, MatchesWithoutRegardToCase)
{
    EXPECT_EQ(files::wildcardMatch(QString::fromUtf8(GetParam().pattern),
                                   QString::fromUtf8(GetParam().file)),
              GetParam().match);
}

// The pattern must cover the whole name, so "*.zip" does not take "a.zipx". Each question mark
// stands for exactly one character: six of them fit 200612 but not 20061. For "*ab*ab" a matcher
// that lets the first star run to the last "ab" must go back and try a shorter stretch. "*.*"
// takes README although it has no point, as DOS patterns do.
const WildcardCase wildcardCases[] = {
    {"star_ext_upper", "*.zip", "A.ZIP", true},
    {"star_ext_other", "*.zip", "a.zipx", false},
    {"question", "NL??????.inf", "nl200612.INF", true},
    {"question_short", "NL??????.inf", "nl20061.inf", false},
    {"star_middle", "tr*.0*", "TR061215.001", true},
    {"star_star_no_point", "*.*", "README", true},
    {"backtrack", "*ab*ab", "xxabyyab", true},
    {"literal", "file.get", "FILE.GET", true},
};
INSTANTIATE_TEST_SUITE_P(Patterns, Wildcard, testing::ValuesIn(wildcardCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A folder made from a setting that names none must not become the root.
TEST(FileHelpers, AFolderEndsInOneSlashAndNoFolderStaysNone)
{
    EXPECT_EQ(files::folderWithSlash(""), "");
    EXPECT_EQ(files::folderWithSlash("data"), "data/");
    // Backslashes turn into slashes before the end is judged, so a Windows path gets a slash of
    // the same kind as the rest.
    EXPECT_EQ(files::folderWithSlash("C:\\Tarvola\\InBox"), "C:/Tarvola/InBox/");
    EXPECT_EQ(files::folderWithSlash("/home/grower/data/"), "/home/grower/data/");
    // The root already ends in its slash and must not become "//".
    EXPECT_EQ(files::folderWithSlash("/"), "/");
}

TEST(FileHelpers, FindsEntriesWithoutRegardToCase)
{
    QTemporaryDir dir;
    // The parent folders are made along with the file, which gives the look-ups three levels with
    // mixed case.
    ASSERT_TRUE(writeFile(dir.filePath("Radar/NL/Image.DAT"), "x"));
    ASSERT_TRUE(writeFile(dir.filePath("b.zip"), "x"));
    ASSERT_TRUE(writeFile(dir.filePath("A.ZIP"), "x"));
    ASSERT_TRUE(writeFile(dir.filePath("c.txt"), "x"));

    EXPECT_EQ(files::findEntry(dir.path(), "radar"), dir.filePath("Radar"));
    EXPECT_FALSE(files::findEntry(dir.path(), "missing"));
    // Each part is looked up in the folder found for the part before it, so all three wrong
    // spellings are put right in one call.
    EXPECT_EQ(files::resolveCase(dir.path() + "/RADAR/nl/image.dat"),
              dir.filePath("Radar/NL/Image.DAT"));
    // A part that does not exist keeps its spelling; the parts before it are resolved.
    EXPECT_EQ(files::resolveCase(dir.path() + "/radar/Gb/x"), dir.filePath("Radar/Gb/x"));
    // Nothing on disk matches here, so only the change of backslashes to slashes remains.
    EXPECT_EQ(files::resolveCase("C:\\x"), QStringLiteral("C:/x"));
    // The names come back as spelt on disk and in order, though b.zip was made first.
    EXPECT_EQ(files::matchingFiles(dir.path(), "*.zip"), QStringList({"A.ZIP", "b.zip"}));
}

// In a folder opened by handle, as findEntry finds them; a link is the entry it is, also one that
// leads nowhere.
TEST(FileHelpers, FindsEntriesOfAnOpenFolderWithoutRegardToCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("Out")));
    ASSERT_TRUE(writeFile(dir.filePath("a.txt"), "x"));
    ASSERT_TRUE(writeFile(dir.filePath("A.TXT"), "x"));
    // The target does not exist. A look-up that followed the link would miss the entry.
    ASSERT_TRUE(QFile::link(dir.filePath("nergens"), dir.filePath("Post")));
    const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);

    EXPECT_EQ(files::findEntryAt(folder, "OUT"), "Out");
    // An exact spelling wins even though A.TXT comes earlier by name. The next line fits neither
    // spelling exactly, so there the first by name is taken: capitals sort before small letters.
    EXPECT_EQ(files::findEntryAt(folder, "a.txt"), "a.txt");
    EXPECT_EQ(files::findEntryAt(folder, "a.Txt"), "A.TXT");
    EXPECT_EQ(files::findEntryAt(folder, "post"), "Post");
    EXPECT_EQ(files::findEntryAt(folder, "Post"), "Post");
    EXPECT_FALSE(files::findEntryAt(folder, "missing"));
    // An empty name must give no entry, not the folder itself.
    EXPECT_FALSE(files::findEntryAt(folder, ""));
    // Each look-up lists from the start, whatever one before it read.
    EXPECT_EQ(files::findEntryAt(folder, "out"), "Out");
    ::close(folder);
}

// The listings stand in for QDir's: each kind of entry, links among them, is listed as QDir
// lists it.
TEST(FileHelpers, ListsAFolderAsQDirDoes)
{
    namespace fs = std::filesystem;
    QTemporaryDir dir;
    const fs::path root = files::toPath(dir.path());
    ASSERT_TRUE(writeFile(dir.filePath("plain.txt"), "x"));
    ASSERT_TRUE(writeFile(dir.filePath(".hidden"), "x"));
    ASSERT_TRUE(writeFile(dir.filePath("Folder/inside.txt"), "x"));
    // Link targets are relative, so they are resolved from the folder that holds the link.
    fs::create_symlink("plain.txt", root / "to-file");
    fs::create_symlink("Folder", root / "to-folder");
    fs::create_symlink("missing", root / "broken");
    // A pipe is neither a file nor a folder, which tests the listing's notion of "file" at its
    // edge.
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
    fs::create_symlink("pipe", root / "to-pipe");
    ASSERT_TRUE(writeFile(dir.filePath("caf\u00e9.txt"), "x"));

    // Both sides are compared in sorted order, so the test asks nothing about the order in which
    // entryNames lists.
    const auto sorted = [](QStringList names) {
        names.sort();
        return names;
    };
    const QDir qdir(dir.path());
    // The literal list pins down the odd results: a link to a pipe counts as a file, while the
    // pipe itself and the broken link do not. The comparison with QDir after it shows that this is
    // Qt's own answer.
    EXPECT_EQ(sorted(files::entryNames(dir.path(), files::Entries::Files)),
              QStringList({".hidden", "caf\u00e9.txt", "plain.txt", "to-file", "to-pipe"}));
    EXPECT_EQ(sorted(files::entryNames(dir.path(), files::Entries::Files)),
              qdir.entryList(QDir::Files | QDir::Hidden, QDir::Name));
    // QDir needs the System flag to list the pipe and the broken link.
    EXPECT_EQ(sorted(files::entryNames(dir.path())),
              qdir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name));
    // Five names from the list of files, plus Folder, to-folder, broken and pipe, make nine.
    // Folder/inside.txt is not counted, as the listing does not go into subfolders.
    EXPECT_EQ(files::entryNames(dir.path()).size(), 9);
    // A path that is a file, or is missing, gives an empty list, which a caller cannot tell from
    // an empty folder.
    EXPECT_TRUE(files::entryNames(dir.filePath("plain.txt")).isEmpty());
    EXPECT_TRUE(files::entryNames(dir.filePath("missing")).isEmpty());
}

struct ResolveCaseRow
{
    const char *name;
    const char *given;  // below the fixture's folder
    const char *result; // below the fixture's folder
};

class ResolveCase : public testing::TestWithParam<ResolveCaseRow>
{
};

// The parts that exist as spelt are not looked up; those after them still are.
TEST_P(ResolveCase, GivesTheSpellingOnDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("Radar/NL/Image.DAT"), "x"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("Radar/NL/Sub")));
    // Two folders that differ only in case, so that "twin" has two candidates and the choice
    // between them is tested.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("Twin")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("TWIN")));
    EXPECT_EQ(files::resolveCase(dir.path() + '/' + GetParam().given),
              dir.path() + '/' + GetParam().result);
}

// In "Radar/nl/sub/new/deeper" the parts nl and sub become NL and Sub, and new/deeper stays as
// given because nothing of that name exists. For "twin/x" neither folder fits exactly, and TWIN
// sorts before Twin.
const ResolveCaseRow resolveCaseRows[] = {
    {"exact", "Radar/NL/Image.DAT", "Radar/NL/Image.DAT"},
    {"last_part_other_case", "Radar/NL/image.dat", "Radar/NL/Image.DAT"},
    {"middle_part_other_case", "Radar/nl/Image.DAT", "Radar/NL/Image.DAT"},
    {"missing_after_other_case", "Radar/nl/sub/new/deeper", "Radar/NL/Sub/new/deeper"},
    {"missing_after_exact", "Radar/NL/new", "Radar/NL/new"},
    {"of_two_spellings_the_first_by_name", "twin/x", "TWIN/x"},
};
INSTANTIATE_TEST_SUITE_P(Paths, ResolveCase, testing::ValuesIn(resolveCaseRows),
                         [](const auto &info) { return std::string(info.param.name); });

// Qt reads a path that starts with ":" as one of its resources, whose root always exists.
TEST(FileHelpers, FindsANameThatStartsWithAColonInsideTheFolder)
{
    QTemporaryDir dir;
    // The path is joined by hand because Qt counts a name that starts with a colon as absolute, so
    // filePath() could not place it in the folder.
    ASSERT_TRUE(writeFile(dir.path() + "/:Data.dat", "x"));
    EXPECT_FALSE(files::findEntry(dir.path(), ":"));
    EXPECT_EQ(files::findEntry(dir.path(), ":Data.dat"), dir.path() + "/:Data.dat");
    EXPECT_EQ(files::findEntry(dir.path(), ":DATA.dat"), dir.path() + "/:Data.dat");
    EXPECT_EQ(files::resolveCase(dir.path() + "/:data.DAT"), dir.path() + "/:Data.dat");
}

TEST(FileHelpers, CopyKeepsTheModificationTimeAndReportsFailure)
{
    namespace fs = std::filesystem;
    QTemporaryDir dir;
    const QString source = dir.filePath("source.bin");
    ASSERT_TRUE(writeFile(source, "payload"));
    // Two days back, so a copy that simply got the current time cannot pass.
    const auto then = fs::file_time_type::clock::now() - std::chrono::hours(50);
    fs::last_write_time(files::toPath(source), then);

    const QString target = dir.filePath("target.bin");
    // The old content is longer than the new, so a copy that wrote over it without cutting the
    // file short would leave a tail behind.
    ASSERT_TRUE(writeFile(target, "old and longer"));
    QString error;
    ASSERT_TRUE(files::copyFileKeepTime(source, target, &error)) << error.toStdString();
    EXPECT_EQ(readFile(target), "payload");
    EXPECT_EQ(fs::last_write_time(files::toPath(target)), then);

    // A missing source must be noticed before the target is touched; its earlier content is
    // checked below.
    EXPECT_FALSE(files::copyFileKeepTime(dir.filePath("none"), target, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(target), "payload");
}

// Each case pairs one system call with one error it is made to return.
class CopyRefused : public testing::TestWithParam<std::tuple<fulldisk::Call, fulldisk::Refusal>>
{
};

// Whichever call refuses, the caller hears the system's reason, an earlier copy keeps its bytes
// and time, a first copy leaves nothing under its name, no temporary stays, and the next copy
// goes through.
TEST_P(CopyRefused, KeepsTheEarlierCopyAndTellsWhy)
{
    namespace fs = std::filesystem;
    const auto &[call, refusal] = GetParam();
    QTemporaryDir dir;
    const QString source = dir.filePath("wk1012aa.zip");
    const QString earlier = dir.filePath("copy.zip");
    ASSERT_TRUE(writeFile(source, "new archive"));
    ASSERT_TRUE(writeFile(earlier, "old"));
    const auto then = fs::file_time_type::clock::now() - std::chrono::hours(50);
    fs::last_write_time(files::toPath(earlier), then);
    // Taken after the old time is set, so every later comparison is with the finished starting
    // state.
    const auto before = fulldisk::snapshot(dir.path());

    // The first target exists already and the second does not. Both must leave the same snapshot,
    // which also shows that first.zip was not created and no temporary was left.
    for (const QString &target : {earlier, dir.filePath("first.zip")}) {
        SCOPED_TRACE(target.toStdString());
        QString error;
        int code = 0;
        {
            // The refusal lasts as long as this object, so the inner block ends it before the
            // folder is read again and before the last copy.
            fulldisk::RefuseCall refuse(call.kind, refusal.error);
            EXPECT_FALSE(files::copyFileKeepTime(source, target, &error));
            // Read straight after the call, since later library calls may change errno.
            code = errno;
            // Shows that the copy failed through the refused call, reached exactly once, and not
            // for some other reason.
            EXPECT_EQ(refuse.refused(), 1);
        }
        EXPECT_EQ(code, refusal.error);
        EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(refusal.error)));
        EXPECT_EQ(fulldisk::snapshot(dir.path()), before);
    }
    EXPECT_EQ(fs::last_write_time(files::toPath(earlier)), then);

    // Starts filled so that the check below proves a successful copy clears an old message.
    QString error = "stale";
    ASSERT_TRUE(files::copyFileKeepTime(source, earlier, &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(readFile(earlier), "new archive");
    EXPECT_EQ(fs::last_write_time(files::toPath(earlier)),
              fs::last_write_time(files::toPath(source)));
}

// Combine gives every write call with every refusal, so a new entry in either list is tested
// against all of the other.
INSTANTIATE_TEST_SUITE_P(Calls, CopyRefused,
                         testing::Combine(testing::ValuesIn(fulldisk::kWriteCalls),
                                          testing::ValuesIn(fulldisk::kRefusals)),
                         fulldisk::CaseName());

TEST(AtomicFile, ReplacesWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("comm.ini");
    ASSERT_TRUE(files::saveAtomically(path, "first"));
    // The second save replaces an existing file without asking for an error text, and passes
    // permissions for the owner alone.
    ASSERT_TRUE(files::saveAtomically(path, "second", nullptr,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(readFile(path), "second");
    // Masks out everything but the read bits of group and others; the empty set means that neither
    // may read the file.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    // A temporary left beside the file by either save would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"comm.ini"}));

    QString error;
    // The parent folder does not exist, and saving must report that instead of creating it.
    EXPECT_FALSE(files::saveAtomically(dir.filePath("missing/x.ini"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

// The stand-ins for QFileInfo, QFile and QDir give what those give, on every kind of entry, and
// leave the folder as those leave it.
TEST(FileHelpers, StandsInForQtsFileClasses)
{
    namespace fs = std::filesystem;
    // Twin trees: Qt works on one, the stand-ins on the other.
    QTemporaryDir byQt;
    QTemporaryDir byHelpers;
    for (const QTemporaryDir *dir : {&byQt, &byHelpers}) {
        const fs::path root = files::toPath(dir->path());
        // The line ends are CR LF so that a helper that translated text while reading would differ
        // from Qt's binary read.
        ASSERT_TRUE(writeFile(dir->filePath("plain.txt"), "two\r\nlines\r\n"));
        ASSERT_TRUE(writeFile(dir->filePath("empty.txt"), ""));
        ASSERT_TRUE(writeFile(dir->filePath("Folder/inside.txt"), "x"));
        fs::create_symlink("plain.txt", root / "to-file");
        fs::create_symlink("Folder", root / "to-folder");
        fs::create_symlink("missing", root / "broken");
    }
    // Qt refuses a name with a NUL, which the system would take for the part before it.
    const QString withNul = QStringLiteral("plain.txt") + QChar(0) + QStringLiteral("x");
    // The order matters for the removals further down: plain.txt goes first, so to-file is a
    // broken link by the time it is removed.
    const QStringList names = {"plain.txt", "empty.txt", "Folder",  "Folder/",           "to-file",
                               "to-folder", "broken",    "missing", "Folder/inside.txt", withNul};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString qt = byQt.filePath(name);
        const QString helper = byHelpers.filePath(name);
        EXPECT_EQ(files::isFile(helper), QFileInfo(qt).isFile());
        EXPECT_EQ(files::isFolder(helper), QFileInfo(qt).isDir());
        EXPECT_EQ(files::fileName(helper), QFileInfo(helper).fileName());
        QFile file(qt);
        // Paths that the helpers leave to Qt must give no value, whatever Qt itself makes of them.
        // For the others the helper gives Qt's bytes, or no value where Qt cannot open the path,
        // as with a folder.
        if (files::leftToQt(helper))
            EXPECT_FALSE(files::readWhole(helper));
        else if (file.open(QIODevice::ReadOnly))
            EXPECT_EQ(files::readWhole(helper), file.readAll());
        else
            EXPECT_FALSE(files::readWhole(helper));
    }
    // A file whose size the system does not know.
    QFile status(QStringLiteral("/proc/self/cmdline"));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    // The system reports such a file as 0 bytes long, so a read sized by that would come back
    // empty; it has to go on until the end of the data.
    EXPECT_EQ(files::readWhole(status.fileName()), status.readAll());
    EXPECT_FALSE(files::readWhole(QString()));

    // Covers folders that exist, a link to one, a file in the way, a new folder and one below it,
    // a path through a broken link, and a name with a NUL.
    const QStringList made = {"Folder",
                              "to-folder",
                              "plain.txt",
                              "New",
                              "New/Deeper",
                              "broken/x",
                              QStringLiteral("Folder") + QChar(0)};
    for (const QString &name : made) {
        SCOPED_TRACE(name.toStdString());
        // Both trees get the same steps in the same order, so each result is compared from an
        // equal starting state.
        EXPECT_EQ(files::makePath(byHelpers.filePath(name)), QDir().mkpath(byQt.filePath(name)));
    }
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(files::removeFile(byHelpers.filePath(name)), QFile::remove(byQt.filePath(name)));
    }
    EXPECT_FALSE(files::removeFile(QString()));
    EXPECT_FALSE(files::makePath(QString()));
    // Paths are made relative so that the two folders' own names drop out, and sorted because the
    // iterator promises no order. It does not go into linked folders, so to-folder counts as one
    // entry.
    const auto tree = [](const QString &folder) {
        QStringList entries;
        for (const auto &entry : fs::recursive_directory_iterator(files::toPath(folder)))
            entries << files::fromPath(fs::relative(entry.path(), files::toPath(folder)));
        entries.sort();
        return entries;
    };
    // Catches what the return values cannot show, such as a helper that reports failure but has
    // already created or removed something.
    EXPECT_EQ(tree(byHelpers.path()), tree(byQt.path()));
}
