#pragma once

#include "client/transport/clsSMTPEmail.h"
#include "client/transport/clsSMTPRecipient.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

// What the SMTP client sends after the server's 354: an RFC 822 message with MIME 1.0, a
// single text part or, with attachments, multipart/mixed with one base64 part per file. Holds
// the message's fields and turns them into the blocks the client sends one by one.
class SmtpMessage
{
public:
    // Who made the message, for the X- headers.
    struct Mailer
    {
        QString product = QStringLiteral("KDXClient");
        int major = 0;
        int minor = 0;
        QString company = QStringLiteral("Corvell");
    };

    // A file is read, encoded and sent in blocks of this many bytes (200 lines of base64).
    static constexpr int kFileBlock = 11400;
    // Body lines are broken to at most this many characters.
    static constexpr int kMaxLine = 998;

    // The boundary and the zone offset are taken from the moment of creation.
    explicit SmtpMessage(const QDateTime &created = QDateTime::currentDateTime());

    clsSMTPEmail From;
    clsSMTPEmail ReplyTo;
    std::vector<clsSMTPRecipient> Recipients; // addresses lower-cased, in the order added
    QStringList Attachments;                  // file paths
    QString Subject;
    QString MessageID; // without angle brackets
    bool BodyFormatHTML = false;
    int Priority = 3;
    bool RequestDeliveryReceipt = false;
    bool RequestReadReceipt = false;
    Mailer Identity;

    // Converted for sending when set.
    void SetBody(const QString &text);
    QString Body() const { return m_body; }
    bool BodyIs8Bit() const { return m_8bit; }
    QString Boundary() const { return m_boundary; }
    QString TimeZone() const { return m_timeZone; }

    // The name of the first header value that holds CR or LF (and would start a header line of
    // its own); empty when there is none.
    QString HeaderInjection() const;
    // Fills MessageID when it is empty; the domain is the sender's address or else the server.
    void EnsureMessageID(const QString &remoteServer);

    // The header blocks, each sent followed by CR LF, dated now (local time).
    QStringList HeaderBlocks(const QDateTime &now) const;
    // The empty line, the body and an empty line after it.
    QString BodyBlock() const;
    // The part header of one attachment, ending with an empty line once CR LF is appended.
    QString AttachmentHeader(const QString &path, const QString &contentType) const;
    QString ClosingBoundary() const;
    // With the appended CR LF, the line that ends the data.
    static QString EndOfData() { return QStringLiteral("\r\n."); }

    // Line ends made CR LF, long lines broken, lines that begin with "." given one more.
    static QString Body_RFC821(const QString &text);
    static bool BodyEncoding8bit(const QString &text);
    static QString MakeBoundary(const QDateTime &moment);
    // The offset for a bias in minutes (local time = UTC - bias): -60 gives "+0100".
    static QString TimeZoneText(int biasMinutes);
    static QString Date2String(const QDateTime &local, const QString &timeZone);
    static QString PriorityText(int priority);
    // Base64 in lines of 76 characters, each followed by CR LF; nothing for no bytes.
    static QByteArray EncodeBase64Block(const QByteArray &bytes);

private:
    QString m_body;
    bool m_8bit = false;
    QString m_boundary;
    QString m_timeZone;
};
