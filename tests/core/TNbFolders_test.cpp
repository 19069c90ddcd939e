/*
 * Checks how the folder layout is derived from registry values and laid out on disk. Each test
 * fills a registry file in its own temporary folder, constructs TNbFolders on it, and then
 * compares the getters with what exists on disk. The registry must be filled first, because the
 * tests read the result straight after construction. Later tests cover folders in another letter
 * case, a folder that refuses writing, the root given at installation, and values that are present
 * but empty.
 */
#include "core/TNbFolders.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"

#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace testsupport;
using Root = Registry::Root;

namespace {

const QString kShellFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

class NbFolders : public testing::Test
{
protected:
    QTemporaryDir dir;
    Registry registry{dir.filePath("registry.ini")};
    // Only a path: nothing creates it here, so a test can tell whether the constructor made the
    // folder.
    QString root() const { return dir.filePath("Tarvola"); }
    QString home() const { return dir.filePath("home"); }

    // A failed ASSERT leaves only this helper, not the calling test; the test is still marked as
    // failed.
    void setRoot(const QString &value)
    {
        ASSERT_TRUE(registry.writeString(Root::LocalMachine, TNbFolders::kTarvolaKey, "ReadWrite",
                                         value));
    }

    // Finds test files at any depth below the temporary folder. An empty list after construction
    // shows that each write test cleaned up after itself, whichever folder it ran in.
    QStringList leftovers() const
    {
        QStringList out;
        QDirIterator it(dir.path(), {"test.rwr"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        return out;
    }
};

} // namespace

TEST_F(NbFolders, WithoutTheKeyEveryFolderStaysEmpty)
{
    TNbFolders folders(registry, home());
    EXPECT_TRUE(folders.DataRoot().isEmpty());
    EXPECT_TRUE(folders.DataFolder().isEmpty());
    EXPECT_TRUE(folders.InitFolder().isEmpty());
    // Without a root not even the user's side may be created, although its location was passed in.
    EXPECT_FALSE(QFileInfo::exists(home()));
}

// ReadWrite decides whether there is a layout at all. NetFileDir is filled here, yet its getter
// stays empty because the root is missing.
TEST_F(NbFolders, KeyWithoutReadWriteLeavesEverythingEmpty)
{
    ASSERT_TRUE(registry.writeString(Root::LocalMachine, TNbFolders::kTarvolaKey, "NetFileDir",
                                     "/x"));
    TNbFolders folders(registry, home());
    EXPECT_TRUE(folders.NetFileDir().isEmpty());
    EXPECT_TRUE(folders.UserFolder().isEmpty());
}

TEST_F(NbFolders, FirstStartLaysOutAndTestsEveryFolder)
{
    setRoot(root() + "\\"); // one trailing separator is dropped
    TNbFolders folders(registry, home());
    EXPECT_EQ(folders.DataRoot(), root());
    // With no NetFileDir value the shared location falls back to the root, so the common folder
    // ends up next to the data folder.
    EXPECT_EQ(folders.NetFileDir(), root());
    EXPECT_EQ(folders.DataFolder(), root() + "/data");
    EXPECT_EQ(folders.CommonFolder(), root() + "/common");
    EXPECT_EQ(folders.TmpDataFolder(), root() + "/TmpData");
    EXPECT_EQ(folders.InBoxFolder(), root() + "/InBox");
    EXPECT_EQ(folders.UserFolder(), home() + "/Corvell/Tarvola Pro");
    EXPECT_EQ(folders.InitFolder(), home() + "/Corvell/Tarvola Pro/init");
    EXPECT_EQ(folders.DesktopFolder(), home() + "/Corvell/Tarvola Pro/desktop");
    for (const QString &f : {folders.DataFolder(), folders.CommonFolder(), folders.TmpDataFolder(),
                             folders.InBoxFolder(), folders.InitFolder(), folders.DesktopFolder()})
        EXPECT_TRUE(QFileInfo(f).isDir()) << f.toStdString();
    // An empty FailedFolder means that no step failed; otherwise it holds the path of the folder
    // that did.
    EXPECT_TRUE(folders.FailedFolder().isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(NbFolders, RegistryNamesTheSharedAndUserFolders)
{
    setRoot(root());
    ASSERT_TRUE(registry.writeString(Root::LocalMachine, TNbFolders::kTarvolaKey, "NetFileDir",
                                     dir.filePath("net")));
    // Runs once with a plain path and once with a trailing backslash. Both must give the same user
    // folder, without a doubled or stray separator. The second pass also meets folders that the
    // first one created.
    for (const QString &appData : {dir.filePath("appdata"), dir.filePath("appdata") + "\\"}) {
        ASSERT_TRUE(registry.writeString(Root::CurrentUser, kShellFolders, "AppData", appData));
        TNbFolders folders(registry, home());
        EXPECT_EQ(folders.NetFileDir(), dir.filePath("net"));
        EXPECT_TRUE(QFileInfo(dir.filePath("net")).isDir());
        EXPECT_EQ(folders.UserFolder(), dir.filePath("appdata/Corvell/Tarvola Pro"));
    }
}

// Relies on a file system that tells DATA from data. The getters must return the spelling found on
// disk, and no second folder in the default spelling may appear beside it.
TEST_F(NbFolders, ExistingFoldersAreFoundWhateverTheirCase)
{
    ASSERT_TRUE(QDir().mkpath(root() + "/DATA"));
    ASSERT_TRUE(QDir().mkpath(root() + "/inbox"));
    setRoot(root());
    TNbFolders folders(registry, home());
    EXPECT_EQ(folders.DataFolder(), root() + "/DATA");
    EXPECT_EQ(folders.InBoxFolder(), root() + "/inbox");
    EXPECT_FALSE(QFileInfo::exists(root() + "/data"));
}

TEST_F(NbFolders, StaleTestFileIsRemoved)
{
    setRoot(root());
    // Leaves a test file behind as an interrupted run would. The constructor must neither take it
    // for a failure nor leave it there.
    ASSERT_TRUE(writeFile(root() + "/TmpData/test.rwr", "stale"));
    TNbFolders folders(registry, home());
    EXPECT_TRUE(folders.FailedFolder().isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(NbFolders, ReadOnlyInBoxFailsOnlyTheLastStep)
{
    setRoot(root());
    { TNbFolders layout(registry, home()); } // create the folders as the user
    // Everything except InBox is opened to other accounts, since the check below runs as another
    // user. If one of these stayed closed, FailedFolder would name that one instead of InBox.
    for (const QString &f : {root(), root() + "/TmpData", root() + "/data", root() + "/common",
                             home(), home() + "/Corvell", home() + "/Corvell/Tarvola Pro",
                             home() + "/Corvell/Tarvola Pro/init",
                             home() + "/Corvell/Tarvola Pro/desktop"})
        QFile::setPermissions(f, QFileDevice::Permissions(0x7777));
    // Read and execute without write: the folder can still be found and entered, and only creating
    // the test file in it fails.
    QFile::setPermissions(root() + "/InBox", QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                 QFileDevice::ReadOther | QFileDevice::ExeOther);
    QFile::setPermissions(registry.path(), QFileDevice::ReadOwner | QFileDevice::ReadOther);
    openUpTo(dir.path());

    // The outcome is passed back as a number: 1 when the wrong folder or none is reported, 2 when
    // a path was lost, 0 when all is well. A failing write test must not blank the paths already
    // worked out, so both getters still have to be filled.
    const auto result = runUnprivileged([&] {
        TNbFolders folders(registry, home());
        if (folders.FailedFolder() != root() + "/InBox")
            return 1;
        if (folders.DesktopFolder().isEmpty() || folders.InBoxFolder().isEmpty())
            return 2;
        return 0;
    });
    // No value means that the check could not run under another account, which is a skip and not a
    // failure.
    if (!result)
        GTEST_SKIP() << "no unprivileged user to check file modes with";
    EXPECT_EQ(*result, 0);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(NbFolders, InstallDefaultsWritesARootOnlyOnce)
{
    const QString first = TNbFolders::InstallDefaults(registry, home());
    EXPECT_EQ(first, home() + "/Corvell/Tarvola");
    // Replaces the root between the two calls. The second call must return this value, since a
    // root that is already filled wins over the default below the home folder.
    setRoot("/elsewhere");
    EXPECT_EQ(TNbFolders::InstallDefaults(registry, home()), "/elsewhere");
}

namespace {

// A value that is there but empty names no folder: not "/", not the working folder.
struct EmptyValueRow
{
    const char *name;
    bool emptyReadWrite;
    bool emptyNetFileDir;
};

const EmptyValueRow emptyValueRows[] = {
    {"read_write", true, false},
    {"net_file_dir", false, true},
    {"both", true, true},
};

// Deriving from the ordinary fixture gives each row a fresh temporary folder and registry.
class NbFoldersEmptyValue : public NbFolders, public testing::WithParamInterface<EmptyValueRow>
{
};

} // namespace

TEST_P(NbFoldersEmptyValue, CountsAsMissing)
{
    const EmptyValueRow &row = GetParam();
    // The null string is written as a value, so the entry exists but is empty. That differs from
    // the earlier tests, where it was never written.
    setRoot(row.emptyReadWrite ? QString() : root());
    if (row.emptyNetFileDir)
        ASSERT_TRUE(
            registry.writeString(Root::LocalMachine, TNbFolders::kTarvolaKey, "NetFileDir", ""));
    const TNbFolders folders(registry, home());
    // The row with both values empty also lands here, since an empty root overrules whatever
    // NetFileDir says.
    if (row.emptyReadWrite) {
        for (const QString &f : {folders.DataRoot(), folders.NetFileDir(), folders.DataFolder(),
                                 folders.CommonFolder(), folders.TmpDataFolder(),
                                 folders.InBoxFolder(), folders.UserFolder(), folders.InitFolder()})
            EXPECT_TRUE(f.isEmpty()) << f.toStdString();
        EXPECT_FALSE(QFileInfo::exists(home()));
    } else {
        // Only NetFileDir is empty here, so it falls back to the root just as if it were absent.
        EXPECT_EQ(folders.NetFileDir(), root());
        EXPECT_EQ(folders.DataFolder(), root() + "/data");
        EXPECT_TRUE(folders.FailedFolder().isEmpty());
    }
    // An installation gives the account a root where the value is empty.
    EXPECT_EQ(TNbFolders::InstallDefaults(registry, home()),
              row.emptyReadWrite ? home() + "/Corvell/Tarvola" : root());
}

INSTANTIATE_TEST_SUITE_P(Rows, NbFoldersEmptyValue, testing::ValuesIn(emptyValueRows),
                         [](const auto &info) { return std::string(info.param.name); });
