/*
 * Starts real programs, mostly short /bin/sh scripts, through ChildProcess and checks what they
 * received, what they left behind and how they ended. Scripts report through files in a temporary
 * folder, which are read after waitForExit has confirmed the end. A refused start is checked by
 * its errno value, and a process that outlives its object or its parent is followed by pid.
 */
#include "platform/process/ChildProcess.h"

#include "tests/platform/FakePpp.h"
#include "tests/support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace {

const QString kShell = QStringLiteral("/bin/sh");

// A pid that no ChildProcess waits for can still be polled here; when the time is up this returns
// false, so the test fails rather than hangs.
bool endsWithin(qint64 pid, int msecs)
{
    const QDeadlineTimer deadline(msecs);
    while (!FakePpp::ended(pid)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

TEST(ChildProcess, ArgumentsReachTheProgramAsGivenAndTheInputEnds)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    ChildProcess child;
    ChildProcess::Options options;
    // After sh -c, the word following the script is $0, here the output file, and the rest are
    // "$@". The closing cat returns when the input ends, so reaching exit 3 also shows that the
    // input was closed.
    options.input = QByteArray("geheim wachtwoord");
    // Words a shell would expand or split arrive unchanged.
    ASSERT_EQ(child.start(kShell,
                          {"-c", "printf '%s\\n' \"$@\" > \"$0\"; cat >> \"$0\"; exit 3", out,
                           "twee woorden", "$HOME", "; rm -rf x", "*"},
                          options),
              0);
    ASSERT_TRUE(child.waitForExit(10000));
    EXPECT_EQ(child.poll(), ChildProcess::Status::Exited);
    EXPECT_EQ(child.exitCode(), 3);
    EXPECT_EQ(testsupport::readFile(out), "twee woorden\n$HOME\n; rm -rf x\n*\ngeheim wachtwoord");
}

TEST(ChildProcess, RunsInItsWorkingFolderWithNothingOnItsInput)
{
    QTemporaryDir dir;
    ChildProcess child;
    ChildProcess::Options options;
    options.workingFolder = dir.path();
    // The relative names land in dir just when the working folder was applied.
    ASSERT_EQ(child.start(kShell, {"-c", "pwd > here; cat > input"}, options), 0);
    ASSERT_TRUE(child.waitForExit(10000));
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(testsupport::readFile(dir.filePath("here")).trimmed(),
              QFile::encodeName(QDir(dir.path()).canonicalPath()));
    EXPECT_EQ(testsupport::readFile(dir.filePath("input")), QByteArray());
}

TEST(ChildProcess, WritesItsStandardErrorWhereItIsToldAndItsOutputAsBefore)
{
    QTemporaryDir dir;
    QFile errors(dir.filePath("errors"));
    ASSERT_TRUE(errors.open(QIODevice::ReadWrite));
    ChildProcess child;
    ChildProcess::Options options;
    options.workingFolder = dir.path();
    options.errorOutput = errors.handle();
    ASSERT_EQ(
        child.start(kShell, {"-c", "echo uit > out; echo 'niet gevonden' >&2; exit 3"}, options),
        0);
    ASSERT_TRUE(child.waitForExit(10000));
    EXPECT_EQ(child.exitCode(), 3);
    EXPECT_EQ(testsupport::readFile(errors.fileName()), "niet gevonden\n");
    EXPECT_EQ(testsupport::readFile(dir.filePath("out")), "uit\n");
}

TEST(ChildProcess, RefusesWhatCannotStart)
{
    ChildProcess child;
    EXPECT_EQ(child.start(QStringLiteral("geen-programma-met-deze-naam"), {}), ENOENT);
    EXPECT_EQ(child.start(QString(), {}), ENOENT);
    ChildProcess::Options tooMuch;
    // One byte over the limit; the command itself could run.
    tooMuch.input = QByteArray(ChildProcess::MaxInput + 1, 'x');
    EXPECT_EQ(child.start(kShell, {"-c", "true"}, tooMuch), E2BIG);
    EXPECT_EQ(child.poll(), ChildProcess::Status::NotStarted);
    EXPECT_FALSE(child.waitForExit(10));
}

TEST(ChildProcess, KeepsRunningWhenTheObjectGoes)
{
    qint64 pid = 0;
    {
        ChildProcess child;
        ASSERT_EQ(child.start(QStringLiteral("sleep"), {"30"}), 0);
        pid = child.pid();
        EXPECT_FALSE(child.waitForExit(20));
        EXPECT_EQ(child.poll(), ChildProcess::Status::Running);
    }
    // A negative pid given to kill names a process group, so the child must lead a group of its
    // own.
    EXPECT_FALSE(FakePpp::ended(pid));
    ::kill(static_cast<pid_t>(-pid), SIGKILL);
    EXPECT_TRUE(endsWithin(pid, 10000));
}

TEST(ChildProcess, TerminateEndsWhatTheProgramStarted)
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    ChildProcess child;
    ASSERT_EQ(child.start(kShell, {"-c", "sleep 30 & echo $! > \"$0\"; wait", pidFile}), 0);
    QDeadlineTimer deadline(10000);
    // The shell creates the file before the number is in it, so the wait is for content, not for
    // the file.
    while (testsupport::readFile(pidFile).trimmed().isEmpty() && !deadline.hasExpired())
        QThread::msleep(5);
    const qint64 grandchild = testsupport::readFile(pidFile).trimmed().toLongLong();
    ASSERT_GT(grandchild, 0);
    child.terminate();
    ASSERT_TRUE(child.waitForExit(10000));
    EXPECT_EQ(child.poll(), ChildProcess::Status::Signalled);
    // After a signal, exitCode holds the signal's number.
    EXPECT_EQ(child.exitCode(), SIGTERM);
    EXPECT_TRUE(endsWithin(grandchild, 10000));
}

} // namespace
