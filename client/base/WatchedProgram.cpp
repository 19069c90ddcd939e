/*
 * Starts a program and then polls it from a timer, so that the client's event loop keeps running
 * meanwhile. Start makes the watch, hands it a nameless file for the program's standard error and
 * starts the timer once the program runs. Poll does nothing until the program has ended, then
 * schedules the watch's own deletion and shows a box unless the exit code was 0. The box takes its
 * reason from the end of that error file.
 */
#include "client/base/WatchedProgram.h"

#include "client/base/ClientInstallation.h"
#include "client/base/MessageBoxes.h"
#include "client/base/modMain.h"
#include "platform/process/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The last bytes are enough for the line that says why.
constexpr qint64 kErrorTail = 4096;

} // namespace

bool WatchedProgram::Start(modMain &main, const QString &sourceText, QStringList command,
                           const QStringList &arguments, const QString &failure, QObject *owner)
{
    // The first element is the program; the remaining ones go before the added arguments. An empty
    // command gives an empty program name and is reported as not started.
    const QString program = command.isEmpty() ? QString() : command.takeFirst();
    auto *watch = new WatchedProgram(main, program, failure, owner);
    ChildProcess::Options options;
    options.errorOutput = watch->m_errors;
    if (program.isEmpty() || watch->m_process->start(program, command + arguments, options) != 0) {
        // The timer has not been started yet, so the watch can be deleted directly; the report
        // uses the local copy of the name.
        delete watch;
        ClientInstallation::NotStarted(main, sourceText, program);
        return false;
    }
    watch->m_poll->start();
    return true;
}

WatchedProgram::WatchedProgram(modMain &main, QString program, QString failure, QObject *owner)
    : QObject(owner), m_main(main), m_program(std::move(program)), m_failure(std::move(failure)),
      m_process(std::make_unique<ChildProcess>()), m_poll(new QTimer(this))
{
    // Gone with its last handle: nothing is left behind in the temporary folder.
    m_errors = ::open(QFile::encodeName(QDir::tempPath()).constData(),
                      O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    setObjectName(QStringLiteral("WatchedProgram"));
    // Only the interval is set here; Start starts the timer after the process has started.
    m_poll->setInterval(100);
    connect(m_poll, &QTimer::timeout, this, &WatchedProgram::Poll);
}

WatchedProgram::~WatchedProgram()
{
    // -1 means the error file could not be opened; the watch works without it and its box then
    // gives no reason.
    if (m_errors >= 0)
        ::close(m_errors);
}

void WatchedProgram::Poll()
{
    const ChildProcess::Status status = m_process->poll();
    if (status == ChildProcess::Status::Running)
        return;
    // Stopped before the box is shown, so that no further tick enters Poll while the box is open.
    m_poll->stop();
    // Deferred, because the rest of this method still uses the members; placed here it covers the
    // quiet return as well.
    deleteLater();
    if (status == ChildProcess::Status::Exited && m_process->exitCode() == 0)
        return;
    // For a signalled program exitCode holds the signal number: signal 9 gives "is afgebroken
    // (signaal 9)", exit code 4 gives "is geëindigd met foutcode 4".
    const QString ending =
        status == ChildProcess::Status::Signalled
            ? QStringLiteral("is afgebroken (signaal ") + QString::number(m_process->exitCode()) +
                  u')'
            : QStringLiteral("is geëindigd met foutcode ") + QString::number(m_process->exitCode());
    const QString why = LastErrorLine();
    m_main.Boxes().Show(m_failure + QStringLiteral(": het programma '") + m_program +
                            QStringLiteral("' ") + ending + u'.' +
                            (why.isEmpty() ? QString() : QStringLiteral("\n\n") + why),
                        MessageBoxes::Exclamation, QString());
}

QString WatchedProgram::LastErrorLine() const
{
    struct stat info
    {
    };
    if (m_errors < 0 || ::fstat(m_errors, &info) != 0)
        return QString();
    // A file of 10000 bytes is read from 5904, one of 300 bytes from 0.
    const qint64 start = std::max<qint64>(0, info.st_size - kErrorTail);
    QByteArray tail(info.st_size - start, Qt::Uninitialized);
    // pread takes its own offset, so the position that writing left in the file does not matter.
    const ssize_t read = ::pread(m_errors, tail.data(), static_cast<size_t>(tail.size()), start);
    // A failed read gives -1 and is treated as no output.
    tail.resize(read > 0 ? read : 0);
    const QStringList lines = QString::fromLocal8Bit(tail).split(u'\n', Qt::SkipEmptyParts);
    // Searched from the end, passing over lines of only white space: "no handler", then a blank
    // line, gives "no handler".
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (const QString text = line->trimmed(); !text.isEmpty())
            return text;
    }
    return QString();
}
