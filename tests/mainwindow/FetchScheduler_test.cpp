/*
 * Drives the automatic fetch schedule and the watchdog on a silent transfer without waiting for
 * real minutes. For the schedule, Scheduled moves a fake clock one second at a time, calls
 * OnSecond and notes the second at which the job callback runs. The watchdog tests use a real FTP
 * thread and a server process that stalls a download: messages go from the thread to
 * RecordingOwner, and feed hands them to the watchdog, while direct calls of Tick stand in for
 * seconds. SetUp must have brought the transfer to its stall before ticks mean anything.
 */
#include "core/DateTimeHelpers.h"
#include "core/FetchSettings.h"
#include "core/ProgramSettings.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "core/UserSettings.h"
#include "mainwindow/FetchScheduler.h"
#include "mainwindow/TFtpCommThread.h"
#include "tests/mainwindow/RecordingOwner.h"
#include "tests/support/Canary.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/PeerProcess.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace {

using testsupport::PeerProcess;

// A moment of the schedule's day.
double today(int hour, int minute, int second = 0)
{
    return *EncodeDateTime(2024, 6, 15, hour, minute, second, 0);
}

// The scheduler on a clock that the test moves, counting the job builder's runs.
struct Scheduled
{
    // The parameter sets the clock and not the member of the same name. Tests that compare run
    // times set that member themselves before the first run.
    explicit Scheduled(double start) : now(start)
    {
        // Known values in place of the defaults. The scheduler already exists here but works on
        // these same objects, so later changes to them reach it too.
        fetch.OphTijdvak = false;
        fetch.OphAutomatisch = false;
        program.AutoCollectDataAtStartup = false;
    }

    // One main-timer second.
    FetchScheduler::Second second()
    {
        // The clock moves before the scheduler is called, so a job run in this second is noted
        // with the new time.
        now = AddMilliseconds(now, 1000);
        return scheduler.OnSecond();
    }
    // The seconds of the fake clock since start at which the builder ran.
    std::vector<int> runsWhile(int seconds)
    {
        // Runs from before the call, such as the one on switching on, are left out of the result,
        // but the numbers still count from start and not from this call.
        const std::size_t before = runs.size();
        for (int i = 0; i < seconds; ++i)
            second();
        return {runs.begin() + std::ptrdiff_t(before), runs.end()};
    }
    void window(int fromHour, int fromMinute, int toHour, int toMinute)
    {
        fetch.OphTijdvak = true;
        // Only the time of day counts: the date parts differ on purpose.
        fetch.OphTijdvakVan = *EncodeDateTime(2001, 1, 1, fromHour, fromMinute, 0, 0);
        fetch.OphTijdvakTot = *EncodeDateTime(1999, 7, 9, toHour, toMinute, 0, 0);
    }

    // Zero point of the numbers in runs.
    double start = 0;
    double now;
    FetchSettings fetch = FetchSettings::Defaults(today(0, 0));
    ProgramSettings program;
    std::vector<int> runs;
    // Declared last because it is given the settings above and its callbacks read the clock and
    // write to runs. The callbacks hold this object's address, so a Scheduled must not be copied
    // or moved.
    FetchScheduler scheduler{
        fetch, program, [this] { return now; },
        [this] {
            // Rounded to the nearest second, so small errors from adding to a floating-point time
            // again and again don't show.
            runs.push_back(
                int(std::llround(double(ToMilliseconds(now) - ToMilliseconds(start)) / 1000.0)));
        }};
};

// Times are pairs of hour and minute.
struct WindowCase
{
    const char *label;
    int from[2];
    int to[2];
    int now[2];
    bool fires;
};

// A start later than the end means a window across midnight: 22:00 to 05:00 holds 23:30 and 04:59
// but not 12:00. The end minute belongs to the window, so equal start and end make a window of one
// minute, neither empty nor the whole day.
const WindowCase kWindows[] = {
    {"DayWindowBeforeItsStart", {6, 0}, {18, 0}, {5, 59}, false},
    {"DayWindowAtItsStart", {6, 0}, {18, 0}, {6, 0}, true},
    {"DayWindowAtItsEnd", {6, 0}, {18, 0}, {18, 0}, true},
    {"DayWindowAfterItsEnd", {6, 0}, {18, 0}, {18, 1}, false},
    {"NightWindowBeforeMidnight", {22, 0}, {5, 0}, {23, 30}, true},
    {"NightWindowAfterMidnight", {22, 0}, {5, 0}, {4, 59}, true},
    {"NightWindowAtNoon", {22, 0}, {5, 0}, {12, 0}, false},
    {"OneMinuteWindowInIt", {7, 0}, {7, 0}, {7, 0}, true},
    {"OneMinuteWindowAMinuteLate", {7, 0}, {7, 0}, {7, 1}, false},
};

class Window : public testing::TestWithParam<WindowCase>
{
};

TEST_P(Window, SwitchingOnFetchesAtOnceOnlyInside)
{
    const WindowCase &c = GetParam();
    // Fifteen seconds into the minute, so a window ending at 18:00 must still hold 18:00:15.
    Scheduled s(today(c.now[0], c.now[1], 15));
    s.start = s.now;
    s.fetch.OphPerMinuten = 30;
    s.window(c.from[0], c.from[1], c.to[0], c.to[1]);
    // A leftover value that is neither of the expected ones, so the check below shows that
    // switching on sets the countdown anew.
    s.scheduler.FetchCountdown = 7;
    s.scheduler.ToggleAutomatic();
    ASSERT_TRUE(s.scheduler.Automatic());
    EXPECT_EQ(s.runs.size(), c.fires ? 1u : 0u);
    // Outside, the countdown is held at 0 so that the first minute inside fetches at once.
    EXPECT_EQ(s.scheduler.FetchCountdown, c.fires ? 30 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Window, testing::ValuesIn(kWindows),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(Scheduler, AOneMinuteWindowFetchesOnceADay)
{
    // Starts on a whole minute, so the minute ticks fall on whole minutes as well and 07:00 is hit
    // exactly. By 07:01 the interval of one minute has passed but the window is closed, so the
    // next run waits a day.
    Scheduled s(today(12, 0, 0));
    s.start = s.now;
    s.fetch.OphPerMinuten = 1;
    s.window(7, 0, 7, 0);
    s.scheduler.ToggleAutomatic();
    // Two days of seconds: 07:00 comes twice, 19 and 43 hours after noon.
    EXPECT_EQ(s.runsWhile(2 * 86400), (std::vector<int>{19 * 3600, 43 * 3600}));
}

TEST(Scheduler, FetchesOnSwitchingOnAndThenEveryInterval)
{
    Scheduled s(today(10, 0, 30));
    s.start = s.now;
    s.fetch.OphPerMinuten = 15;
    // The tick count runs on from wherever it stood: the first minute comes after 23 seconds.
    s.scheduler.TickCount = 37;
    s.scheduler.ToggleAutomatic();
    EXPECT_EQ(s.runs, std::vector<int>{0});
    // Switching on writes both settings that CheckAtStart looks at, so the schedule comes back at
    // the next start.
    EXPECT_TRUE(s.fetch.OphAutomatisch);
    EXPECT_TRUE(s.program.AutoCollectDataAtStartup);

    // The bar at the first ten-second refresh, then after the first minute.
    FetchScheduler::Second second;
    do
        second = s.second();
    while (!second.refresh);
    FetchScheduler::Bar bar = s.scheduler.Progress();
    EXPECT_TRUE(bar.setMaximum);
    EXPECT_EQ(bar.maximum, 15);
    // No minute has passed yet, so the bar still shows the full interval.
    EXPECT_EQ(bar.position, 15);
    do
        second = s.second();
    while (!second.minute);
    EXPECT_TRUE(second.refresh);
    EXPECT_EQ(s.scheduler.Progress().position, 14);

    // 23 seconds are already used. The first minute tick brought the countdown from 15 to 14, so
    // 14 more minutes bring the next run at 23 + 840 = 863 seconds, and the others follow 900
    // seconds apart.
    EXPECT_EQ(s.runsWhile(3600 - 23),
              (std::vector<int>{23 + 14 * 60, 23 + 29 * 60, 23 + 44 * 60, 23 + 59 * 60}));

    s.scheduler.ToggleAutomatic();
    EXPECT_FALSE(s.scheduler.Automatic());
    bar = s.scheduler.Progress();
    EXPECT_FALSE(bar.setMaximum);
    EXPECT_EQ(bar.position, 0);
    // Switching off clears just this one of the two settings; OphAutomatisch keeps its value.
    // CheckAtStart needs both, so the schedule stays off at the next start.
    EXPECT_FALSE(s.program.AutoCollectDataAtStartup);
    EXPECT_TRUE(s.fetch.OphAutomatisch);
    EXPECT_EQ(s.runsWhile(3600), std::vector<int>{});
}

TEST(Scheduler, MinuteTicksAndRefreshesOfTheMainTimer)
{
    Scheduled s(today(9, 0));
    int minutes = 0, refreshes = 0;
    for (int i = 0; i < 120; ++i) {
        const FetchScheduler::Second second = s.second();
        minutes += second.minute;
        refreshes += second.refresh;
    }
    // The flags are added as 0 or 1: two minutes and twelve ten-second refreshes in 120 seconds.
    // The refreshes include those that fall together with a minute, and TickCount is back at 0
    // after each full minute.
    EXPECT_EQ(minutes, 2);
    EXPECT_EQ(refreshes, 12);
    EXPECT_EQ(s.scheduler.TickCount, 0);
    // Unchecked, the minutes run no job.
    EXPECT_EQ(s.runs, std::vector<int>{});
}

TEST(Scheduler, FirstActivationAndTheStartUpTimer)
{
    struct Case
    {
        const char *label;
        const char *userCode;
        const char *password;
        bool autoAtStartup;
        bool automatic;
        bool starts;
    };
    const Case cases[] = {
        {"no user code nor password", "", "", true, true, false},
        {"user code only", "boer", "", true, true, true},
        {"password only", "", canary::kUserPassword, true, true, true},
        {"not at start-up", "boer", canary::kUserPassword, false, true, false},
        {"automatic off", "boer", canary::kUserPassword, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Scheduled s(today(8, 0));
        s.fetch.OphPerMinuten = 20;
        s.program.AutoCollectDataAtStartup = c.autoAtStartup;
        s.fetch.OphAutomatisch = c.automatic;
        // Must come before FormActivate, which starts a fetch only if the schedule is on. It
        // doesn't fetch by itself: in the first case the schedule is on and no job has run.
        s.scheduler.CheckAtStart();
        EXPECT_EQ(s.scheduler.Automatic(), c.autoAtStartup && c.automatic);
        UserSettings user = UserSettings::Defaults();
        user.UserCode = c.userCode;
        user.PassWord = c.password;
        // A user code or a password is enough; with neither, the schedule stays on but nothing is
        // fetched.
        EXPECT_EQ(s.scheduler.FormActivate(user), c.starts);
        EXPECT_EQ(s.runs.size(), c.starts ? 1u : 0u);
        if (c.starts) {
            // Already checked: the start-up timer leaves it so and fetches no more.
            s.scheduler.StartUpTimer();
            EXPECT_TRUE(s.scheduler.Automatic());
            EXPECT_EQ(s.runs.size(), 1u);
        }
    }
    // An unchecked item is checked by the start-up timer, which fetches at once.
    Scheduled s(today(8, 0));
    s.fetch.OphPerMinuten = 20;
    s.scheduler.StartUpTimer();
    EXPECT_TRUE(s.scheduler.Automatic());
    EXPECT_EQ(s.runs.size(), 1u);
}

// The watchdog fed with the FTP thread's own messages while ftp_faults.py holds a download
// after its 150 reply.
class Watchdog : public testing::Test
{
protected:
    // Leaves each test with a download that has begun and hangs, and a watchdog that is running.
    // The server starts first because its port goes into the login, and folder, login and mode are
    // set before Wake lets the thread begin.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(data()));
        ASSERT_TRUE(QDir().mkpath(work()));
        module = std::make_unique<TNimbarDbModule>(data(), dir.path(), "NimbdAkt");
        ASSERT_TRUE(module->CreateDatabase(data()).ok());
        module->OpenDatabase(data(), "NimbdAkt");
        ASSERT_TRUE(server.start(PeerProcess::script("ftp_faults.py"), {"stall-after-150"}))
            << server.error().toStdString();
        thread = std::make_unique<TFtpCommThread>(&owner, module.get());
        thread->SetWorkFolder(work());
        thread->SetLogin("boer", canary::kFtpPassword,
                         QStringLiteral("127.0.0.1:%1").arg(server.port()));
        thread->SetPassive(true);
        auto *request = new FileInfo;
        request->setName("data.bin");
        thread->Requests().PushBack(request);
        thread->Wake();
        // The server has seen the download command and the owner has the busy message; both are
        // needed before feed can start the watchdog on a stalled transfer.
        ASSERT_TRUE(server.waitForLine("CMD RETR", 15000));
        ASSERT_TRUE(owner.waitFor(WM_COMM_BUSY, kCommCycle));
        feed();
        ASSERT_TRUE(watchdog.Running);
    }

    void TearDown() override
    {
        // TearDown also runs when SetUp failed half-way, so there may be no thread yet.
        if (thread)
            thread->Stop();
        thread.reset();
        // Comes after the thread is gone, so no new messages can arrive behind it.
        owner.deliver();
    }

    QString data() const { return dir.filePath("data"); }
    QString work() const { return dir.filePath("TmpData"); }

    // The busy and progress messages that arrived since the last call, as the frame hands
    // them on.
    void feed()
    {
        // What is queued is delivered first and then read from posted. The index in fed stays
        // between calls, so each message reaches the watchdog once.
        owner.deliver();
        for (; fed < owner.posted.size(); ++fed) {
            const RecordingOwner::Posted &p = owner.posted[fed];
            if (p.msg == WM_COMM_BUSY)
                watchdog.OnBusy(p.wParam);
            else if (p.msg == WM_COMM_PROGRESS)
                watchdog.OnProgress();
        }
    }

    // Ticks until the watchdog fires, at most count times; the ticks it took.
    int tick(int count)
    {
        // Each call of Tick stands for one second, so two minutes pass at once in real time. The
        // result counts from 1, and 0 means it never fired.
        for (int i = 1; i <= count; ++i) {
            if (watchdog.Tick(thread.get()))
                return i;
        }
        return 0;
    }

    bool cycleEnded()
    {
        // The log line about no files fetched marks the end of the thread's cycle, as the stalled
        // download never delivers its file.
        owner.deliver();
        return owner.lines(0).contains("Geen bestanden opgehaald");
    }

    QTemporaryDir dir;
    std::unique_ptr<TNimbarDbModule> module;
    PeerProcess server;
    // Declared before the thread, which holds a pointer to it.
    RecordingOwner owner;
    std::unique_ptr<TFtpCommThread> thread;
    FetchWatchdog watchdog;
    std::size_t fed = 0;
};

TEST_F(Watchdog, TwoMinutesOfSilenceBreakTheTransferOff)
{
    // The limit is the 120th tick: 119 do nothing and one more fires. Firing resets the watchdog
    // and marks the thread as aborted.
    EXPECT_EQ(tick(119), 0);
    EXPECT_FALSE(thread->Aborted());
    EXPECT_EQ(tick(1), 1);
    EXPECT_FALSE(watchdog.Running);
    EXPECT_EQ(watchdog.Seconds, 0);
    EXPECT_TRUE(thread->Aborted());
    // Real waiting starts here: the thread has to notice the abort and end its cycle by itself.
    ASSERT_TRUE(testsupport::waitFor([&] { return cycleEnded(); }, 15000))
        << owner.lines().join('\n').toStdString();
    EXPECT_TRUE(server.waitForLine("STALL ENDED"));
    // Nothing of the broken-off download may stay in the work folder, hidden files included.
    EXPECT_EQ(QDir(work()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // Told as the time-out it is, not as the user's doing, before the fetch's end.
    const QStringList lines = owner.lines(0);
    EXPECT_TRUE(lines.contains("Verbinding verbroken: 120 seconden geen antwoord"))
        << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.contains("Verbinding verbroken door gebruiker"));
    EXPECT_EQ(owner.countOf(WM_COMM_FAILED, int(FetchFailure::TimedOut)), 1);
    // A missing failure message would give the end position, which is not less than that of the
    // closing line, so the comparison below fails then too.
    const auto told = std::find_if(owner.posted.begin(), owner.posted.end(),
                                   [](const auto &p) { return p.msg == WM_COMM_FAILED; });
    const auto ended = std::find_if(owner.posted.begin(), owner.posted.end(), [](const auto &p) {
        return p.msg == WM_COMM_LOG && p.text == "Geen bestanden opgehaald";
    });
    EXPECT_LT(std::distance(owner.posted.begin(), told),
              std::distance(owner.posted.begin(), ended));
    // The cycle's end switches the watch off.
    feed();
    EXPECT_FALSE(watchdog.Running);
}

TEST_F(Watchdog, AProgressMessageEvery119SecondsKeepsItAlive)
{
    // 3 times 119 is 357 ticks, far past the limit, so the watchdog survives only because each
    // message sets its seconds back to 0.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(tick(119), 0);
        thread->PostToOwner(WM_COMM_PROGRESS, 0);
        // The count is cumulative, so the wait asks for one more message in each round and can't
        // be met by an earlier one.
        ASSERT_TRUE(owner.waitFor(WM_COMM_PROGRESS, 0, round + 1));
        feed();
        EXPECT_EQ(watchdog.Seconds, 0);
    }
    EXPECT_TRUE(watchdog.Running);
    EXPECT_FALSE(thread->Aborted());
    EXPECT_FALSE(cycleEnded());
}

TEST(WatchdogWithoutFtp, SwitchesItselfOff)
{
    FetchWatchdog watchdog;
    watchdog.OnBusy(1);
    // One tick short of the limit, so the next tick is the one that would break off a transfer.
    // Without a thread it reports false and just stops running.
    watchdog.Seconds = 119;
    EXPECT_FALSE(watchdog.Tick(nullptr));
    EXPECT_FALSE(watchdog.Running);
    // A busy value of 2 leaves the watchdog as it is: it neither starts one that is off nor,
    // further down, stops one that 1 has started.
    watchdog.OnBusy(2);
    EXPECT_FALSE(watchdog.Running);
    watchdog.OnBusy(1);
    watchdog.OnBusy(2);
    EXPECT_TRUE(watchdog.Running);
    EXPECT_EQ(watchdog.Seconds, 0);
}

} // namespace
