/*
 * Dials an internet connection, waits for the outcome and later offers to hang up what it dialled.
 * Dial starts the service asynchronously and runs a local event loop until a dial event or
 * CancelDial ends the wait; the handle then moves from m_pendingDial to m_connection, which
 * OfferHangUp and the timer act on. PrepareDial resets this state, so it belongs before a dial and
 * not between a dial and its offer. TNetConnectionLink queues a worker's calls to the window's
 * thread and waits for each answer, giving up when told to stop.
 */
#include "mainwindow/TfrmNetConnection.h"

#include "core/Standard.h"
#include "platform/dialup/DialupError.h"
#include "platform/dialup/DialupService.h"
#include "platform/dialup/DialupSettings.h"
#include "platform/dialup/PeerPhonebook.h"
#include "platform/dialup/PppLinks.h"
#include "platform/registry/Registry.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <mutex>

namespace {

// Shared with the client program, which keeps the machine's dial-up settings there.
const QString kDialupKey = QStringLiteral("Software\\Corvell\\KDXClient\\Dialup");
// pon's own choice when it is given no entry.
const QString kDefaultEntry = QStringLiteral("provider");

} // namespace

TfrmNetConnection::Platform TfrmNetConnection::MachinePlatform(const Registry &registry,
                                                               SecretStore *passwords)
{
    Platform platform;
    platform.dialup = dialup::ConfigFromRegistry(registry, kDialupKey);
    platform.passwords = passwords;
    // Only the address is kept, and each Dial reads the profile through it, so the registry must
    // outlive the window.
    platform.registry = &registry;
    return platform;
}

TfrmNetConnection::TfrmNetConnection(Platform platform, QWidget *parent)
    : QDialog(parent), m_platform(std::move(platform))
{
    setObjectName(QStringLiteral("frmNetConnection"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(348, 119);
    if (!m_platform.settle)
        m_platform.settle = [] { WaitSeconds(5); };

    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setGeometry(8, 8, 32, 32);
    Image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    lblDisconQuestion = new QLabel(this);
    lblDisconQuestion->setObjectName(QStringLiteral("lblDisconQuestion"));
    lblDisconQuestion->setGeometry(48, 8, 292, 36);
    lblDisconQuestion->setWordWrap(true);
    chkbxAutoDisCon = new QCheckBox(this);
    chkbxAutoDisCon->setObjectName(QStringLiteral("chkbxAutoDisCon"));
    chkbxAutoDisCon->setGeometry(48, 50, 292, 20);
    btbtnOK = new QPushButton(this);
    btbtnOK->setObjectName(QStringLiteral("btbtnOK"));
    btbtnOK->setGeometry(16, 86, 150, 25);
    btbtnCancel = new QPushButton(this);
    btbtnCancel->setObjectName(QStringLiteral("btbtnCancel"));
    btbtnCancel->setGeometry(182, 86, 150, 25);
    DisConTimer = new QTimer(this);
    DisConTimer->setObjectName(QStringLiteral("DisConTimer"));
    DisConTimer->setInterval(5000);
    DisConTimer->setSingleShot(false);
    connect(DisConTimer, &QTimer::timeout, this, &TfrmNetConnection::DisConTimerTimer);
    connect(btbtnOK, &QPushButton::clicked, this, &TfrmNetConnection::btbtnOKClick);
    connect(btbtnCancel, &QPushButton::clicked, this, &TfrmNetConnection::btbtnCancelClick);
    connect(chkbxAutoDisCon, &QCheckBox::clicked, this, &TfrmNetConnection::chkbxAutoDisConClick);

    auto service = std::make_unique<DialupService>(m_platform.dialup, m_platform.passwords);
    if (service->available() != 0)
        return; // as without dial-up networking: online, nothing dialled, no captions
    m_service = std::move(service);
    // Only the dial being waited for counts, and only its first final event: later ones find
    // m_dialEnded set and cannot change the result. Intermediate states without an error are
    // passed over.
    connect(m_service.get(), &DialupService::dialEvent, this,
            [this](quint32 handle, int state, int error) {
                if (handle != m_pendingDial || m_dialEnded)
                    return;
                if (state == dialup::Connected || error != dialup::NoError) {
                    m_dialEnded = true;
                    m_dialError = state == dialup::Connected ? dialup::NoError : error;
                    if (m_endWait)
                        m_endWait();
                }
            });

    setWindowTitle(QStringLiteral("Verbinding automatisch verbreken"));
    btbtnOK->setText(QStringLiteral("Verbinding behouden"));
    btbtnCancel->setText(QStringLiteral("Verbinding nu verbreken"));
    chkbxAutoDisCon->setText(QStringLiteral("Verbinding automatisch verbreken na 5 seconden"));
    // Read before PrepareDial, which puts the profile's name into the question.
    m_profile = ReadInternetProfile();
    m_automatic = false;
    PrepareDial(false);
}

TfrmNetConnection::~TfrmNetConnection()
{
    CancelDial();
}

QString TfrmNetConnection::ReadInternetProfile()
{
    // Cleared first, so a missing key or value leaves an empty profile and DialEntry falls back to
    // the default entry.
    m_profile.clear();
    const QString key = QStringLiteral("RemoteAccess");
    if (m_platform.registry && m_platform.registry->keyExists(Registry::Root::CurrentUser, key)) {
        m_profile =
            m_platform.registry
                ->readString(Registry::Root::CurrentUser, key, QStringLiteral("InternetProfile"))
                .value_or(QString());
    }
    return m_profile;
}

void TfrmNetConnection::PrepareDial(bool automatic)
{
    m_automatic = automatic;
    QString question = QStringLiteral("Wilt u de verbinding");
    if (!m_profile.isEmpty())
        question += QStringLiteral(" met ") + m_profile;
    question += QStringLiteral(" verbreken?");
    lblDisconQuestion->setText(question);
    // Forgets an earlier connection without hanging it up; with m_connection at 0, OfferHangUp
    // shows nothing.
    m_connected = false;
    m_dialling = false;
    m_connection = 0;
    chkbxAutoDisCon->setChecked(m_automatic);
}

bool TfrmNetConnection::IsConnected(int &state)
{
    if (!m_service) {
        state = 2;
        return true;
    }
    state = 0;
    const DialupConfig &dialup = m_service->config();
    for (const PppLinks::Link &link :
         PppLinks(dialup.interfaceFolder, dialup.runFolder, dialup.procFolder).read()) {
        if (link.up)
            state |= 1;
    }
    quint32 flags = 0;
    NetLinkState(m_platform.links).connectedState(&flags);
    if (flags & NetLinkState::ViaLan)
        state |= 2;
    // Taken before the dialling bit is added, so a dial alone is not a connection: state 8 becomes
    // 0 with false, while a ppp link up during a dial gives 9 with true.
    m_connected = (state & 3) != 0;
    if (m_dialling)
        state |= 8;
    if (!m_connected)
        state = 0;
    return m_connected;
}

QString TfrmNetConnection::DialEntry() const
{
    const QString name = m_profile.isEmpty() ? kDefaultEntry : m_profile;
    // The profile comes from the user's registry file: it names a peer file and is handed to
    // the dial command, so only a plain name of the phonebook will do.
    if (name.startsWith(u'-') || name.contains(u'/') || !m_service->phonebook().isEntry(name)) {
        if (m_platform.log)
            m_platform.log(0, QStringLiteral("Fout : ongeldige inbelverbinding: ") + name);
        return QString();
    }
    return name;
}

int TfrmNetConnection::Dial(int &number)
{
    number = 0;
    if (!m_service)
        return 0;
    int state = 0;
    if (IsConnected(state) || m_dialling)
        return 0;
    // Set before the event loop below, because events handled there may call Dial again; that call
    // then returns 0 instead of starting a second dial.
    m_dialling = true;
    ReadInternetProfile();
    m_connection = 0;

    const QString entry = DialEntry();
    // Stands when DialEntry returns an empty name, so a refused profile ends as a failed dial,
    // code 2.
    int error = dialup::EntryNotFound;
    if (!entry.isEmpty()) {
        PeerPhonebook::DialParams params;
        m_service->phonebook().readDialParams(entry, &params);
        m_dialEnded = false;
        m_dialError = dialup::NoError;
        m_pendingDial =
            m_service->dial(entry, params.password, DialupService::Mode::Asynchronous, &error);
        if (m_pendingDial != 0 && error == dialup::NoError) {
            // The loop is entered only if the dial has not ended yet; otherwise nothing would be
            // left to quit it.
            if (!m_dialEnded) {
                QEventLoop loop;
                // Refers to the local loop, so it must be emptied before that loop goes out of
                // scope.
                m_endWait = [&loop] { loop.quit(); };
                loop.exec();
                m_endWait = nullptr;
                // The loop also ends when the program quits.
                if (!m_dialEnded)
                    CancelDial();
            }
            error = m_dialError;
        }
    }
    if (error != dialup::NoError || m_pendingDial == 0) {
        m_pendingDial = 0;
        m_dialling = false;
        return 2;
    }
    // From here the handle is an established connection: CancelDial no longer touches it, and
    // OfferHangUp can offer to end it.
    m_connection = m_pendingDial;
    m_pendingDial = 0;
    number = static_cast<int>(m_connection);
    // m_dialling stays true during this pause, so a Dial arriving meanwhile is turned away.
    m_platform.settle();
    m_dialling = false;
    return 1;
}

void TfrmNetConnection::CancelDial()
{
    if (m_pendingDial == 0 || m_dialEnded || !m_service)
        return;
    // Marked as ended before hanging up, so events caused by the hang-up cannot replace the error
    // that makes the waiting Dial return 2.
    m_dialEnded = true;
    m_dialError = dialup::UserDisconnected;
    m_service->hangUp(m_pendingDial);
    if (m_endWait)
        m_endWait();
}

void TfrmNetConnection::OfferHangUp()
{
    DisConTimer->stop();
    // Zero means this window dialled nothing, so a link that was already up is never offered for
    // hanging up.
    if (m_connection == 0)
        return;
    show();
    if (m_automatic)
        DisConTimer->start();
}

void TfrmNetConnection::DisConTimerTimer()
{
    // The timer repeats, so it is stopped before the hang-up; clearing the handle afterwards keeps
    // a second call from hanging up twice.
    DisConTimer->stop();
    if (m_connection != 0 && m_service) {
        m_service->hangUp(m_connection);
        m_connection = 0;
        hide();
    }
    close();
}

void TfrmNetConnection::btbtnOKClick()
{
    DisConTimer->stop();
    hide();
    close();
}

void TfrmNetConnection::btbtnCancelClick()
{
    DisConTimerTimer();
}

void TfrmNetConnection::chkbxAutoDisConClick()
{
    // Kept beyond this dial: the worker's PrepareDial passes the same value back in, and
    // OfferHangUp reads it to decide whether to start the timer.
    m_automatic = chkbxAutoDisCon->isChecked();
}

// ---- the worker's side

TNetConnectionLink::TNetConnectionLink(TfrmNetConnection &window, std::function<bool()> stopped)
    : m_window(window), m_stopped(std::move(stopped))
{
}

bool TNetConnectionLink::onWindowThread(const std::function<void()> &call)
{
    // Waiting here for a call queued to this same thread would block forever, so it runs directly.
    if (QThread::currentThread() == m_window.thread()) {
        call();
        return true;
    }
    struct Answer
    {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
        bool abandoned = false;
    };
    // Shared by both sides, because the queued call may run after the worker has given up and left
    // this function.
    auto answer = std::make_shared<Answer>();
    QMetaObject::invokeMethod(
        &m_window,
        [answer, call] {
            {
                std::lock_guard guard(answer->lock);
                if (answer->abandoned)
                    return;
            }
            // Runs without the lock, so the worker can go on checking for a stop during a long
            // dial. A call abandoned before it starts is skipped; one already running finishes,
            // and its answer goes unread.
            call();
            std::lock_guard guard(answer->lock);
            answer->finished = true;
            answer->done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock guard(answer->lock);
    while (!answer->finished) {
        if (m_stopped && m_stopped()) {
            answer->abandoned = true;
            return false;
        }
        // Wakes at least about every 50 ms to ask m_stopped again, since a stop does not signal
        // this condition.
        answer->done.wait_for(guard, std::chrono::milliseconds(50));
    }
    return true;
}

void TNetConnectionLink::PrepareDial()
{
    // Automatic() is read inside the queued call, so the worker's thread does not touch the
    // window's fields.
    onWindowThread([this] { m_window.PrepareDial(m_window.Automatic()); });
}

TDialUpLink::DialResult TNetConnectionLink::Dial(int &connection)
{
    // Written on the window's thread while the worker waits; abandoned answers land here too,
    // so they are kept apart from the caller's variables.
    auto result = std::make_shared<std::pair<int, int>>(2, 0);
    const bool answered =
        onWindowThread([this, result] { result->first = m_window.Dial(result->second); });
    if (!answered) {
        connection = 0;
        return DialResult::Failed;
    }
    connection = result->second;
    switch (result->first) {
    case 0:
        return DialResult::AlreadyConnected;
    case 1:
        return DialResult::Dialled;
    default:
        return DialResult::Failed;
    }
}

bool TNetConnectionLink::IsConnected(int &stateBits)
{
    auto result = std::make_shared<std::pair<bool, int>>(false, 0);
    const bool answered =
        onWindowThread([this, result] { result->first = m_window.IsConnected(result->second); });
    // The result is read only after an answer; a call given up may still be writing to it.
    stateBits = answered ? result->second : 0;
    return answered && result->first;
}

void TNetConnectionLink::OfferHangUp()
{
    onWindowThread([this] { m_window.OfferHangUp(); });
}
