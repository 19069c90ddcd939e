/*
 * Runs the dial-up engine against fake dial and hang-up commands and checks what a session would
 * notice. The fixture builds a clsRas over a folder of peer files; a test hooks a window, dials,
 * and lets the event loop deliver the progress. The engine's state tells whether a dial is running
 * and which handle to hang up, and tests compare it with the recorded boxes, log lines and
 * hang-ups. Peers are added before the engine is built, and the window is hooked before the dial,
 * or it would see no progress.
 */
#include "client/base/MessageBoxes.h"
#include "client/transport/clsRas.h"
#include "client/transport/clsRasConnection.h"
#include "client/transport/clsRasConnections.h"
#include "client/transport/clsRasError.h"
#include "client/transport/clsRasPhoneEntries.h"
#include "client/transport/clsRasPhoneEntry.h"
#include "client/transport/modRas.h"
#include "client/transport/modRasSubClass.h"
#include "platform/registry/Registry.h"
#include "tests/client/transport/DialupTestSupport.h"
#include "tests/support/Canary.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace dialuptest;

namespace {

// What the window shows for a dial that succeeds, in this order. A dial that fails gets no further
// than the third text.
QStringList course()
{
    return {"Bezig met openen poort...",
            "Poort succesvol geopend",
            "Bezig met kiezen KDX Inbellen...",
            "Verbonden met computer op afstand...",
            "Alle apparaten verbonden",
            "Bezig met aanmelden op netwerk...",
            "Controleren van gebruikersnaam en wachtwoord...",
            "Netwerk geconfigureerd",
            "Verbonden"};
}

class Ras : public testing::Test, public EngineSetup
{
protected:
    // Dials the configured entry as the session does: the window hooked, an asynchronous dial,
    // then a wait until the window has seen `statuses` states or the dial is over.
    quint32 dialAsTheSession(clsRas &engine, RecordingWindow &window, int statuses = -1)
    {
        engine.DialEvents().HookRasDialEvents(&window);
        qint32 index = -1;
        for (qint32 i = 0; i < engine.PhoneEntries()->Count(); ++i) {
            if (engine.PhoneEntry(i)->EntryName() == Entry())
                index = i;
        }
        EXPECT_GE(index, 0);
        const quint32 handle = engine.PhoneEntryDial(index, true);
        RasState &state = engine.State();
        EXPECT_EQ(state.RasDialling, handle != 0) << "raised before any progress can come";
        EXPECT_EQ(window.statuses, QStringList()) << "no progress before the caller returns";
        // The caller has to store the handle itself; HangUpRasConnection works from it and hangs
        // nothing up while it is 0.
        state.RasConnHandle = handle;
        state.RasDialling = handle != 0;
        // With a negative count the dial has to end; otherwise that many statuses are enough, for
        // a dial that is left running. A dial that did not start, handle 0, passes at once.
        EXPECT_TRUE(testsupport::waitFor([&] {
            return statuses < 0 ? !state.RasDialling : window.statuses.size() >= statuses;
        }));
        return handle;
    }

    // The peer file comes first, as the engine has to find the entry at index 0. With the password
    // stored on it, the dial asks no question.
    std::unique_ptr<clsRas> withStoredPassword(FakePpp::Dial behaviour, int timeOutMs = 5000)
    {
        ppp.addPeer(Entry(), "user kdx\n");
        auto engine = this->engine(behaviour, timeOutMs);
        engine->PhoneEntry(0)->SetPassword(QLatin1String(canary::kDialPassword));
        return engine;
    }
};

TEST_F(Ras, ADialShowsEveryStateLogsTheConnectionAndHangsUpWithItsLines)
{
    auto engine = withStoredPassword(FakePpp::Dial::Up);
    RecordingWindow window;
    const quint32 handle = dialAsTheSession(*engine, window);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(window.statuses, course());
    EXPECT_TRUE(window.timer.empty());
    EXPECT_TRUE(run.boxes.shown.empty());
    EXPECT_FALSE(engine->State().RasDialling);
    EXPECT_FALSE(engine->State().RasHungUp);
    EXPECT_EQ(logLines(), QStringList{"RAS: Inbel verbinding KDX Inbellen verbonden"});
    EXPECT_EQ(ppp.dialArguments(), QStringList{Entry()});
    // The password goes to the command through its input; the arguments hold the entry name alone.
    EXPECT_EQ(ppp.dialInput(), canary::kDialPassword);
    EXPECT_EQ(prompts.passwordQuestions, 0);

    clsRasConnections *connections = engine->Connections();
    connections->Refresh(); // read when the dial started
    ASSERT_EQ(connections->Count(), 1);
    const auto connection = connections->Item(0);
    EXPECT_EQ(connection->hRasConn(), handle);
    EXPECT_EQ(connection->EntryName(), Entry());
    EXPECT_EQ(connection->State(), 0x2000);
    EXPECT_EQ(connection->DeviceName(), "ppp0");
    EXPECT_EQ(connection->IPAddress(), "Not Available");
    EXPECT_EQ(connection->IPXAddress(), "Not Available");
    EXPECT_EQ(connection->LANA(), 0);

    // Logs a line before and after the hang-up, runs the command once for the entry and sets the
    // handle back to 0.
    EXPECT_TRUE(modRas(*engine).HangUpRasConnection());
    EXPECT_EQ(logLines(), QStringList({"RAS: Inbel verbinding KDX Inbellen verbonden",
                                       "RAS: Inbel verbinding KDX Inbellen sluiten",
                                       "RAS: Inbel verbinding KDX Inbellen gesloten"}));
    EXPECT_EQ(ppp.hangUps(), QStringList{Entry()});
    EXPECT_EQ(engine->State().RasConnHandle, 0u);
    EXPECT_FALSE(log().contains(canary::kDialPassword));
    EXPECT_FALSE(ppp.peerFile(Entry()).contains(canary::kDialPassword));
}

struct FailRow
{
    const char *name;
    FakePpp::Dial behaviour;
    int timeOutMs;
    const char *box;
};

class RasFailure : public Ras, public testing::WithParamInterface<FailRow>
{
};

TEST_P(RasFailure, TheErrorIsShownLoggedAndTheLineHungUpWhileTheStepsWait)
{
    const FailRow &row = GetParam();
    auto engine = withStoredPassword(row.behaviour, row.timeOutMs);
    RecordingWindow window;
    ASSERT_NE(dialAsTheSession(*engine, window), 0u);
    EXPECT_EQ(window.statuses.back(), "Bezig met kiezen KDX Inbellen...");
    // Off and then on again: the window's steps wait while the error is shown, and go on
    // afterwards.
    EXPECT_EQ(window.timer, std::vector<bool>({false, true}));
    ASSERT_EQ(run.boxes.shown.size(), 1u);
    EXPECT_EQ(run.boxes.shown[0].prompt, row.box);
    EXPECT_EQ(run.boxes.shown[0].style, MessageBoxes::Critical);
    EXPECT_EQ(run.boxes.shown[0].title, "Fout tijdens inbellen");
    // Cuts the row's box at the colon: "651: Het modem..." gives 651 for the log line, and the
    // rest is its text.
    const QString number = QString(row.box).section(':', 0, 0);
    // The order counts: the line is hung up first, and only then is the error logged.
    EXPECT_EQ(logLines(), QStringList({"RAS: Inbel verbinding KDX Inbellen sluiten",
                                       "RAS: Inbel verbinding KDX Inbellen gesloten",
                                       "[ERROR] RAS: Fout tijdens inbellen met KDX Inbellen #" +
                                           number + " " + QString(row.box).section(": ", 1)}));
    EXPECT_EQ(ppp.hangUps(), QStringList{Entry()});
    EXPECT_EQ(engine->State().RasConnHandle, 0u);
    EXPECT_FALSE(engine->State().RasDialling);
    // A hang-up is not enough; the dial process has to be gone too, and that can take a moment.
    EXPECT_TRUE(testsupport::waitFor([&] { return FakePpp::ended(ppp.dialPid()); }));
}

// Only the hanging dial has to run into its limit, so it gets 300 ms; the other two fail by
// themselves within 5000.
INSTANTIATE_TEST_SUITE_P(
    Rows, RasFailure,
    testing::Values(
        FailRow{"DialCommandFails", FakePpp::Dial::Fail, 5000,
                "651: Het modem (of een ander apparaat) heeft een fout gemeld."},
        FailRow{"CredentialsRefused", FakePpp::Dial::AuthFail, 5000,
                "691: De toegang is geweigerd omdat de gebruikersnaam of het wachtwoord ongeldig "
                "is."},
        FailRow{"NoLinkInTime", FakePpp::Dial::Hang, 300,
                "638: Er is binnen de wachttijd geen verbinding tot stand gekomen."}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Ras, ADialErrorWhileTheSessionIsAbortedOnlyShowsTheState)
{
    auto engine = withStoredPassword(FakePpp::Dial::Fail);
    RecordingWindow window;
    window.aborting = true;
    // Waits for four statuses, because RasDialling stays true here and a wait for the end would
    // run out.
    dialAsTheSession(*engine, window, 4);
    testsupport::processEventsFor(50);
    // The dialling text comes twice: once as the third step and once more with the error.
    EXPECT_EQ(window.statuses,
              course().mid(0, 3) + QStringList{"Bezig met kiezen KDX Inbellen..."});
    EXPECT_TRUE(window.timer.empty());
    EXPECT_TRUE(run.boxes.shown.empty());
    EXPECT_TRUE(ppp.hangUps().isEmpty());
    EXPECT_TRUE(engine->State().RasDialling) << "the session's disconnect ends the dial";
}

// typed and save are what the password question returns; storedAfter is the password found
// afterwards, empty when save was not chosen.
struct PromptRow
{
    const char *name;
    const char *typed;
    bool save;
    bool dials;
    const char *storedAfter;
};

class RasPrompt : public Ras, public testing::WithParamInterface<PromptRow>
{
};

TEST_P(RasPrompt, AnEntryWithoutPasswordAsksForOne)
{
    const PromptRow &row = GetParam();
    ppp.addPeer(Entry(), "user kdx\n");
    auto engine = this->engine(FakePpp::Dial::Up);
    prompts.passwords = {{row.typed, row.save}};
    RecordingWindow window;
    const quint32 handle = dialAsTheSession(*engine, window);
    EXPECT_EQ(prompts.passwordQuestions, 1);
    EXPECT_EQ(handle != 0, row.dials);
    // An empty password ends the dial before the command is run, so the handle and dialRan have to
    // agree.
    EXPECT_EQ(ppp.dialRan(), row.dials);
    if (row.dials) {
        EXPECT_EQ(ppp.dialInput(), row.typed);
    }
    EXPECT_EQ(storedPassword(), row.storedAfter);
    EXPECT_EQ(engine->PhoneEntry(0)->Password(), row.storedAfter);
    // Even a saved password is kept outside the peer file, which stays as it was.
    EXPECT_EQ(ppp.peerFile(Entry()), "user kdx\n");
}

INSTANTIATE_TEST_SUITE_P(Rows, RasPrompt,
                         testing::Values(PromptRow{"Cancelled", "", false, false, ""},
                                         PromptRow{"UsedOnce", canary::kDialOncePassword, false,
                                                   true, ""},
                                         PromptRow{"Saved", canary::kDialSavedPassword, true, true,
                                                   canary::kDialSavedPassword}),
                         [](const auto &info) { return std::string(info.param.name); });

// Without dial-up networking the lists, their items and the error object are null, so callers have
// to check for that. Hooking a window works all the same.
TEST_F(Ras, WithoutDialUpNetworkingNothingIsThereAndNothingIsAsked)
{
    ppp.addPeer(Entry());
    auto engine = this->engine(FakePpp::Dial::Up, 5000, false);
    EXPECT_FALSE(engine->RasInstalled());
    EXPECT_EQ(engine->PhoneEntries(), nullptr);
    EXPECT_EQ(engine->PhoneEntry(0), nullptr);
    EXPECT_EQ(engine->Connections(), nullptr);
    EXPECT_EQ(engine->Connection(0), nullptr);
    EXPECT_EQ(engine->RASError(), nullptr);
    EXPECT_EQ(engine->PhoneEntryDial(0, true), 0u);
    EXPECT_EQ(prompts.passwordQuestions, 0);
    EXPECT_FALSE(ppp.dialRan());
    RecordingWindow window;
    engine->DialEvents().HookRasDialEvents(&window);
    EXPECT_EQ(engine->DialEvents().RasHookedWindow(), &window);
    EXPECT_TRUE(run.boxes.shown.empty());

    // Installed, but the dial command cannot be found.
    RasPlatform platform;
    platform.Dialup = ppp.config(FakePpp::Dial::Up);
    platform.Dialup.dialCommand = {ppp.root() + "/geen-pon", "NAME"};
    modIsNetConnect::Sources sources;
    sources.DialTools = {ppp.dialScript(FakePpp::Dial::Up)};
    // The dial tool listed in the sources does exist here, so the false comes from the dial
    // command that does not.
    platform.Net = modIsNetConnect(sources);
    EXPECT_FALSE(clsRas(run.main, std::move(platform)).RasInstalled());
}

TEST_F(Ras, AnIndexOutsideAListIsReportedAndGivesNothing)
{
    auto engine = this->engine(FakePpp::Dial::Up);
    EXPECT_EQ(engine->PhoneEntries()->Count(), 0);
    // Index 0 of an empty list and a negative index are both refused: each gives a null pointer
    // and one box titled with the list and the index.
    EXPECT_EQ(engine->PhoneEntry(0), nullptr);
    EXPECT_EQ(engine->Connection(-1), nullptr);
    ASSERT_EQ(run.boxes.shown.size(), 2u);
    EXPECT_EQ(run.boxes.shown[0].title, "clsRasPhoneEntries!Item(0)");
    EXPECT_TRUE(run.boxes.shown[0].prompt.startsWith("Fout #  9 werd gegenereerd door"));
    EXPECT_EQ(run.boxes.shown[1].title, "clsRasConnections!Item(-1)");
    EXPECT_EQ(engine->PhoneEntryDial(3, true), 0u);
    EXPECT_FALSE(ppp.dialRan());
}

TEST_F(Ras, EntriesRecordWhyAChangeWasRefused)
{
    ppp.addPeer(Entry(), "user kdx\n");
    ppp.addPeer("Reserve");
    auto engine = this->engine(FakePpp::Dial::Up);
    RasState &state = engine->State();
    const auto entry = engine->PhoneEntry(0);
    ASSERT_EQ(entry->EntryName(), Entry());

    // Differs from the peer Reserve only in its capital, and still counts as taken.
    entry->SetEntryName("reserve");
    EXPECT_EQ(state.RasErrorNumber, 183);
    EXPECT_EQ(state.RasErrorText, "De naam reserve is al aanwezig.");
    // With its slash this name would lead out of the peers folder.
    entry->SetEntryName("../KDX");
    EXPECT_EQ(state.RasErrorNumber, 123);
    EXPECT_EQ(state.RasErrorText, "De naam ../KDX is ongeldig.");
    EXPECT_EQ(entry->EntryName(), Entry());
    // A valid new name also renames the file in the peers folder.
    entry->SetEntryName("KDX");
    EXPECT_EQ(entry->EntryName(), "KDX");
    EXPECT_TRUE(QFile::exists(ppp.peers() + "/KDX"));

    entry->SetIndex(7);
    EXPECT_EQ(entry->Index(), 0);
    EXPECT_EQ(state.RasErrorNumber, 1111);
    EXPECT_EQ(state.RasErrorText, "Property Not Updateable");

    entry->SetPhoneNumber("0201234567");
    EXPECT_EQ(state.RasErrorNumber, 50) << "a ppp peer has no number to override";
    EXPECT_EQ(entry->PhoneNumber(), "");
    EXPECT_EQ(entry->UserName(), "kdx");
    EXPECT_EQ(engine->RASError()->Description(), "De aanvraag wordt niet ondersteund.");

    // An entry deleted behind the list's back: the fields show what the phonebook holds.
    QFile::remove(ppp.peers() + "/KDX");
    // Setting a value reads the entry again. With its file gone that fails with 623, and the
    // fields turn into "Not Available" rather than keep their old values.
    entry->SetUserName("nieuw");
    EXPECT_EQ(state.RasErrorNumber, 623);
    for (const QString &field : {entry->UserName(), entry->Password(), entry->PhoneNumber(),
                                 entry->CallbackNumber(), entry->Domain()})
        EXPECT_EQ(field, "Not Available");
    EXPECT_EQ(entry->LastResult(), 623);
}

TEST_F(Ras, AnEntryWhoseParametersCannotBeReadIsDialledWithoutAsking)
{
    ppp.addPeer(Entry());
    auto engine = this->engine(FakePpp::Dial::Up);
    // Removed after the engine has read the list, so the entry is still listed though its
    // parameters are gone.
    QFile::remove(ppp.peers() + "/" + Entry());
    const auto entry = engine->PhoneEntry(0);
    entry->SetUserName("x"); // reads the parameters again, which fails
    // This text is not empty, so the dial does not take it for an absent password and asks
    // nothing; it then fails with 623 and handle 0.
    ASSERT_EQ(entry->Password(), "Not Available");
    EXPECT_EQ(engine->PhoneEntryDial(0, true), 0u);
    EXPECT_EQ(prompts.passwordQuestions, 0);
    EXPECT_EQ(engine->State().RasErrorNumber, 623);
    EXPECT_FALSE(ppp.dialRan());
}

TEST_F(Ras, ListedConnectionsHangUpThroughTheListAndTheEngineHangsNothingUpWhenItGoes)
{
    ppp.addPeer(Entry());
    ppp.addLink("ppp0", Entry(), true);
    // A link without an entry name is listed under its device name, ppp1.
    ppp.addLink("ppp1", QString(), false);
    {
        // The end of this scope destroys the engine; the lines it had listed have to stay up.
        auto engine = this->engine(FakePpp::Dial::Up);
        ASSERT_EQ(engine->Connections()->Count(), 2);
        EXPECT_EQ(engine->Connection(0)->EntryName(), Entry());
        EXPECT_EQ(engine->Connection(1)->EntryName(), "ppp1");
        EXPECT_EQ(engine->Connection(1)->State(), 5);
    }
    EXPECT_TRUE(ppp.hangUps().isEmpty());

    auto engine = this->engine(FakePpp::Dial::Up);
    // Hangs up the first connection and drops it from the list, so ppp1 moves from index 1 to 0.
    engine->Connections()->Remove(0);
    EXPECT_EQ(ppp.hangUps(), QStringList{Entry()});
    ASSERT_EQ(engine->Connections()->Count(), 1);
    EXPECT_EQ(engine->Connection(0)->EntryName(), "ppp1");
}

TEST_F(Ras, HangingUpWithoutAConnectionIsDoneAtOnce)
{
    auto engine = this->engine(FakePpp::Dial::Up);
    // Dialling without a handle: the flag is cleared and true comes back, but no command is run
    // and nothing is logged.
    engine->State().RasDialling = true;
    EXPECT_TRUE(modRas(*engine).HangUpRasConnection());
    EXPECT_FALSE(engine->State().RasDialling);
    EXPECT_TRUE(log().isEmpty());
    EXPECT_TRUE(ppp.hangUps().isEmpty());
}

TEST_F(Ras, OnlyTheHookedWindowSeesTheProgress)
{
    auto engine = withStoredPassword(FakePpp::Dial::Up);
    RecordingWindow first, second;
    modRasSubClass &hook = engine->DialEvents();
    hook.HookRasDialEvents(&first);
    hook.HookRasDialEvents(&second);
    EXPECT_EQ(hook.RasHookedWindow(), &second);
    dialAsTheSession(*engine, second);
    EXPECT_TRUE(first.statuses.isEmpty());
    EXPECT_EQ(second.statuses, course());

    modRas(*engine).HangUpRasConnection();
    hook.UnhookRasDialEvents();
    EXPECT_EQ(hook.RasHookedWindow(), nullptr);
    // Dials again with nobody hooked; after 100 ms of events the list must still hold only the
    // first course.
    engine->PhoneEntryDial(0, true);
    testsupport::processEventsFor(100);
    EXPECT_EQ(second.statuses, course());

    {
        // When the window is destroyed the hook lets go of it by itself, so no pointer to it stays
        // behind.
        RecordingWindow gone;
        hook.HookRasDialEvents(&gone);
    }
    EXPECT_EQ(hook.RasHookedWindow(), nullptr);
}

TEST(RasTexts, DialStatesAndErrors)
{
    // The name passed in is put into the dialling text. A state without a text gives "(onbekende
    // status)", whereas an error number without one gives an empty string.
    EXPECT_EQ(modRas::DialStateText(2, "Inbel"), "Bezig met kiezen Inbel...");
    EXPECT_EQ(modRas::DialStateText(24, "Inbel"), "(onbekende status)");
    EXPECT_EQ(modRas::DialStateText(0x2001, "Inbel"), "Verbinding verbroken");
    EXPECT_EQ(modRas::DialStateText(0x1003, "Inbel"), "Wachtwoord is verlopen");

    EngineSetup setup;
    auto engine = setup.engine(FakePpp::Dial::Up);
    const modRas ras(*engine);
    EXPECT_EQ(ras.GetRasErrorText(678), "De oproep wordt niet beantwoord.");
    EXPECT_EQ(ras.GetRasErrorText(5), "Geen toegang tot internet. Controleer uw gebruikersnaam en "
                                      "wachtwoord voor deze inbel verbinding.");
    // Both ways give the same text, and the lookup leaves its number in the error object.
    EXPECT_EQ(ras.GetRasErrorText(623), engine->RASError()->fcnRASErrorString(623));
    EXPECT_EQ(engine->RASError()->ErrorNumber(), 623);
    EXPECT_TRUE(ras.GetRasErrorText(4321).isEmpty());
    EXPECT_TRUE(ras.GetRasErrorText(599).isEmpty());
}

TEST(RasSettings, TheInstallationMayMoveThePhonebookAndChangeTheCommands)
{
    QTemporaryDir dir;
    Registry registry(dir.filePath("registry.ini"));
    const DialupConfig defaults = clsRas::ConfigFromRegistry(registry);
    EXPECT_EQ(defaults.peersFolder, "/etc/ppp/peers");
    EXPECT_EQ(defaults.dialCommand, QStringList({"pon", "NAME"}));
    EXPECT_EQ(defaults.hangUpCommand, QStringList({"poff", "NAME"}));

    const QString key = "Software\\Corvell\\KDXClient\\Dialup";
    registry.writeString(Registry::Root::LocalMachine, key, "PeersFolder", "/srv/peers");
    // Split into arguments at the blanks, with quotes keeping "met spatie" together and dropped
    // afterwards. $(rm) stays plain text and is not expanded.
    registry.writeString(Registry::Root::LocalMachine, key, "DialCommand",
                         "/usr/bin/pon NAME \"met spatie\" $(rm)");
    // Blanks alone count as not set, so the default command stays.
    registry.writeString(Registry::Root::LocalMachine, key, "HangUpCommand", "   ");
    // Given in seconds and kept in milliseconds: 45 becomes 45000.
    registry.writeDword(Registry::Root::LocalMachine, key, "DialTimeOut", 45);
    const DialupConfig changed = clsRas::ConfigFromRegistry(registry);
    EXPECT_EQ(changed.peersFolder, "/srv/peers");
    EXPECT_EQ(changed.dialCommand, QStringList({"/usr/bin/pon", "NAME", "met spatie", "$(rm)"}));
    EXPECT_EQ(changed.hangUpCommand, defaults.hangUpCommand);
    EXPECT_EQ(changed.dialTimeOutMs, 45000);

    registry.writeString(Registry::Root::LocalMachine, key, "DialTimeOut", "nooit");
    EXPECT_EQ(clsRas::ConfigFromRegistry(registry).dialTimeOutMs, defaults.dialTimeOutMs);
}

} // namespace
