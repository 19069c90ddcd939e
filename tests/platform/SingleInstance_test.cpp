/*
 * Tests that a name can be held by one process at a time and becomes free again when its holder
 * ends, whether in order or by a crash. Forked children play the other process and answer through
 * their exit code.
 */
#include "platform/instance/SingleInstance.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstEnds)
{
    {
        SingleInstance first("Corvell_Test");
        ASSERT_TRUE(first.acquire());
        // Another process is refused while the first holds the name.
        const pid_t pid = ::fork();
        if (pid == 0)
            ::_exit(SingleInstance("Corvell_Test").acquire() ? 1 : 0);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    SingleInstance later("Corvell_Test");
    EXPECT_TRUE(later.acquire());
}

TEST(SingleInstance, ReclaimsTheLockOfACrashedRun)
{
    QString path;
    const pid_t pid = ::fork();
    if (pid == 0) {
        SingleInstance crashed("Corvell_Crash");
        ::_exit(crashed.acquire() ? 0 : 1); // ends without releasing
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    SingleInstance next("Corvell_Crash");
    // The lock file outlives the crashed child, so acquire() has to take over an existing one.
    ASSERT_TRUE(QFile::exists(next.lockPath()));
    EXPECT_TRUE(next.acquire());
}
