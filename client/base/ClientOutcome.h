#pragma once

// How a client run went, as its exit status tells TRV, which started it and waits for its end:
// besides the downloaded files the one thing that comes back. The run's "[ERROR] " log lines
// tell the rest. The numbers are the two programs' agreement: keep them.
class ClientOutcome
{
public:
    enum Code : int {
        Done = 0,
        Failed = 10,         // otherwise; the log says how
        AlreadyRunning = 11, // another client was open: this run did nothing
        NoConnection = 12,
        HostNotFound = 13,
        LogInRefused = 14,
        TimedOut = 15,
        NotStored = 16,        // a download could not be stored
        SettingsNotSaved = 17, // the settings file could not be written
    };

    Code Current() const { return m_code; }
    // A failure of its own kind counts over a general one; of two such the first.
    void Record(Code code);

private:
    Code m_code = Done;
};
