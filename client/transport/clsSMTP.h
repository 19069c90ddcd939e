#pragma once

#include "client/transport/SmtpMessage.h"
#include "platform/socket/FtpErrorInfo.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class MessageBoxes;

namespace net {
class Socket;
class TimeOutTimer;
} // namespace net

// The client's own SMTP client: the plain dialogue of RFC 821 (HELO, MAIL FROM, RCPT TO, DATA)
// with one server, one message at a time. SendMail blocks while it processes events, so the
// window stays responsive; progress and failures arrive as signals.
class clsSMTP : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxRecipients = 100;

    // boxes shows the warning of a rejected address.
    explicit clsSMTP(MessageBoxes &boxes, QObject *parent = nullptr);
    ~clsSMTP() override;

    QString RemoteServer() const { return m_remoteServer; }
    void setRemoteServer(const QString &value) { m_remoteServer = value; }
    int RemotePort() const { return m_remotePort; }
    // 1 to 65535; anything else stores 25.
    void setRemotePort(int value);
    // Seconds without any socket activity before an attempt fails.
    int TimeOut() const;
    void setTimeOut(int seconds);
    // The account name; kept only: the envelope sender is the From address.
    QString UserName() const { return m_userName; }
    void setUserName(const QString &value) { m_userName = value; }
    // Kept only; never sent.
    QString Password() const { return m_password; }
    void setPassword(const QString &value) { m_password = value; }

    QString FromAddress() const { return m_message.From.Address(); }
    QString FromDisplayName() const { return m_message.From.DisplayName(); }
    QString FromProperEmail() const { return m_message.From.ProperEmail(); }
    QString ReplyToAddress() const { return m_message.ReplyTo.Address(); }
    QString ReplyToDisplayName() const { return m_message.ReplyTo.DisplayName(); }
    QString ReplyToProperEmail() const { return m_message.ReplyTo.ProperEmail(); }

    QString MessageID() const { return m_message.MessageID; }
    void setMessageID(const QString &value) { m_message.MessageID = value; }
    QString Subject() const { return m_message.Subject; }
    void setSubject(const QString &value) { m_message.Subject = value; }
    // The body as it will be sent.
    QString Body() const { return m_message.Body(); }
    void setBody(const QString &value) { m_message.SetBody(value); }
    bool BodyFormatHTML() const { return m_message.BodyFormatHTML; }
    void setBodyFormatHTML(bool value) { m_message.BodyFormatHTML = value; }
    int Priority() const { return m_message.Priority; }
    void setPriority(int value) { m_message.Priority = value; }
    bool RequestDeliveryReceipt() const { return m_message.RequestDeliveryReceipt; }
    void setRequestDeliveryReceipt(bool value) { m_message.RequestDeliveryReceipt = value; }
    bool RequestReadReceipt() const { return m_message.RequestReadReceipt; }
    void setRequestReadReceipt(bool value) { m_message.RequestReadReceipt = value; }
    void setMailer(const SmtpMessage::Mailer &mailer) { m_message.Identity = mailer; }
    bool Connected() const { return m_connected; }

    // Each checks the address (lower-casing it) and warns through the boxes when it is refused.
    bool From(const QString &address, const QString &displayName);
    bool ReplyTo(const QString &address, const QString &displayName);
    // A known address (in any case) takes the new name and type; an empty one is refused.
    bool RecipientAdd(const QString &address, const QString &displayName, int recipientType);
    bool RecipientRemove(const QString &key);
    void RecipientReset() { m_message.Recipients.clear(); }
    const std::vector<clsSMTPRecipient> &RecipientEnum() const { return m_message.Recipients; }
    // An existing file not yet in the list (compared without regard to case).
    bool AttachmentAdd(const QString &path);
    bool AttachmentRemove(const QString &key);
    void AttachmentReset() { m_message.Attachments.clear(); }
    const QStringList &AttachmentEnum() const { return m_message.Attachments; }

    // One attempt; true when the server accepted the message.
    bool SendMail();

    // The "Content Type" the registry gives the file's extension, or defaultType.
    static QString GetContentType(const QString &path, const QString &defaultType);

signals:
    void MailSent();
    void StateChanged(const QString &status);
    void DebugMessage(const QString &text);
    void Error(const FtpErrorInfo &error);

private:
    bool SetChecked(clsSMTPEmail &target, const QString &address, const QString &displayName);
    void Fail(const QString &procedure, int number, const QString &description,
              const QString &source = QString());
    void CloseSocket();
    void WaitForAction();
    void WaitForSendProgress();
    void SMTPSendData(const QString &text);
    void SendHelo();
    void SendMessage();
    bool EncodeAndSend();
    bool EncodeAndSendFile(const QString &path);
    void SMTPProcessData(const QByteArray &data);

    void Socket_OnConnect();
    void Socket_OnDataArrival();
    void Socket_OnSendProgress();
    void Socket_OnClose();
    void Socket_OnError(int number, const QString &description, const QString &source);
    void TimeOutEvent();

    MessageBoxes &m_boxes;
    net::Socket *m_objSocket;
    net::TimeOutTimer *m_objTimeOut;
    SmtpMessage m_message;
    QString m_lastCommand;
    bool m_connected = false;
    bool m_waiting = false;
    bool m_sendProgressSeen = false;
    bool m_idle = true;
    bool m_mailSent = false;
    bool m_inReply = false;
    QString m_remoteServer;
    int m_remotePort = 25;
    QString m_userName;
    QString m_password;
    int m_recipientCounter = 0;
    // What arrived and is not yet a whole reply.
    QByteArray m_replyBuffer;
};
