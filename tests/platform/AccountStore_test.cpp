#include "platform/files/AccountStore.h"
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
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

// A store that was there before the run, as the account, another account sharing the data
// folder, or a link left it. The store holds the password and the folders downloads go to: one
// that another account owns or can write is not used, one the account owns becomes its alone.
struct FoundStoreRow
{
    const char *name;
    // Lays in the store below data, whose mirror of the program folder is own.
    void (*lay)(const QString &data, const QString &own);
    // What makes it unusable; nullptr: it is used.
    QString (*refused)(const QString &data, const QString &own);
};

// The levels of the store from its root folder below data down to own.
QStringList levelsOf(const QString &data, const QString &own)
{
    QStringList levels;
    for (QString level = own; level.startsWith(data + "/VirtualStore");
         level = QFileInfo(level).path())
        levels.prepend(level);
    return levels;
}

// Each entry below root with its owner and mode, links not followed.
QStringList modesBelow(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info
        {
        };
        ::lstat(QFile::encodeName(path).constData(), &info);
        entries << QString("%1 %2 %3").arg(path).arg(info.st_uid).arg(info.st_mode, 0, 8);
    }
    entries.sort();
    return entries;
}

mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The store's levels made with the mode folders, its settings file with settings.
void layStore(const QString &data, const QString &own, mode_t folders, mode_t settings)
{
    ASSERT_TRUE(QDir().mkpath(own + "/Out"));
    ASSERT_TRUE(writeFile(own + "/kdxclient.ini", "[Server]\r\nUsername=boer\r\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(own + "/kdxclient.ini").constData(), settings), 0);
    QStringList folderPaths = levelsOf(data, own);
    folderPaths << own + "/Out";
    for (const QString &folder : folderPaths)
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), folders), 0);
}

const FoundStoreRow foundStoreRows[] = {
    {"made_readable_by_all",
     [](const QString &data, const QString &own) {
         ASSERT_NO_FATAL_FAILURE(layStore(data, own, 0755, 0644));
     },
     nullptr},
    {"made_writable_by_all",
     [](const QString &data, const QString &own) {
         ASSERT_NO_FATAL_FAILURE(layStore(data, own, 0777, 0666));
     },
     nullptr},
    {"made_by_another_account",
     [](const QString &data, const QString &own) {
         ASSERT_NO_FATAL_FAILURE(layStore(data, own, 0777, 0666));
         ASSERT_TRUE(giveToAnotherAccount(data + "/VirtualStore"));
     },
     [](const QString &data, const QString &) { return data + "/VirtualStore"; }},
    {"mirror_made_by_another_account",
     [](const QString &data, const QString &own) {
         ASSERT_NO_FATAL_FAILURE(layStore(data, own, 0755, 0644));
         ASSERT_TRUE(giveToAnotherAccount(own));
     },
     [](const QString &, const QString &own) { return own; }},
    // The settings hold the password: for reading and writing by the account, nothing else.
    {"settings_made_executable",
     [](const QString &data, const QString &own) {
         ASSERT_NO_FATAL_FAILURE(layStore(data, own, 0755, 0755));
     },
     nullptr},
    {"settings_of_another_account",
     [](const QString &data, const QString &own) {
         ASSERT_NO_FATAL_FAILURE(layStore(data, own, 0700, 0666));
         ASSERT_TRUE(giveToAnotherAccount(own + "/kdxclient.ini"));
     },
     [](const QString &, const QString &own) { return own + "/kdxclient.ini"; }},
    {"mirror_is_a_link",
     [](const QString &data, const QString &own) {
         const QString elsewhere = data + "/VirtualStore/elsewhere";
         ASSERT_NO_FATAL_FAILURE(layStore(data, elsewhere, 0700, 0600));
         ASSERT_TRUE(QDir().mkpath(QFileInfo(own).path()));
         ASSERT_TRUE(QFile::link(elsewhere, own));
     },
     [](const QString &, const QString &own) { return own; }},
};

class FoundStore : public Installation, public testing::WithParamInterface<FoundStoreRow>
{
};

TEST_P(FoundStore, IsUsedOnlyAsTheAccountsAloneAndElseRefusedUntouched)
{
    ASSERT_NO_FATAL_FAILURE(installedByAnotherAccount());
    if (IsSkipped())
        return;
    const FoundStoreRow &row = GetParam();
    ASSERT_NO_FATAL_FAILURE(row.lay(data(), own()));
    const QString refused = row.refused ? row.refused(data(), own()) : QString();
    // What the account owns above what is refused may be made its alone.
    const auto modes = [&] {
        return (modesBelow(refused) << QString::number(modeOf(refused), 8)).join("\n");
    };
    const QString before = modes();
    const QStringList contents = tree(data());
    const AccountStore store(program(), data());
    ASSERT_TRUE(store.Separate());

    if (row.refused) {
        EXPECT_FALSE(store.Make());
        EXPECT_TRUE(store.Refusal().startsWith("Uw eigen map voor de bestanden van het programma "
                                               "in " +
                                               QFileInfo(program()).canonicalFilePath() +
                                               " wordt niet gebruikt: " + refused + " "))
            << store.Refusal().toStdString();
        // Nothing of it made the account's, nothing laid in.
        store.File("kdxserver.ini");
        EXPECT_EQ(modes().toStdString(), before.toStdString());
        EXPECT_EQ(tree(data()).join("\n").toStdString(), contents.join("\n").toStdString());
        return;
    }
    EXPECT_TRUE(store.Make()) << store.Refusal().toStdString();
    EXPECT_EQ(store.Refusal(), "");
    EXPECT_EQ(store.File("kdxclient.ini"), own() + "/kdxclient.ini");
    EXPECT_EQ(tree(data()).join("\n").toStdString(), contents.join("\n").toStdString());
    for (const QString &level : levelsOf(data(), own()))
        EXPECT_EQ(modeOf(level), 0700u) << level.toStdString();
    EXPECT_EQ(modeOf(own() + "/kdxclient.ini"), 0600u);
    // Nothing else there is for others to write; what others may read stays so.
    EXPECT_EQ(modeOf(own() + "/Out"), 0755u);
}

INSTANTIATE_TEST_SUITE_P(Rows, FoundStore, testing::ValuesIn(foundStoreRows),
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

// A cut while the installation's file was copied leaves the copy's temporary name; the next copy
// takes that away, and nothing else of the account's that only looks like it.
TEST_F(Installation, ACopyLeftByACutGoesWithTheNextCopy)
{
    ASSERT_NO_FATAL_FAILURE(installedByAnotherAccount());
    if (IsSkipped())
        return;
    const AccountStore store(program(), data());
    ASSERT_TRUE(store.Make());
    const QStringList kept{".seed-Ab3xY", ".seed-Ab3xY9z", ".seed-Ab3_Y9", "seed-Ab3xY9"};
    for (const QString &name : kept + QStringList{".seed-Ab3xY9"})
        ASSERT_TRUE(writeFile(own() + "/" + name, "half"));
    ASSERT_TRUE(QDir().mkpath(own() + "/.seed-Zz9Zz9"));

    EXPECT_EQ(readFile(store.File("kdxclient.ini")), kInstalled);
    QStringList left = kept + QStringList{".seed-Zz9Zz9", "kdxclient.ini"};
    left.sort();
    EXPECT_EQ(
        QDir(own()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        left);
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
