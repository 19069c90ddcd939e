// clsSMTP's refusals, and its dialogue with the scripted server for the replies a real server
// rarely gives on cue.
#include "client/base/MessageBoxes.h"
#include "tests/client/transport/SmtpHarness.h"

#include "tests/support/EventLoopWait.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/TestSupport.h"

#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using testsupport::PeerProcess;

namespace {

const QString kFailed = QStringLiteral("Het verzenden van de e-mail is mislukt");

QStringList commandsSeen(PeerProcess &peer)
{
    QStringList seen;
    for (const QString &line : peer.lines()) {
        if (line.startsWith("CMD "))
            seen << line;
        else if (line.startsWith("DATA "))
            seen << QStringLiteral("DATA"); // the message read up to its end-of-data line
    }
    return seen;
}

// The scripted server playing the scenario, and the harness addressed to it with a short body.
void meet(PeerProcess &peer, SmtpHarness &h, const char *scenario, int timeOut)
{
    ASSERT_TRUE(peer.start(PeerProcess::script("smtp_faults.py"), {QString::fromLatin1(scenario)}))
        << peer.error().toStdString();
    ASSERT_TRUE(h.address(peer.port()));
    h.smtp.setTimeOut(timeOut);
    h.smtp.setBody("Regel");
}

// A port on 127.0.0.1 that nothing listens on.
int closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

TEST(SmtpSettings, PortAddressesAndAttachments)
{
    SmtpHarness h;
    for (const int bad : {0, -1, 70000}) {
        h.smtp.setRemotePort(587);
        h.smtp.setRemotePort(bad);
        EXPECT_EQ(h.smtp.RemotePort(), 25) << bad;
    }

    // The same address in other letters is one recipient, with the later name and type.
    ASSERT_TRUE(h.smtp.RecipientAdd("Service@Desk.NL", "Eerste", 0));
    ASSERT_TRUE(h.smtp.RecipientAdd("service@desk.nl", "Tweede", 1));
    ASSERT_EQ(h.smtp.RecipientEnum().size(), 1u);
    EXPECT_EQ(h.smtp.RecipientEnum()[0].Address(), QStringLiteral("service@desk.nl"));
    EXPECT_EQ(h.smtp.RecipientEnum()[0].DisplayName(), QStringLiteral("Tweede"));
    EXPECT_EQ(h.smtp.RecipientEnum()[0].RecipientType(), 1);

    // A refused address is shown to the user and changes nothing; an empty one is no recipient.
    EXPECT_FALSE(h.smtp.RecipientAdd("service desk@desk.nl", "", 0));
    EXPECT_FALSE(h.smtp.RecipientAdd("", "", 0));
    EXPECT_FALSE(h.smtp.From("jan@boer", "Jan"));
    EXPECT_EQ(h.smtp.FromAddress(), QString());
    ASSERT_EQ(h.boxes.shown.size(), 2u);
    EXPECT_TRUE(h.boxes.shown[0].prompt.startsWith("Het emailadres 'service desk@desk.nl'"));
    EXPECT_EQ(h.smtp.RecipientEnum().size(), 1u);
    EXPECT_TRUE(h.smtp.RecipientRemove("SERVICE@desk.nl"));
    EXPECT_TRUE(h.smtp.RecipientEnum().empty());

    QTemporaryDir dir;
    const QString log = dir.filePath("Kdx.log");
    ASSERT_TRUE(testsupport::writeFile(log, "regel\r\n"));
    EXPECT_FALSE(h.smtp.AttachmentAdd(dir.filePath("ontbreekt.log")));
    EXPECT_TRUE(h.smtp.AttachmentAdd(log));
    EXPECT_FALSE(h.smtp.AttachmentAdd(dir.filePath("KDX.LOG")));
    EXPECT_EQ(h.smtp.AttachmentEnum(), QStringList{log});
}

struct Refusal
{
    const char *name;
    std::function<void(clsSMTP &)> setUp;
    int number;
    const char *description;
};

class SmtpRefusal : public testing::TestWithParam<Refusal>
{
};

// Refused before any connection is made; the object then refuses every further attempt.
TEST_P(SmtpRefusal, FailsBeforeConnecting)
{
    SmtpHarness h;
    ASSERT_TRUE(h.address(closedPort()));
    GetParam().setUp(h.smtp);
    EXPECT_FALSE(h.smtp.SendMail());
    ASSERT_EQ(h.errors.size(), 1u) << h.transcript();
    EXPECT_EQ(h.errors[0].number, GetParam().number);
    EXPECT_EQ(h.errors[0].description, QString::fromUtf8(GetParam().description));
    EXPECT_EQ(h.states, QStringList{kFailed});
    EXPECT_TRUE(h.debug.isEmpty());

    EXPECT_FALSE(h.smtp.SendMail());
    ASSERT_EQ(h.errors.size(), 2u);
    EXPECT_EQ(h.errors[1].number, 901);
    EXPECT_EQ(h.errors[1].procedure, QStringLiteral("clsSMTP.SendMail"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SmtpRefusal,
    testing::Values(Refusal{"no_server", [](clsSMTP &s) { s.setRemoteServer(""); }, 702,
                            "Het adres van de server is niet opgegeven"},
                    Refusal{"no_sender", [](clsSMTP &s) { s.From("", ""); }, 603,
                            "Het e-mail adres van de afzender is niet opgegeven"},
                    Refusal{"no_recipients", [](clsSMTP &s) { s.RecipientReset(); }, 604,
                            "Er zijn geen ontvangers opgegeven"},
                    Refusal{"more_than_a_hundred_recipients",
                            [](clsSMTP &s) {
                                for (int i = 0; i < 100; ++i)
                                    s.RecipientAdd(QStringLiteral("r%1@boer.nl").arg(i), "", 0);
                            },
                            605, "U mag maximaal 100 ontvangers opgegeven"},
                    Refusal{"line_break_in_subject",
                            [](clsSMTP &s) { s.setSubject("Log\r\nBcc: iedereen@boer.nl"); }, 602,
                            "Er is een fout opgetreden tijdens het aanmaken van de e-mail."},
                    Refusal{
                        "line_break_in_a_name",
                        [](clsSMTP &s) { s.RecipientAdd("service@desk.nl", "Desk\nX-Evil: 1", 0); },
                        602, "Er is een fout opgetreden tijdens het aanmaken van de e-mail."}),
    [](const auto &info) { return std::string(info.param.name); });

struct Scenario
{
    const char *name;
    const char *scenario;
    bool sent;
    int number; // of the one Error; 0 for none
    const char *description;
    const char *seen; // what the server read, joined by "|"
    int timeOut = 20;
};

class SmtpScenario : public testing::TestWithParam<Scenario>
{
};

TEST_P(SmtpScenario, EndsTheAttemptAsTheServerSays)
{
    const Scenario &c = GetParam();
    PeerProcess peer;
    SmtpHarness h;
    ASSERT_NO_FATAL_FAILURE(meet(peer, h, c.scenario, c.timeOut));

    EXPECT_EQ(h.smtp.SendMail(), c.sent) << h.transcript();
    EXPECT_EQ(h.mailSent, c.sent ? 1 : 0);
    if (c.number == 0) {
        EXPECT_TRUE(h.errors.empty()) << h.transcript();
    } else {
        ASSERT_EQ(h.errors.size(), 1u) << h.transcript();
        EXPECT_EQ(h.errors[0].number, c.number);
        EXPECT_EQ(h.errors[0].description, QString::fromUtf8(c.description));
        EXPECT_EQ(h.states.last(), kFailed);
    }
    // Give the server the moment it needs to report the last command it read; counted, since a
    // repeated command is already there once.
    const qsizetype expected = *c.seen ? QString::fromLatin1(c.seen).count('|') + 1 : 0;
    testsupport::waitFor([&] { return commandsSeen(peer).size() >= expected; }, 10000);
    EXPECT_EQ(commandsSeen(peer).join('|').toStdString(), std::string(c.seen)) << h.transcript();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SmtpScenario,
    testing::Values(
        // One reply in two packets is answered once.
        Scenario{"greeting_split_across_packets", "greeting-split", true, 0, "",
                 "CMD HELO [127.0.0.1]|CMD MAIL FROM: <jan@boer.nl>|"
                 "CMD RCPT TO: <service@desk.nl>|CMD DATA|DATA"},
        Scenario{"greeting_554_not_smtp", "greeting-554", false, 702,
                 "De server ondersteund geen SMTP, of u bent niet geautoriseerd.", ""},
        Scenario{"helo_421_closing", "helo-421", false, 421,
                 "SMTP fout: Service not available, closing transmission channel",
                 "CMD HELO [127.0.0.1]"},
        Scenario{"mail_503_resets", "mail-503", false, 503, "SMTP fout: Bad sequence of commands",
                 "CMD HELO [127.0.0.1]|CMD MAIL FROM: <jan@boer.nl>|CMD RSET"},
        Scenario{"mail_501_repeats_the_sender", "mail-501", false, 501,
                 "SMTP fout: Syntax error in parameters",
                 "CMD HELO [127.0.0.1]|CMD MAIL FROM: <jan@boer.nl>|"
                 "CMD MAIL FROM: <jan@boer.nl>"},
        Scenario{"rcpt_550_unknown_user", "rcpt-550", false, 550,
                 "SMTP fout: 5.1.1 No such user here",
                 "CMD HELO [127.0.0.1]|CMD MAIL FROM: <jan@boer.nl>|"
                 "CMD RCPT TO: <service@desk.nl>"},
        Scenario{"message_refused_after_its_end", "data-552", false, 552,
                 "SMTP fout: Message size exceeds fixed limit",
                 "CMD HELO [127.0.0.1]|CMD MAIL FROM: <jan@boer.nl>|"
                 "CMD RCPT TO: <service@desk.nl>|CMD DATA|DATA"},
        // The server's close ends the wait; nothing was accepted and nothing is reported.
        Scenario{"close_after_greeting", "close-after-greeting", false, 0, "", ""},
        Scenario{"silent_server_times_out", "silent", false, 10060,
                 "Er heeft een time-out plaatsgevonden", "", 1}),
    [](const auto &info) { return std::string(info.param.name); });

struct BoxLeftOpen
{
    const char *name;
    const char *scenario;
    int number;
};

class SmtpErrorBox : public testing::TestWithParam<BoxLeftOpen>
{
};

// The error is shown in a box that the user leaves open longer than the time-out, as the log
// viewer shows it: the attempt has ended already, so the time-out adds no second failure.
TEST_P(SmtpErrorBox, OneFailureGivesOneBoxHoweverLongItStaysOpen)
{
    const BoxLeftOpen &c = GetParam();
    PeerProcess peer;
    SmtpHarness h;
    ASSERT_NO_FATAL_FAILURE(meet(peer, h, c.scenario, 1));
    // A modal box runs the event loop until it is closed: here until a second failure has come,
    // or three time-outs have passed.
    const auto leftOpen = [&] {
        testsupport::waitFor([&] { return h.errors.size() > 1; }, 3000);
        return static_cast<int>(MessageBoxes::Ok);
    };
    h.boxes.answers = {leftOpen, leftOpen};
    QObject::connect(&h.smtp, &clsSMTP::Error, &h.smtp, [&](const FtpErrorInfo &error) {
        h.boxes.Show("#" + QString::number(error.number), MessageBoxes::Exclamation, QString());
    });

    EXPECT_FALSE(h.smtp.SendMail());

    ASSERT_EQ(h.errors.size(), 1u) << h.transcript();
    EXPECT_EQ(h.errors[0].number, c.number);
    EXPECT_EQ(h.boxes.Prompts(), QStringList{"#" + QString::number(c.number)});
    EXPECT_EQ(h.states.count(kFailed), 1) << h.transcript();
}

INSTANTIATE_TEST_SUITE_P(Rows, SmtpErrorBox,
                         testing::Values(BoxLeftOpen{"recipient_refused", "rcpt-550", 550},
                                         BoxLeftOpen{"sender_refused", "mail-503", 503},
                                         BoxLeftOpen{"no_smtp_service", "greeting-554", 702}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SmtpFaults, RefusedConnectionFailsAndTheObjectStaysRefusing)
{
    SmtpHarness h;
    ASSERT_TRUE(h.address(closedPort()));
    EXPECT_FALSE(h.smtp.SendMail());
    ASSERT_EQ(h.errors.size(), 1u) << h.transcript();
    EXPECT_EQ(h.errors[0].number, 10061);
    EXPECT_EQ(h.errors[0].source, QStringLiteral("Socket"));
    EXPECT_EQ(h.errors[0].procedure, QStringLiteral("clsSMTP.Socket_OnError"));
    EXPECT_EQ(h.states, (QStringList{"Verbinding maken met 127.0.0.1...", kFailed}));
    EXPECT_FALSE(h.smtp.SendMail());
    ASSERT_EQ(h.errors.size(), 2u);
    EXPECT_EQ(h.errors[1].number, 901);
}

TEST(SmtpFaults, AttachmentThatVanishedFailsTheAttempt)
{
    PeerProcess peer;
    ASSERT_TRUE(peer.start(PeerProcess::script("smtp_faults.py"), {"accept"}))
        << peer.error().toStdString();
    QTemporaryDir dir;
    const QString log = dir.filePath("kdx.log");
    ASSERT_TRUE(testsupport::writeFile(log, "regel\r\n"));
    SmtpHarness h;
    ASSERT_TRUE(h.address(peer.port()));
    ASSERT_TRUE(h.smtp.AttachmentAdd(log));
    ASSERT_TRUE(QFile::remove(log));
    EXPECT_FALSE(h.smtp.SendMail());
    ASSERT_EQ(h.errors.size(), 1u) << h.transcript();
    EXPECT_EQ(h.errors[0].number, 53);
    EXPECT_EQ(h.errors[0].procedure, QStringLiteral("clsSMTP.EncodeAndSendFile"));
    // The server never got an end of data, so it delivers nothing.
    testsupport::processEventsFor(200);
    EXPECT_TRUE(peer.lines().filter("DATA ").isEmpty());
}
