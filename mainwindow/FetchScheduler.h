#pragma once

#include <functional>

class FetchSettings;
class ProgramSettings;
class TBaseCommThread;
class UserSettings;

// The automatic fetch: the countdown of the fetch interval inside the optional daily window,
// driven once a second by the main timer, and the switch of "Automatisch ophalen".
class FetchScheduler
{
public:
    // now gives the local date-time; runJob is the fetch-now job builder.
    FetchScheduler(FetchSettings &fetch, ProgramSettings &program, std::function<double()> now,
                   std::function<void()> runJob);

    // What the main timer's second asks of the frame.
    struct Second
    {
        bool minute = false;  // the children's minute ticks are due
        bool refresh = false; // the bar and the date line are due
    };
    Second OnSecond();

    // One step; without keep the countdown starts from 0, so the window decides at once.
    void RunFetchScheduler(bool keep);
    // Inverts "Automatisch ophalen".
    void ToggleAutomatic();
    // Checked at start when the settings ask for it.
    void CheckAtStart();
    // The first activation of the main window: true when the start-up timer is to run.
    bool FormActivate(const UserSettings &user);
    // The start-up timer's one shot.
    void StartUpTimer();

    // The progress bar of the countdown.
    struct Bar
    {
        bool setMaximum = false;
        int maximum = 0;
        int position = 0;
    };
    Bar Progress() const;

    // HHMM of a date-time's time of day.
    static int Hhmm(double t);
    // Both bounds are inside; an end before the start runs past midnight.
    static bool InsideWindow(int start, int end, int now);

    bool Automatic() const { return m_automatic; }
    int TickCount = 0;
    int FetchCountdown = 0;

private:
    FetchSettings &m_fetch;
    ProgramSettings &m_program;
    std::function<double()> m_now;
    std::function<void()> m_runJob;
    bool m_automatic = false;
};

// Breaks off an FTP transfer that has shown no life for two minutes.
class FetchWatchdog
{
public:
    static constexpr int kLimit = 120;

    // Busy messages: 1 starts the watch, 0 ends it; every value resets the count.
    void OnBusy(int value);
    void OnProgress() { Seconds = 0; }
    // The one-second tick; true when it aborted the thread's transfer. Without an FTP thread
    // the watch ends.
    bool Tick(TBaseCommThread *thread);

    bool Running = false;
    int Seconds = 0;
};
