/*
 * Tests the password store in both its forms: an encrypted file with a key file beside it, and the
 * secret service of the session bus. The file store is mostly called directly, with a fresh
 * instance wherever only what is on disk should count. The bus is reached through a probe program,
 * one process per call, so nothing can pass from store to lookup in memory. Lookups have three
 * outcomes that the tests keep apart: the secret, an empty string when there is no entry, and no
 * value with an error text when reading failed.
 */
#include "platform/secret/EncryptedFileSecretStore.h"
#include "platform/secret/SecretStore.h"
#include "tests/support/Canary.h"
#include "tests/support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>

#include <signal.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// Beyond ASCII at its end, as a user may choose.
const QString kSecret = QLatin1String(canary::kSecret) + QString::fromUtf8("-\u20ac\u00e9");
const QString kProxySecret = QLatin1String(canary::kProxyPassword);
const QString kService = QStringLiteral("the desktop's secret service");
const QString kScope = QStringLiteral("/some/init");

// The fixture makes neither the init nor the config folder, so a store() that succeeds has created
// them itself. Both paths vanish with the temporary folder after each test.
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
    // An unknown name is no failure: the result holds a value, and that value is empty.
    EXPECT_EQ(store.lookup("Unknown"), QString());

    for (const QString &path : {file(), keyFile()}) {
        const QByteArray bytes = readFile(path);
        EXPECT_FALSE(bytes.isEmpty()) << path.toStdString();
        EXPECT_FALSE(bytes.contains(kSecret.toUtf8())) << path.toStdString();
        EXPECT_FALSE(bytes.contains(canary::kProxyPassword)) << path.toStdString();
        // Names are hidden as well as secrets. "ProxyServerPassWord" ends in "PassWord", so this
        // one search covers both entries.
        EXPECT_FALSE(bytes.contains("PassWord")) << path.toStdString();
        namespace fs = std::filesystem;
        // Compared for equality, so one extra bit for group or others, or an execute bit, fails
        // the test.
        EXPECT_EQ(fs::status(path.toStdString()).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write)
            << path.toStdString();
    }
}

TEST_F(EncryptedFile, EmptySecretRemovesTheEntry)
{
    auto store = open();
    ASSERT_TRUE(store.store("PassWord", kSecret));
    // Storing an empty secret is how an entry is deleted; afterwards the name looks up like one
    // that was never stored.
    ASSERT_TRUE(store.store("PassWord", QString()));
    EXPECT_EQ(store.lookup("PassWord"), QString());
}

TEST_F(EncryptedFile, MissingFileIsAnEmptyStore)
{
    auto store = open();
    QString error;
    EXPECT_EQ(store.lookup("PassWord", &error), QString());
    EXPECT_TRUE(error.isEmpty());
    // Looking something up must leave no trace: the key file is made when there is something to
    // store.
    EXPECT_FALSE(QFileInfo::exists(keyFile()));
}

TEST_F(EncryptedFile, LostKeyOrChangedBytesGiveNothingAndANewSecretStillSaves)
{
    {
        auto store = open();
        ASSERT_TRUE(store.store("PassWord", kSecret));
    }
    QByteArray bytes = readFile(file());
    // Flips one bit of the last byte and leaves the length alone, so the change can be noticed
    // only from the content.
    bytes[bytes.size() - 1] = static_cast<char>(bytes[bytes.size() - 1] ^ 0x01);
    ASSERT_TRUE(writeFile(file(), bytes));
    auto store = open();
    QString error;
    EXPECT_FALSE(store.lookup("PassWord", &error));
    EXPECT_FALSE(error.isEmpty());

    ASSERT_TRUE(QFile::remove(keyFile()));
    EXPECT_FALSE(store.lookup("PassWord", &error));
    // The secrets file is still damaged at this point, so a failed lookup alone would prove
    // nothing new. The error text has to name the key.
    EXPECT_TRUE(error.contains("key"));

    // Neither the damaged file nor the missing key may block a new secret, or the user could never
    // save a password again.
    ASSERT_TRUE(store.store("PassWord", QLatin1String(canary::kUserPassword)));
    EXPECT_EQ(store.lookup("PassWord"), QString::fromLatin1(canary::kUserPassword));
}

TEST_F(EncryptedFile, AnotherUserCannotReadTheFiles)
{
    // Only root can switch to another user, so the test is skipped for everyone else.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to switch to another user";
    {
        auto store = open();
        ASSERT_TRUE(store.store("PassWord", kSecret));
    }
    // QTemporaryDir makes its folder for the owner alone, which would keep the other user out
    // whatever the files' own modes are. The way to the files has to be open before their modes
    // are put to the test.
    openUpTo(file());
    openUpTo(keyFile());
    const auto result = runUnprivileged([&] {
        // The result is 1 as soon as either file can be opened, so 0 means that both were refused.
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
    // A bus can also be found by its socket in the runtime folder, so that is pointed at a folder
    // without one. Both variables must be set before the store is opened, which is when it
    // chooses.
    ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path());
    const auto store = OpenSecretStore("/some/init", file(), keyFile());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->describe(), file());
}

namespace {

// An exit code of -1 stands for a probe that did not start, crashed or had to be killed; the
// probe's own codes are 0, 1 and 2.
struct ProbeRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The store called once in a child process, so with a connection to the session bus of its own;
// wrapper (a program and its arguments) runs the probe when it is given.
ProbeRun runProbe(const QProcessEnvironment &env, QStringList command, const QByteArray &input,
                  QStringList wrapper = {})
{
    QProcess probe;
    probe.setProcessEnvironment(env);
    command.prepend(QStringLiteral(SECRET_PROBE));
    // With a wrapper the first word of the whole line becomes the program: {"dbus-run-session",
    // "--"} starts dbus-run-session, which then runs the probe with its arguments. Without one the
    // probe itself comes first.
    command = wrapper + command;
    const QString program = command.takeFirst();
    probe.start(program, command);
    if (!probe.waitForStarted(30000))
        return {-1, {}, program + ": " + probe.errorString()};
    probe.write(input);
    // For "store" the probe reads its input to the end, so it would wait for ever if the channel
    // stayed open.
    probe.closeWriteChannel();
    if (!probe.waitForFinished(120000)) {
        probe.kill();
        probe.waitForFinished();
    }
    return {probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1,
            QString::fromUtf8(probe.readAllStandardOutput()),
            QString::fromUtf8(probe.readAllStandardError())};
}

// Every file below folder that holds bytes, to be searched for a secret in clear.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    // Hidden files are left out by default, and a secret could be in one of them just as well.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// A session bus of the test's own (dbus-run-session) with an unlocked keyring on it as the secret
// service, and a home of its own for both.
class SecretService : public testing::Test
{
protected:
    QTemporaryDir dir;
    QProcess session;
    // Stays 0 until the session has told its process id. TearDown() must not signal 0, since
    // kill() would then reach the test's whole process group.
    qint64 keyringPid = 0;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    QString file() const { return dir.filePath("init/user.pwd"); }
    QString keyFile() const { return dir.filePath("config/tarvola/user.key"); }
    QString home() const { return dir.filePath("home"); }

    void SetUp() override
    {
        // Without these the session and the probes cannot reach the display or the bus of whoever
        // runs the tests.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
            env.remove(QLatin1String(name));
        env.insert("HOME", home());
        env.insert("XDG_DATA_HOME", home() + "/data");
        env.insert("XDG_CONFIG_HOME", home() + "/config");
        env.insert("XDG_CACHE_HOME", home() + "/cache");
        const QString runtime = home() + "/runtime";
        ASSERT_TRUE(QDir().mkpath(runtime));
        // A runtime folder is meant to be open to its owner only, and programs may reject one that
        // is not.
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
        env.insert("XDG_RUNTIME_DIR", runtime);

        // The shell tells the bus's address and its own process, which becomes the keyring's;
        // the keyring reads its password from the standard input and is unlocked by it.
        session.setProcessEnvironment(env);
        session.setStandardErrorFile(dir.filePath("session.log"));
        session.start("dbus-run-session",
                      {"--", "sh", "-c",
                       "echo \"$$ $DBUS_SESSION_BUS_ADDRESS\"; "
                       "exec gnome-keyring-daemon --foreground --unlock --components=secrets"});
        ASSERT_TRUE(session.waitForStarted(30000)) << session.errorString().toStdString();
        session.write("keyring of the test");
        session.closeWriteChannel();
        // One deadline covers both waits below, for the first line and for the service.
        const QDeadlineTimer deadline(120000);
        // Waits in short turns, so that a session that dies early ends the loop at once and not at
        // the deadline.
        while (!session.canReadLine() && session.state() == QProcess::Running &&
               !deadline.hasExpired())
            session.waitForReadyRead(100);
        ASSERT_TRUE(session.canReadLine()) << log().toStdString();
        const QList<QByteArray> started = session.readLine().trimmed().split(' ');
        // The line is the process id and the address, parted by one space. If no address was set,
        // trimming leaves a single part and the test stops here.
        ASSERT_EQ(started.size(), 2) << log().toStdString();
        keyringPid = started[0].toLongLong();
        // Set only now, so the probes from here on talk to the test's bus.
        env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLocal8Bit(started[1]));

        // Up once the store chooses the service, which asks the bus whether the name is owned.
        bool up = false;
        while (!up && session.state() == QProcess::Running && !deadline.hasExpired()) {
            up = probe({"describe"}).out == kService;
            if (!up)
                QThread::msleep(50);
        }
        ASSERT_TRUE(up) << log().toStdString();
    }

    void TearDown() override
    {
        // dbus-run-session ends when the program it runs ends, so stopping the keyring takes the
        // bus down too. Killing the session is for when that takes over 30 seconds.
        if (keyringPid > 0)
            ::kill(static_cast<pid_t>(keyringPid), SIGTERM);
        if (session.state() != QProcess::NotRunning && !session.waitForFinished(30000)) {
            session.kill();
            session.waitForFinished();
        }
    }

    QString log() const { return QString::fromUtf8(readFile(dir.filePath("session.log"))); }

    ProbeRun probe(QStringList command, const QByteArray &input = {},
                   const QString &scope = kScope) const
    {
        return runProbe(env, QStringList{file(), keyFile(), scope} + command, input);
    }
};

} // namespace

TEST_F(SecretService, KeepsTheSecretForTheNextConnectionAndWritesItNowhereInClear)
{
    const ProbeRun stored = probe({"store", "PassWord"}, kSecret.toUtf8());
    ASSERT_EQ(stored.exitCode, 0) << stored.err.toStdString() << log().toStdString();
    EXPECT_EQ(stored.out, kService);

    const ProbeRun read = probe({"lookup", "PassWord"});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_EQ(read.out, kSecret);
    const ProbeRun unknown = probe({"lookup", "ProxyServerPassWord"});
    EXPECT_EQ(unknown.exitCode, 0) << unknown.err.toStdString();
    EXPECT_EQ(unknown.out, QString());
    // Another caller's scope does not see it.
    const ProbeRun other = probe({"lookup", "PassWord"}, {}, "/other/init");
    EXPECT_EQ(other.exitCode, 0) << other.err.toStdString();
    EXPECT_EQ(other.out, QString());

    // Neither file may exist, or the secret went to the fallback and not to the service.
    EXPECT_FALSE(QFileInfo::exists(file()));
    EXPECT_FALSE(QFileInfo::exists(keyFile()));
    const QStringList written = filesBelow(dir.path());
    // Makes sure the search below covers the keyring's own file; without it the search could pass
    // by having looked at nothing of interest.
    EXPECT_TRUE(std::any_of(written.begin(), written.end(), [](const QString &path) {
        return path.contains("/keyrings/");
    })) << written.join(' ').toStdString();
    for (const QString &path : written)
        EXPECT_FALSE(readFile(path).contains(kSecret.toUtf8())) << path.toStdString();
}

TEST_F(SecretService, EmptySecretRemovesTheEntry)
{
    ASSERT_EQ(probe({"store", "PassWord"}, kSecret.toUtf8()).exitCode, 0);
    // The empty input reaches the probe as an empty secret, which removes the entry.
    const ProbeRun emptied = probe({"store", "PassWord"}, {});
    ASSERT_EQ(emptied.exitCode, 0) << emptied.err.toStdString();
    const ProbeRun read = probe({"lookup", "PassWord"});
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_EQ(read.out, QString());
}

// A session bus on which no secret service runs: the encrypted file, from one connection to the
// next.
TEST_F(EncryptedFile, ABusWithoutASecretServiceUsesTheFile)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    // Each call gets a new bus that ends with it, so the two probes have only the two files in
    // common.
    const QStringList onOwnBus = {"dbus-run-session", "--"};
    const QStringList where = {file(), keyFile(), kScope};
    const ProbeRun stored =
        runProbe(env, where + QStringList{"store", "PassWord"}, kSecret.toUtf8(), onOwnBus);
    ASSERT_EQ(stored.exitCode, 0) << stored.err.toStdString();
    EXPECT_EQ(stored.out, file());
    const ProbeRun read = runProbe(env, where + QStringList{"lookup", "PassWord"}, {}, onOwnBus);
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_EQ(read.out, kSecret);
    EXPECT_FALSE(readFile(file()).contains(kSecret.toUtf8()));
}
