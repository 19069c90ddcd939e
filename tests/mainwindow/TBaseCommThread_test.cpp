/*
 * Checks the base class of the communication threads: the filtering of log lines, the request
 * queue, the work cycles, aborting, stopping and the clearing up of files. Small subclasses
 * replace the transfer, one taking its requests at once, one stalling until it is aborted and one
 * throwing, and a RecordingOwner keeps the messages they post. Tests that run the thread start it
 * with Resume, set a cycle going with Wake and wait for messages before they judge. The allocation
 * operators are replaced for the whole test program so that one test can count allocations.
 */
#include "mainwindow/TBaseCommThread.h"

#include "tests/mainwindow/RecordingOwner.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

// Allocations made on the calling thread while counting is on. The thread sanitizer's runtime
// defines the allocation operators itself, so there nothing is counted.
#if defined(__SANITIZE_THREAD__)
#define TARVOLA_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TARVOLA_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef TARVOLA_COUNTS_ALLOCATIONS
#define TARVOLA_COUNTS_ALLOCATIONS 1
#endif

namespace {
// Kept per thread, so that what the channel's thread allocates meanwhile does not enter the count.
thread_local bool t_counting = false;
thread_local int t_allocations = 0;
} // namespace

#if TARVOLA_COUNTS_ALLOCATIONS
// Counts and then allocates with malloc. A size of 0 is raised to 1, since malloc(0) may return
// null, which would be taken here for a lack of memory.
void *operator new(std::size_t size)
{
    if (t_counting)
        ++t_allocations;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The other forms pass through the two above, as the standard library's own do; a sanitizer's
// runtime would otherwise answer them itself and see its memory released by free.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    // Going through the throwing form gets these allocations counted as well; the exception
    // becomes the null that nothrow callers test for.
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}
// Has to match the malloc above, as do the nothrow and sized forms below.
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
#endif

namespace {

// A channel without a transfer: each cycle with requests takes them all, noting the abort flag
// it found.
class TestChannel : public TBaseCommThread
{
public:
    using TBaseCommThread::TBaseCommThread;

    QStringList &fetched() { return m_fetchedNames; }
    // Gives a copy made under the lock, because FetchRequests adds to the list on the channel's
    // thread.
    std::vector<bool> abortAtFetch() const
    {
        std::lock_guard lock(m_lock);
        return m_abortAtFetch;
    }

protected:
    QString ChannelName() const override { return QStringLiteral("test"); }
    void FetchRequests() override
    {
        {
            std::lock_guard lock(m_lock);
            // Noted before a request is taken, so it shows whether the flag of an earlier abort
            // was cleared by the time the fetching began.
            m_abortAtFetch.push_back(Aborted());
        }
        // Runs until the queue gives nothing more; the requests are dropped unfetched.
        while (TakeRequest()) {
        }
    }

private:
    mutable std::mutex m_lock;
    std::vector<bool> m_abortAtFetch;
};

// A channel whose cycle receives one file and then stalls until it is aborted.
class StallingChannel : public TBaseCommThread
{
public:
    using TBaseCommThread::TBaseCommThread;
    // The thread calls FetchRequests and uses stalled, both of this class, so it has to end before
    // this part of the object is destroyed.
    ~StallingChannel() override { Stop(); }

    std::atomic<bool> stalled{false};

protected:
    void FetchRequests() override
    {
        while (TakeRequest()) {
        }
        // This one file is the count of 1 that the owner is told when the cycle is broken off.
        ReceivedAt(QStringLiteral("wk1012aa.zip"), QDateTime::currentDateTimeUtc());
        // Set after the file is reported, so a test that sees it knows that the file has been
        // received.
        stalled = true;
        // Looks at the flag every 10 ms and gives up after 3000 rounds, about 30 seconds, so that
        // a missed abort cannot hold the thread for good.
        for (int i = 0; i < 3000 && !Aborted(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
};

// A thread function that fails before its first wait.
class FailingChannel : public TBaseCommThread
{
public:
    using TBaseCommThread::TBaseCommThread;

protected:
    void Execute() override { throw std::runtime_error("kapot"); }
};

FileInfo *request(const QString &name)
{
    auto *info = new FileInfo;
    info->setName(name);
    return info;
}

class CommThread : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        channel.SetWorkFolder(dir.path());
    }

    // The order of these members matters: the channel is destroyed first, while its owner and its
    // work folder still exist.
    QTemporaryDir dir;
    RecordingOwner owner;
    TestChannel channel{&owner, nullptr};
};

struct LevelCase
{
    const char *name;
    int debugLevel;
    int level;
    bool posted;
};

class CommThreadLevels : public testing::TestWithParam<LevelCase>
{
};

} // namespace

TEST_P(CommThreadLevels, LinesAboveTheDebugLevelAreDropped)
{
    RecordingOwner owner;
    TestChannel channel(&owner, nullptr);
    channel.SetDebugLevel(GetParam().debugLevel);
    channel.Log(GetParam().level, QStringLiteral("regel"));
    // Other messages are never filtered.
    channel.PostToOwner(WM_COMM_PROGRESS, 40);
    owner.deliver();
    EXPECT_EQ(owner.lines(), GetParam().posted ? QStringList{"regel"} : QStringList());
    EXPECT_EQ(owner.countOf(WM_COMM_PROGRESS, 40), 1);
}

// A line passes when its level is at most the debug level: 30 is dropped at 20 and kept at 30, and
// level 0 passes even at 0.
INSTANTIATE_TEST_SUITE_P(Table, CommThreadLevels,
                         testing::Values(LevelCase{"protocol_at_connection", 20, 30, false},
                                         LevelCase{"protocol_at_protocol", 30, 30, true},
                                         LevelCase{"user_at_zero", 0, 0, true},
                                         LevelCase{"import_at_zero", 0, 5, false},
                                         LevelCase{"age_removal_at_fifty", 50, 50, true}),
                         [](const auto &info) { return std::string(info.param.name); });

struct TwinCase
{
    const char *name;
    const char *request;
    int hourStep;
    int rounds;
    bool queued;
};

class CommThreadQueue : public testing::TestWithParam<TwinCase>
{
};

std::unique_ptr<FileInfo> wanted(const QString &name, int hourStep = 0, int rounds = 1)
{
    auto info = std::make_unique<FileInfo>();
    info->setName(name);
    info->hourStep = hourStep;
    info->rounds = rounds;
    return info;
}

// A fetch asked for again while the first still waits adds no request that is waiting already.
TEST_P(CommThreadQueue, ARequestWaitingAlreadyIsNotQueuedTwice)
{
    RecordingOwner owner;
    TestChannel channel(&owner, nullptr);
    ASSERT_TRUE(channel.QueueRequest(wanted("Wk0108aa.zip")));
    const TwinCase &c = GetParam();
    EXPECT_EQ(channel.QueueRequest(wanted(c.request, c.hourStep, c.rounds)), c.queued);
    EXPECT_EQ(channel.Requests().Count(), c.queued ? 2 : 1);
}

// A request counts as waiting already when name, hour step and rounds all agree, the name without
// regard to case. WK0108AA.ZIP is therefore refused, but Wk0108aa.zip with hour step 6 or with 2
// rounds is a request of its own.
INSTANTIATE_TEST_SUITE_P(Table, CommThreadQueue,
                         testing::Values(TwinCase{"same", "Wk0108aa.zip", 0, 1, false},
                                         TwinCase{"other_case", "WK0108AA.ZIP", 0, 1, false},
                                         TwinCase{"other_hour_step", "Wk0108aa.zip", 6, 1, true},
                                         TwinCase{"other_rounds", "Wk0108aa.zip", 0, 2, true},
                                         TwinCase{"other_name", "Wk0109aa.zip", 0, 1, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// While a cycle takes its requests, the main thread queues the same names again: each name
// waits at most once, and a name already taken may wait again.
TEST_F(CommThread, RequestsQueuedWhileACycleTakesThemWaitOnceEach)
{
    channel.Resume();
    // Offers 600 requests under 30 names, Wk0000aa.zip to Wk0029aa.zip, while the thread takes
    // them. More than 30 waiting would mean that a name was queued twice.
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 30; ++i)
            channel.QueueRequest(wanted(QStringLiteral("Wk%1aa.zip").arg(i, 4, 10, QChar('0'))));
        channel.Wake();
        ASSERT_LE(channel.Requests().Count(), 30);
    }
    ASSERT_TRUE(owner.waitFor(WM_COMM_BUSY, kCommIdle, 2));
    channel.Stop();
    EXPECT_LE(channel.Requests().Count(), 30);
}

TEST_F(CommThread, AnEmptyTextIsPostedAsALine)
{
    channel.PostText(WM_COMM_LOG, 0, QString());
    owner.deliver();
    ASSERT_EQ(owner.posted.size(), 1u);
    EXPECT_EQ(owner.posted[0].msg, WM_COMM_LOG);
    EXPECT_EQ(owner.posted[0].wParam, 0);
    EXPECT_TRUE(owner.posted[0].text.isEmpty());
}

TEST_F(CommThread, NothingIsPostedOrAllocatedWhileTheOwnerIsBeingDestroyed)
{
    if (!TARVOLA_COUNTS_ALLOCATIONS)
        GTEST_SKIP() << "allocations are counted only outside the thread sanitizer";
    const QString text = QStringLiteral("Bestand ontvangen: wk1012aa.zip");
    const auto allocationsOf = [&] {
        // The count is on for just the two posts, one with a text and one without.
        t_allocations = 0;
        t_counting = true;
        channel.PostText(WM_COMM_LOG, 0, text);
        channel.PostToOwner(WM_COMM_BUSY, 1);
        t_counting = false;
        return t_allocations;
    };
    EXPECT_GT(allocationsOf(), 0); // the count sees a post
    // Delivered and cleared, so that the last check sees just what is posted after
    // SetOwnerDestroying.
    owner.deliver();
    owner.posted.clear();

    channel.SetOwnerDestroying(true);
    // Zero allocations mean that the owner's state is looked at before a message is built, not
    // merely before it is sent.
    EXPECT_EQ(allocationsOf(), 0);
    channel.Abort(true);
    owner.deliver();
    EXPECT_TRUE(owner.posted.empty());
}

TEST_F(CommThread, StopWhileSuspendedLogsStartAndEndAndRunsNoCycle)
{
    // The thread has not been resumed yet. Stop still lets it run from its start line to its end
    // line, but the Wake before it brings no cycle and the request stays in the queue.
    channel.Requests().PushBack(request("wk1012aa.zip"));
    channel.Wake();
    channel.Stop();
    owner.deliver();
    EXPECT_EQ(owner.lines(),
              (QStringList{"Communicatie : test gestart", "Communicatie : test gestopt"}));
    EXPECT_EQ(owner.countOf(WM_COMM_BUSY, kCommCycle), 0);
    EXPECT_EQ(owner.countOf(WM_COMM_STATE, kCommEndedUnasked), 0);
    EXPECT_TRUE(channel.abortAtFetch().empty());
    EXPECT_EQ(channel.Requests().Count(), 1);
}

TEST_F(CommThread, AbortWhileIdleEmptiesTheQueueAndTheFlagHoldsUntilACycleWithRequests)
{
    channel.Resume();
    channel.Requests().PushBack(request("wk1012aa.zip"));
    channel.Requests().PushFront(request("r1999999.zip"));
    channel.Abort(true);
    // Abort empties the queue before it returns, without waiting for a cycle.
    EXPECT_EQ(channel.Requests().Count(), 0);
    EXPECT_TRUE(channel.Aborted());

    // A cycle without requests leaves it set.
    channel.Wake();
    ASSERT_TRUE(owner.waitFor(WM_COMM_BUSY, kCommIdle, 2));
    ASSERT_TRUE(owner.waitFor(WM_COMM_LOG, 0, 4)); // start, abort, the import's two lines
    EXPECT_TRUE(channel.Aborted());
    EXPECT_TRUE(channel.abortAtFetch().empty());

    channel.Requests().PushBack(request("wk1012aa.zip"));
    channel.Wake();
    ASSERT_TRUE(owner.waitFor(WM_COMM_BUSY, kCommIdle, 3));
    // The flag was cleared before FetchRequests ran, which found it false. The single entry also
    // shows that the cycle without requests did not call FetchRequests.
    EXPECT_EQ(channel.abortAtFetch(), std::vector<bool>{false});
    EXPECT_FALSE(channel.Aborted());
    channel.Stop();
    owner.deliver();
    const QStringList lines = owner.lines();
    EXPECT_EQ(lines.count("Verbinding verbroken door gebruiker"), 1);
    // Both cycles end with an import that found nothing, the one without requests too.
    EXPECT_EQ(lines.count("Geen bestanden opgehaald"), 2);
    EXPECT_EQ(owner.countOf(WM_COMM_BUSY, kCommCycle), 2);
}

// The watchdog's abort of a stalled cycle, from the main thread, is a time-out that broke the
// cycle off: the owner learns it, and how many files came, before the import's last line. The
// user's own abort breaks it off too, and is no failure.
TEST_F(CommThread, TheWatchdogsAbortBreaksTheCycleOffAsATimeOutAndTheUsersAsTheUsers)
{
    for (const bool watchdog : {true, false}) {
        SCOPED_TRACE(watchdog ? "watchdog" : "user");
        // A new recorder and channel for each pass, so that the messages of one do not count in
        // the other.
        RecordingOwner recorder;
        StallingChannel stalling(&recorder, nullptr);
        stalling.SetWorkFolder(dir.path());
        stalling.Requests().PushBack(request("wk1012aa.zip"));
        stalling.Resume();
        stalling.Wake();
        // An abort that came sooner could hit the channel before it had received its file, and the
        // count told to the owner would not be 1.
        ASSERT_TRUE(testsupport::waitFor([&] { return stalling.stalled.load(); }));
        if (watchdog)
            stalling.AbortStalled(120);
        else
            stalling.Abort(true);
        ASSERT_TRUE(recorder.waitFor(WM_COMM_LOG, 0, 4)); // start, abort, the import's two lines
        stalling.Stop();
        recorder.deliver();

        // Places in the order of posting; -1 stands for a message that did not come.
        qsizetype brokenOff = -1, end = -1;
        std::vector<int> told;
        for (qsizetype i = 0; i < qsizetype(recorder.posted.size()); ++i) {
            const RecordingOwner::Posted &p = recorder.posted[size_t(i)];
            if (p.msg == WM_COMM_BROKEN_OFF) {
                EXPECT_EQ(p.wParam, 1);
                EXPECT_EQ(p.lParam, watchdog ? kCommBrokenByFailure : kCommBrokenByUser);
                brokenOff = i;
            } else if (p.msg == WM_COMM_FAILED) {
                told.push_back(p.wParam);
            } else if (p.msg == WM_COMM_LOG && p.text == "Geen bestanden opgehaald") {
                end = i;
            }
        }
        ASSERT_GE(end, 0) << recorder.lines().join('\n').toStdString();
        // The time-out is told as a failure once, the user's abort not at all.
        EXPECT_EQ(told,
                  watchdog ? std::vector<int>{int(FetchFailure::TimedOut)} : std::vector<int>{});
        EXPECT_GE(brokenOff, 0);
        EXPECT_LT(brokenOff, end);
    }
}

TEST_F(CommThread, AThreadFunctionThatEndsUnaskedReportsStateTwo)
{
    FailingChannel failing(&owner, nullptr);
    failing.Resume();
    ASSERT_TRUE(owner.waitFor(WM_COMM_STATE, kCommEndedUnasked));
    // The thread has ended by itself, so it is waited for without being asked to stop.
    failing.Join();
    // The exception is caught on the thread and its text logged; uncaught, it would end the whole
    // program.
    EXPECT_EQ(owner.lines(), QStringList{"Fout : kapot"});
}

TEST_F(CommThread, TeardownDeletesExactlyTheNamesLeftInTheList)
{
    QTemporaryDir outer;
    const QString work = outer.filePath("TmpData");
    for (const char *name : {"TmpData/wk1012aa.zip", "TmpData/wk1012aa.inf", "TmpData/r1101150.zip",
                             "TmpData/keep.txt", "outside.txt"})
        ASSERT_TRUE(testsupport::writeFile(outer.filePath(name), "x"));
    {
        // Held in a block of its own, so that the teardown is complete before the folder is looked
        // at.
        auto doomed = std::make_unique<TestChannel>(&owner, nullptr);
        doomed->SetWorkFolder(work);
        // Two names with a file, one that leads out of the work folder and one without a file. The
        // list is filled before Resume, while the thread is not yet running.
        doomed->fetched() << "wk1012aa.zip"
                          << "wk1012aa.inf"
                          << "../outside.txt"
                          << "missing.zip";
        doomed->Resume();
        doomed->Stop();
    }
    // r1101150.zip is named like a fetched file but is not in the list, so it stays.
    EXPECT_EQ(QDir(work).entryList(QDir::Files, QDir::Name),
              (QStringList{"keep.txt", "r1101150.zip"}));
    // This file was in the list by way of ../ and is still there: a name that leads out of the
    // work folder is not deleted.
    EXPECT_TRUE(QFile::exists(outer.filePath("outside.txt")));
}
