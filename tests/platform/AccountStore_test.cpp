#include "platform/files/AccountStore.h"
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

constexpr QFileDevice::Permissions kReadableByAll =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
constexpr QFileDevice::Permissions kWritableByAll =
    kReadableByAll | QFileDevice::WriteGroup | QFileDevice::WriteOther;

// An installation's program folder, its user's or another account's, and this account's data
// folder.
class Installation : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(program()));
    }

    // The program folder as another account installed it, with its files; skips without root.
    void installedByAnotherAccount(QFileDevice::Permissions mode = kReadableByAll)
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << kNeedsRootToGiveAway;
        ASSERT_TRUE(writeFile(program() + "/KDXClient.ini", kInstalled));
        QFile installed(program() + "/KDXClient.ini");
        ASSERT_TRUE(installed.open(QIODevice::ReadWrite));
        ASSERT_TRUE(installed.setFileTime(kInstalledAt, QFileDevice::FileModificationTime));
        installed.close();
        ASSERT_TRUE(giveToAnotherAccount(program()));
        ASSERT_TRUE(QFile::setPermissions(program(), mode));
    }

    QString program() const { return dir.filePath("opt/tarvola"); }
    QString data() const { return dir.filePath("home/.local/share"); }
    // Where the account's own copy of the program folder lies.
    QString own() const
    {
        return data() + "/VirtualStore" + QFileInfo(program()).canonicalFilePath();
    }

    static inline const QByteArray kInstalled = "[Server]\r\nUrl=ftp.example\r\n";
    static inline const QDateTime kInstalledAt{QDate(2023, 4, 1), QTime(8, 30), Qt::UTC};

    QTemporaryDir dir;
};

TEST_F(Installation, TheUsersOwnProgramFolderKeepsItsFiles)
{
    ASSERT_TRUE(writeFile(program() + "/KDXClient.ini", kInstalled));
    // Not writable, yet its user's: what is there stays the one in use.
    ASSERT_TRUE(QFile::setPermissions(program(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const AccountStore store(program() + "/", data());

    EXPECT_FALSE(store.Separate());
    EXPECT_EQ(store.Folder(), program());
    EXPECT_EQ(store.File("kdxclient.ini"), program() + "/KDXClient.ini");
    EXPECT_EQ(store.File("kdxserver.ini"), program() + "/kdxserver.ini");
    EXPECT_TRUE(store.Make());
    EXPECT_FALSE(QFileInfo::exists(data()));
    ASSERT_TRUE(QFile::setPermissions(program(), kReadableByAll));
}

// Root may write into any folder and everyone into one writable for all; neither makes another
// account's program folder this account's.
struct OtherOwnerRow
{
    const char *name;
    QFileDevice::Permissions mode;
};

class AnotherAccountsInstallation : public Installation,
                                    public testing::WithParamInterface<OtherOwnerRow>
{
};

TEST_P(AnotherAccountsInstallation, StartsTheAccountsOwnCopyOnceAndLeavesTheProgramFolder)
{
    ASSERT_NO_FATAL_FAILURE(installedByAnotherAccount(GetParam().mode));
    if (IsSkipped())
        return;
    const QStringList installed = tree(program());
    const AccountStore store(program(), data());

    EXPECT_TRUE(store.Separate());
    EXPECT_EQ(store.Folder(), own());
    const QString copy = store.File("kdxclient.ini");
    EXPECT_EQ(copy, own() + "/kdxclient.ini");
    EXPECT_EQ(readFile(copy), kInstalled);
    EXPECT_EQ(QFileInfo(copy).lastModified(), kInstalledAt);
    // The account's alone: it will hold the account's password.
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &info), 0);
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(own()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(QDir(own()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"kdxclient.ini"});

    // Once: what the account changed stays its own.
    ASSERT_TRUE(writeFile(copy, "[Server]\r\nUsername=boer\r\n"));
    EXPECT_EQ(store.File("kdxclient.ini"), copy);
    EXPECT_EQ(readFile(copy), "[Server]\r\nUsername=boer\r\n");
    // A file the installation does not have starts empty.
    EXPECT_EQ(store.File("Log.txt"), own() + "/Log.txt");
    EXPECT_FALSE(QFileInfo::exists(own() + "/Log.txt"));
    EXPECT_EQ(tree(program()), installed);
}

const OtherOwnerRow otherOwnerRows[] = {
    {"readable_by_all", kReadableByAll},
    {"writable_by_all", kWritableByAll},
};

INSTANTIATE_TEST_SUITE_P(Modes, AnotherAccountsInstallation, testing::ValuesIn(otherOwnerRows),
                         [](const auto &info) { return std::string(info.param.name); });

// TRV reaches the client's folder through its own folder or the registry, the client through its
// program file: every spelling of the folder leads to the one copy.
TEST_F(Installation, EverySpellingOfTheProgramFolderLeadsToTheSameCopy)
{
    ASSERT_NO_FATAL_FAILURE(installedByAnotherAccount());
    if (IsSkipped())
        return;
    ASSERT_TRUE(QFile::link(program(), dir.filePath("link")));
    const QString copy = AccountStore(program(), data()).File("kdxclient.ini");
    for (const QString &spelling : {program() + "/", program() + "/../tarvola",
                                    dir.filePath("link"), QString("opt/tarvola")}) {
        const QString previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        const AccountStore store(spelling, data());
        QDir::setCurrent(previous);
        EXPECT_EQ(store.Folder(), own()) << spelling.toStdString();
        EXPECT_EQ(store.File("KDXCLIENT.INI"), copy) << spelling.toStdString();
    }
}

TEST_F(Installation, AProgramFolderThatIsNotThereIsTakenAsItIs)
{
    const AccountStore store(dir.filePath("missing"), data());
    EXPECT_FALSE(store.Separate());
    EXPECT_EQ(store.Folder(), dir.filePath("missing"));
    EXPECT_FALSE(store.Make());
    EXPECT_FALSE(QFileInfo::exists(data()));
}

} // namespace
