#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <csignal>
#include <optional>
#include <sys/types.h>

// A program started with an argument list (never through a shell) that its owner polls. The
// program keeps running when the object goes: whoever started it decides whether it ends.
class ChildProcess
{
public:
    // Standard input is limited to what a pipe holds without a reader, so that giving it can
    // never block: enough for a password or a short answer.
    static constexpr qsizetype MaxInput = 4096;

    struct Options
    {
        QString workingFolder; // empty: this process's
        // Written to the program's standard input, which then ends; none: it reads nothing.
        std::optional<QByteArray> input;
        bool discardOutput = false; // standard output and error to /dev/null
        // Takes standard error instead, when not -1; the caller keeps and closes it.
        int errorOutput = -1;
    };

    enum class Status { NotStarted, Running, Exited, Signalled };

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Starts the program, looked up on PATH when the name holds no "/", in a process group of
    // its own; 0, or the errno of the failure. Refused (EBUSY) while a program runs.
    int start(const QString &program, const QStringList &arguments, const Options &options);
    int start(const QString &program, const QStringList &arguments)
    {
        return start(program, arguments, Options());
    }

    // Looks without waiting.
    Status poll();
    // Waits at most msecs for the program to end; true when it has.
    bool waitForExit(int msecs);
    // The exit code once Exited, the signal once Signalled.
    int exitCode() const { return m_code; }
    pid_t pid() const { return m_pid; }

    // Asks the program and everything it started to end, or makes them.
    void terminate() { signalGroup(SIGTERM); }
    void kill() { signalGroup(SIGKILL); }

private:
    void signalGroup(int signal);

    pid_t m_pid = 0;
    Status m_status = Status::NotStarted;
    int m_code = 0;
};
