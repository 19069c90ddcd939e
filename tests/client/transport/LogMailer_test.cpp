// Mailing a log: the built-in client against a real SMTP server (aiosmtpd on 127.0.0.1), the
// desktop's mail program through a stand-in xdg-email on the PATH, and how the way is chosen.
#include "client/transport/LogMailer.h"
#include "platform/registry/Registry.h"
#include "tests/client/base/BaseTestSupport.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace basetest;
using testsupport::PeerProcess;
using testsupport::ScopedEnv;

namespace {

// The log viewer as the mailing sees it.
class ScriptedWindow : public LogMailer::Window
{
public:
    // Stores the proposal before looking at answer, so proposed is filled even when the dialog is
    // cancelled. On a cancel it returns false and leaves both references as they came in;
    // otherwise it overwrites them with the scripted server and sender.
    bool AskMailSettings(QString &server, QString &sender) override
    {
        proposed = {server, sender};
        if (!answer)
            return false;
        server = answer->first;
        sender = answer->second;
        return true;
    }
    // Calls are kept in order, so a test can require exactly off and then on: {false, true}. An
    // empty list proves that the button was not touched.
    void SetSendEnabled(bool enabled) override { sendEnabled.push_back(enabled); }
    void ShowStatus(const QString &text) override
    {
        statuses << text;
        statusShown = true;
    }
    void HideStatus() override { statusShown = false; }
    void SetBusy(bool on) override { busy = on; }

    std::optional<std::pair<QString, QString>> answer; // nothing: the dialog is cancelled
    std::optional<std::pair<QString, QString>> proposed;
    std::vector<bool> sendEnabled;
    QStringList statuses;
    bool statusShown = false;
    bool busy = false;
};

// A program on a PATH of its own: a shell script recording its arguments, NUL after each.
void standIn(const QString &folder, const QString &name, const QByteArray &body)
{
    const QString path = folder + "/" + name;
    // printf repeats its format for each argument, so a blank or line break inside an argument
    // stays recognisable. The > starts the record afresh on each run, and body comes last, so an
    // exit in it sets the exit code without losing the record.
    ASSERT_TRUE(testsupport::writeFile(path, "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"" +
                                                 path.toUtf8() + ".args\"\n" + body));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Gives the arguments of the script's last run joined by '|': "query\0default\0" becomes
// "query|default". An argument holding a '|' itself could not be told apart.
QString recorded(const QString &folder, const QString &name)
{
    QByteArray args = testsupport::readFile(folder + "/" + name + ".args");
    // Drops the NUL behind the last argument; otherwise split would add an empty entry and the
    // result would end in '|'.
    args.chop(1);
    return QString::fromUtf8(args).split(QChar(0)).join('|');
}

// Holds what a mailing needs: a log on disk, settings, an installation, a scripted window and,
// once a test starts it, a mail server. The order of the members matters: run takes its path from
// dir, and the server is destroyed before the folder it writes to.
class Mailing : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(bin()));
        ASSERT_TRUE(
            testsupport::writeFile(log(), "Sessie gestart\r\n[ERROR] Verbinding mislukt\r\n"));
        run.settings.Username = "jan";
        installation.ServiceDeskAddress = "servicedesk@kdx.nl";
    }

    QString log() const { return dir.filePath("log/tr240305.000"); }
    QString bin() const { return dir.filePath("bin"); }
    // Makes a new LogMailer for each call, so two mailings share only run, installation and
    // window. Without a mail command the built-in client is chosen.
    bool send(const QString &mailCommand = QString())
    {
        return LogMailer(run.main, installation, window).Send(log(), mailCommand);
    }
    QStringList prompts() const { return run.boxes.Prompts(); }
    // An SMTP server on 127.0.0.1 for the built-in client, keeping what it receives in received.
    void startMailServer()
    {
        // The ASSERTs only leave this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE;
        // otherwise the test would go on without a server.
        received = dir.filePath("received");
        ASSERT_TRUE(QDir().mkpath(received));
        ASSERT_TRUE(server.start(PeerProcess::script("smtp_server.py"), {"--folder", received}))
            << server.error().toStdString();
        installation.MailPort = server.port();
    }

    QTemporaryDir dir;
    ClientRun run{dir.path()};
    ClientInstallation installation;
    ScriptedWindow window;
    PeerProcess server;
    QString received;
};

} // namespace

TEST_F(Mailing, TheBuiltInClientMailsTheLogToTheServiceDesk)
{
    ASSERT_NO_FATAL_FAILURE(startMailServer());
    window.answer = {{"127.0.0.1", "Jan@Boer.nl"}};

    EXPECT_TRUE(send());

    // The proposals: the user name for a missing address, the installation's mail server.
    EXPECT_EQ(window.proposed, std::make_pair(QString("mail.kdxserver.example"), QString("jan")));
    // The settings keep the answer as the user gave it, capitals included; the envelope sender
    // below is in lower case.
    EXPECT_EQ(run.settings.SMTPServer, "127.0.0.1");
    EXPECT_EQ(run.settings.Email, "Jan@Boer.nl");
    // The server is a process of its own, so its line has to be awaited before 1.json is read.
    ASSERT_TRUE(server.waitForLine("MESSAGE 1")) << server.log().toStdString();
    const QJsonObject message =
        QJsonDocument::fromJson(testsupport::readFile(received + "/1.json")).object();
    EXPECT_EQ(message["mail_from"].toString(), "jan@boer.nl");
    EXPECT_EQ(message["rcpt_tos"].toArray().toVariantList(), QVariantList{"servicedesk@kdx.nl"});
    QString subject;
    for (const QJsonValue &h : message["headers"].toArray()) {
        if (h.toArray()[0].toString() == "Subject")
            subject = h.toArray()[1].toString();
    }
    EXPECT_EQ(subject, "KDX Client Logbestand: jan");
    EXPECT_EQ(message["body"].toString().trimmed(), "KDX Client Logbestand van gebruiker jan");
    const QJsonArray attachments = message["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(attachments[0].toObject()["filename"].toString(), "tr240305.000");
    EXPECT_EQ(testsupport::readFile(attachments[0].toObject()["file"].toString()),
              testsupport::readFile(log()));

    ASSERT_EQ(run.boxes.shown.size(), 1u);
    EXPECT_EQ(run.boxes.shown[0].prompt, "De e-mail is verzonden.");
    EXPECT_EQ(run.boxes.shown[0].style, MessageBoxes::Information);
    ASSERT_GE(window.statuses.size(), 2);
    EXPECT_EQ(window.statuses[0], "Voorbereiden voor verzenden e-mail...");
    EXPECT_FALSE(window.statusShown);
    EXPECT_FALSE(window.busy);
    EXPECT_EQ(window.sendEnabled, (std::vector<bool>{false, true}));
}

TEST_F(Mailing, CancelledSettingsOrAMissingLogSendNothing)
{
    // With an address and a server already in the settings, these are proposed rather than the
    // user name and the installation's server.
    run.settings.Email = "eigen@boer.nl";
    run.settings.SMTPServer = "smtp.boer.nl";
    // This command names neither Outlook, Thunderbird nor Icedove, so the built-in client is used.
    // The window has no answer, which cancels its settings dialog.
    EXPECT_FALSE(send("\"C:\\Program Files\\Mozilla\\mozmail.exe\" -compose \"%1\""));
    EXPECT_EQ(window.proposed, std::make_pair(QString("smtp.boer.nl"), QString("eigen@boer.nl")));
    EXPECT_TRUE(run.boxes.shown.empty());
    EXPECT_TRUE(window.statuses.isEmpty());
    EXPECT_EQ(window.sendEnabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(run.settings.SMTPServer, "smtp.boer.nl");

    // A fresh window, because the checks below need proposed and sendEnabled to be empty again.
    window = ScriptedWindow();
    ASSERT_TRUE(QFile::remove(log()));
    EXPECT_FALSE(send());
    EXPECT_EQ(prompts(), QStringList{"Het bestand '" + log() + "' bestaat niet."});
    EXPECT_EQ(run.boxes.shown[0].style, MessageBoxes::Exclamation);
    // The file is checked before the rest: no dialog comes up and the button is not switched.
    EXPECT_FALSE(window.proposed);
    EXPECT_TRUE(window.sendEnabled.empty());
}

TEST_F(Mailing, AServerThatCannotBeReachedIsReportedWithTheErrorNumber)
{
    // Listening on a port chosen by the system and closing it again yields a number on which
    // nobody listens any more, so the connection is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    installation.MailPort = probe.serverPort();
    probe.close();
    window.answer = {{"127.0.0.1", "jan@boer.nl"}};

    EXPECT_FALSE(send());
    ASSERT_EQ(run.boxes.shown.size(), 1u) << prompts().join(" / ").toStdString();
    const QString prompt = run.boxes.shown[0].prompt;
    // Only the fixed text up to '#' is compared; the number and the description depend on the
    // error and are left open.
    EXPECT_TRUE(prompt.startsWith("Het versturen van de e-mail heeft de volgende fout "
                                  "opgeleverd: #"))
        << prompt.toStdString();
    EXPECT_TRUE(prompt.contains("\n\n"));
    EXPECT_EQ(run.boxes.shown[0].style, MessageBoxes::Exclamation);
    EXPECT_FALSE(window.busy);
    EXPECT_FALSE(window.statusShown);
    EXPECT_EQ(window.sendEnabled, (std::vector<bool>{false, true}));
}

// One refused address: sender and serviceDesk go in, box is the complete text of the only box that
// may appear. In each row one of the two addresses is good, so the refusal can only come from the
// other.
struct RefusedAddressRow
{
    const char *name;
    const char *sender;
    const char *serviceDesk;
    const char *box;
};

class RefusedAddress : public Mailing, public testing::WithParamInterface<RefusedAddressRow>
{
};

// The mail client's own check of an address has told the user why: the mailing ends there, and
// no second box claims that no address was given.
TEST_P(RefusedAddress, IsToldInOneBoxAndNothingIsSent)
{
    const RefusedAddressRow &row = GetParam();
    ASSERT_NO_FATAL_FAILURE(startMailServer());
    installation.ServiceDeskAddress = QString::fromUtf8(row.serviceDesk);
    window.answer = {{"127.0.0.1", QString::fromUtf8(row.sender)}};

    EXPECT_FALSE(send());

    // All prompts are joined before the comparison, so a second box would add " / " and its text
    // and fail. ASSERT keeps the next line from indexing an empty list.
    ASSERT_EQ(prompts().join(" / ").toStdString(), row.box);
    EXPECT_EQ(run.boxes.shown[0].style, MessageBoxes::Exclamation);
    EXPECT_FALSE(window.statusShown);
    EXPECT_FALSE(window.busy);
    EXPECT_EQ(window.sendEnabled, (std::vector<bool>{false, true}));
    EXPECT_TRUE(QDir(received).isEmpty());
}

// The first row fails on the 'ë', the second on the blank before Desk. The second box shows the
// address in lower case, not as it was configured.
const RefusedAddressRow refusedAddressRows[] = {
    {"sender", "jeroën@example.nl", "servicedesk@kdx.nl",
     "Het emailadres 'jeroën@example.nl' bevat het teken 'ë', dat niet verzonden kan worden."},
    {"service_desk", "jan@boer.nl", "Service Desk@kdx.nl",
     "Het emailadres 'service desk@kdx.nl' is ongeldig.\n\nEen emailadres mag alleen cijfers, "
     "letters, '@', '.', '-' en '_' bevatten."},
};

INSTANTIATE_TEST_SUITE_P(Rows, RefusedAddress, testing::ValuesIn(refusedAddressRows),
                         [](const auto &info) { return std::string(info.param.name); });

// One course of the desktop way. exitCode counts only when the script is installed, and answer
// only when a second box appears; sent is what Send has to return.
struct DesktopRow
{
    const char *name;
    bool installed;
    int exitCode;
    int answer; // to the question whether to use the built-in client
    bool sent;
    const char *firstBox; // "" when the confirmation is the only box
    bool builtInAsked;
};

// Even a Yes ends with sent false, since the window cancels the settings dialog; builtInAsked is
// what tells a Yes from a No.
const DesktopRow desktopRows[] = {
    {"handed_over", true, 0, 0, true, "", false},
    {"failed_then_no", true, 4, MessageBoxes::No, false,
     "Er is een fout opgetreden tijdens het versturen van de e-mail.", false},
    {"failed_then_yes", true, 4, MessageBoxes::Yes, false,
     "Er is een fout opgetreden tijdens het versturen van de e-mail.", true},
    {"no_mail_program_then_yes", false, 0, MessageBoxes::Yes, false,
     "Kon niet inloggen op e-mail client.", true},
};

class DesktopMailing : public Mailing, public testing::WithParamInterface<DesktopRow>
{
};

TEST_P(DesktopMailing, HandsTheLogToTheMailProgramOrOffersTheBuiltInClient)
{
    const DesktopRow &row = GetParam();
    // When this is skipped, the folder on the PATH stays empty and xdg-email cannot be found.
    if (row.installed)
        standIn(bin(), "xdg-email", "exit " + QByteArray::number(row.exitCode) + "\n");
    // Replaces the whole PATH, so an xdg-email installed on the machine is not started by
    // accident.
    ScopedEnv path("PATH", bin());
    // The answers follow the order of the boxes: Ok for the first, the row's answer for the
    // question after it.
    run.boxes.answers = {[] { return MessageBoxes::Ok; }, [&] { return row.answer; }};

    // The command only decides for the desktop way; the program started is xdg-email, not
    // thunderbird.
    EXPECT_EQ(send("/usr/bin/thunderbird -compose %u"), row.sent);

    if (row.sent) {
        EXPECT_EQ(prompts(), QStringList{"De e-mail is verzonden."});
        EXPECT_EQ(recorded(bin(), "xdg-email"),
                  "--utf8|--subject|KDX Client Logbestand: jan|--body|KDX Client Logbestand van "
                  "gebruiker jan|--attach|" +
                      log() + "|servicedesk@kdx.nl");
    } else {
        ASSERT_EQ(run.boxes.shown.size(), 2u) << prompts().join(" / ").toStdString();
        EXPECT_TRUE(run.boxes.shown[0].prompt.startsWith(row.firstBox));
        EXPECT_EQ(run.boxes.shown[1].prompt, "Wilt u proberen het logbestand via de ingebouwde "
                                             "e-mail client te versturen?");
        EXPECT_EQ(run.boxes.shown[1].style, MessageBoxes::YesNo | MessageBoxes::Question);
    }
    // The window cancels the SMTP settings dialog: nothing more is sent.
    EXPECT_EQ(window.proposed.has_value(), row.builtInAsked);
    EXPECT_FALSE(window.busy);
    EXPECT_EQ(window.sendEnabled, (std::vector<bool>{false, true}));
}

INSTANTIATE_TEST_SUITE_P(Rows, DesktopMailing, testing::ValuesIn(desktopRows),
                         [](const auto &info) { return std::string(info.param.name); });

struct CommandRow
{
    const char *name;
    const char *command;
    bool desktop;
};

// Outlook is recognised by a backslash followed by outlook.exe, in capitals or not, so the bare
// name fails. Thunderbird is found inside a longer name too, as in
// org.mozilla.Thunderbird.desktop.
const CommandRow commandRows[] = {
    {"outlook", "\"C:\\PROGRA~1\\MICROS~2\\Office10\\OUTLOOK.EXE\" -c IPM.Note /m \"%1\"", true},
    {"outlook_lower_case", "c:\\office\\outlook.exe /m %1", true},
    {"outlook_without_backslash", "outlook.exe /m %1", false},
    {"thunderbird", "thunderbird.desktop", true},
    {"thunderbird_as_flatpak", "org.mozilla.Thunderbird.desktop", true},
    {"icedove", "/usr/bin/icedove -compose %u", true},
    {"other_program", "evolution.desktop", false},
    {"none", "", false},
};

class MailCommand : public testing::TestWithParam<CommandRow>
{
};

TEST_P(MailCommand, ChoosesTheDesktopOnlyForAProgramThatTakesTheAttachment)
{
    EXPECT_EQ(LogMailer::UsesDesktopMail(GetParam().command), GetParam().desktop);
}

INSTANTIATE_TEST_SUITE_P(Rows, MailCommand, testing::ValuesIn(commandRows),
                         [](const auto &info) { return std::string(info.param.name); });

// Walks through the sources from the weakest to the strongest: xdg-mime, then LocalMachine, then
// ClassesRoot. A stronger one is added while the weaker ones still answer, so each step proves
// which one wins.
TEST(MailCommand, IsReadFromTheRegistryElseFromTheDesktop)
{
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    ScopedEnv path("PATH", bin);
    Registry registry;
    const QString classes = "mailto\\shell\\open\\command";
    const QString machine = "SOFTWARE\\Classes\\mailto\\shell\\open\\command";

    // Without a handler anywhere, and without xdg-mime, there is none.
    EXPECT_EQ(LogMailer::ReadMailCommand(), "");

    standIn(bin, "xdg-mime", "echo thunderbird.desktop\n");
    EXPECT_EQ(LogMailer::ReadMailCommand(), "thunderbird.desktop");
    EXPECT_EQ(recorded(bin, "xdg-mime"), "query|default|x-scheme-handler/mailto");

    ASSERT_TRUE(registry.writeString(Registry::Root::LocalMachine, machine, "", "machine.exe %1"));
    EXPECT_EQ(LogMailer::ReadMailCommand(), "machine.exe %1");
    ASSERT_TRUE(registry.writeString(Registry::Root::ClassesRoot, classes, "", "classes.exe %1"));
    EXPECT_EQ(LogMailer::ReadMailCommand(), "classes.exe %1");

    // Both values have to go before the last check, or the registry would answer in place of the
    // failing xdg-mime.
    ASSERT_TRUE(registry.deleteValue(Registry::Root::ClassesRoot, classes, ""));
    ASSERT_TRUE(registry.deleteValue(Registry::Root::LocalMachine, machine, ""));
    standIn(bin, "xdg-mime", "exit 4\n");
    EXPECT_EQ(LogMailer::ReadMailCommand(), "");
}
