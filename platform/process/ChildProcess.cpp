/*
 * Starts a program with posix_spawnp and follows it with non-blocking waitpid calls. start()
 * prepares the standard streams, signal state and process group, and records the pid once the
 * spawn has succeeded. After that poll() is the one place that collects the program and moves the
 * status on; waitForExit, signalGroup, the destructor and a second start() go through it. m_pid,
 * m_status and m_code carry no lock, so callers on several threads must serialise their calls.
 */
#include "platform/process/ChildProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char **environ;

namespace {

// Frees what posix_spawn needs when the start leaves.
struct SpawnSetup
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

// Closes its descriptor on every way out of start(), early error returns included.
struct Fd
{
    int fd = -1;
    ~Fd() { close(); }
    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

} // namespace

ChildProcess::~ChildProcess()
{
    // Collects an ended program; one that still runs is left to run.
    if (m_status == Status::Running)
        poll();
}

int ChildProcess::start(const QString &program, const QStringList &arguments,
                        const Options &options)
{
    // Polling first lets the object be reused when the earlier program has ended but nobody has
    // collected it yet.
    if (m_status == Status::Running && poll() == Status::Running)
        return EBUSY;
    if (program.isEmpty())
        return ENOENT;
    if (options.input && options.input->size() > MaxInput)
        return E2BIG;

    SpawnSetup setup;
    Fd inputRead;
    if (options.input) {
        // Filled and closed before the start: the program reads it and then its end.
        int ends[2];
        // O_CLOEXEC keeps both ends out of the child: an inherited write end would stop the
        // program from ever seeing the end of its input. The copy made on descriptor 0 does not
        // carry the flag.
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return errno;
        inputRead.fd = ends[0];
        Fd inputWrite{ends[1]};
        const QByteArray &bytes = *options.input;
        qsizetype done = 0;
        // A write may take part of the bytes or be interrupted by a signal; done marks where to go
        // on.
        while (done < bytes.size()) {
            const ssize_t n = ::write(inputWrite.fd, bytes.constData() + done,
                                      static_cast<size_t>(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            done += n;
        }
        posix_spawn_file_actions_adddup2(&setup.actions, inputRead.fd, 0);
    } else {
        posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    }
    if (options.discardOutput) {
        posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&setup.actions, 1, 2);
    }
    // File actions run in the order they were added, so this one must follow the discarding above.
    // With discardOutput and errorOutput 7, descriptor 2 first points to /dev/null and then to 7.
    if (options.errorOutput >= 0)
        posix_spawn_file_actions_adddup2(&setup.actions, options.errorOutput, 2);
    const QByteArray folder = QFile::encodeName(options.workingFolder);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&setup.actions, folder.constData());

    // The program starts with no signal blocked or ignored, whatever this process does.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    // Group 0 makes the child lead a new group whose id is its own pid, which is what lets
    // signalGroup address the group as -m_pid.
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                    POSIX_SPAWN_SETPGROUP);

    std::vector<QByteArray> words;
    words.push_back(QFile::encodeName(program));
    for (const QString &argument : arguments)
        words.push_back(argument.toLocal8Bit());
    // The pointers go into the buffers of words, so words must be complete before this loop and
    // stay unchanged until the spawn.
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int failure =
        ::posix_spawnp(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
    // posix_spawnp returns the error number itself. The object's fields are untouched on failure,
    // so they still describe the previous program.
    if (failure != 0)
        return failure;
    m_pid = pid;
    m_status = Status::Running;
    m_code = 0;
    return 0;
}

ChildProcess::Status ChildProcess::poll()
{
    if (m_status != Status::Running)
        return m_status;
    int status = 0;
    pid_t done = 0;
    do {
        done = ::waitpid(m_pid, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    // With WNOHANG, 0 means the program has not ended yet.
    if (done == 0)
        return m_status;
    if (done < 0) {
        // Collected elsewhere: its end is known, its code is not.
        m_status = Status::Exited;
        m_code = -1;
    } else if (WIFEXITED(status)) {
        m_status = Status::Exited;
        m_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        m_status = Status::Signalled;
        m_code = WTERMSIG(status);
    }
    return m_status;
}

bool ChildProcess::waitForExit(int msecs)
{
    // With msecs 0 the program is looked at once; -1 gives a deadline that does not expire.
    const QDeadlineTimer deadline(msecs);
    while (poll() == Status::Running) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
    return m_status != Status::NotStarted;
}

void ChildProcess::signalGroup(int signal)
{
    // Once a program is collected the system may reuse its pid, so the signal goes out just while
    // poll() still finds it running.
    if (poll() == Status::Running)
        ::kill(-m_pid, signal);
}
