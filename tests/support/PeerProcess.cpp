/*
 * Runs a Python script as a child process and talks to it through its standard output. start()
 * takes the first line as the port announcement; what follows gathers in m_pending until collect()
 * cuts it into whole lines for lines() and waitForLine(). Error output goes to a file in the
 * object's temporary folder, which log() reads back.
 */
#include "tests/support/PeerProcess.h"

#include "tests/support/EventLoopWait.h"
#include "tests/support/TestSupport.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

PeerProcess::PeerProcess() = default;

PeerProcess::~PeerProcess()
{
    stop();
}

int PeerProcess::closedPort()
{
    // The address leaves the port at 0, so bind lets the system choose one and getsockname tells
    // which. As listen is never called, connections to it are refused. The result is 0 when a step
    // fails.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

QString PeerProcess::script(const QString &name)
{
    return sourceDir() + QStringLiteral("/tests/peers/") + name;
}

bool PeerProcess::start(const QString &script, const QStringList &arguments, int timeoutMs)
{
    // A peer still running from an earlier start is ended first, which also sets the port back to
    // 0.
    stop();
    m_process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The caller's Python settings would otherwise change which modules the system's interpreter
    // loads.
    env.remove(QStringLiteral("PYTHONPATH"));
    env.remove(QStringLiteral("PYTHONHOME"));
    m_process->setProcessEnvironment(env);
    m_process->setStandardErrorFile(m_dir.filePath(QStringLiteral("peer.log")));
    // With -u Python does not buffer its output, so the port line reaches the pipe as soon as it
    // is printed.
    m_process->start(python(), QStringList{QStringLiteral("-u"), script} + arguments);
    if (!m_process->waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot start ") + python() + QStringLiteral(": ") +
                  m_process->errorString();
        return false;
    }
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Waits only when no whole line is buffered yet, and for no longer than the deadline
        // leaves, with 1 ms as the least.
        if (!m_pending.contains('\n') && m_process->state() == QProcess::Running)
            m_process->waitForReadyRead(
                static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        m_pending.append(m_process->readAllStandardOutput());
        const qsizetype end = m_pending.indexOf('\n');
        if (end >= 0) {
            const QString first = QString::fromUtf8(m_pending.left(end)).trimmed();
            // Only the first line is consumed: after "PORT 5000" and "ready", m_port is 5000 and
            // "ready" stays in m_pending for collect().
            m_pending.remove(0, end + 1);
            if (first.startsWith(QStringLiteral("PORT ")))
                m_port = first.mid(5).toInt();
            break;
        }
        // Checked after reading, so a line printed just before the script ended still counts.
        if (m_process->state() != QProcess::Running)
            break;
    }
    if (m_port > 0)
        return true;
    m_error = QStringLiteral("the peer did not announce its port: ") + log();
    stop();
    return false;
}

void PeerProcess::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        // The script gets 3 seconds to end by itself before it is killed.
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    // Must come before the reset, which discards unread output; the lines then remain available
    // after the stop.
    collect();
    m_process.reset();
    m_port = 0;
}

void PeerProcess::collect()
{
    // Takes in what is already in the pipe, not only what the event loop has read.
    for (int i = 0; m_process && i < 100 && m_process->waitForReadyRead(0); ++i) {
    }
    if (m_process)
        m_pending.append(m_process->readAllStandardOutput());
    // A last piece without a newline stays in m_pending until its rest arrives.
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        m_lines.append(QString::fromUtf8(m_pending.left(end)).trimmed());
        m_pending.remove(0, end + 1);
    }
}

QStringList PeerProcess::lines()
{
    collect();
    return m_lines;
}

std::optional<QString> PeerProcess::waitForLine(const QString &prefix, int timeoutMs)
{
    // Events keep flowing meanwhile: the test's own sockets may still have to send what the
    // peer is to report.
    std::optional<QString> found;
    // Ends early once the peer is no longer running. Lines gathered before the call count too, so
    // a match already there returns without waiting for a new one.
    waitFor(
        [&] {
            collect();
            for (const QString &line : m_lines) {
                if (line.startsWith(prefix))
                    found = line;
            }
            return found.has_value() || !m_process || m_process->state() != QProcess::Running;
        },
        timeoutMs);
    return found;
}

QString PeerProcess::log() const
{
    return QString::fromUtf8(readFile(m_dir.filePath(QStringLiteral("peer.log"))));
}

} // namespace testsupport
