/*
 * Sends one mail over SMTP and makes the caller wait for the outcome while the event loop keeps
 * running. SendMail checks the message, connects and stays in WaitForAction; the socket's signals
 * meanwhile bring in replies, and SMTPProcessData answers each according to its code and
 * m_lastCommand. m_waiting tells whether an attempt is running: Fail and the end of the wait clear
 * it, and code that sends in several steps must test it after each one. The connection stays open
 * after an accepted mail, so that the next one can use it.
 */
#include "client/transport/clsSMTP.h"

#include "client/base/CheckEmailAddress.h"
#include "client/base/ClientEnvironment.h"
#include "client/base/ClientError.h"
#include "client/base/ClientText.h"
#include "client/base/FileFunctions.h"
#include "client/base/clsHPX_RegistryINI.h"
#include "client/transport/SmtpReplyReader.h"
#include "platform/socket/Socket.h"
#include "platform/socket/TimeOutTimer.h"
#include "platform/text/Cp1252.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kFailed = QStringLiteral("Het verzenden van de e-mail is mislukt");
// The texts from here to DATA are the values of m_lastCommand, which tells what a 250 reply is an
// answer to.
const QString kConnect = QStringLiteral("CONNECT");
const QString kHelo = QStringLiteral("HELO");
const QString kMail = QStringLiteral("MAIL");
const QString kRcpt = QStringLiteral("RCPT");
const QString kData = QStringLiteral("DATA");

// How long one block may wait for the socket to report progress.
constexpr int kSendProgressMs = 2000;

// Lets the socket, the time-out and the window run for a moment.
void processBriefly()
{
    // Keeps the waiting loops from taking a whole processor core.
    QThread::msleep(1);
    QCoreApplication::processEvents();
}

} // namespace

clsSMTP::clsSMTP(MessageBoxes &boxes, QObject *parent)
    : QObject(parent), m_boxes(boxes), m_objSocket(new net::Socket(this)),
      m_objTimeOut(new net::TimeOutTimer(this))
{
    // The default until setTimeOut is called. Traffic on the socket restarts the timer, so it
    // measures silence and not the length of the whole send.
    m_objTimeOut->setInterval(20);
    const ClientEnvironment program = ClientEnvironment::ForThisProgram();
    m_message.Identity.product = program.ProgramTitle();
    m_message.Identity.major = program.VersionMajor;
    m_message.Identity.minor = program.VersionMinor;

    connect(m_objSocket, &net::Socket::connected, this, &clsSMTP::Socket_OnConnect);
    connect(m_objSocket, &net::Socket::dataArrival, this, &clsSMTP::Socket_OnDataArrival);
    connect(m_objSocket, &net::Socket::sendProgress, this, &clsSMTP::Socket_OnSendProgress);
    connect(m_objSocket, &net::Socket::sendComplete, this, [this] {
        // Outside an attempt a restart would set the timer running with nobody waiting.
        if (m_waiting)
            m_objTimeOut->restart();
    });
    connect(m_objSocket, &net::Socket::closed, this, &clsSMTP::Socket_OnClose);
    connect(m_objSocket, &net::Socket::error, this, &clsSMTP::Socket_OnError);
    connect(m_objTimeOut, &net::TimeOutTimer::timeOut, this, &clsSMTP::TimeOutEvent);
}

clsSMTP::~clsSMTP()
{
    // Stopped and cleared before the close, so that a signal coming from it cannot restart the
    // timer.
    m_objTimeOut->stop();
    m_waiting = false;
    // No QUIT: the server sees the connection close.
    CloseSocket();
}

// Ports outside 1 to 65535 become 25: 0 and 70000 both give 25, while 587 is kept.
void clsSMTP::setRemotePort(int value)
{
    m_remotePort = value >= 1 && value <= 65535 ? value : 25;
}

int clsSMTP::TimeOut() const
{
    return m_objTimeOut->interval();
}

void clsSMTP::setTimeOut(int seconds)
{
    m_objTimeOut->setInterval(seconds);
}

// The check works on a copy, so a refused address leaves the target as it was. An empty address
// passes and clears the old one; for the sender, SendMail then refuses with 603.
bool clsSMTP::SetChecked(clsSMTPEmail &target, const QString &address, const QString &displayName)
{
    QString checked = address;
    if (!CheckEmailAddress(m_boxes, checked))
        return false;
    target.SetAddress(checked);
    target.SetDisplayName(displayName);
    return true;
}

bool clsSMTP::From(const QString &address, const QString &displayName)
{
    return SetChecked(m_message.From, address, displayName);
}

bool clsSMTP::ReplyTo(const QString &address, const QString &displayName)
{
    return SetChecked(m_message.ReplyTo, address, displayName);
}

// Addresses are compared without regard to case. Adding one that is already there changes its
// spelling, name and type in place, so it keeps its position and the mail goes to it once.
bool clsSMTP::RecipientAdd(const QString &address, const QString &displayName, int recipientType)
{
    QString checked = address;
    // The check lets an empty address pass, but a recipient needs one.
    if (!CheckEmailAddress(m_boxes, checked) || checked.isEmpty())
        return false;
    auto &list = m_message.Recipients;
    auto it = std::find_if(list.begin(), list.end(), [&](const clsSMTPRecipient &r) {
        return r.Address().compare(checked, Qt::CaseInsensitive) == 0;
    });
    if (it == list.end())
        it = list.insert(list.end(), clsSMTPRecipient());
    it->SetAddress(checked);
    it->SetDisplayName(displayName);
    it->SetRecipientType(recipientType);
    return true;
}

// Gives true also when no recipient had the address.
bool clsSMTP::RecipientRemove(const QString &key)
{
    auto &list = m_message.Recipients;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const clsSMTPRecipient &r) {
                                  return r.Address().compare(key, Qt::CaseInsensitive) == 0;
                              }),
               list.end());
    return true;
}

// Refuses a file that does not exist or is already listed, comparing paths without regard to case.
// The file is not opened until the mail is sent.
bool clsSMTP::AttachmentAdd(const QString &path)
{
    if (!FileExists(path) || m_message.Attachments.contains(path, Qt::CaseInsensitive))
        return false;
    m_message.Attachments << path;
    return true;
}

bool clsSMTP::AttachmentRemove(const QString &key)
{
    m_message.Attachments.removeIf(
        [&](const QString &path) { return path.compare(key, Qt::CaseInsensitive) == 0; });
    return true;
}

// Takes the type registered under HKEY_CLASSES_ROOT for the file's extension key; a missing or
// empty one gives the default.
QString clsSMTP::GetContentType(const QString &path, const QString &defaultType)
{
    clsHPX_RegistryINI store(QString(), QStringLiteral("kdxclient"));
    store.SethKey(clsHPX_RegistryINI::HKEY_CLASSES_ROOT);
    store.SetSubKey(QLatin1Char('.') + SplitPath(path, 5));
    store.SetSection(QString());
    store.SetDefault(defaultType);
    const QString type = store.Value(QStringLiteral("Content Type"));
    return type.isEmpty() ? defaultType : type;
}

// Returns only when the attempt is over, and true only when the server has accepted the mail.
// Slots of the whole program can run in the meantime, because the wait processes events.
bool clsSMTP::SendMail()
{
    m_mailSent = false;
    if (!m_idle) {
        Fail(QStringLiteral("SendMail"), 901,
             QStringLiteral("Er is nog een sessie actief. Wacht tot de vorige sessies zijn "
                            "afgerond"));
        return false;
    }
    m_idle = false;
    if (m_remoteServer.isEmpty() || m_remotePort == 0) {
        Fail(QStringLiteral("SendMail"), 702,
             QStringLiteral("Het adres van de server is niet opgegeven"));
        return false;
    }
    if (m_message.From.Address().isEmpty()) {
        Fail(QStringLiteral("SendMail"), 603,
             QStringLiteral("Het e-mail adres van de afzender is niet opgegeven"));
        return false;
    }
    if (m_message.Recipients.empty()) {
        Fail(QStringLiteral("SendMail"), 604, QStringLiteral("Er zijn geen ontvangers opgegeven"));
        return false;
    }
    if (m_message.Recipients.size() > kMaxRecipients) {
        Fail(QStringLiteral("SendMail"), 605,
             QStringLiteral("U mag maximaal ") + QString::number(kMaxRecipients) +
                 QStringLiteral(" ontvangers opgegeven"));
        return false;
    }
    // A line break in a header value would start a header line of its own.
    if (!m_message.HeaderInjection().isEmpty()) {
        Fail(QStringLiteral("ProcessHeader"), 602,
             QStringLiteral("Er is een fout opgetreden tijdens het aanmaken van de e-mail."));
        return false;
    }

    emit StateChanged(QStringLiteral("Verbinding maken met ") + m_remoteServer +
                      QStringLiteral("..."));
    if (m_connected) {
        // An open connection gets no new greeting, so the dialogue starts at HELO. m_waiting is
        // still false here, so the send does not wait for progress; the reply is handled once
        // WaitForAction runs the event loop.
        SendHelo();
    } else {
        // Stays CONNECT until the greeting arrives. WaitForAction and Socket_OnError both depend
        // on it to recognise this phase.
        m_lastCommand = kConnect;
        m_objSocket->connectToHost(m_remoteServer, m_remotePort);
    }
    WaitForAction();
    return m_mailSent;
}

// The attempt is over before anyone hears of it: a box left open over the error runs the event
// loop, and the time-out must not find the attempt still waiting and fail it once more.
void clsSMTP::Fail(const QString &procedure, int number, const QString &description,
                   const QString &source)
{
    m_waiting = false;
    m_objTimeOut->stop();
    FtpErrorInfo failure;
    failure.number = number;
    failure.description = description;
    failure.source = source;
    failure.procedure = QStringLiteral("clsSMTP.") + procedure;
    emit Error(failure);
    emit StateChanged(kFailed);
    CloseSocket();
}

// May be called repeatedly. m_connected is cleared even when the socket was closed already, since
// the waiting loops look at it.
void clsSMTP::CloseSocket()
{
    if (m_objSocket->state() != net::Socket::Closed)
        m_objSocket->close();
    m_connected = false;
}

void clsSMTP::WaitForAction()
{
    m_objTimeOut->start();
    m_waiting = true;
    // A failure, the time-out or the mail's acceptance clears one of these; the server's close
    // ends the wait unless the greeting has not come yet.
    for (;;) {
        processBriefly();
        const int state = m_objSocket->state();
        const bool alive =
            state == net::Socket::Connecting || m_connected || m_lastCommand == kConnect;
        if (!alive || !m_waiting || m_mailSent)
            break;
    }
    // After an accepted mail this is what ends the attempt; replies that come later are only
    // passed on as debug messages.
    m_waiting = false;
    m_objTimeOut->stop();
}

// Returns at once when no attempt is waiting. It also returns when the attempt fails during the
// wait, so callers have to look at m_waiting before sending more.
void clsSMTP::WaitForSendProgress()
{
    const QDeadlineTimer deadline(kSendProgressMs);
    while (!m_sendProgressSeen && m_waiting && m_connected && !deadline.hasExpired())
        processBriefly();
}

void clsSMTP::SMTPSendData(const QString &text)
{
    // Cleared before the send, so that progress reported during the call itself still counts.
    m_sendProgressSeen = false;
    m_objSocket->sendData(text + kCrLf);
    emit DebugMessage(SmtpReplyReader::WithoutLineEnd(text));
    WaitForSendProgress();
}

void clsSMTP::SendHelo()
{
    m_lastCommand = kHelo;
    // The brackets mark an address literal, which SMTP allows in place of a host name.
    SMTPSendData(QStringLiteral("HELO [") + m_objSocket->localAddress() + QLatin1Char(']'));
}

// Runs after the server's 354. From here a 250 means that the mail was accepted, which is why
// m_lastCommand changes before the first block goes out.
void clsSMTP::SendMessage()
{
    m_lastCommand = kData;
    m_message.EnsureMessageID(m_remoteServer);
    for (const QString &block : m_message.HeaderBlocks(QDateTime::currentDateTime())) {
        SMTPSendData(block);
        if (!m_waiting)
            return;
    }
    SMTPSendData(m_message.BodyBlock());
    if (!m_message.Attachments.isEmpty() && !EncodeAndSend())
        return;
    // The end mark goes out only if everything before it did. Without it the server does not take
    // a broken-off message for a complete one.
    if (m_waiting)
        SMTPSendData(SmtpMessage::EndOfData());
}

// False means that the attempt has ended, by a failure here or by one that came in while a block
// was being sent; Fail has already reported it.
bool clsSMTP::EncodeAndSend()
{
    for (const QString &path : m_message.Attachments) {
        if (!m_waiting)
            return false;
        SMTPSendData(m_message.AttachmentHeader(
            path, GetContentType(path, QStringLiteral("application/octet-stream"))));
        if (!EncodeAndSendFile(path))
            return false;
    }
    if (!m_waiting)
        return false;
    SMTPSendData(m_message.ClosingBoundary());
    return true;
}

bool clsSMTP::EncodeAndSendFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Read directly after the failed open, before another call can change errno.
        const ClientError e = ClientError::FromErrno(errno, path);
        Fail(QStringLiteral("EncodeAndSendFile"), e.Number, e.Description, e.Source);
        return false;
    }
    for (;;) {
        QByteArray block;
        // A read may give less than asked for, so the block is filled up first. Each block is
        // encoded by itself, and a short one in the middle could put padding inside the base64
        // text: 3 bytes give 4 characters, but 4 bytes give 8 with "==" at the end.
        while (block.size() < SmtpMessage::kFileBlock && !file.atEnd()) {
            const QByteArray part = file.read(SmtpMessage::kFileBlock - block.size());
            if (part.isEmpty())
                break;
            block += part;
        }
        // Tested before the empty block, because a failed read also gives no bytes and would
        // otherwise pass for the end of the file.
        if (file.error() != QFileDevice::NoError) {
            const ClientError e = ClientError::Raised(ClientError::DeviceIO);
            Fail(QStringLiteral("EncodeAndSendFile"), e.Number, e.Description, e.Source);
            return false;
        }
        // The end of the file. An empty file comes here at once and sends no content.
        if (block.isEmpty())
            return true;
        m_sendProgressSeen = false;
        // Goes straight to the socket, so no line end is added here and the encoded content stays
        // out of the debug messages.
        m_objSocket->sendData(SmtpMessage::EncodeBase64Block(block));
        WaitForSendProgress();
        if (!m_waiting)
            return false;
    }
}

// One step of the dialogue for one complete reply. The normal course is 220, HELO, 250, MAIL FROM,
// 250, RCPT TO for each recipient, DATA, 354, the message, and a last 250.
void clsSMTP::SMTPProcessData(const QByteArray &data)
{
    const SmtpReplyReader::Reply reply = SmtpReplyReader::Read(data);
    emit DebugMessage(SmtpReplyReader::WithoutLineEnd(cp1252::decode(data)));
    const int code = reply.code;
    const QString &replyText = reply.text;
    const auto fail = [&] {
        Fail(QStringLiteral("SMTPProcessData"), code, QStringLiteral("SMTP fout: ") + replyText);
    };

    switch (code) {
    case 220:
        SendHelo();
        break;
    case 250:
        if (m_lastCommand == kHelo) {
            emit StateChanged(QStringLiteral("Bezig met verzenden e-mail..."));
            m_lastCommand = kMail;
            SMTPSendData(QStringLiteral("MAIL FROM: <") + m_message.From.Address() +
                         QLatin1Char('>'));
        } else if (m_lastCommand == kMail) {
            // Each 250 sends one recipient. With two, the reply to MAIL sends the first and makes
            // the counter 1, so m_lastCommand stays MAIL; the next reply sends the second, and the
            // counter reaches 2, becomes 0 and m_lastCommand turns to RCPT. The reply after that
            // leads to DATA.
            const auto &recipients = m_message.Recipients;
            const clsSMTPRecipient &next = recipients[m_recipientCounter];
            ++m_recipientCounter;
            if (m_recipientCounter == static_cast<int>(recipients.size())) {
                m_lastCommand = kRcpt;
                m_recipientCounter = 0;
            }
            SMTPSendData(QStringLiteral("RCPT TO: <") + next.Address() + QLatin1Char('>'));
        } else if (m_lastCommand == kRcpt) {
            // m_lastCommand stays RCPT until SendMessage changes it, so it does not yet stand for
            // a message that was sent.
            SMTPSendData(kData);
        } else if (m_lastCommand == kData) {
            // Ends the loop in WaitForAction and becomes the result of SendMail. m_idle follows
            // only after the signals, so their receivers still find the session busy.
            m_mailSent = true;
            emit StateChanged(QStringLiteral("E-mail verzonden"));
            emit MailSent();
            m_idle = true;
        }
        break;
    case 354:
        SendMessage();
        break;
    // The dialogue cannot go on after a transient refusal either; the server's own words say
    // more than the time-out that waiting would end in.
    case 421:
    case 450:
    case 451:
    case 452:
    case 500:
    case 504:
    case 550:
    case 551:
    case 552:
    case 553:
        fail();
        break;
    case 501:
    case 502:
        if (m_lastCommand == kMail)
            SMTPSendData(QStringLiteral("MAIL FROM: <") + m_message.From.Address() +
                         QLatin1Char('>'));
        fail();
        break;
    case 503:
        SMTPSendData(QStringLiteral("RSET"));
        fail();
        break;
    case 554:
        CloseSocket();
        Fail(QStringLiteral("SMTPProcessData"), 702,
             QStringLiteral("De server ondersteund geen SMTP, of u bent niet geautoriseerd."));
        break;
    default:
        break;
    }
}

// The connection alone sends nothing; HELO waits for the server's 220.
void clsSMTP::Socket_OnConnect()
{
    if (m_waiting)
        m_objTimeOut->restart();
    m_connected = true;
}

void clsSMTP::Socket_OnDataArrival()
{
    if (m_waiting)
        m_objTimeOut->restart();
    // A reply can arrive in pieces. Take gives out complete ones, and the rest stays in the buffer
    // for the next arrival.
    m_replyBuffer += m_objSocket->getData();
    // Sending from a reply processes events, so more data may arrive meanwhile: it waits in
    // the buffer for this loop, in the order it came.
    if (m_inReply)
        return;
    m_inReply = true;
    while (const std::optional<QByteArray> reply = SmtpReplyReader::Take(m_replyBuffer)) {
        // Handling a reply can end the attempt, so this is asked again for each one; those left
        // over are shown but not answered.
        if (m_waiting)
            SMTPProcessData(*reply);
        else
            emit DebugMessage(SmtpReplyReader::WithoutLineEnd(cp1252::decode(*reply)));
    }
    m_inReply = false;
}

void clsSMTP::Socket_OnSendProgress()
{
    if (m_waiting)
        m_objTimeOut->restart();
    // Releases WaitForSendProgress.
    m_sendProgressSeen = true;
}

// Past the greeting, clearing m_connected ends the wait. Unless the mail was accepted before,
// SendMail then returns false.
void clsSMTP::Socket_OnClose()
{
    CloseSocket();
    m_idle = true;
}

void clsSMTP::Socket_OnError(int number, const QString &description, const QString &source)
{
    m_waiting = false;
    if (m_objSocket->state() != net::Socket::Closed)
        m_idle = false;
    CloseSocket();
    QString text = description;
    // A time-out while connecting gets advice about the server name and firewall in place of the
    // socket's text. Other numbers, and the same one later in the dialogue, keep the text they
    // came with.
    if (m_lastCommand == kConnect && number == 10060) {
        text = QStringLiteral("Kan de SMTP-server niet vinden.") + kCrLf + kCrLf +
               QStringLiteral("Controleer de naam van de SMTP-server en/of uw firewall "
                              "instellingen.");
    }
    Fail(QStringLiteral("Socket_OnError"), number, text, source);
}

void clsSMTP::TimeOutEvent()
{
    // A tick that arrives after the attempt has ended must not report a second failure.
    if (!m_waiting)
        return;
    Fail(QStringLiteral("TimeOut"), 10060, QStringLiteral("Er heeft een time-out plaatsgevonden"));
}
