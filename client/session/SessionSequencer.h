#pragma once

#include "client/base/ClientCommandLine.h"
#include "client/session/ServerConnection.h"
#include "client/session/SessionProgress.h"
#include "client/session/SessionState.h"
#include "client/transport/RasDialWindow.h"
#include "platform/registry/Registry.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class HangUpQuestion;
class QTimer;
class SessionView;
class clsActions;
class clsFTP;
class clsMessages;
class clsRas;
class clsZip;
class modMain;
struct FtpErrorInfo;

// One fetch session from its start to the window's unload: a one-shot timer starts it and the
// step timer, whose interval is the number of the next step (1, 500, 2), runs its steps; a step
// that schedules none ends the session. It owns the session's FTP object, zip wrapper,
// download actions and message files, steers the session on FTP errors, and shows the dial's
// progress while it dials.
class SessionSequencer : public QObject, public RasDialWindow
{
    Q_OBJECT

public:
    SessionSequencer(modMain &main, clsRas &engine, SessionView &view, HangUpQuestion &question,
                     modIsNetConnect net = modIsNetConnect(),
                     QString registryPath = Registry::defaultPath(), QObject *parent = nullptr);
    ~SessionSequencer() override;

    // The one-shot session start and the step timer.
    QTimer *Timer1;
    QTimer *timerFTP;

    // The window has loaded: hooks the dial progress when the session dials, sets up the tray
    // icon and its check box, shows the window unless it runs in the tray, starts Timer1.
    void Form_Load();
    void Timer1_Timer();
    void timerFTP_Timer();
    // The quit button, and the end of every session.
    void CmdQuit_Click();
    // Processes the incoming messages, writes the summary of what failed, then the window goes.
    void Form_Unload();
    void oFtp_Error(int action, const FtpErrorInfo &error);

    // COMM without ONTOP, and the setting asks for it.
    bool TrayMode() const;
    bool SessionRunning() const { return m_sessionRunning; }
    bool Unloaded() const { return m_unloaded; }
    const ClientCommandLine &CommandLine() const { return m_words; }
    SessionState &Session() { return m_session; }
    SessionProgress &Progress() { return m_progress; }
    ServerConnection &Connection() { return m_connection; }
    clsFTP *Ftp() const { return m_ftp.get(); }
    clsZip *Zip() const { return m_zip.get(); }

    // For tests: the time of day an upload is named by; empty: the environment's clock.
    void setTimeOfDay(std::function<double()> seconds) { m_timeOfDay = std::move(seconds); }
    // The remote name of an outbox file: the user name, the seconds since midnight as the
    // system writes a single-precision number, ".zip". Where the server's folder holds that name
    // already, the upload puts "-2", "-3"... before ".zip".
    static QString UploadName(const QString &userName, double secondsSinceMidnight);

    // The dial's progress.
    QObject *DialEventContext() override { return this; }
    void ShowDialStatus(const QString &text) override;
    void SetStepTimerEnabled(bool enabled) override;
    bool AbortSession() const override { return m_session.AbortSession; }

private:
    void Step1();
    void DialUp();
    void Dial(qint32 index, const QString &entry);
    void Step500();
    void Step2();
    void UploadOutbox();
    // What sets this session's upload names apart from those of another session of the account.
    static QString SessionMark();
    void EndRule();
    // Runs the next step after `step` milliseconds, unless the session is being aborted.
    void Schedule(int step);
    // txtFileName and the caption.
    void Phase(const QString &text);
    void MakeZip();
    void WriteSettings();
    void Guarded(const char *procedure, const std::function<void()> &work);

    modMain &m_main;
    clsRas &m_engine;
    SessionView &m_view;
    HangUpQuestion &m_question;
    ClientCommandLine m_words;
    QString m_registryPath;
    SessionState m_session;
    ServerConnection m_connection;
    SessionProgress m_progress;
    std::function<double()> m_timeOfDay;
    bool m_sessionRunning = false;
    // The upload folder is being listed.
    bool m_listingUploads = false;
    // The server's last refusing reply, as it worded it.
    QString m_serverRefusal;
    // The outbox file being stored and its remote name.
    std::optional<std::pair<QString, QString>> m_uploading;
    bool m_unloaded = false;
    std::unique_ptr<clsActions> m_actions;
    // The zip wrapper before the message files that use it, the FTP object last: it goes first.
    std::unique_ptr<clsZip> m_zip;
    std::unique_ptr<clsMessages> m_messages;
    std::unique_ptr<clsFTP> m_ftp;
};
