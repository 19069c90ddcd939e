/*
 * Runs one communication session, from the loading of its window to the unloading. Form_Load
 * starts Timer1, whose single tick builds the FTP client, the zip wrapper and the action list;
 * after that timerFTP drives the work, its interval in milliseconds doubling as the number of the
 * next step. A step that returns without starting timerFTP again ends the session through EndRule,
 * CmdQuit_Click and Form_Unload, where the received messages are processed. m_session is shared
 * with the helpers: AbortSession asks running work to stop, FailedFiles gathers the failures for
 * the closing summary. Events of the FTP and zip objects go on to m_progress, except FTP errors,
 * which oFtp_Error judges here.
 */
#include "client/session/SessionSequencer.h"

#include "client/base/ClientError.h"
#include "client/base/ClientOutcome.h"
#include "client/base/ClientSettingsFile.h"
#include "client/base/ClientStartup.h"
#include "client/base/FileFunctions.h"
#include "client/base/MessageBoxes.h"
#include "client/base/modMain.h"
#include "client/session/SessionPassword.h"
#include "client/session/SessionView.h"
#include "client/session/clsAction.h"
#include "client/session/clsActions.h"
#include "client/session/clsMessages.h"
#include "client/session/clsZip.h"
#include "client/session/modSession.h"
#include "client/transport/clsFTP.h"
#include "client/transport/clsRas.h"
#include "client/transport/clsRasConnection.h"
#include "client/transport/clsRasConnections.h"
#include "client/transport/modRasSubClass.h"
#include "platform/dialup/DialupService.h"
#include "platform/files/FileHelpers.h"
#include "platform/files/NativePath.h"
#include "platform/socket/FtpErrorInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>

#include <cmath>
#include <exception>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Put in front of a log text, it sets a new phase of the session apart from the lines before it.
const QString kCrLf = QStringLiteral("\r\n");
// The FTP client numbers a refusing reply so: 16530 for 530.
constexpr int kReplyErrors = 16000;

// An outbox entry as it is now, the entry itself rather than what a link names.
struct FileIdentity
{
    // An inode number is unique only within its device, so the two are needed together to tell
    // entries apart.
    dev_t device = 0;
    ino_t inode = 0;
    bool own = false; // this account's; another's is that account's to send, with its log-in
    // Size, time and contents play no part: a file rewritten in place is still the same entry,
    // while another file moved over its name is not.
    bool operator==(const FileIdentity &) const = default;
};

// Gives nothing when the entry cannot be read, for instance because it has gone. UploadOutbox
// relies on this: an empty result equals no stored identity, so it cannot lead to a removal.
std::optional<FileIdentity> identityOf(const QString &path)
{
    struct stat info
    {
    };
    if (::lstat(files::NativePath(path).c_str(), &info) != 0)
        return std::nullopt;
    // Ownership is judged by the effective user id, the account the process is acting as, not the
    // one that started it.
    return FileIdentity{info.st_dev, info.st_ino, info.st_uid == ::geteuid()};
}

} // namespace

// Members are initialised in the order the class declares them, not in the order of this list.
// m_registryPath therefore has to be declared before m_connection, as it copies the path that
// m_connection then moves away. m_progress holds references to main, m_session and view, so it
// sees each later change of the session state, and main and view must outlive it.
SessionSequencer::SessionSequencer(modMain &main, clsRas &engine, SessionView &view,
                                   HangUpQuestion &question, modIsNetConnect net,
                                   QString registryPath, QObject *parent)
    : QObject(parent), m_main(main), m_engine(engine), m_view(view), m_question(question),
      m_words(ClientCommandLine::Read(main.Environment())), m_registryPath(registryPath),
      m_connection(main, engine, std::move(net), std::move(registryPath)),
      m_progress(main, m_session, view)
{
    setObjectName(QStringLiteral("SessionSequencer"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // One millisecond is enough to let Form_Load return first; the start then runs from the event
    // loop.
    Timer1->setInterval(1);
    timerFTP = new QTimer(this);
    timerFTP->setObjectName(QStringLiteral("timerFTP"));
    connect(Timer1, &QTimer::timeout, this, &SessionSequencer::Timer1_Timer);
    connect(timerFTP, &QTimer::timeout, this, &SessionSequencer::timerFTP_Timer);
}

SessionSequencer::~SessionSequencer()
{
    // Form_Unload unhooks as well; this covers a sequencer destroyed without having been unloaded.
    // The comparison leaves a hook alone that meanwhile belongs to another window.
    if (m_engine.DialEvents().RasHookedWindow() == this)
        m_engine.DialEvents().UnhookRasDialEvents();
}

bool SessionSequencer::TrayMode() const
{
    // The setting counts only for a session started with the Comm word, and OnTop overrules it:
    // Comm and OnTop together give a normal window even with CommInSystray set.
    return m_words.Comm && !m_words.OnTop && m_main.Settings().CommInSystray;
}

void SessionSequencer::Guarded(const char *procedure, const std::function<void()> &work)
{
    // A return inside the work leaves only the work, not the caller, so callers go on after
    // Guarded both when the work stopped early and when it threw. They need a flag or a timer's
    // state to tell how it ended. Exceptions not derived from std::exception pass through.
    try {
        work();
    } catch (const std::exception &e) {
        m_main.ReportError(
            QStringLiteral("frmFeedback!") + QLatin1String(procedure),
            ClientError::Raised(ClientError::InvalidCall, QString::fromLocal8Bit(e.what())));
    }
}

void SessionSequencer::WriteSettings()
{
    ClientSettingsFile(m_main, m_registryPath).WriteIniFile();
}

// ---- load and start

void SessionSequencer::Form_Load()
{
    Guarded("Load", [this] {
        // The same test decides in Step1 whether to dial, so the hook is in place before dialling
        // starts.
        if (m_connection.ConnectRas())
            m_engine.DialEvents().HookRasDialEvents(this);
        const bool tray = TrayMode();
        if (tray)
            m_view.ShowTrayIcon(true);
        m_view.SetTrayChoice(m_main.Settings().CommInSystray, m_words.Comm && !m_words.OnTop);
        if (!tray)
            m_view.ShowWindow();
    });
    // Outside the guard, so that the session still starts, and thereby also ends, after an error
    // while loading.
    Timer1->start();
}

void SessionSequencer::Timer1_Timer()
{
    // A QTimer repeats until stopped. Without this the processEvents call below could let the
    // timer fire again and start a second session inside the first.
    Timer1->stop();
    if (m_unloaded)
        return;
    // Stays false when the work below returns early or throws; the block after it then ends the
    // session, as no step timer will.
    bool started = false;
    Guarded("Start", [&] {
        // The list begins with one empty entry, so failures sit from index 1 on. Form_Unload
        // counts on this: it reports failures only when the size is above 1 and starts reading at
        // 1.
        m_session.FailedFiles = QStringList{QString()};
        if (m_words.OnTop)
            m_view.PlaceOnTop();
        m_view.ArrangeDebugList(m_words.Debug);
        m_session.AbortSession = false;
        // While this is true CmdQuit_Click only asks for the end and does not unload, so the
        // objects in use by a running step stay as they are until that step has returned.
        m_sessionRunning = true;
        m_view.SetQuitEnabled(true);
        m_view.SetFileName(QStringLiteral("Voorbereiden communicatie"));
        m_view.SetBusyPointer(true);
        // Pending events run here, a click on quit among them; AbortSession is therefore cleared
        // before this call and tested after it.
        QCoreApplication::processEvents();

        const ClientSettings &settings = m_main.Settings();
        m_main.LogMsg(kCrLf + m_main.Environment().ProgramTitle() + QLatin1Char(' ') +
                          m_main.Environment().VersionText(),
                      modMain::Information);
        m_main.DeleteOldFiles(files::folderWithSlash(settings.InDir) + QStringLiteral("log/"), 14);
        m_main.DeleteOldFiles(QStringLiteral("log/"), 14);
        m_main.DeleteOldFiles(files::folderWithSlash(settings.OutDir) + QStringLiteral("log/"), 14);
        if (m_session.AbortSession)
            return;

        if (!m_actions)
            m_actions = std::make_unique<clsActions>(m_main, m_session);
        // The action list is kept between starts and emptied, whereas the FTP client is replaced
        // by a new one, which takes the signal connections of the old one with it.
        m_actions->Clear();
        m_ftp = std::make_unique<clsFTP>();
        m_serverRefusal.clear();
        MakeZip();
        clsFTP *ftp = m_ftp.get();
        ftp->setRemoteServer(settings.Url);
        ftp->setTimeOut(settings.TimeOut);
        ftp->setRemotePort(settings.Port);
        ftp->setPassiveMode(settings.Passive);
        QString user = settings.Username;
        if (const qsizetype at = user.indexOf(QLatin1Char('@')); at >= 0)
            user[at] = QLatin1Char('.');
        ftp->setUserName(user);
        ftp->setPassword(
            SessionPassword::Build(settings.Password, SessionPassword::FromInstallation(m_main)));

        connect(ftp, &clsFTP::Error, this, &SessionSequencer::oFtp_Error);
        connect(ftp, &clsFTP::StateChanged, this,
                [this](int state) { m_progress.oFtp_StateChanged(state); });
        // The latest message of kind 2 is remembered, so that oFtp_Error can show the server's own
        // words when connecting or logging in fails.
        connect(ftp, &clsFTP::Message, this, [this](const QString &text, int kind) {
            if (kind == 2)
                m_serverRefusal = text;
            m_progress.oFtp_Message(text, kind);
        });
        connect(ftp, &clsFTP::DebugDirectoryListItem, this,
                [this](const QString &text) { m_progress.oFtp_DebugDirectoryListItem(text); });
        connect(ftp, &clsFTP::Start, this, [this](int action, const QString &text) {
            Guarded("oFtp_Start", [&] { m_progress.oFtp_Start(action, text); });
        });
        connect(ftp, &clsFTP::Complete, this,
                [this](int action, const QString &text, bool success) {
                    // Held in a variable because Guarded receives only a pointer: the bytes must
                    // live until the call has returned.
                    const QByteArray source = "oFtp_Complete(" + text.toLocal8Bit() + ")";
                    Guarded(source.constData(),
                            [&] { m_progress.oFtp_Complete(action, text, success); });
                });
        connect(ftp, &clsFTP::Progress, this,
                [this](int action, const QString &text, qint64 done, qint64 total, double rate,
                       float percent) {
                    Guarded("oFtp_Progress", [&] {
                        m_progress.oFtp_Progress(action, text, done, total, rate, percent);
                    });
                });

        // Has a guard of its own: a bar that cannot be built is reported, and the start goes on
        // without it.
        Guarded("initpbar", [this] { m_progress.initpbar(); });

        // A fixed action that takes everything from the server's root folder. It is added after
        // Clear, so the list already holds it when Step1 loads the tasks.
        const auto inbox = m_actions->Add();
        inbox->setFile(QStringLiteral("*.*"));
        inbox->setLocation(QStringLiteral("/"));
        inbox->setOwner(QString());
        inbox->setUnzip(false);
        inbox->setRemoveFile(true);

        // From here on timerFTP_Timer is responsible for ending the session. Setting this any
        // earlier would leave a failed start without an end.
        started = true;
        timerFTP->setInterval(1);
        timerFTP->start();
    });
    if (!started && !m_unloaded) {
        // Aborted (or failed) before the first step: the session ends here.
        Guarded("Start", [this] {
            WriteSettings();
            // Must be cleared before the call below, which otherwise would only request the end
            // and leave the window open.
            m_sessionRunning = false;
            CmdQuit_Click();
        });
    }
}

void SessionSequencer::MakeZip()
{
    // Both the start and Form_Unload call this, the latter because the inbox is processed even
    // when the start failed before reaching it. Returning early also keeps the signals from being
    // connected twice, which would show each zip message double.
    if (m_zip)
        return;
    m_zip = std::make_unique<clsZip>(m_main, m_session);
    // m_messages works with the zip object made just above, so the two are created together and in
    // this order.
    m_messages = std::make_unique<clsMessages>(m_main, m_session, *m_zip);
    m_messages->setFileCounter([this](const QString &text) { m_view.SetFileNo(text); });
    clsZip *zip = m_zip.get();
    connect(zip, &clsZip::sMsg, this, [this](const QString &text) { m_progress.oZip_sMsg(text); });
    connect(zip, &clsZip::Error, this, [this](int action, const QString &description, int result) {
        Guarded("oZip_Error", [&] { m_progress.oZip_Error(action, description, result); });
    });
    connect(zip, &clsZip::Progress, this,
            [this](const QString &zipFile, const QString &processed, double total, double thisFile,
                   int action) {
                Guarded("oZip_Progress", [&] {
                    m_progress.oZip_Progress(zipFile, processed, total, thisFile, action);
                });
            });
}

// ---- the steps

void SessionSequencer::Schedule(int step)
{
    // Leaving the timer stopped is what ends an aborted session: timerFTP_Timer finds it inactive
    // after the step and applies the end rule.
    if (m_session.AbortSession)
        return;
    // The value is both the delay and the choice of step: 2 means Step2 in two milliseconds, 500
    // means Step500 in half a second. A new step needs a number of its own in timerFTP_Timer's
    // switch.
    timerFTP->setInterval(step);
    timerFTP->start();
}

void SessionSequencer::SetStepTimerEnabled(bool enabled)
{
    // Starting keeps the interval, so the step that was waiting is the one that runs. A stop made
    // inside a step, and not undone before it returns, counts as the end of the session.
    if (enabled)
        timerFTP->start();
    else
        timerFTP->stop();
}

void SessionSequencer::ShowDialStatus(const QString &text)
{
    m_view.SetStatus(text);
}

void SessionSequencer::Phase(const QString &text)
{
    m_view.SetFileName(text);
    m_view.SetCaption(text, true);
    m_view.Repaint();
}

void SessionSequencer::timerFTP_Timer()
{
    // Stopped before the step runs, for two reasons: events handled during the step cannot start
    // it again, and a timer that is active afterwards proves that the step asked for a successor.
    timerFTP->stop();
    // Read before the step, which may set the interval for the next one.
    const int step = timerFTP->interval();
    Guarded("TimerFTP", [&] {
        switch (step) {
        case 1:
            Step1();
            break;
        case 500:
            Step500();
            break;
        case 2:
            Step2();
            break;
        default:
            break;
        }
    });
    // Covers a step that finished, gave up or threw, and an interval without a step. Step1
    // normally leaves the timer active with 2, so the session waits; Step2 does not start it, so
    // the session ends here after the uploads.
    if (!timerFTP->isActive())
        EndRule();
}

void SessionSequencer::EndRule()
{
    // The settings are written before the window goes, and the running flag is cleared before
    // CmdQuit_Click, which unloads at once only when no session is running.
    Guarded("TimerFTP", [this] {
        WriteSettings();
        m_sessionRunning = false;
        CmdQuit_Click();
    });
}

void SessionSequencer::Step1()
{
    const ClientSettings &settings = m_main.Settings();
    const QString taskFolder = m_main.LocalPath(files::toSlashes(settings.TaskDir));
    m_main.LogMsg(kCrLf + QStringLiteral("Samenstellen op te halen berichten: ") + taskFolder +
                      QStringLiteral("*.get"),
                  modMain::Information);
    m_actions->setTaskDir(settings.TaskDir);
    m_actions->LoadTasks();
    // Returning without Schedule is enough to end the session; the same holds for the other early
    // returns in the steps.
    if (m_session.AbortSession)
        return;

    if (!TrayMode())
        m_view.ShowWindow();
    m_view.SetCaption(QStringLiteral("Samenstellen uitgaande berichten"), true);
    m_view.ShowPicture(SessionView::Picture::Picz);
    m_view.Repaint();
    m_main.LogMsg(kCrLf + QStringLiteral("Samenstellen uitgaande berichten: ") + taskFolder +
                      QStringLiteral("*.put"),
                  modMain::Information);
    m_messages->ProcessOutBox();
    if (m_session.AbortSession)
        return;

    // Without a dial-up connection the log-in follows directly. Otherwise DialUp chooses: Step2
    // when a connection can be used, Step500 when one is being dialled, and nothing at all, hence
    // the end, when there is none.
    if (!m_connection.ConnectRas())
        Schedule(2);
    else
        DialUp();
}

void SessionSequencer::DialUp()
{
    const QString entry = m_main.Settings().KDXConnection;
    m_main.LogMsg(QStringLiteral("RAS: Inbellen met ") + entry, modMain::Information);
    m_view.SetFileName(QStringLiteral("Verbinden met internet"));
    m_view.SetCaption(QStringLiteral("Internet verbinding opbouwen"), true);
    m_view.Repaint();

    const qint32 index = m_connection.GetRasEntry();
    clsRasConnections *connections = m_engine.Connections();
    // The list is read again first, so that the search below looks at the connections open now.
    if (connections)
        connections->Refresh();
    // An index of -1 means that the configured entry does not exist. The outcome is recorded and
    // nothing is scheduled, so the session ends once the box is closed.
    if (index == -1) {
        m_main.Settings().Outcome.Record(ClientOutcome::NoConnection);
        m_main.LogMsg(QStringLiteral("RAS: Inbel verbinding ") + entry +
                          QStringLiteral(" niet aanwezig"),
                      modMain::Error);
        m_main.ShowMsg(QStringLiteral("De inbel verbinding ") + entry +
                           QStringLiteral(" is niet aanwezig.\n\nControleer de instellingen."),
                       MessageBoxes::Critical);
        return;
    }

    RasState &ras = m_engine.State();
    const int count = connections ? connections->Count() : 0;
    for (int i = 0; i < count; ++i) {
        const auto connection = connections->Item(i);
        // Names are compared without regard to case, so an entry configured as "kdx" also matches
        // an open connection "KDX" and is not dialled a second time.
        if (connection && connection->EntryName().toLower() == entry.toLower()) {
            m_main.LogMsg(QStringLiteral("RAS: Inbel verbinding ") + entry +
                              QStringLiteral(" reeds verbonden"),
                          modMain::Information);
            ras.RasConnHandle = connection->hRasConn();
            Schedule(2);
            return;
        }
    }

    if (count > 0) {
        // Reached only when no open connection carries the configured name. A count above 0 also
        // means that the connections pointer is not null.
        const auto other = connections->Item(0);
        const int answer = m_main.Boxes().Show(
            QStringLiteral("U bent met internet verbonden via een niet ") + entry +
                QStringLiteral(" verbinding.\nHet wordt aanbevolen de ") + entry +
                QStringLiteral(" verbinding te gebruiken.\n\n* Klik op Ja om over te schakelen "
                               "op ") +
                entry +
                QStringLiteral(";* Klik op Nee om door te gaan met de huidige verbinding;* "
                               "Klik op Annuleren om te stoppen."),
            MessageBoxes::YesNoCancel | MessageBoxes::Question,
            QStringLiteral("Verbinding kiezen"));
        if (answer == MessageBoxes::No) {
            m_main.LogMsg(QStringLiteral("RAS: Actieve inbel verbinding ") + other->EntryName() +
                              QStringLiteral(" gebruiken"),
                          modMain::Information);
            ras.RasConnHandle = other->hRasConn();
            Schedule(2);
            return;
        }
        // Any answer besides Yes and No, such as Annuleren, stops the session and is recorded as
        // having no connection.
        if (answer != MessageBoxes::Yes) {
            m_main.Settings().Outcome.Record(ClientOutcome::NoConnection);
            return;
        }
        m_main.LogMsg(QStringLiteral("RAS: Actieve inbel verbinding ") + other->EntryName() +
                          QStringLiteral(" sluiten"),
                      modMain::Information);
        if (DialupService *service = m_engine.Service())
            service->hangUp(other->hRasConn());
    }
    Dial(index, entry);
}

void SessionSequencer::Dial(qint32 index, const QString &entry)
{
    RasState &ras = m_engine.State();
    // A handle says only that dialling has begun; Step500 waits for the result. Zero means it
    // could not begin, and the engine's state then holds the error number and text for the log.
    const quint32 handle = m_engine.PhoneEntryDial(index, true);
    if (handle == 0) {
        m_main.Settings().Outcome.Record(ClientOutcome::NoConnection);
        m_main.LogMsg(QStringLiteral("RAS: Fout tijdens openen inbel verbinding ") + entry +
                          QStringLiteral(" #") + QString::number(ras.RasErrorNumber) +
                          QLatin1Char(' ') + ras.RasErrorText,
                      modMain::Error);
        return;
    }
    // Kept before anything can run the event loop: a failing dial's progress clears it. The
    // engine has raised RasDialling already.
    ras.RasConnHandle = handle;
    m_main.LogMsg(QStringLiteral("RAS: Inbel verbinding ") + entry + QStringLiteral(" geopend"),
                  modMain::Information);
    Schedule(500);
}

void SessionSequencer::Step500()
{
    if (m_session.AbortSession)
        return;
    const RasState &ras = m_engine.State();
    // While dialling goes on, the timer is restarted with its interval still at 500. A dial of 1.2
    // seconds is thus seen at about 0.5 and 1.0 as busy and at 1.5 as done, after which the
    // interval becomes 2 and Step2 follows.
    if (!ras.RasDialling) {
        // Dialling is over but the handle was cleared, which is how a failed dial shows. Returning
        // here leaves the timer stopped and ends the session.
        if (ras.RasConnHandle == 0) {
            m_main.Settings().Outcome.Record(ClientOutcome::NoConnection);
            return;
        }
        timerFTP->setInterval(2);
    }
    timerFTP->start();
}

void SessionSequencer::Step2()
{
    Phase(QStringLiteral("Inloggen op KDX Server"));
    // The order matters: only after ConnectHPX has tried to log in does it make sense to ask for
    // the connection. Both the connection and the abort flag are tested again after each phase, as
    // either can change while a transfer runs.
    if (!m_connection.ConnectHPX(*m_ftp, m_session) || !SessionConnected(*m_ftp) ||
        m_session.AbortSession)
        return;
    Phase(QStringLiteral("Ophalen berichten"));
    m_view.ShowPicture(SessionView::Picture::PicDl);
    // Fetching comes before sending, so a connection lost during the downloads leaves the outbox
    // untouched for a later session.
    m_actions->Execute(*m_ftp);
    if (!SessionConnected(*m_ftp) || m_session.AbortSession)
        return;
    Phase(QStringLiteral("Verzenden berichten"));
    m_view.ShowPicture(SessionView::Picture::PicUl);
    UploadOutbox();
}

QString SessionSequencer::SessionMark()
{
    // Eight hex digits: two sessions of the same hundredth of a second share them once in four
    // thousand million.
    return QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16,
                                    QLatin1Char('0'));
}

QString SessionSequencer::UploadName(const QString &userName, double secondsSinceMidnight)
{
    // The decimal sign follows the system's locale. Group separators are left out, as they would
    // put extra signs into the file name.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // As a single-precision number: at most seven significant digits.
    const float seconds = static_cast<float>(secondsSinceMidnight);
    // Counts the digits before the decimal sign, which leaves 7 minus that number for decimals.
    // For 45296.78 the logarithm is about 4.66, so there are 5 digits and 2 decimals: user "jan"
    // gets "jan45296.78.zip". Below 1 the count is set to 1, since the logarithm of 0 has no
    // finite value.
    const int whole = seconds < 1 ? 1 : static_cast<int>(std::floor(std::log10(seconds))) + 1;
    QString text = locale.toString(static_cast<double>(seconds), 'f', std::max(0, 7 - whole));
    const QChar point = locale.decimalPoint().at(0);
    // Zeros are stripped only behind a decimal sign: 3600 seconds is first written as "3600.000"
    // and becomes "3600". Without this test the zeros of a whole number would go as well.
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(1);
    }
    return userName + text + QStringLiteral(".zip");
}

void SessionSequencer::UploadOutbox()
{
    const ClientSettings &settings = m_main.Settings();
    m_main.LogMsg(kCrLf + QStringLiteral("Verzenden berichten: ") + settings.OutDir,
                  modMain::Information);
    // The folder and the names are joined below without a separator, so LocalDir() has to end in a
    // slash.
    m_ftp->setLocalDir(m_main.LocalPath(files::toSlashes(settings.OutDir)));
    // The account's own files, as they were when listed.
    std::vector<std::pair<clsFTPFile, FileIdentity>> outbox;
    if (m_ftp->LocalDirectoryList(QStringLiteral("*.*"), false, true)) {
        int othersMessages = 0;
        for (const clsFTPFile &file : m_ftp->LocalDirectoryFiles()) {
            // An entry that has disappeared since the listing has no identity and is counted
            // neither as own nor as another's.
            const auto identity = identityOf(m_ftp->LocalDir() + file.FileName());
            if (identity && identity->own)
                outbox.emplace_back(file, *identity);
            else if (identity)
                ++othersMessages;
        }
        m_main.LogMsg(QString::number(outbox.size()) + QStringLiteral(" files in outbox"),
                      modMain::Information);
        if (othersMessages > 0)
            m_main.LogMsg(ClientStartup::OthersMessagesText(othersMessages,
                                                            QDir::cleanPath(m_ftp->LocalDir())),
                          modMain::Information);
    }
    // The outbox is tested first, so that an empty one costs no request to the server.
    if (outbox.empty() || !m_ftp->SetCurrentDirectory(QStringLiteral("/upload")))
        return;
    // A store replaces a file of its name. What waits in the folder, from this session or an
    // earlier one, keeps its name: two files of one hundredth of a second would share theirs.
    QSet<QString> taken;
    // Tells oFtp_Error that a failing listing is no failed operation as long as the connection
    // holds. It is set around this one call only, so that errors of the uploads are still
    // recorded.
    m_listingUploads = true;
    const bool listed = m_ftp->DirectoryList(QStringLiteral("*.*"));
    m_listingUploads = false;
    if (listed) {
        for (const clsFTPFile &entry : m_ftp->DirectoryFiles())
            taken.insert(entry.FileName().toLower());
    }
    if (!SessionConnected(*m_ftp) || m_session.AbortSession)
        return;
    // A folder that cannot be listed (one the account may only write to) may hold this
    // instant's names from another session of the account, which no clock tells apart: the
    // names carry a mark that only this session has.
    const QString mark = listed ? QString() : SessionMark();
    for (const auto &[file, identity] : outbox) {
        const QString local = m_ftp->LocalDir() + file.FileName();
        // The uploads before it took their time: another file may have taken its name.
        if (const auto now = identityOf(local); now && *now != identity)
            continue;
        // The whole-number division by 10 drops the thousandths before the hundredths become
        // seconds: 45296789 ms gives 4529678, then 45296.78. m_timeOfDay, when set, takes the
        // place of the clock.
        const double seconds =
            m_timeOfDay ? m_timeOfDay()
                        : m_main.Environment().Now().time().msecsSinceStartOfDay() / 10 / 100.0;
        QString name = UploadName(settings.Username, seconds);
        // Takes off the four characters of ".zip" and puts them back behind the mark:
        // "jan45296.78.zip" becomes "jan45296.78-0a1b2c3d.zip".
        if (!mark.isEmpty())
            name = name.chopped(4) + QLatin1Char('-') + mark + QStringLiteral(".zip");
        // Taken names are lower case, as a server may not tell case apart.
        const QString remote = UntakenZipName(name, [&taken](const QString &candidate) {
            return taken.contains(candidate.toLower());
        });
        // Taken also when the store fails: part of the file may be there.
        taken.insert(remote.toLower());
        m_main.LogMsg(kCrLf + QStringLiteral("Bestand ") + file.FileName() +
                          QStringLiteral(" opslaan als ") + remote,
                      modMain::Information);
        // Lets oFtp_Error name both the local file and its name on the server if this store fails.
        // It is cleared right after the call, so that a later error is not blamed on this file.
        m_uploading = {file.FileName(), remote};
        const bool stored = m_ftp->FileUpload(local, remote, 0);
        m_uploading.reset();
        // Only the file that was listed: another may have taken its name meanwhile.
        if (stored && HPX_FileAvailable(m_main, local, true) && identityOf(local) == identity)
            QFile::remove(local);
        // Files not yet reached stay in the outbox when the connection is lost or the user quits.
        if (!SessionConnected(*m_ftp) || m_session.AbortSession)
            return;
    }
}

// ---- the end

void SessionSequencer::CmdQuit_Click()
{
    Guarded("cmdQuit", [this] {
        const QString text = QStringLiteral("Verbinding verbreken");
        m_view.SetQuitEnabled(false);
        m_view.SetStatus(text);
        m_view.SetFileName(text);
        m_view.SetCaption(text, true);
        m_view.Repaint();
        // Set before the connection is closed: oFtp_Error ignores errors from now on, so those
        // caused by the disconnecting bring up no box and no failure entry.
        m_session.AbortSession = true;
        if (m_ftp)
            m_connection.Disconnect(*m_ftp, m_question);
        if (m_zip)
            m_zip->AbortAllActions(true);
    });
    // Outside the guard, so that the window also closes when disconnecting threw. While a session
    // is running, the current step first returns and EndRule then calls this method again with the
    // flag cleared.
    if (!m_sessionRunning)
        Form_Unload();
}

void SessionSequencer::Form_Unload()
{
    if (m_unloaded)
        return;
    // Set before the work below, which handles events: a second quit during that time returns at
    // the test above instead of processing the inbox twice.
    m_unloaded = true;
    Guarded("Unload", [this] {
        if (m_engine.DialEvents().RasHookedWindow() == this)
            m_engine.DialEvents().UnhookRasDialEvents();
        // CmdQuit_Click has just told everything to stop. That is undone here, for the session
        // state and for the zip object, because the inbox must be processed after an aborted
        // session too. Both are set again afterwards.
        m_session.AbortSession = false;
        MakeZip();
        m_zip->AbortAllActions(false);
        m_view.SetCaption(QStringLiteral("Verwerken binnengekomen berichten"), true);
        m_view.Repaint();
        m_main.LogMsg(kCrLf + QStringLiteral("Verwerken binnengekomen berichten:"),
                      modMain::Information);
        m_view.ShowPicture(SessionView::Picture::Picuz);
        m_messages->ProcessInBox();
        m_session.AbortSession = true;
        m_zip->AbortAllActions(true);

        const QStringList &failed = m_session.FailedFiles;
        // The first entry is the empty one from the start of the session, so a size of 1 means
        // that nothing failed.
        if (failed.size() > 1) {
            m_main.Settings().Outcome.Record(ClientOutcome::Failed);
            m_view.SetFileName(QString());
            m_view.SetFileNo(QString());
            m_view.SetStatus(QStringLiteral("Foutmeldingen verwerken"));
            m_view.SetCaption(QStringLiteral("Foutmeldingen verwerken..."), true);
            m_main.LogMsg(kCrLf + QStringLiteral("Samenvatting mislukte bestanden:"),
                          modMain::FileOnly);
            for (qsizetype i = 1; i < failed.size(); ++i) {
                if (!failed[i].isEmpty())
                    m_main.LogMsg(failed[i], modMain::FileOnly);
            }
            QCoreApplication::processEvents();
        }
        m_view.SetStatus(QStringLiteral("Afronden..."));
        m_view.SetCaption(QStringLiteral("Afronden..."), false);
        m_view.ShowTrayIcon(false);
    });
    // These calls stand outside the guard, so the window is released even when processing the
    // inbox or the summary threw.
    m_view.SetBusyPointer(false);
    m_view.Unloaded();
}

void SessionSequencer::oFtp_Error(int action, const FtpErrorInfo &error)
{
    // An error after a quit is a consequence of that quit and is neither logged nor recorded.
    if (m_session.AbortSession)
        return;
    Guarded("oFtp_Error", [&] {
        const QString number = QString::number(error.number);
        if (!error.description.isEmpty()) {
            m_main.LogMsg(QStringLiteral("FTP: ") + error.description +
                              (m_words.Debug
                                   ? QStringLiteral(" (FTPErrorID ") + number + QLatin1Char(')')
                                   : QString()),
                          modMain::Error);
        }
        const QString state = clsFTP::SessionStateName(action);
        ClientOutcome &outcome = m_main.Settings().Outcome;
        // Separates errors during the work from a failure to connect or log in. The latter falls
        // through to the message box below, since without a log-in there is nothing to go on with.
        if (action != clsFTP::ActionConnect && action != clsFTP::ActionLogIn) {
            // With the connection still up only this operation failed: it is noted for the summary
            // and the session goes on with the next one.
            if (m_ftp && SessionConnected(*m_ftp)) {
                // Without the upload folder's listing the names are made unique all the same.
                if (m_listingUploads)
                    return;
                outcome.Record(FtpErrorOutcome(error, action));
                // An upload is described by the names kept in m_uploading; other operations are
                // described by the action that was running.
                m_session.FailedFiles
                    << (action == clsFTP::ActionFileUpload && m_uploading
                            ? FailedUploadEntry(error.number, m_uploading->first,
                                                m_uploading->second)
                            : FailedOperationEntry(error.number, m_session.RunningAction.get(),
                                                   action));
                return;
            }
            outcome.Record(FtpErrorOutcome(error, action));
            if (m_ftp)
                m_ftp->Abort(false);
            m_main.LogMsg(QStringLiteral("FTP: Session aborted by user"), modMain::Error);
            m_session.FailedFiles << number + QStringLiteral(
                                                  ": De verbinding met de server is verbroken.");
            // Called from inside the step that caused the error. It sets AbortSession, so the step
            // returns at its next test and the end rule then unloads the window.
            CmdQuit_Click();
            return;
        }
        outcome.Record(FtpErrorOutcome(error, action));
        m_main.LogMsg(QStringLiteral("FTP: Geen verbinding met de server "), modMain::Error);
        // The box speaks Dutch: the standard's English text of a refusing reply gives way to
        // the server's own reply, the error's number and description follow the advice.
        const bool replied = error.number >= kReplyErrors && error.number < kReplyErrors + 1000;
        // Error 16530 lies between 16000 and 16999 and so counts as a reply of the server, whose
        // text is shown if one was kept. Other numbers, or a reply without text, show the error's
        // number and description. NetOnline decides whether the box points to the server or to the
        // internet connection.
        m_main.ShowMsg(QStringLiteral("Er is een fout opgetreden bij het ") + state +
                           QLatin1Char('\n') +
                           (m_connection.Net().NetOnline()
                                ? QStringLiteral("Er kan niet ingelogd worden op de opgegeven "
                                                 "server")
                                : QStringLiteral("Uw internet verbinding is niet beschikbaar")) +
                           QStringLiteral(", controleer de instellingen.\n\n") +
                           (replied && !m_serverRefusal.isEmpty()
                                ? QStringLiteral("Antwoord van de server: ") + m_serverRefusal
                                : QStringLiteral("Foutnummer ") + number + QStringLiteral(": ") +
                                      error.description),
                       MessageBoxes::Critical);
        CmdQuit_Click();
    });
}
