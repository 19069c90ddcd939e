/*
 * Runs the dial-up layer against a fake pppd environment of peer files, interface folders and a
 * dial command whose behaviour the test picks. The phonebook tests work on those files directly,
 * while the service tests hand the fake's config to a DialupService. Asynchronous dials report
 * through the event loop, so an EventLog must be connected before dial() and the loop turned until
 * an end event or a change in the dial process shows. A dial is over at Connected or at its first
 * error, and the waits rely on that rule.
 */
#include "platform/dialup/DialupError.h"
#include "platform/dialup/DialupService.h"
#include "platform/dialup/PeerOptions.h"
#include "platform/dialup/PeerPhonebook.h"
#include "platform/dialup/PppLinks.h"
#include "platform/secret/EncryptedFileSecretStore.h"

#include "tests/platform/FakePpp.h"
#include "tests/support/Canary.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

using namespace dialup;

namespace {

using Event = std::pair<int, int>; // state, error

// The events of a service's dials as they come; onEvent runs after each is noted.
struct EventLog
{
    explicit EventLog(DialupService &service)
    {
        // The handle is dropped, so one log cannot tell two dials of the same service apart.
        QObject::connect(&service, &DialupService::dialEvent, &context,
                         [this](quint32, int state, int error) {
                             // Noted before the callback runs, so onEvent already finds the event
                             // in the list.
                             events.emplace_back(state, error);
                             if (onEvent)
                                 onEvent(state);
                         });
    }
    bool ended() const
    {
        // An error ends a dial in whatever state it comes: {ConnectDevice, DeviceError} is an end,
        // {Authenticate, NoError} is not. The empty check must come first, as back() on an empty
        // vector is undefined.
        return !events.empty() &&
               (events.back().first == Connected || events.back().second != NoError);
    }

    // Receiver of the connection: when the log goes, the connection goes too, and a service that
    // outlives it no longer calls into it.
    QObject context;
    std::vector<Event> events;
    // May stay empty. A test that wants to step in halfway through a dial sets it before dialling.
    std::function<void(int state)> onEvent;
};

class Dialup : public testing::Test
{
protected:
    // Must be declared before the store, whose paths are built from its root.
    FakePpp ppp;
    EncryptedFileSecretStore passwords{ppp.root() + "/dialup.pwd", ppp.root() + "/dialup.key"};

    // Dials the entry asynchronously and collects its events until the last one.
    std::vector<Event> dialToTheEnd(DialupService &service, const QString &entry,
                                    const QString &password, quint32 *handle = nullptr)
    {
        // Connected before dial(), so that an event sent too early, from within dial(), is caught
        // by the emptiness check below.
        EventLog log(service);
        // A reference, so it grows while the loop runs; the return makes a copy before the log is
        // destroyed.
        const std::vector<Event> &events = log.events;
        // A value that is not NoError, so a dial() that leaves it alone fails the check.
        int error = -1;
        const quint32 started =
            service.dial(entry, password, DialupService::Mode::Asynchronous, &error);
        if (handle)
            *handle = started;
        EXPECT_EQ(error, NoError);
        EXPECT_NE(started, 0u);
        EXPECT_TRUE(events.empty()) << "events come from the event loop, not from dial()";
        // The outcome of the wait is not checked here. If the end does not come, the caller gets
        // the events so far and its own comparison fails.
        testsupport::waitFor([&] { return log.ended(); });
        return events;
    }
};

// The order ignores case: by byte value "Beta" and "Inbel" would come before "alpha". Hidden
// files, names with a leading dash and folders are left out.
TEST_F(Dialup, PhonebookListsThePlainPeerFilesInNameOrder)
{
    ppp.addPeer("Inbel");
    ppp.addPeer("alpha");
    ppp.addPeer("Beta");
    ppp.addPeer(".verborgen");
    // As an argument to a command, such a name would read as an option.
    ppp.addPeer("-optie");
    QDir(ppp.peers()).mkdir("map");
    PeerPhonebook book(ppp.peers(), &passwords);
    QStringList names;
    EXPECT_EQ(book.entries(&names), NoError);
    EXPECT_EQ(names, QStringList({"alpha", "Beta", "Inbel"}));

    // A folder that does not exist counts as an empty phonebook, not as an error. The list still
    // holds three names from the call above, so this also shows that entries() clears it.
    PeerPhonebook missing(ppp.root() + "/geen-map", &passwords);
    EXPECT_EQ(missing.entries(&names), NoError);
    EXPECT_TRUE(names.isEmpty());
}

TEST_F(Dialup, NamesThatAreNoPlainEntryAreRefused)
{
    ppp.addPeer("Inbel");
    PeerPhonebook book(ppp.peers(), &passwords);
    // Whether a name is taken is decided without regard to case, so "INBEL" clashes with "Inbel".
    // The row of 257 characters shows that there is a maximum length, not where exactly it lies.
    const std::vector<std::pair<QString, int>> cases = {
        {"nieuw", NoError},   {"Inbel", AlreadyExists},   {"INBEL", AlreadyExists},
        {"", InvalidName},    {"   ", InvalidName},       {"../peers/x", InvalidName},
        {"a/b", InvalidName}, {"a\\b", InvalidName},      {".x", InvalidName},
        {"-x", InvalidName},  {"tab\tnaam", InvalidName}, {QString(257, 'a'), InvalidName},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(book.validateName(name), expected) << name.toStdString();
    // The second argument is the entry's present name, which does not count as taken. Without it
    // the same "INBEL" gives AlreadyExists above.
    EXPECT_EQ(book.validateName("INBEL", "Inbel"), NoError) << "a change of case only";
    // Unlike the check for a free name, looking up an entry is exact in case.
    EXPECT_TRUE(book.isEntry("Inbel"));
    EXPECT_FALSE(book.isEntry("inbel"));
    EXPECT_FALSE(book.isEntry("../peers/Inbel"));
}

TEST(PeerOptions, WordsFollowPppdQuotingAndComments)
{
    // Quotes group words and are dropped, and the other kind of quote inside them is plain text. A
    // backslash keeps a quote or backslash literal, and \s stands for a space. A # starts a
    // comment only at the start of a word, so "noauth#geen" stays whole.
    const std::vector<std::pair<QByteArray, QStringList>> cases = {
        {"user kdx", {"user", "kdx"}},
        {"  user   \"twee woorden\"  # commentaar", {"user", "twee woorden"}},
        {"user 'enkel \"aanhaal\"'", {"user", "enkel \"aanhaal\""}},
        {"user \"a\\\"b\\\\c\"", {"user", "a\"b\\c"}},
        {"user a\\sb", {"user", "a b"}},
        {"# user verborgen", {}},
        {"noauth#geen commentaar", {"noauth#geen", "commentaar"}},
    };
    for (const auto &[line, words] : cases)
        EXPECT_EQ(peeroptions::words(line), words) << line.toStdString();
}

TEST_F(Dialup, TheUserNameIsTheUserOptionAndEveryOtherLineStays)
{
    // Two user lines, one bare and one quoted, among lines ending in CRLF that must survive a
    // rewrite byte for byte.
    const QByteArray options = "# provider KDX\r\n"
                               "/dev/ttyS0 115200\r\n"
                               "user oud\r\n"
                               "connect \"/usr/sbin/chat -v -f /etc/chatscripts/kdx\"\r\n"
                               "user \"nog ouder\"\r\n"
                               "noauth\r\n";
    ppp.addPeer("Inbel", options);
    // Narrowed to the owner, to see below that rewriting the file keeps its permissions.
    QFile::setPermissions(ppp.peers() + "/Inbel", QFile::ReadOwner | QFile::WriteOwner);
    PeerPhonebook book(ppp.peers(), &passwords);
    PeerPhonebook::DialParams params;
    ASSERT_EQ(book.readDialParams("Inbel", &params), NoError);
    EXPECT_EQ(params.userName, "nog ouder") << "pppd takes the last";

    const QString awkward = "kdx \"gebruiker\" \\ 1";
    ASSERT_EQ(book.setUserName("Inbel", awkward), NoError);
    // The new name takes the place of the first user line and the second is removed. Left in, "nog
    // ouder" would still win, being the last.
    EXPECT_EQ(ppp.peerFile("Inbel"), "# provider KDX\r\n"
                                     "/dev/ttyS0 115200\r\n"
                                     "user \"kdx \\\"gebruiker\\\" \\\\ 1\"\r\n"
                                     "connect \"/usr/sbin/chat -v -f /etc/chatscripts/kdx\"\r\n"
                                     "noauth\r\n");
    ASSERT_EQ(book.readDialParams("Inbel", &params), NoError);
    EXPECT_EQ(params.userName, awkward);
    // Qt reports the rights of the current user next to those of the owner; the test owns the
    // file, so both pairs are set.
    EXPECT_EQ(QFile::permissions(ppp.peers() + "/Inbel"),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    // A line break would add options of the caller's choosing.
    const QByteArray before = ppp.peerFile("Inbel");
    EXPECT_EQ(book.setUserName("Inbel", "kdx\nplugin /tmp/kwaad.so"), InvalidName);
    EXPECT_EQ(ppp.peerFile("Inbel"), before);

    // An empty name takes the user option out altogether. With no user line left to replace, the
    // next name is added as a line at the end.
    ASSERT_EQ(book.setUserName("Inbel", QString()), NoError);
    EXPECT_FALSE(ppp.peerFile("Inbel").contains("user"));
    ASSERT_EQ(book.setUserName("Inbel", "nieuw"), NoError);
    EXPECT_TRUE(ppp.peerFile("Inbel").endsWith("noauth\r\nuser \"nieuw\"\n"));
}

TEST_F(Dialup, PasswordsStayOutOfThePeersFolderAndFollowTheirEntry)
{
    const QString kStored = QLatin1String(canary::kDialStoredPassword);
    ppp.addPeer("Inbel", "user kdx\n");
    PeerPhonebook book(ppp.peers(), &passwords);
    ASSERT_EQ(book.setPassword("Inbel", kStored), NoError);
    // Storing a password leaves the peer file as it was; the store's own file must not show it in
    // plain text either.
    EXPECT_EQ(ppp.peerFile("Inbel"), "user kdx\n");
    EXPECT_FALSE(
        testsupport::readFile(ppp.root() + "/dialup.pwd").contains(canary::kDialStoredPassword));
    PeerPhonebook::DialParams params;
    ASSERT_EQ(book.readDialParams("Inbel", &params), NoError);
    EXPECT_EQ(params.password, kStored);

    // A rename moves the peer file and its password together, and nothing stays behind under the
    // old name.
    ASSERT_EQ(book.rename("Inbel", "KDX"), NoError);
    EXPECT_FALSE(book.isEntry("Inbel"));
    ASSERT_EQ(book.readDialParams("KDX", &params), NoError);
    EXPECT_EQ(params.password, kStored);
    EXPECT_EQ(params.userName, "kdx");
    EXPECT_EQ(passwords.lookup("Inbel"), QString());

    // An empty password clears the stored one while the entry itself remains.
    ASSERT_EQ(book.setPassword("KDX", QString()), NoError);
    ASSERT_EQ(book.readDialParams("KDX", &params), NoError);
    EXPECT_TRUE(params.password.isEmpty());

    // Stored again so that remove() has a password to clear. One left behind would pass to a later
    // entry of the same name.
    ASSERT_EQ(book.setPassword("KDX", QLatin1String(canary::kPlaceholderPassword)), NoError);
    ASSERT_EQ(book.remove("KDX"), NoError);
    EXPECT_FALSE(QFile::exists(ppp.peers() + "/KDX"));
    EXPECT_EQ(passwords.lookup("KDX"), QString());
    // A password is refused for a name without an entry, so the store gains none that belong to
    // nothing.
    EXPECT_EQ(book.remove("KDX"), EntryNotFound);
    EXPECT_EQ(book.setPassword("KDX", QLatin1String(canary::kPlaceholderPassword)), EntryNotFound);
}

TEST_F(Dialup, EntriesAreCreatedAndRenamedOnlyUnderFreeValidNames)
{
    ppp.addPeer("Inbel", "noauth\n");
    PeerPhonebook book(ppp.peers(), &passwords);
    EXPECT_EQ(book.create("Nieuw", "user kdx\n"), NoError);
    EXPECT_EQ(ppp.peerFile("Nieuw"), "user kdx\n");
    // Clashes with "Nieuw" from just above, by the same rule that ignores case.
    EXPECT_EQ(book.create("nieuw", "x"), AlreadyExists);
    EXPECT_EQ(book.create("../buiten", "x"), InvalidName);
    EXPECT_FALSE(QFile::exists(ppp.root() + "/buiten"));
    EXPECT_EQ(book.rename("Nieuw", "INBEL"), AlreadyExists);
    EXPECT_EQ(book.rename("Nieuw", "a/b"), InvalidName);
    // The new name is free and valid, so the error can only be about the missing entry.
    EXPECT_EQ(book.rename("Weg", "Ander"), EntryNotFound);
    EXPECT_EQ(book.rename("Nieuw", "NIEUW"), NoError);
    EXPECT_EQ(ppp.peerFile("NIEUW"), "user kdx\n");
    // The refused rename to "INBEL" has not touched the entry that held the name.
    EXPECT_EQ(ppp.peerFile("Inbel"), "noauth\n");
}

TEST_F(Dialup, LinksAreThePppInterfacesWithThePeerTheirPppdWasCalledFor)
{
    ppp.addLink("ppp0", "Inbel", true);
    // A link without a known peer is still listed, with an empty peer name.
    ppp.addLink("ppp1", QString(), false);
    // An interface that is not PPP, with type and flags files of its own; the count of two below
    // shows it is passed over.
    QDir().mkpath(ppp.root() + "/net/eth0");
    testsupport::writeFile(ppp.root() + "/net/eth0/type", "1\n");
    testsupport::writeFile(ppp.root() + "/net/eth0/flags", "0x1003\n");
    // Only the folders of this config are used; no dial takes place.
    const DialupConfig config = ppp.config(FakePpp::Dial::Up);
    const std::vector<PppLinks::Link> links =
        PppLinks(config.interfaceFolder, config.runFolder, config.procFolder).read();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].interfaceName, "ppp0");
    EXPECT_EQ(links[0].peer, "Inbel");
    EXPECT_TRUE(links[0].up);
    EXPECT_EQ(links[1].interfaceName, "ppp1");
    EXPECT_EQ(links[1].peer, QString());
    EXPECT_FALSE(links[1].up);
}

TEST_F(Dialup, ADialRunsTheCommandAndReportsEachStateUntilTheLinkIsUp)
{
    // What a shell would take apart, if one saw it.
    const QString kShellLike = QLatin1String(canary::kDialPassword) + QStringLiteral(";$x");
    ppp.addPeer("Inbel");
    DialupService service(ppp.config(FakePpp::Dial::Up), &passwords);
    EXPECT_EQ(service.available(), NoError);
    quint32 handle = 0;
    const std::vector<Event> events = dialToTheEnd(service, "Inbel", kShellLike, &handle);
    // Compared as a whole, so a state that is skipped, repeated or out of order fails the test.
    const std::vector<Event> expected = {
        {OpenPort, 0},        {PortOpened, 0},          {ConnectDevice, 0},
        {DeviceConnected, 0}, {AllDevicesConnected, 0}, {Authenticate, 0},
        {Authenticated, 0},   {Projected, 0},           {Connected, 0}};
    EXPECT_EQ(events, expected);
    // The entry is one argument; the password comes on the input only.
    EXPECT_EQ(ppp.dialArguments(), QStringList{"Inbel"});
    EXPECT_EQ(ppp.dialInput(), kShellLike.toUtf8());

    // A finished dial lives on as a connection under the handle that dial() returned.
    const std::vector<DialupService::Connection> connections = service.connections();
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_EQ(connections[0].handle, handle);
    EXPECT_EQ(connections[0].entryName, "Inbel");
    DialupService::Status status;
    ASSERT_EQ(service.status(handle, &status), NoError);
    EXPECT_EQ(status.state, Connected);
    EXPECT_EQ(status.deviceName, "ppp0");
    QString address;
    EXPECT_EQ(service.ipAddress(handle, &address), ProtocolNotConfigured)
        << "the fake interface has no address";

    // The handle is invalid as soon as hangUp() returns, without a turn of the event loop.
    EXPECT_EQ(service.hangUp(handle), NoError);
    EXPECT_EQ(ppp.hangUps(), QStringList{"Inbel"});
    EXPECT_EQ(service.status(handle, &status), InvalidHandle);
    EXPECT_TRUE(service.connections().empty());
    EXPECT_EQ(service.hangUp(handle + 100), InvalidHandle);
}

TEST_F(Dialup, ADialCommandThatHoldsTheLinkRunsOnUntilHungUp)
{
    ppp.addPeer("Inbel");
    DialupService service(ppp.config(FakePpp::Dial::UpStays), &passwords);
    quint32 handle = 0;
    ASSERT_EQ(dialToTheEnd(service, "Inbel", QString(), &handle).back(), Event(Connected, 0));
    // Gives the service time to stop the command, which it must not do: here the process holds the
    // link.
    testsupport::processEventsFor(50);
    EXPECT_FALSE(FakePpp::ended(ppp.dialPid()));
    EXPECT_EQ(service.hangUp(handle), NoError);
    EXPECT_TRUE(testsupport::waitFor([&] { return FakePpp::ended(ppp.dialPid()); }));
}

// One way for a dial to fail, with the event it must end on: the state reached and the error.
struct FailRow
{
    // Also the suffix of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    FakePpp::Dial behaviour;
    int timeOutMs;
    Event last;
};

// Dialup derives from plain testing::Test, so the parameter comes in through a second base.
class DialFailure : public Dialup, public testing::WithParamInterface<FailRow>
{
};

TEST_P(DialFailure, EndsWithTheStateReachedAndAnError)
{
    const FailRow &row = GetParam();
    ppp.addPeer("Inbel");
    DialupService service(ppp.config(row.behaviour, row.timeOutMs), &passwords);
    const std::vector<Event> events = dialToTheEnd(service, "Inbel", QString());
    // Stops here when nothing was reported, as back() below needs an event.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), row.last);
    // Written as i + 1 < size() because size() - 1 would wrap around at zero. The error may come
    // only with the last event.
    for (size_t i = 0; i + 1 < events.size(); ++i)
        EXPECT_EQ(events[i].second, NoError);
    // A dial command still running when its dial failed is stopped.
    EXPECT_TRUE(testsupport::waitFor([&] { return FakePpp::ended(ppp.dialPid()); }));
    EXPECT_TRUE(ppp.hangUps().isEmpty()) << "hanging up is the caller's choice";
}

// Commands that fail by themselves get 5000 ms, so the time limit does not get in first; the
// hanging one gets 300 ms because running out of time is its point. A timeout keeps the state
// reached: ConnectDevice without an interface, Authenticate with one that never comes up.
INSTANTIATE_TEST_SUITE_P(
    Rows, DialFailure,
    testing::Values(
        FailRow{"CommandFails", FakePpp::Dial::Fail, 5000, {ConnectDevice, DeviceError}},
        FailRow{"CredentialsRefused",
                FakePpp::Dial::AuthFail,
                5000,
                {ConnectDevice, AuthenticationFailure}},
        FailRow{"CommandHangs", FakePpp::Dial::Hang, 300, {ConnectDevice, RequestTimeout}},
        // Long enough for the dial script to make its interface on a loaded machine.
        FailRow{"LinkNeverComesUp", FakePpp::Dial::Down, 3000, {Authenticate, RequestTimeout}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Dialup, ALinkThatGoesBeforeItIsUpFailsTheDial)
{
    ppp.addPeer("Inbel");
    DialupService service(ppp.config(FakePpp::Dial::Down), &passwords);
    EventLog log(service);
    // Takes the interface away from within the signal. The same fake behaviour ends in
    // RequestTimeout when the link stays, so the different error comes from its disappearance.
    log.onEvent = [&](int state) {
        if (state == Authenticate)
            ppp.dropLink("ppp0");
    };
    int error = -1;
    service.dial("Inbel", QString(), DialupService::Mode::Asynchronous, &error);
    ASSERT_TRUE(testsupport::waitFor([&] { return log.ended(); }));
    EXPECT_EQ(log.events.back(), Event(Authenticate, PortDisconnected));
}

TEST_F(Dialup, WhatIsNoEntryOrCannotRunIsRefusedBeforeAnythingStarts)
{
    ppp.addPeer("Inbel");
    DialupService service(ppp.config(FakePpp::Dial::Up), &passwords);
    int error = -1;
    // Dialling looks entries up as isEntry() does, so "inbel" does not find "Inbel". Handle 0
    // means that no dial was started.
    for (const char *name : {"Onbekend", "inbel", "../peers/Inbel", ""}) {
        EXPECT_EQ(service.dial(name, QString(), DialupService::Mode::Asynchronous, &error), 0u);
        EXPECT_EQ(error, EntryNotFound) << name;
    }
    EXPECT_FALSE(ppp.dialRan());

    DialupConfig missing = ppp.config(FakePpp::Dial::Up);
    missing.dialCommand = {ppp.root() + "/geen-programma", "NAME"};
    DialupService broken(missing, &passwords);
    EXPECT_EQ(broken.available(), FileNotFound);
    // The entry exists, so this refusal is about the command alone.
    EXPECT_EQ(broken.dial("Inbel", QString(), DialupService::Mode::Asynchronous, &error), 0u);
    EXPECT_EQ(error, FileNotFound);
    // An empty command is reported in the same way as a program that is not there.
    missing.dialCommand.clear();
    EXPECT_EQ(DialupService(missing, &passwords).available(), FileNotFound);
}

TEST_F(Dialup, HangingUpADialInProgressEndsItAsDisconnectedByTheUser)
{
    ppp.addPeer("Inbel");
    DialupService service(ppp.config(FakePpp::Dial::Hang), &passwords);
    EventLog log(service);
    const std::vector<Event> &events = log.events;
    int error = -1;
    const quint32 handle =
        service.dial("Inbel", QString(), DialupService::Mode::Asynchronous, &error);
    // Waits for both: the process, so that there is something to stop, and an event, because
    // back() is called on the list below.
    ASSERT_TRUE(testsupport::waitFor([&] { return ppp.dialPid() > 0 && !events.empty(); }));
    EXPECT_EQ(service.hangUp(handle), NoError);
    // The hang-up command runs even though no link had come up yet.
    EXPECT_EQ(ppp.hangUps(), QStringList{"Inbel"});
    ASSERT_TRUE(testsupport::waitFor([&] { return events.back().second != NoError; }));
    EXPECT_EQ(events.back(), Event(ConnectDevice, UserDisconnected));
    EXPECT_TRUE(testsupport::waitFor([&] { return FakePpp::ended(ppp.dialPid()); }));
    // Turns the loop once more, so that a late event from the stopped process would show.
    testsupport::processEventsFor(50);
    EXPECT_EQ(events.back(), Event(ConnectDevice, UserDisconnected)) << "nothing after the end";
}

TEST_F(Dialup, ASynchronousDialReturnsWithTheOutcomeAndReportsNothing)
{
    ppp.addPeer("Inbel");
    size_t events = 0;
    for (const auto &[behaviour, expected] : {std::pair{FakePpp::Dial::Up, int(NoError)},
                                              std::pair{FakePpp::Dial::Fail, int(DeviceError)}}) {
        DialupService service(ppp.config(behaviour), &passwords);
        EventLog log(service);
        int error = -1;
        // A failed synchronous dial also returns a handle; the outcome is in error, not in the
        // return value.
        EXPECT_NE(service.dial("Inbel", QLatin1String(canary::kDialPassword),
                               DialupService::Mode::Synchronous, &error),
                  0u);
        EXPECT_EQ(error, expected);
        // An event queued during the dial would only arrive now.
        testsupport::processEventsFor(30);
        events += log.events.size();
        // Clears the link of the successful round, so the next dial does not start with ppp0
        // already there.
        ppp.dropLink("ppp0");
    }
    EXPECT_EQ(events, 0u);
}

TEST_F(Dialup, DestroyingTheServiceHangsNothingUp)
{
    ppp.addPeer("Inbel");
    qint64 pid = 0;
    {
        DialupService service(ppp.config(FakePpp::Dial::Hang), &passwords);
        int error = -1;
        service.dial("Inbel", QString(), DialupService::Mode::Asynchronous, &error);
        ASSERT_TRUE(testsupport::waitFor([&] { return ppp.dialPid() > 0; }));
        // Kept for after the block, where the service is gone but its dial process must still run.
        pid = ppp.dialPid();
    }
    // The service left the process alone, so the test has to end it. The negative pid given to
    // kill() addresses the process group with that number, which takes children of the dial
    // command along.
    EXPECT_FALSE(FakePpp::ended(pid));
    EXPECT_TRUE(ppp.hangUps().isEmpty());
    ::kill(static_cast<pid_t>(-pid), SIGKILL);
    EXPECT_TRUE(testsupport::waitFor([&] { return FakePpp::ended(pid); }));
}

TEST(DialupError, TextsOfTheLayersOwnNumbersOnly)
{
    EXPECT_EQ(errorText(RequestTimeout), "Er is binnen de wachttijd geen verbinding tot stand "
                                         "gekomen.");
    EXPECT_FALSE(errorText(EntryNotFound).isEmpty());
    // Zero and numbers the layer does not know give an empty text instead of a general message.
    EXPECT_TRUE(errorText(0).isEmpty());
    EXPECT_TRUE(errorText(4242).isEmpty());
}

} // namespace
