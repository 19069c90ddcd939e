#pragma once

#include "mainwindow/FetchStatus.h"
#include "platform/process/ChildProcess.h"

#include <QString>
#include <QStringList>

#include <optional>

// What TRV learns of a client run it waited for: the exit status, in the codes the two programs
// agree on, and the "[ERROR] " lines of the log file the run wrote in the client's folder "log".
class ClientRunOutcome
{
public:
    // The client's exit statuses.
    enum Code : int {
        Done = 0,
        Failed = 10, // its log says how
        AlreadyRunning = 11,
        NoConnection = 12,
        HostNotFound = 13,
        LogInRefused = 14,
        TimedOut = 15,
        NotStored = 16,
        SettingsNotSaved = 17,
    };

    struct Failure
    {
        FetchFailure kind = FetchFailure::Other;
        QString text; // the failure's own words, for Other
        QString told; // the communication log's line; none where the status bar's words say it
        // The run fetched nothing it should have, so the status bar ends on this failure even
        // where files an earlier run left were imported after it; a run that only could not
        // save its settings did fetch.
        bool fetchFailed = true;
    };

    // Why the run that ended so failed, nothing when it went well or its end tells nothing.
    // code is the exit code once Exited, the signal once Signalled.
    static std::optional<Failure> FailureOf(ChildProcess::Status status, int code);
    // A run that could not be started.
    static Failure NotStarted();

    // The names of the client's log files in its log folder now.
    static QStringList LogNames(const QString &folder);
    // The lines the run marked as errors, without the mark: those of the log files in folder
    // that are not among before, in the order of their names.
    static QStringList ErrorLines(const QString &folder, const QStringList &before);
};
