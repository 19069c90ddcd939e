// Whether a session dials, which entry it dials, and the hang-up at its end.
#include "client/base/ClientSettingsFile.h"
#include "client/session/ServerConnection.h"
#include "client/session/SessionState.h"
#include "client/transport/clsFTP.h"
#include "client/transport/clsRasPhoneEntries.h"
#include "client/transport/clsRasPhoneEntry.h"
#include "client/transport/modRas.h"
#include "client/transport/modRasSubClass.h"

#include "tests/client/session/FeedbackHarness.h"
#include "tests/support/Canary.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace feedbacktest;
using basetest::NetFixture;

namespace {

const QString kEntry = dialuptest::EngineSetup::Entry();

enum class Net { Lan, Modem, Offline };

// Offline is the only kind that leaves the switch, to the network without any link at the end.
NetFixture netFor(Net net)
{
    switch (net) {
    case Net::Lan:
        return NetFixture::Lan();
    case Net::Modem:
        return NetFixture::Modem();
    case Net::Offline:
        break;
    }
    return NetFixture({}, true);
}

// connection() builds the engine, so it has to be called before dial(). Entries for the fake ppp
// world may be added at any time, but dial() works on index 0 and so expects its own entry to be
// the only one.
class Connection : public testing::Test
{
protected:
    sessiontest::SessionRun run;
    FakePpp ppp;
    dialuptest::ScriptedPrompts prompts;
    ScriptedQuestion question;
    std::unique_ptr<clsRas> engine;
    std::optional<NetFixture> net;
    dialuptest::RecordingWindow window;

    ServerConnection connection(FakePpp::Dial behaviour = FakePpp::Dial::UpStays,
                                bool installed = true, Net kind = Net::Modem)
    {
        // Replaces the engine, so a ServerConnection from an earlier call must not be used after
        // this.
        engine = dialuptest::makeEngine(run.main, ppp, prompts, behaviour, 5000, installed);
        // Held by the fixture, so the network sources stay alive as long as the test does.
        net = netFor(kind);
        return ServerConnection(run.main, *engine, modIsNetConnect(net->sources));
    }
    // Dials the entry as a session does; the handle of the dial.
    quint32 dial(bool waitUntilUp)
    {
        ppp.addPeer(kEntry, "user kdx\n");
        // Needed after addPeer, so that the engine's list has the new entry before index 0 is
        // used.
        engine->PhoneEntries()->Refresh();
        engine->PhoneEntry(0)->SetPassword(QLatin1String(canary::kDialStoredPassword));
        // Hooked before the dial starts, so that no event of it is missed.
        engine->DialEvents().HookRasDialEvents(&window);
        const quint32 handle = engine->PhoneEntryDial(0, true);
        // The dial only returns its handle; it is stored here so that the later hang-up can find
        // the connection.
        engine->State().RasConnHandle = handle;
        // A dial that hangs never leaves the dialling state, so for that behaviour the caller
        // passes false.
        if (waitUntilUp) {
            EXPECT_TRUE(testsupport::waitFor([&] { return !engine->State().RasDialling; }));
        }
        return handle;
    }
};

} // namespace

struct DecideRow
{
    const char *name;
    int connectionType;
    bool installed;
    bool modem;
    bool dials;
};

// Kind -1 dials only when dial-up is installed and the network runs over a modem; kind 1 needs the
// installation alone; 0 and an unknown kind such as 7 do not dial. The modem column therefore
// matters for -1 only.
const DecideRow decideRows[] = {
    {"detect_over_a_modem", -1, true, true, true},
    {"detect_over_the_network", -1, true, false, false},
    {"detect_without_dial_up", -1, false, true, false},
    {"network_over_a_modem", 0, true, true, false},
    {"modem", 1, true, false, true},
    {"modem_without_dial_up", 1, false, true, false},
    {"unknown_kind", 7, true, true, false},
};

class Decide : public Connection, public testing::WithParamInterface<DecideRow>
{
};

TEST_P(Decide, DialsByTheConnectionKindAndFindsTheEntryOnlyThen)
{
    const DecideRow &row = GetParam();
    run.settings.ConnectionType = row.connectionType;
    run.settings.KDXConnection = kEntry;
    ppp.addPeer(kEntry);
    const ServerConnection c =
        connection(FakePpp::Dial::Up, row.installed, row.modem ? Net::Modem : Net::Lan);
    EXPECT_EQ(c.ConnectRas(), row.dials);
    // There is one entry, so it is found at index 0. When the session does not dial the answer is
    // -1, although the entry exists.
    EXPECT_EQ(c.GetRasEntry(), row.dials ? 0 : -1);
}

INSTANTIATE_TEST_SUITE_P(Rows, Decide, testing::ValuesIn(decideRows),
                         [](const auto &info) { return std::string(info.param.name); });

// The test does not assume the order in which the engine lists its entries: it checks that no
// entry before the returned index matches, which makes it the first of the two.
TEST_F(Connection, FindsTheEntryWithoutRegardToCaseTheFirstOfTwoAndNoneThatIsAbsent)
{
    run.settings.ConnectionType = 1;
    ppp.addPeer("Ander");
    ppp.addPeer("kdx inbellen");
    ppp.addPeer("KDX INBELLEN");
    const ServerConnection c = connection();
    // Set after the connection was built, and changed twice more below: the name is read from the
    // settings at each call, not remembered.
    run.settings.KDXConnection = "Kdx Inbellen";
    const qint32 index = c.GetRasEntry();
    ASSERT_GE(index, 0);
    for (qint32 i = 0; i < index; ++i)
        EXPECT_NE(engine->PhoneEntry(i)->EntryName().toLower(), "kdx inbellen");
    EXPECT_EQ(engine->PhoneEntry(index)->EntryName().toLower(), "kdx inbellen");
    // Read afresh each time.
    ppp.addPeer("Nieuw");
    run.settings.KDXConnection = "nieuw";
    EXPECT_GE(c.GetRasEntry(), 0);
    run.settings.KDXConnection = "Geen";
    EXPECT_EQ(c.GetRasEntry(), -1);
}

// The columns up to dontAskAgain set the scene, those from asked onwards are what must hold after
// Disconnect. In rows where no question is asked, answer has no influence.
struct HangUpRow
{
    const char *name;
    int connectionType;
    Net net;
    enum Line { NoLine, SystemLink, OwnDial, DialRunning } line;
    bool hungUpAlready, noCheck, autoDisconnect;
    enum Answer { Yes, No, NoAnswer } answer;
    bool dontAskAgain;
    bool asked;
    const char *hangUp; // the entry hung up, "" for none
    bool hungUp, autoAfter, noCheckAfter;
};

using H = HangUpRow;

// Two settings decide. With noCheck set there is no question and autoDisconnect is followed as it
// stands; otherwise the answer is first written to autoDisconnect. So "no" turns true into false
// and keeps the line, while a closed dialog leaves true and hangs up. A line of the system counts
// as well as an own dial, even for connection kind 0. Offline, a running dial is cancelled without
// a question and RasHungUp stays false.
const HangUpRow hangUpRows[] = {
    {"local_network", 0, Net::Lan, H::NoLine, false, false, true, H::Yes, false, false, "", false,
     true, false},
    {"modem_line_of_the_system", 0, Net::Modem, H::SystemLink, false, false, false, H::Yes, false,
     true, "Ander", true, true, false},
    {"own_dial_hung_up", 1, Net::Modem, H::OwnDial, false, false, false, H::Yes, false, true,
     "KDX Inbellen", true, true, false},
    {"no_and_never_again", 1, Net::Modem, H::OwnDial, false, false, true, H::No, true, true, "",
     false, false, true},
    {"closed_without_an_answer", 1, Net::Modem, H::OwnDial, false, false, true, H::NoAnswer, false,
     true, "KDX Inbellen", true, true, false},
    {"not_asked_kept_up", 1, Net::Modem, H::OwnDial, false, true, false, H::Yes, false, false, "",
     false, false, true},
    {"not_asked_hung_up", 1, Net::Modem, H::OwnDial, false, true, true, H::No, false, false,
     "KDX Inbellen", true, true, true},
    {"hung_up_once_already", 1, Net::Modem, H::OwnDial, true, false, true, H::Yes, false, false, "",
     true, true, false},
    {"offline_cancels_a_running_dial", 1, Net::Offline, H::DialRunning, false, false, true, H::Yes,
     false, false, "KDX Inbellen", false, true, false},
};

class HangUp : public Connection, public testing::WithParamInterface<HangUpRow>
{
};

TEST_P(HangUp, AsksUnlessToldNotToAndLetsGoOfTheLineOnce)
{
    const HangUpRow &row = GetParam();
    ClientSettings &s = run.settings;
    s.ConnectionType = row.connectionType;
    s.KDXConnection = kEntry;
    s.RasNoCheckDisconnect = row.noCheck;
    s.RasAutoDisconnect = row.autoDisconnect;
    question.answers = {
        {row.answer == H::NoAnswer ? std::nullopt : std::optional<bool>(row.answer == H::Yes),
         row.dontAskAgain}};
    // The link has to be there before the connection is built and carries another entry's name,
    // which is the name that must be hung up.
    if (row.line == HangUpRow::SystemLink) {
        ppp.addPeer("Ander");
        ppp.addLink("ppp0", "Ander", true);
    }
    ServerConnection c = connection(row.line == HangUpRow::DialRunning ? FakePpp::Dial::Hang
                                                                       : FakePpp::Dial::UpStays,
                                    true, row.net);
    // Waits until the line is up for a finished dial only; a running one has to be still running
    // when Disconnect is called.
    if (row.line == HangUpRow::OwnDial || row.line == HangUpRow::DialRunning) {
        ASSERT_NE(dial(row.line == HangUpRow::OwnDial), 0u);
    }
    // Set after the dial, so that Disconnect meets exactly the value of the row.
    engine->State().RasHungUp = row.hungUpAlready;
    clsFTP ftp;

    c.Disconnect(ftp, question);

    EXPECT_EQ(question.asked, row.asked ? 1 : 0);
    EXPECT_EQ(ppp.hangUps(),
              QString(row.hangUp).isEmpty() ? QStringList() : QStringList{row.hangUp});
    EXPECT_EQ(engine->State().RasHungUp, row.hungUp);
    EXPECT_FALSE(engine->State().RasDialling);
    EXPECT_EQ(s.RasAutoDisconnect, row.autoAfter);
    EXPECT_EQ(s.RasNoCheckDisconnect, row.noCheckAfter);
    // The answer is stored for later runs as soon as it is given.
    const QString ini = basetest::readText(run.path("kdxclient.ini"));
    if (row.asked) {
        EXPECT_TRUE(
            ini.contains(QString("RasNoCheckDisconnect=") + (row.noCheckAfter ? "True" : "False")))
            << ini.toStdString();
    } else {
        // Without a question nothing is stored: the settings file has not even been written.
        EXPECT_TRUE(ini.isEmpty());
    }
    EXPECT_TRUE(run.logLines().filter("Verbinding verbreken:").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, HangUp, testing::ValuesIn(hangUpRows),
                         [](const auto &info) { return std::string(info.param.name); });

// Follows one "no, and don't ask again" through three stages: the session that gave it, a next
// session in the same program, and a new program run that knows only the settings file.
TEST_F(Connection, AfterNoWithTheBoxTickedLaterSessionsNeitherAskNorHangUp)
{
    run.settings.ConnectionType = 1;
    ServerConnection c = connection();
    ASSERT_NE(dial(true), 0u);
    question.answers = {{false, true}};
    clsFTP ftp;
    SessionState session;
    c.Disconnect(ftp, question);
    // The next session logs in (which clears RasHungUp) and ends again.
    ftp.setRemoteServer("127.0.0.1");
    ftp.setRemotePort(1);
    ftp.setTimeOut(2);
    // The login is expected to fail, as port 1 has no FTP server. It is called because it clears
    // RasHungUp, so the second Disconnect really has to decide again and can't stop at that flag.
    EXPECT_FALSE(c.ConnectHPX(ftp, session));
    c.Disconnect(ftp, question);
    // Still one after two calls of Disconnect: the second went by the stored answer.
    EXPECT_EQ(question.asked, 1);
    EXPECT_TRUE(ppp.hangUps().isEmpty());
    EXPECT_FALSE(engine->State().RasHungUp);

    // A later run reads both answers from the settings file.
    basetest::ClientRun next(run.dir.path());
    ClientSettingsFile(next.main).ReadIniFile();
    EXPECT_TRUE(next.settings.RasNoCheckDisconnect);
    EXPECT_FALSE(next.settings.RasAutoDisconnect);
    // The answer was no, so the line is still up here; the test hangs it up itself.
    modRas(*engine).HangUpRasConnection();
}
