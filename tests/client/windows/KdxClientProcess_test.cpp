/*
 * Runs the built client, and a small probe program, as real processes and judges them largely by
 * their exit codes and the files they leave behind. The fixture copies the client into a fresh
 * program folder and starts it from a second one, which also holds the runtime folder shared by
 * the starts of a test. Tests that leave a client running poll for its files before they check
 * anything, and the fixture kills it at the end.
 */
#include "client/base/ClientOutcome.h"
#include "client/base/ClientSettingsFile.h"
#include "platform/registry/Registry.h"
#include "tests/client/base/BaseTestSupport.h"
#include "tests/support/Canary.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace basetest;

namespace {

// The program copied into a folder of its own, started as a user would start it.
class ClientProcess : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(KDXCLIENT_PROGRAM, program()));
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner);
    }
    // Waiting after the kill keeps a client from still using the temporary folders while they are
    // removed.
    void TearDown() override
    {
        for (auto &p : m_started) {
            p->kill();
            p->waitForFinished(5000);
        }
    }

    QString program() const { return dir.filePath("kdxclient"); }
    QString runtime() const { return other.filePath("runtime"); }

    // The fixture owns the process. The returned pointer stays valid when later starts make the
    // list grow, since only the owning pointers move.
    QProcess *start(const QStringList &arguments)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", runtime());
        // Points the client at the registry this test process uses, so that a test can read back
        // what the client registered.
        env.insert("TARVOLA_REGISTRY", Registry::defaultPath());
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(other.path());
        p->start(program(), arguments);
        EXPECT_TRUE(p->waitForStarted(5000));
        m_started.push_back(std::move(p));
        return m_started.back().get();
    }

    QTemporaryDir dir;
    QTemporaryDir other;

private:
    std::vector<std::unique_ptr<QProcess>> m_started;
};

} // namespace

// Unattended or not, missing settings open the settings dialog, and the run waits for the user.
TEST_F(ClientProcess, CommWatchWithoutAUserNameLogsWhyAndWaitsInTheSettingsDialog)
{
    QProcess *p = start({"COMM", "WATCH"});
    const QString expected = "[ERROR] FTP: U dient uw gebruikersnaam en wachtwoord nog in te "
                             "stellen in het programma.\n\nKlik op OK om dit eerst te doen.\r\n";
    QString log;
    // The log can be caught absent or half written, so it is read anew on each pass until the
    // whole text matches, for at most 30 seconds.
    QElapsedTimer clock;
    clock.start();
    // The watch's Log.txt is written after the session log's line.
    while ((log != expected || !QFileInfo::exists(dir.filePath("Log.txt"))) &&
           clock.elapsed() < 30000 && p->state() == QProcess::Running) {
        QThread::msleep(20);
        const QStringList logs = QDir(dir.filePath("log")).entryList(QDir::Files);
        if (logs.size() == 1)
            log = readText(dir.filePath("log/" + logs[0]));
    }
    EXPECT_EQ(log, expected);
    EXPECT_EQ(p->state(), QProcess::Running);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Log.txt")));
    // Nothing was confirmed in the dialog, so no settings file may have been made.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("kdxclient.ini")));

    // Registered for TRV at the start.
    const Registry registry;
    const QString key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\KDXClient.exe";
    EXPECT_EQ(registry.readString(Registry::Root::LocalMachine, key, ""), program());
    EXPECT_EQ(registry.readString(Registry::Root::LocalMachine, key, "path"), dir.path());
}

TEST_F(ClientProcess, ASecondStartWhileOneRunsEndsAtOnce)
{
    // Stored credentials keep the first start from stopping at missing settings, as in the test
    // above. The file's bytes are kept to show later that neither start changed them.
    ClientRun writer(dir.path());
    writer.settings.Username = "boer";
    writer.settings.Password = QLatin1String(canary::kClientPassword);
    ClientSettingsFile(writer.main).WriteIniFile();
    const QByteArray ini = testsupport::readFile(dir.filePath("kdxclient.ini"));

    QProcess *first = start({});
    QElapsedTimer clock;
    clock.start();
    // The activate file shows that the first start is up; starting the second sooner would leave
    // open which of the two came first.
    while (!QFileInfo::exists(runtime() + "/KDXClient.activate") && clock.elapsed() < 30000)
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(runtime() + "/KDXClient.activate"));

    // The second ends by itself, before the first, having run no session; its exit status
    // tells TRV so.
    QProcess *second = start({"COMM"});
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitCode(), ClientOutcome::AlreadyRunning);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(testsupport::readFile(dir.filePath("kdxclient.ini")), ini);
    // Without a log folder, neither start can have left a session log there.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("log")));
}

// The probe returns 3 if its outermost loop ends and 2 if it gets no folder, so 7 points to the
// call inside the dialog. It marks went-on after the dialog and after each loop, so the absence of
// that file shows that no level was resumed.
TEST(ClientExit, EndsFromInsideNestedLoopsAfterItsLastStepsWithTheLogWritten)
{
    QTemporaryDir dir;
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    probe.setProcessEnvironment(env);
    probe.start(CLIENT_EXIT_PROBE, {dir.path()});
    ASSERT_TRUE(probe.waitForFinished(10000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 7);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("last-step")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("went-on")));
    const QStringList logs = QDir(dir.filePath("log")).entryList(QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(readText(dir.filePath("log/" + logs[0])), "ending\r\n");
}
