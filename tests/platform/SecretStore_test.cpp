#include "platform/secret/EncryptedFileSecretStore.h"
#include "platform/secret/SecretStore.h"
#include "tests/support/Canary.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

using namespace testsupport;

namespace {

// Beyond ASCII at its end, as a user may choose.
const QString kSecret = QLatin1String(canary::kSecret) + QString::fromUtf8("-\u20ac\u00e9");
const QString kProxySecret = QLatin1String(canary::kProxyPassword);

class EncryptedFile : public testing::Test
{
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath("init/user.pwd"); }
    QString keyFile() const { return dir.filePath("config/tarvola/user.key"); }
    EncryptedFileSecretStore open() const { return EncryptedFileSecretStore(file(), keyFile()); }
};

} // namespace

TEST_F(EncryptedFile, KeepsSecretsAcrossInstancesWithoutClearText)
{
    {
        auto store = open();
        ASSERT_TRUE(store.store("PassWord", kSecret));
        ASSERT_TRUE(store.store("ProxyServerPassWord", kProxySecret));
    }
    auto store = open();
    EXPECT_EQ(store.lookup("PassWord"), kSecret);
    EXPECT_EQ(store.lookup("ProxyServerPassWord"), kProxySecret);
    EXPECT_EQ(store.lookup("Unknown"), QString());

    for (const QString &path : {file(), keyFile()}) {
        const QByteArray bytes = readFile(path);
        EXPECT_FALSE(bytes.isEmpty()) << path.toStdString();
        EXPECT_FALSE(bytes.contains(kSecret.toUtf8())) << path.toStdString();
        EXPECT_FALSE(bytes.contains(canary::kProxyPassword)) << path.toStdString();
        EXPECT_FALSE(bytes.contains("PassWord")) << path.toStdString();
        namespace fs = std::filesystem;
        EXPECT_EQ(fs::status(path.toStdString()).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write)
            << path.toStdString();
    }
}

TEST_F(EncryptedFile, EmptySecretRemovesTheEntry)
{
    auto store = open();
    ASSERT_TRUE(store.store("PassWord", kSecret));
    ASSERT_TRUE(store.store("PassWord", QString()));
    EXPECT_EQ(store.lookup("PassWord"), QString());
}

TEST_F(EncryptedFile, MissingFileIsAnEmptyStore)
{
    auto store = open();
    QString error;
    EXPECT_EQ(store.lookup("PassWord", &error), QString());
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(keyFile()));
}

TEST_F(EncryptedFile, LostKeyOrChangedBytesGiveNothingAndANewSecretStillSaves)
{
    {
        auto store = open();
        ASSERT_TRUE(store.store("PassWord", kSecret));
    }
    QByteArray bytes = readFile(file());
    bytes[bytes.size() - 1] = static_cast<char>(bytes[bytes.size() - 1] ^ 0x01);
    ASSERT_TRUE(writeFile(file(), bytes));
    auto store = open();
    QString error;
    EXPECT_FALSE(store.lookup("PassWord", &error));
    EXPECT_FALSE(error.isEmpty());

    ASSERT_TRUE(QFile::remove(keyFile()));
    EXPECT_FALSE(store.lookup("PassWord", &error));
    EXPECT_TRUE(error.contains("key"));

    ASSERT_TRUE(store.store("PassWord", QLatin1String(canary::kUserPassword)));
    EXPECT_EQ(store.lookup("PassWord"), QString::fromLatin1(canary::kUserPassword));
}

TEST_F(EncryptedFile, AnotherUserCannotReadTheFiles)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to switch to another user";
    {
        auto store = open();
        ASSERT_TRUE(store.store("PassWord", kSecret));
    }
    openUpTo(file());
    openUpTo(keyFile());
    const auto result = runUnprivileged([&] {
        QFile secrets(file());
        QFile key(keyFile());
        return secrets.open(QIODevice::ReadOnly) || key.open(QIODevice::ReadOnly) ? 1 : 0;
    });
    if (!result)
        GTEST_SKIP() << "no unprivileged user to check file modes with";
    EXPECT_EQ(*result, 0);
}

TEST_F(EncryptedFile, WithoutASessionBusTheFileIsUsed)
{
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", QString());
    ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path());
    const auto store = OpenSecretStore("/some/init", file(), keyFile());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->describe(), file());
}
