/*
 * Drives the hang-up window through dialling, the question after a transfer and the hang-up, with
 * the ppp commands, routing table, registry and password store all kept in test folders. One
 * fixture calls the window directly; the other puts it behind the FTP fetch thread, joined by a
 * link object, with a server process on the same machine. The routing table decides whether the
 * computer counts as online, so it is written before a window is used. Dial waits inside an event
 * loop, which is why timers in the tests can act before it has returned.
 */
#include "mainwindow/TfrmNetConnection.h"

#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "mainwindow/TFtpCommThread.h"
#include "platform/dialup/DialupError.h"
#include "platform/registry/Registry.h"
#include "platform/secret/EncryptedFileSecretStore.h"
#include "tests/mainwindow/RecordingOwner.h"
#include "tests/platform/FakePpp.h"
#include "tests/support/Canary.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using testsupport::PeerProcess;

namespace {

constexpr double kNow = 46370.5; // 14 December 2026, noon

// A dial-up world: the fake ppp folders and commands, a registry file and a password store of
// the test's own, a routing table that the test writes.
class NetConnection : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        registry = std::make_unique<Registry>(dir.filePath("registry.ini"));
        passwords = std::make_unique<EncryptedFileSecretStore>(dir.filePath("dialup.pwd"),
                                                               dir.filePath("dialup.key"));
        // Only the header line: the computer starts without a default route and thus offline.
        writeRoutes({});
    }

    // The default routes, one interface name each; an interface named here that the fake
    // world has no folder for gets an Ethernet one that is up.
    void writeRoutes(const QStringList &interfaces)
    {
        QByteArray table = "Iface\tDestination\tGateway\tFlags\n";
        for (const QString &name : interfaces) {
            // A zero destination is how the kernel's table marks a default route.
            table += name.toLatin1() + "\t00000000\t0101A8C0\t0003\n";
            const QString folder = ppp.root() + "/net/" + name;
            if (!QDir(folder).exists()) {
                QDir().mkpath(folder);
                testsupport::writeFile(folder + "/type", "1\n");
                testsupport::writeFile(folder + "/flags", "0x1003\n");
                testsupport::writeFile(folder + "/operstate", "up\n");
            }
        }
        testsupport::writeFile(ppp.root() + "/route", table);
    }

    // The tests set it before making the window, whose question already carries the profile when
    // it is first read.
    void setProfile(const QString &name)
    {
        registry->writeString(Registry::Root::CurrentUser, "RemoteAccess", "InternetProfile", name);
    }

    // The window gets plain pointers and callbacks into the fixture, so it may not outlive it. The
    // settle step only counts here, which saves the wait and shows whether a dial got that far. A
    // log entry is the level, a space and the text.
    TfrmNetConnection::Platform platform(FakePpp::Dial behaviour)
    {
        TfrmNetConnection::Platform p;
        p.dialup = ppp.config(behaviour);
        p.links.RouteTable = ppp.root() + "/route";
        p.links.InterfaceFolder = ppp.root() + "/net";
        p.passwords = passwords.get();
        p.registry = registry.get();
        p.settle = [this] { ++settles; };
        p.log = [this](int level, const QString &text) {
            log << QString::number(level) + " " + text;
        };
        return p;
    }

    std::unique_ptr<TfrmNetConnection> window(FakePpp::Dial behaviour)
    {
        return std::make_unique<TfrmNetConnection>(platform(behaviour));
    }

    QString question(TfrmNetConnection &w)
    {
        return w.findChild<QLabel *>("lblDisconQuestion")->text();
    }
    QTimer *timer(TfrmNetConnection &w) { return w.findChild<QTimer *>("DisConTimer"); }
    QPushButton *button(TfrmNetConnection &w, const char *name)
    {
        return w.findChild<QPushButton *>(name);
    }

    QTemporaryDir dir;
    FakePpp ppp;
    std::unique_ptr<Registry> registry;
    std::unique_ptr<SecretStore> passwords;
    QStringList log;
    int settles = 0;
};

// Profile and peer are in place, so a dial would be possible; the default route over eth0 alone
// holds it back. IsConnected then gives state 2, where a line dialled by the window gives 1.
TEST_F(NetConnection, AComputerAlreadyOnlineDialsNothingAndOffersNothing)
{
    setProfile("modem");
    ppp.addPeer("modem");
    writeRoutes({"eth0"});
    auto w = window(FakePpp::Dial::Up);
    EXPECT_EQ(w->windowTitle(), "Verbinding automatisch verbreken");
    EXPECT_EQ(w->size(), QSize(348, 119));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);

    int state = 0;
    EXPECT_TRUE(w->IsConnected(state));
    EXPECT_EQ(state, 2);
    // Starts at -1 to show that Dial writes the 0 itself.
    int number = -1;
    EXPECT_EQ(w->Dial(number), 0);
    EXPECT_EQ(number, 0);
    w->OfferHangUp();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(ppp.dialRan());
    EXPECT_EQ(settles, 0);
}

TEST_F(NetConnection, TheQuestionNamesTheProfileWhenOneIsKnown)
{
    {
        // Built before a profile is set, so it shows the general question; the second window is
        // built after.
        auto w = window(FakePpp::Dial::Up);
        EXPECT_EQ(question(*w), "Wilt u de verbinding verbreken?");
    }
    setProfile("modem");
    auto w = window(FakePpp::Dial::Up);
    EXPECT_EQ(w->Profile(), "modem");
    EXPECT_EQ(question(*w), "Wilt u de verbinding met modem verbreken?");
    EXPECT_EQ(button(*w, "btbtnOK")->text(), "Verbinding behouden");
    EXPECT_EQ(button(*w, "btbtnCancel")->text(), "Verbinding nu verbreken");
    EXPECT_EQ(w->findChild<QCheckBox *>("chkbxAutoDisCon")->text(),
              "Verbinding automatisch verbreken na 5 seconden");
}

TEST_F(NetConnection, ADialWithoutAutomaticHangUpAsksUntilAnswered)
{
    setProfile("modem");
    ppp.addPeer("modem", "user boer\n");
    ASSERT_TRUE(passwords->store("modem", QLatin1String(canary::kDialPassword)));
    auto w = window(FakePpp::Dial::Up);
    w->PrepareDial(false);

    int number = 0;
    // Dial gives 1 for a line it has set up, 0 when there is nothing to dial or a dial is already
    // running, and 2 when the attempt failed or was broken off.
    EXPECT_EQ(w->Dial(number), 1);
    EXPECT_NE(number, 0);
    EXPECT_EQ(ppp.dialArguments(), QStringList{"modem"});
    // The password reaches the dial command on its input, never its command line.
    EXPECT_EQ(ppp.dialInput(), canary::kDialPassword);
    EXPECT_EQ(settles, 1);
    EXPECT_FALSE(w->Dialling());
    int state = 0;
    EXPECT_TRUE(w->IsConnected(state));
    EXPECT_EQ(state, 1);

    w->OfferHangUp();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(timer(*w)->isActive());
    testsupport::keepScreenshot(w.get(), "TfrmNetConnection");
    // Leaves time for an unwanted hang-up to show itself.
    testsupport::processEventsFor(300);
    EXPECT_TRUE(ppp.hangUps().isEmpty());

    // btbtnCancel is the button that hangs up; btbtnOK keeps the line.
    button(*w, "btbtnCancel")->click();
    EXPECT_EQ(ppp.hangUps(), QStringList{"modem"});
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->Connection(), 0u);
}

TEST_F(NetConnection, AutomaticHangUpFollowsTheOfferUnlessTheUserKeepsTheLine)
{
    setProfile("modem");
    ppp.addPeer("modem");
    // Both rounds share one fake world: the first hangs up, the second keeps the line.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "hung up");
        auto w = window(FakePpp::Dial::Up);
        w->PrepareDial(true);
        EXPECT_TRUE(w->findChild<QCheckBox *>("chkbxAutoDisCon")->isChecked());
        int number = 0;
        ASSERT_EQ(w->Dial(number), 1);
        w->OfferHangUp();
        ASSERT_TRUE(timer(*w)->isActive());
        EXPECT_EQ(timer(*w)->interval(), 5000);
        // The same timer, shortened so the test need not wait the five seconds.
        timer(*w)->start(100);
        if (keep) {
            button(*w, "btbtnOK")->click();
            // Long enough for the shortened timer to have hung up had it still run.
            testsupport::processEventsFor(400);
        } else {
            // The hang-up is a command of its own, so its log entry is waited for along with the
            // closing of the window.
            EXPECT_TRUE(testsupport::waitFor(
                [&] { return !w->isVisible() && !ppp.hangUps().isEmpty(); }, 30000));
        }
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(ppp.hangUps().size(), keep ? 0 : 1);
        // A kept line is forgotten at the next preparation, so it is never hung up later.
        w->PrepareDial(true);
        EXPECT_EQ(w->Connection(), 0u);
        // A link left up would make the next round count as online and dial nothing; a log left
        // behind would spoil its expected count of 0.
        ppp.dropLink("ppp0");
        QFile::remove(ppp.root() + "/hangup.log");
    }
}

TEST_F(NetConnection, AProfileThatIsNoPlainPhonebookEntryRunsNoCommand)
{
    ppp.addPeer("modem");
    // The first looks like a command option, the second like a path, and the third is a plain name
    // without a peer entry. Each is refused with 2 before a process starts.
    for (const QString &profile : {QString("-x"), QString("a/b"), QString("onbekend")}) {
        SCOPED_TRACE(profile.toStdString());
        setProfile(profile);
        log.clear();
        auto w = window(FakePpp::Dial::Up);
        int number = 0;
        EXPECT_EQ(w->Dial(number), 2);
        EXPECT_EQ(number, 0);
        EXPECT_FALSE(ppp.dialRan());
        EXPECT_EQ(log, QStringList{"0 Fout : ongeldige inbelverbinding: " + profile});
        EXPECT_FALSE(w->Dialling());
    }
}

// No default route exists here, so state 2 comes from the missing dial command alone: without the
// means to dial, the window takes the connection for granted and offers nothing.
TEST_F(NetConnection, WithoutTheDialProgramsTheComputerCountsAsOnline)
{
    TfrmNetConnection::Platform p = platform(FakePpp::Dial::Up);
    p.dialup.dialCommand = QStringList{dir.filePath("no-such-dial")};
    TfrmNetConnection w(p);
    EXPECT_FALSE(w.DialupAvailable());
    EXPECT_EQ(w.windowTitle(), "");
    int state = 0;
    EXPECT_TRUE(w.IsConnected(state));
    EXPECT_EQ(state, 2);
    int number = 0;
    EXPECT_EQ(w.Dial(number), 0);
    w.OfferHangUp();
    EXPECT_FALSE(w.isVisible());
}

// The outer Dial hangs in its event loop, where the timer fires after 100 ms. The inner Dial
// returns 0 without disturbing it, and then CancelDial makes the outer one return 2.
TEST_F(NetConnection, ASecondDialWhileTheFirstIsUnderWayGivesZero)
{
    setProfile("modem");
    ppp.addPeer("modem");
    auto w = window(FakePpp::Dial::Hang);
    int second = -1;
    int secondState = 0;
    QTimer::singleShot(100, w.get(), [&] {
        int number = 0;
        second = w->Dial(number);
        w->IsConnected(secondState);
        w->CancelDial();
    });
    int number = 0;
    EXPECT_EQ(w->Dial(number), 2);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(number, 0);
    EXPECT_FALSE(w->Dialling());
    // The dial process must end as well, which may come a little after Dial returns.
    EXPECT_TRUE(testsupport::waitFor([&] { return FakePpp::ended(ppp.dialPid()); }));
}

// ---- with the FTP fetch thread

class DialledFetch : public NetConnection
{
protected:
    void SetUp() override
    {
        NetConnection::SetUp();
        for (const QString &folder : {data(), work(), root()})
            ASSERT_TRUE(QDir().mkpath(folder));
        module = std::make_unique<TNimbarDbModule>(data(), dir.path(), "NimbdAkt");
        ASSERT_TRUE(module->CreateDatabase(data()).ok());
        module->OpenDatabase(data(), "NimbdAkt");
        module->SetSysInfo(&sysInfo);
        ASSERT_TRUE(server.start(
            PeerProcess::script("ftp_server.py"),
            {"--root", root(), "--user", QString("boer:") + canary::kFtpPassword, "--quiet"}))
            << server.error().toStdString();
        setProfile("modem");
        ppp.addPeer("modem");
    }

    // The thread is stopped before anything it uses goes: the channel was given the link, and the
    // link refers to the window. The channel is null if a test failed before making one.
    void TearDown() override
    {
        if (channel)
            channel->Stop();
        channel.reset();
        link.reset();
        connection.reset();
        owner.deliver();
    }

    QString data() const { return dir.filePath("data"); }
    QString work() const { return dir.filePath("TmpData"); }
    QString root() const { return dir.filePath("server"); }

    // A settle function given here replaces the counting one; it runs after a successful dial and
    // before the state is looked at.
    void makeChannel(FakePpp::Dial behaviour, std::function<void()> settle = {})
    {
        TfrmNetConnection::Platform p = platform(behaviour);
        if (settle)
            p.settle = std::move(settle);
        connection = std::make_unique<TfrmNetConnection>(p);
        channel = std::make_unique<TFtpCommThread>(&owner, module.get());
        channel->SetDebugLevel(30);
        channel->SetWorkFolder(work());
        // The server is on the loopback, so the transfer works whether or not the fake line is up.
        channel->SetLogin("boer", canary::kFtpPassword,
                          QStringLiteral("127.0.0.1:%1").arg(server.port()));
        channel->SetPassive(true);
        // The callback looks at the channel when it is called, so the link can tell that the
        // thread has been told to stop.
        link = std::make_unique<TNetConnectionLink>(*connection,
                                                    [this] { return channel->Terminated(); });
        channel->SetDirectConnection(false, link.get());
        // Comes last, so the thread starts with its settings complete.
        channel->Resume();
    }

    // One cycle up to its last line.
    bool runCycle()
    {
        const auto ended = [this] {
            return owner.lines(0)
                .filter(QRegularExpression("^(Geen bestanden opgehaald|Klaar met ophalen)"))
                .size();
        };
        // Counted before the wake-up, so the end lines of an earlier cycle do not pass for this
        // one's.
        const qsizetype before = ended();
        // A file the server does not have: the cycle connects, finds nothing and ends.
        auto *info = new FileInfo;
        info->setName("R8240915.zip");
        channel->Requests().PushBack(info);
        channel->Wake();
        return testsupport::waitFor(
            [&] {
                // Delivered inside the wait and before the count, so each look takes in what the
                // thread has sent since the last.
                owner.deliver();
                return ended() > before;
            },
            60000);
    }

    // The dial-up lines of the log, in order.
    QStringList dialLines()
    {
        return owner.lines(30).filter(QRegularExpression("^(Internet Dial|Online )"));
    }

    TSysInfo sysInfo{[] { return kNow; }};
    RecordingOwner owner;
    PeerProcess server;
    std::unique_ptr<TNimbarDbModule> module;
    std::unique_ptr<TfrmNetConnection> connection;
    std::unique_ptr<TNetConnectionLink> link;
    std::unique_ptr<TFtpCommThread> channel;
};

TEST_F(DialledFetch, ALinkAlreadyUpIsUsedAsItIs)
{
    writeRoutes({"eth0"});
    makeChannel(FakePpp::Dial::Up);
    ASSERT_TRUE(runCycle()) << owner.lines().join('\n').toStdString();
    EXPECT_EQ(dialLines(), (QStringList{"Internet Dial Already Connection: 0", "Online  Lan"}));
    EXPECT_FALSE(ppp.dialRan());
    EXPECT_FALSE(connection->isVisible());
}

TEST_F(DialledFetch, ADialledLineIsOfferedForHangUpAfterTheTransfer)
{
    makeChannel(FakePpp::Dial::Up);
    ASSERT_TRUE(runCycle()) << owner.lines().join('\n').toStdString();
    const QStringList lines = dialLines();
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("Internet Dial OK: ")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "Online  Modem");
    // The offer may come after the last log line of the cycle, so it is waited for.
    EXPECT_TRUE(testsupport::waitFor([&] { return connection->isVisible(); }));
}

TEST_F(DialledFetch, ALineStillDownAfterDiallingIsOfferedAndTriedAgain)
{
    // The dial succeeds, then the link is gone before the state is looked at.
    makeChannel(FakePpp::Dial::Up, [this] { ppp.dropLink("ppp0"); });
    ASSERT_TRUE(runCycle()) << owner.lines().join('\n').toStdString();
    const QStringList lines = dialLines();
    // Three tries with two lines each, the dial and the state found. The dial itself counts as OK
    // each time, because the link is dropped only afterwards.
    ASSERT_EQ(lines.size(), 6) << lines.join('\n').toStdString();
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_TRUE(lines[2 * attempt].startsWith("Internet Dial OK: "));
        EXPECT_EQ(lines[2 * attempt + 1], "Online  <Undefined>");
    }
    // Each try ends with the offer; the line is never hung up behind the user's back.
    EXPECT_TRUE(testsupport::waitFor([&] { return connection->isVisible(); }));
    EXPECT_EQ(ppp.hangUps().size(), 0);
}

TEST_F(DialledFetch, StoppingDuringAHangingDialEndsTheThread)
{
    makeChannel(FakePpp::Dial::Hang);
    bool stopped = false;
    // Once the dial hangs, the program closes: the thread is stopped first, then the
    // frame's shut-down ends the dial.
    QTimer timer;
    // Polls, as the dial starts at some moment after the wake-up; the stopped flag keeps the
    // shut-down to one run.
    QObject::connect(&timer, &QTimer::timeout, connection.get(), [&] {
        if (!connection->Dialling() || stopped)
            return;
        // Stop has to return with the dial still running, or the cancel after it would not be
        // reached.
        channel->Stop();
        stopped = true;
        connection->CancelDial();
    });
    timer.start(50);
    // Queued by hand, because runCycle() waits for a closing log line and here the wait is for the
    // stop.
    auto *info = new FileInfo;
    info->setName("R8240915.zip");
    channel->Requests().PushBack(info);
    channel->Wake();
    ASSERT_TRUE(testsupport::waitFor([&] { return stopped; }, 30000));
    EXPECT_TRUE(testsupport::waitFor([&] { return FakePpp::ended(ppp.dialPid()); }));
    EXPECT_FALSE(connection->Dialling());
}

} // namespace
