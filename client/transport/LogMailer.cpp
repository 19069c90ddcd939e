/*
 * Sends a log file by one of two routes and reports the result in message boxes. Send picks the
 * route from the mail command that the caller passes in: the desktop's program first if it is a
 * known one, otherwise the built-in SMTP client. A failed desktop attempt can still lead to the
 * built-in route when the user agrees. That route first passes through AskMailSettings, which
 * stores the server and sender in the shared client settings, where SendBuiltIn reads them back.
 */
#include "client/transport/LogMailer.h"

#include "client/base/FileFunctions.h"
#include "client/base/LogFileList.h"
#include "client/base/MessageBoxes.h"
#include "client/base/clsHPX_RegistryINI.h"
#include "client/base/modMain.h"
#include "client/transport/clsSMTP.h"
#include "client/transport/modMapiMail.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace {

constexpr int kSmtpTimeOutSeconds = 20;
// xdg-mime answers at once; a hanging one must not hold the window.
constexpr int kHandlerQueryMs = 3000;

QString registryCommand(const QString &registryPath, quint32 root, const QString &key)
{
    clsHPX_RegistryINI store(QString(), QStringLiteral("kdxclient"), registryPath);
    store.SetUseRegistry(true);
    store.SethKey(root);
    store.SetSubKey(key);
    return store.Value(QString());
}

// The desktop entry that handles mailto links, as xdg-mime names it.
QString desktopMailtoHandler()
{
    QProcess query;
    QEventLoop loop;
    // The signals are connected before the start so that none is missed. The loop ends on
    // whichever comes first: the end of the process, an error or the timer.
    QObject::connect(&query, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&query, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(kHandlerQueryMs, &loop, &QEventLoop::quit);
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("x-scheme-handler/mailto")});
    if (!query.waitForStarted(kHandlerQueryMs))
        return QString();
    // xdg-mime may already have ended during waitForStarted. Its signal then found no running
    // loop, and entering one now would wait for the timer.
    if (query.state() != QProcess::NotRunning)
        loop.exec();
    // Still running here means that the loop was left before the process ended, normally by the
    // timer. It is killed and waited for, so that the QProcess is not destroyed with a live child.
    if (query.state() != QProcess::NotRunning) {
        query.kill();
        query.waitForFinished(1000);
        return QString();
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return QString();
    // Only the first line of the output counts; no output gives an empty handler.
    return QString::fromLocal8Bit(query.readAllStandardOutput())
        .section(QLatin1Char('\n'), 0, 0)
        .trimmed();
}

} // namespace

// main and window are kept as references and must outlive the mailer; the installation data is its
// own copy.
LogMailer::LogMailer(modMain &main, ClientInstallation installation, Window &window)
    : m_main(main), m_installation(std::move(installation)), m_window(window)
{
}

QString LogMailer::ReadMailCommand(const QString &registryPath)
{
    // The sources are tried in order, each only when the one before gave nothing: the classes
    // root, the machine's classes, then xdg-mime, which can block for some seconds.
    QString command = registryCommand(registryPath, clsHPX_RegistryINI::HKEY_CLASSES_ROOT,
                                      QStringLiteral("mailto\\shell\\open\\command"));
    if (command.isEmpty())
        command =
            registryCommand(registryPath, clsHPX_RegistryINI::HKEY_LOCAL_MACHINE,
                            QStringLiteral("SOFTWARE\\Classes\\mailto\\shell\\open\\command"));
    if (command.isEmpty())
        command = desktopMailtoHandler();
    return command;
}

bool LogMailer::UsesDesktopMail(const QString &mailCommand)
{
    // The hand-off gives attachments to Thunderbird (also under its Debian name) only.
    for (const char *program : {"\\outlook.exe", "thunderbird", "icedove"}) {
        // A match anywhere in the command is enough, so both a full command line and a desktop
        // entry such as "thunderbird.desktop" are recognised. Outlook must follow a backslash.
        if (mailCommand.contains(QLatin1String(program), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString LogMailer::Subject(const QString &user)
{
    return QStringLiteral("KDX Client Logbestand: ") + user;
}

QString LogMailer::Body(const QString &user)
{
    return QStringLiteral("KDX Client Logbestand van gebruiker ") + user;
}

bool LogMailer::Send(const QString &path, const QString &mailCommand)
{
    if (!FileExists(path)) {
        m_main.Boxes().Show(LogFileList::MissingText(path), MessageBoxes::Exclamation, QString());
        return false;
    }
    // Sending stays disabled until both routes are done, so that the user cannot start a second
    // one meanwhile. Each path from here on must reach the enabling below.
    m_window.SetSendEnabled(false);
    bool useBuiltIn = !UsesDesktopMail(mailCommand);
    bool sent = false;
    // useBuiltIn goes in as false and comes back true only when the user chose the built-in client
    // after a failure, which lets the next step run.
    if (!useBuiltIn)
        sent = SendByDesktop(path, useBuiltIn);
    // Cancelling the settings dialog leaves sent false and ends the mailing without a further box.
    if (useBuiltIn && AskMailSettings())
        sent = SendBuiltIn(path);
    m_window.SetSendEnabled(true);
    if (sent)
        m_main.Boxes().Show(SentText(), MessageBoxes::Information, QString());
    return sent;
}

bool LogMailer::SendByDesktop(const QString &path, bool &useBuiltIn)
{
    const ClientSettings &settings = m_main.Settings();
    m_window.SetBusy(true);
    modMapiMail mapi(m_main.Boxes());
    const qint16 result =
        mapi.MapiMailSend(m_installation.ServiceDeskAddress, Subject(settings.Username),
                          Body(settings.Username), path, QString(), QString(), false, true);
    // The busy state ends before the question below, so that the user does not answer it under a
    // busy window.
    m_window.SetBusy(false);
    if (result == modMapiMail::Sent)
        return true;
    // Only Failed brings up the question. A result that is neither Sent nor Failed ends the
    // mailing with false and leaves useBuiltIn alone.
    if (result == modMapiMail::Failed) {
        const int answer = m_main.Boxes().Show(
            QStringLiteral("Wilt u proberen het logbestand via de ingebouwde e-mail client te "
                           "versturen?"),
            MessageBoxes::YesNo | MessageBoxes::Question, QString());
        useBuiltIn = answer == MessageBoxes::Yes;
    }
    return false;
}

bool LogMailer::AskMailSettings()
{
    ClientSettings &settings = m_main.Settings();
    // Stored values win; the user name and the installation's mail server are proposals for a
    // first use. The dialog edits these copies, so cancelling leaves the settings as they were.
    QString sender = settings.Email.isEmpty() ? settings.Username : settings.Email;
    QString server =
        settings.SMTPServer.isEmpty() ? m_installation.DefaultMailServer : settings.SMTPServer;
    if (!m_window.AskMailSettings(server, sender))
        return false;
    settings.Email = sender;
    settings.SMTPServer = server;
    return true;
}

bool LogMailer::SendBuiltIn(const QString &path)
{
    const ClientSettings &settings = m_main.Settings();
    m_window.SetBusy(true);
    m_window.ShowStatus(QStringLiteral("Voorbereiden voor verzenden e-mail..."));
    bool sent = false;
    {
        // The inner block destroys the SMTP object before the status line is hidden, so a late
        // state change cannot bring the line back.
        clsSMTP smtp(m_main.Boxes());
        QObject::connect(&smtp, &clsSMTP::StateChanged, &smtp,
                         [this](const QString &status) { m_window.ShowStatus(status); });
        QObject::connect(&smtp, &clsSMTP::Error, &smtp, [this](const FtpErrorInfo &error) {
            // Busy is ended before the box opens, as the box waits for the user; the call after
            // the block is then a repeat.
            m_window.SetBusy(false);
            m_main.Boxes().Show(QStringLiteral("Het versturen van de e-mail heeft de volgende "
                                               "fout opgeleverd: #") +
                                    QString::number(error.number) + QStringLiteral("\n\n") +
                                    error.description,
                                MessageBoxes::Exclamation, QString());
        });
        smtp.setRemoteServer(settings.SMTPServer);
        smtp.setRemotePort(m_installation.MailPort);
        smtp.setTimeOut(kSmtpTimeOutSeconds);
        // A refused address has been shown already; sending would only add a box that says
        // no address was given. A missing one is left to the sending to tell.
        const QString &serviceDesk = m_installation.ServiceDeskAddress;
        // The sender goes first, and when it is refused the recipient is not tried. In either
        // refusal sent stays false, so Send shows no success box.
        if (smtp.From(settings.Email, QString()) &&
            (smtp.RecipientAdd(serviceDesk, QString(), 0) || serviceDesk.isEmpty())) {
            smtp.setSubject(Subject(settings.Username));
            smtp.setBody(Body(settings.Username));
            smtp.AttachmentAdd(path);
            sent = smtp.SendMail();
        }
    }
    m_window.HideStatus();
    m_window.SetBusy(false);
    return sent;
}
