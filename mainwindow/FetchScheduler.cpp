/*
 * Counts seconds into minutes and, while automatic fetching is on, counts the fetch interval down
 * one minute at a time, running the job when it reaches zero. OnSecond drives this, while
 * ToggleAutomatic and FormActivate restart the count so that an open window fetches at once.
 * CheckAtStart belongs before FormActivate, whose countdown step does nothing while the switch is
 * off. The watchdog stands apart and counts seconds of silence on an FTP thread.
 */
#include "mainwindow/FetchScheduler.h"

#include "core/DateTimeHelpers.h"
#include "core/FetchSettings.h"
#include "core/ProgramSettings.h"
#include "core/UserSettings.h"
#include "mainwindow/TBaseCommThread.h"

FetchScheduler::FetchScheduler(FetchSettings &fetch, ProgramSettings &program,
                               std::function<double()> now, std::function<void()> runJob)
    : m_fetch(fetch), m_program(program), m_now(std::move(now)), m_runJob(std::move(runJob))
{
}

FetchScheduler::Second FetchScheduler::OnSecond()
{
    TickCount = (TickCount + 1) % 60;
    Second second;
    if (TickCount == 0) {
        RunFetchScheduler(true);
        second.minute = true;
    }
    second.refresh = TickCount % 10 == 0;
    return second;
}

int FetchScheduler::Hhmm(double t)
{
    const DateTimeParts p = DecodeDateTime(t);
    return p.hour * 100 + p.minute;
}

bool FetchScheduler::InsideWindow(int start, int end, int now)
{
    if (end >= start)
        return start <= now && now <= end;
    // A window from 2200 to 600 runs past midnight: 2330 passes the first test and 500 the second,
    // while 1200 fails both.
    return now >= start || now <= end;
}

void FetchScheduler::RunFetchScheduler(bool keep)
{
    if (!m_automatic)
        return;
    bool fire = false;
    // From 0 the step below gives -1, which fires at once when the window allows it.
    if (!keep)
        FetchCountdown = 0;
    if (m_fetch.OphTijdvak) {
        if (InsideWindow(Hhmm(m_fetch.OphTijdvakVan), Hhmm(m_fetch.OphTijdvakTot), Hhmm(m_now()))) {
            --FetchCountdown;
            fire = FetchCountdown <= 0;
        } else {
            // Held at 0 outside the window, so the first minute step inside it fires.
            FetchCountdown = 0;
        }
    } else {
        --FetchCountdown;
        fire = FetchCountdown <= 0;
    }
    if (fire) {
        FetchCountdown = m_fetch.OphPerMinuten;
        if (m_runJob)
            m_runJob();
    }
}

void FetchScheduler::ToggleAutomatic()
{
    m_automatic = !m_automatic;
    if (m_automatic) {
        FetchCountdown = m_fetch.OphPerMinuten;
        m_fetch.OphAutomatisch = true;
        m_program.AutoCollectDataAtStartup = true;
        RunFetchScheduler(false);
    } else {
        m_program.AutoCollectDataAtStartup = false;
    }
}

void FetchScheduler::CheckAtStart()
{
    m_automatic = m_program.AutoCollectDataAtStartup && m_fetch.OphAutomatisch;
}

bool FetchScheduler::FormActivate(const UserSettings &user)
{
    if (user.UserCode.isEmpty() && user.PassWord.isEmpty())
        return false;
    if (!(m_program.AutoCollectDataAtStartup && m_fetch.OphAutomatisch))
        return false;
    RunFetchScheduler(false);
    return true;
}

void FetchScheduler::StartUpTimer()
{
    // ToggleAutomatic inverts, so calling it while already on would switch fetching off.
    if (!m_automatic)
        ToggleAutomatic();
}

FetchScheduler::Bar FetchScheduler::Progress() const
{
    Bar bar;
    if (m_automatic) {
        bar.setMaximum = true;
        bar.maximum = m_fetch.OphPerMinuten;
        bar.position = FetchCountdown;
    }
    return bar;
}

void FetchWatchdog::OnBusy(int value)
{
    Seconds = 0;
    if (value == 1)
        Running = true;
    else if (value == 0)
        Running = false;
}

bool FetchWatchdog::Tick(TBaseCommThread *thread)
{
    if (!thread || thread->ChannelKind() != 1) {
        Running = false;
        return false;
    }
    ++Seconds;
    // 119 ticks without a sign of life still pass; the 120th aborts.
    if (Seconds < kLimit)
        return false;
    Running = false;
    Seconds = 0;
    thread->AbortStalled(kLimit);
    return true;
}
