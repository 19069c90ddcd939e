// clsSMTP against a real SMTP server (aiosmtpd), which parses every message it accepts.
#include "tests/client/transport/SmtpHarness.h"

#include "platform/registry/Registry.h"
#include "tests/support/Canary.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::PeerProcess;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Sends mail through clsSMTP to a live server process and compares what that server saved with
// what was set on the sending side. Each test gets a fresh folder and a server started on it, so
// its messages count from 1. After a successful SendMail the test waits for the server to announce
// message n, then reads the server's own parse from n.json and, where the raw text matters, n.eml.
// SmtpHarness collects the states, errors and dialogue of the sending side, which are checked next
// to the received message.
class SmtpServer : public testing::Test
{
protected:
    void SetUp() override
    {
        // The folder must exist before the server starts, because its path is handed over on the
        // command line. A failed ASSERT here makes GoogleTest skip the test body.
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(folder()));
        ASSERT_TRUE(m_peer.start(PeerProcess::script("smtp_server.py"), {"--folder", folder()}))
            << m_peer.error().toStdString();
    }

    QString folder() const { return m_dir.filePath("received"); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    int port() const { return m_peer.port(); }

    // The n-th message the server saved, as it parsed it.
    QJsonObject received(int n)
    {
        // The announcement is the cue to read the file. If it does not come, the empty object
        // makes the caller's isEmpty check fail and print the server's log.
        const auto line = m_peer.waitForLine(QStringLiteral("MESSAGE %1").arg(n));
        if (!line)
            return {};
        return QJsonDocument::fromJson(readFile(folder() + QStringLiteral("/%1.json").arg(n)))
            .object();
    }

    // The values of every header line with that name, in order.
    static QStringList header(const QJsonObject &message, const QString &name)
    {
        QStringList values;
        // Headers arrive as an array of [name, value] pairs, so a repeated name keeps all its
        // lines; a message with 98 To lines gives 98 values here.
        for (const QJsonValue &h : message["headers"].toArray()) {
            if (h.toArray()[0].toString().compare(name, Qt::CaseInsensitive) == 0)
                values << h.toArray()[1].toString();
        }
        return values;
    }

    PeerProcess m_peer;
    QTemporaryDir m_dir;
};

// Repeatable bytes in which every value occurs once 256 are reached, since 31 is odd. The i / 256
// term shifts each run of 256 by one (byte 0 is 0, byte 256 is 1), so neighbouring runs differ and
// a lost or swapped piece shows up.
QByteArray binaryContent(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((i * 31 + i / 256) & 0xFF));
    return bytes;
}

} // namespace

TEST_F(SmtpServer, MailWithAttachmentsArrivesWhole)
{
    // Three file blocks, the last with padding; and a log file whose type the registry names.
    const QByteArray data = binaryContent(2 * 11400 + 7201);
    // This is 30001 bytes. 11400 is a multiple of 3, so full blocks encode without padding; 7201
    // leaves one byte over, which base64 ends with "==".
    const QByteArray log = "Sessie gestart\r\n.\r\n[ERROR] Verbinding mislukt\r\n";
    ASSERT_TRUE(writeFile(file("meting.bin"), data));
    ASSERT_TRUE(writeFile(file("KDX 20240305.log"), log));
    ASSERT_TRUE(
        Registry().writeString(Registry::Root::ClassesRoot, ".log", "Content Type", "text/plain"));

    // 1021 characters, over the 998 that a mail line may hold. The expected break falls after the
    // space, giving lines of 991 and 30 characters.
    const QString longLine = QString(990, QLatin1Char('w')) + " " + QString(30, QLatin1Char('z'));
    const QString body = QString::fromUtf8("Logbestand van één gebruiker\n.\n..twee\n") + longLine;
    // Bare line feeds arrive as CRLF, while the lone dot and the double dot come back unchanged:
    // the dot that SMTP adds in transit must not remain, and a single dot must not end the message
    // early.
    const QString expectedBody =
        QString::fromUtf8("Logbestand van één gebruiker\r\n.\r\n..twee\r\n") +
        QString(990, QLatin1Char('w')) + " \r\n" + QString(30, QLatin1Char('z'));

    SmtpHarness h;
    ASSERT_TRUE(h.address(port(), "Jan@Boer.nl"));
    // Mixed case on purpose: the envelope and the headers below are expected in lower case.
    ASSERT_TRUE(h.smtp.From("Jan@Boer.nl", "Jan Boer"));
    h.smtp.setSubject("KDX Client Logbestand: jan");
    h.smtp.setBody(body);
    ASSERT_TRUE(h.smtp.AttachmentAdd(file("meting.bin")));
    ASSERT_TRUE(h.smtp.AttachmentAdd(file("KDX 20240305.log")));
    h.smtp.setPassword(QLatin1String(canary::kSmtpPassword));

    ASSERT_TRUE(h.smtp.SendMail()) << h.transcript();
    EXPECT_EQ(h.mailSent, 1);
    EXPECT_TRUE(h.errors.empty()) << h.transcript();
    EXPECT_EQ(h.states, (QStringList{"Verbinding maken met 127.0.0.1...",
                                     "Bezig met verzenden e-mail...", "E-mail verzonden"}));
    EXPECT_TRUE(h.smtp.Connected());

    const QJsonObject m = received(1);
    ASSERT_FALSE(m.isEmpty()) << m_peer.log().toStdString();
    EXPECT_EQ(m["helo"].toString(), QStringLiteral("[127.0.0.1]"));
    EXPECT_EQ(m["mail_from"].toString(), QStringLiteral("jan@boer.nl"));
    EXPECT_EQ(m["rcpt_tos"].toArray(), QJsonArray({"service@desk.nl"}));

    EXPECT_EQ(header(m, "From"), QStringList{"\"Jan Boer\" <jan@boer.nl>"});
    EXPECT_EQ(header(m, "To"), QStringList{"<service@desk.nl>"});
    EXPECT_EQ(header(m, "Subject"), QStringList{"KDX Client Logbestand: jan"});
    EXPECT_EQ(header(m, "Return-Path"), QStringList{"\"Jan Boer\" <jan@boer.nl>"});
    EXPECT_EQ(header(m, "Message-ID"), QStringList{"<" + h.smtp.MessageID() + ">"});
    EXPECT_TRUE(h.smtp.MessageID().endsWith("@jan.boer.nl")) << h.smtp.MessageID().toStdString();
    EXPECT_EQ(header(m, "MIME-Version"), QStringList{"1.0"});
    EXPECT_EQ(header(m, "X-Mailer"), QStringList{"KDXClient"});
    const QStringList date = header(m, "Date");
    ASSERT_EQ(date.size(), 1);
    EXPECT_TRUE(QRegularExpression("^(Sun|Mon|Tue|Wed|Thu|Fri|Sat), [1-9][0-9]? "
                                   "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                   "[0-9]{4} [0-2][0-9]:[0-5][0-9]:[0-5][0-9] [+-][0-9]{4}$")
                    .match(date[0])
                    .hasMatch())
        << date[0].toStdString();
    // Searches the raw message, so the password would be found in a header as well as in the body.
    EXPECT_FALSE(readFile(folder() + "/1.eml").contains(canary::kSmtpPassword));

    EXPECT_TRUE(m["multipart"].toBool());
    EXPECT_EQ(m["body_type"].toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(m["body_encoding"].toString(), QStringLiteral("8bit"));
    // Line ends at the tail are dropped before comparing, so the test does not fix how many
    // precede the next MIME boundary.
    QString receivedBody = m["body"].toString();
    while (receivedBody.endsWith("\r\n"))
        receivedBody.chop(2);
    EXPECT_EQ(receivedBody, expectedBody);

    const QJsonArray parts = m["attachments"].toArray();
    // Must be fatal, as the loop below indexes both parts; they are expected in the order they
    // were added.
    ASSERT_EQ(parts.size(), 2);
    const struct
    {
        const char *name;
        const char *type;
        QByteArray content;
    } expected[] = {{"meting.bin", "application/octet-stream", data},
                    {"KDX 20240305.log", "text/plain", log}};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject p = parts[i].toObject();
        EXPECT_EQ(p["filename"].toString(), QLatin1String(expected[i].name));
        EXPECT_EQ(p["content_type"].toString(), QLatin1String(expected[i].type));
        EXPECT_EQ(p["disposition"].toString(), QStringLiteral("attachment"));
        EXPECT_EQ(p["encoding"].toString(), QStringLiteral("base64"));
        EXPECT_EQ(readFile(p["file"].toString()), expected[i].content) << expected[i].name;
    }
}

// Every recipient gets the message; only To and CC are named in it; the counter starts over
// for the next message, which goes over the connection that stayed open.
TEST_F(SmtpServer, EveryRecipientIsSentAndTheConnectionServesTheNextMessage)
{
    SmtpHarness h;
    h.smtp.setRemoteServer("127.0.0.1");
    h.smtp.setRemotePort(port());
    ASSERT_TRUE(h.smtp.From("jan@boer.nl", QString()));
    QJsonArray everyone;
    for (int i = 0; i < clsSMTP::kMaxRecipients; ++i) {
        const QString address = QStringLiteral("ontvanger%1@boer.nl").arg(i);
        // Type 0 is To, 1 is CC, and 2 is a recipient who is left out of the headers. Of the 100
        // addresses, 0 to 97 are To, 98 is CC and 99 is the hidden one.
        const int type = i == 98 ? 1 : i == 99 ? 2 : 0;
        ASSERT_TRUE(h.smtp.RecipientAdd(address, QString(), type));
        everyone.append(address);
    }
    h.smtp.setSubject("Eerste");
    ASSERT_TRUE(h.smtp.SendMail()) << h.transcript();
    const QJsonObject first = received(1);
    ASSERT_FALSE(first.isEmpty()) << m_peer.log().toStdString();
    EXPECT_EQ(first["rcpt_tos"].toArray(), everyone);
    EXPECT_EQ(header(first, "To").size(), 98);
    EXPECT_EQ(header(first, "CC"), QStringList{"<ontvanger98@boer.nl>"});
    // The hidden recipient is in the envelope checked above, but must not appear anywhere in the
    // raw message.
    EXPECT_FALSE(QString::fromUtf8(readFile(folder() + "/1.eml")).contains("ontvanger99"));
    EXPECT_FALSE(first["multipart"].toBool());

    // Without the reset the next address would be number 101, and SendMail refuses more than 100.
    h.smtp.RecipientReset();
    ASSERT_TRUE(h.smtp.RecipientAdd("service@desk.nl", QString(), 0));
    h.smtp.setSubject("Tweede");
    h.smtp.setMessageID("eigen.id@boer.nl");
    ASSERT_TRUE(h.smtp.SendMail()) << h.transcript();
    const QJsonObject second = received(2);
    ASSERT_FALSE(second.isEmpty()) << m_peer.log().toStdString();
    EXPECT_EQ(second["rcpt_tos"].toArray(), QJsonArray({"service@desk.nl"}));
    EXPECT_EQ(header(second, "Subject"), QStringList{"Tweede"});
    EXPECT_EQ(header(second, "Message-ID"), QStringList{"<eigen.id@boer.nl>"});
    EXPECT_EQ(h.mailSent, 2);
    // One HELO for each message, even though the second goes over the same connection; the harness
    // keeps the dialogue of both.
    EXPECT_EQ(h.debug.filter(QRegularExpression("^HELO ")).size(), 2) << h.transcript();
}
