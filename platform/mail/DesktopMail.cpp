/*
 * Turns a message into an xdg-email command line and runs it, reporting how far the hand-over got.
 * Send builds the list through Arguments, starts the process and spins a local event loop until
 * the program ends, fails to start or the time limit fires. The state of the process after the
 * loop then decides the outcome. Because events are processed meanwhile, other code of the
 * application can run before Send returns.
 */
#include "platform/mail/DesktopMail.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace mail {

DesktopMail::DesktopMail(QString program) : m_program(std::move(program)) {}

QStringList DesktopMail::Arguments(const Message &message)
{
    // xdg-email takes every argument that is not an option value as an address, so an address
    // that begins with "-" would be read as an option (and could name a file to attach).
    const auto isOptionLike = [](const QString &a) { return a.startsWith(QLatin1Char('-')); };
    // The cc and bcc addresses need no such check, as each follows an option that takes it as its
    // value.
    if (std::any_of(message.to.begin(), message.to.end(), isOptionLike))
        return {};

    // From here on the list holds at least this option, so Send can take an empty list as a
    // refusal.
    QStringList args{QStringLiteral("--utf8")};
    for (const QString &a : message.cc)
        args << QStringLiteral("--cc") << a;
    for (const QString &a : message.bcc)
        args << QStringLiteral("--bcc") << a;
    if (!message.subject.isEmpty())
        args << QStringLiteral("--subject") << message.subject;
    if (!message.body.isEmpty())
        args << QStringLiteral("--body") << message.body;
    // The mail program does not run in our folder.
    for (const QString &file : message.attachments)
        args << QStringLiteral("--attach") << QFileInfo(file).absoluteFilePath();
    args << message.to;
    return args;
}

DesktopMail::Result DesktopMail::Send(const Message &message, int waitMs) const
{
    Result result;
    const QStringList args = Arguments(message);
    if (args.isEmpty()) {
        result.outcome = Outcome::Refused;
        result.errorText = QStringLiteral("An address begins with \"-\".");
        return result;
    }

    auto process = std::make_unique<QProcess>();
    process->setProgram(m_program);
    process->setArguments(args);
    // With no pipes to this process, the program can outlive Send without needing anyone to read
    // its output.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());

    QEventLoop loop;
    bool failedToStart = false;
    QObject::connect(process.get(), &QProcess::finished, &loop, &QEventLoop::quit);
    // QProcess does not emit finished when the start fails, so this handler has to end the loop in
    // that case.
    QObject::connect(process.get(), &QProcess::errorOccurred, &loop,
                     [&loop, &failedToStart](QProcess::ProcessError e) {
                         if (e == QProcess::FailedToStart) {
                             failedToStart = true;
                             loop.quit();
                         }
                     });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);

    process->start();
    // A quit() issued before exec() has no effect, so a failure already reported by start() must
    // skip the loop.
    if (!failedToStart && process->state() != QProcess::NotRunning) {
        limit.start(waitMs);
        loop.exec();
    }

    if (failedToStart ||
        (process->state() == QProcess::NotRunning && process->error() == QProcess::FailedToStart)) {
        result.outcome = Outcome::NotStarted;
        result.errorText = process->errorString();
        return result;
    }
    // Destroying a QProcess kills its program, so ownership leaves the unique_ptr before it goes
    // out of scope.
    if (process->state() != QProcess::NotRunning) {
        // The mail program has it; the process finishes on its own.
        QProcess *running = process.release();
        running->setParent(QCoreApplication::instance());
        QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
        result.outcome = Outcome::Handed;
        return result;
    }
    // After a crash exitCode() means nothing, so ActionFailed stands in for it.
    if (process->exitStatus() != QProcess::NormalExit) {
        result.outcome = Outcome::Failed;
        result.exitCode = ActionFailed;
        result.errorText = process->errorString();
        return result;
    }
    result.exitCode = process->exitCode();
    result.outcome = result.exitCode == 0 ? Outcome::Handed : Outcome::Failed;
    return result;
}

} // namespace mail
