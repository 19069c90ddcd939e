/*
 * Tests the socket class against itself, against raw system sockets and against peer programs, and
 * then its time-out timer. Sockets report through signals, so a test starts an action, runs the
 * event loop with waitFor() until a Recorder has noted the expected event, and then checks order
 * and content. A listening socket does not hand out a new one: accept() turns the listener itself
 * into the connection. The timer tests compare the order of events with reference timers instead
 * of measuring time.
 */
#include "platform/socket/Socket.h"
#include "platform/socket/TimeOutTimer.h"

#include "tests/support/EventLoopWait.h"
#include "tests/support/PeerProcess.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using net::Socket;
using testsupport::waitFor;

namespace {

// Records what a socket reports, in order.
struct Recorder
{
    std::vector<QString> events;
    QByteArray received;
    // 0 means that no request has come yet, and likewise no error for errorNumber; the tests wait
    // for either to change.
    int requestId = 0;
    int errorNumber = 0;

    explicit Recorder(Socket &socket)
    {
        QObject::connect(&socket, &Socket::connected, &socket,
                         [this] { events.push_back("connected"); });
        QObject::connect(&socket, &Socket::closed, &socket, [this] { events.push_back("closed"); });
        QObject::connect(&socket, &Socket::sendComplete, &socket,
                         [this] { events.push_back("sendComplete"); });
        QObject::connect(&socket, &Socket::connectionRequest, &socket, [this](int id) {
            requestId = id;
            events.push_back("request");
        });
        QObject::connect(&socket, &Socket::error, &socket,
                         [this](int number, const QString &, const QString &source) {
                             errorNumber = number;
                             events.push_back("error " + source);
                         });
        QObject::connect(&socket, &Socket::dataArrival, &socket, [this, &socket](qint64 total) {
            events.push_back("data");
            const QByteArray bytes = socket.getData();
            // The announced total has to match what one getData() hands out, so each arrival
            // empties the buffer.
            EXPECT_EQ(bytes.size(), total);
            received += bytes;
        });
    }
    bool saw(const QString &event) const
    {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
};

// A listening socket and a socket connected to it, with the connection accepted.
struct Pair
{
    Socket server;
    Socket client;
    Recorder serverEvents{server};
    Recorder clientEvents{client};

    // The request shows up only once the event loop runs, so accept() has to wait for its id. When
    // this returns true both ends can send; on failure the tests stop.
    bool open()
    {
        if (!server.listen())
            return false;
        client.connectToHost(QStringLiteral("127.0.0.1"), server.localPort());
        if (!waitFor([&] { return serverEvents.requestId != 0; }))
            return false;
        server.accept(serverEvents.requestId);
        return waitFor([&] { return clientEvents.saw("connected"); });
    }
};

} // namespace

TEST(Socket, ConnectsSendsAndReceivesThroughAListeningSocket)
{
    Pair pair;
    EXPECT_EQ(pair.client.state(), Socket::Closed);
    ASSERT_TRUE(pair.server.listen());
    EXPECT_EQ(pair.server.state(), Socket::Listening);
    EXPECT_GT(pair.server.localPort(), 0);
    pair.client.connectToHost(QStringLiteral("127.0.0.1"), pair.server.localPort());
    EXPECT_EQ(pair.client.state(), Socket::Connecting);
    ASSERT_TRUE(waitFor([&] { return pair.serverEvents.requestId != 0; }));
    EXPECT_EQ(pair.server.requestPeerAddress(pair.serverEvents.requestId),
              QHostAddress(QStringLiteral("127.0.0.1")));
    pair.server.accept(pair.serverEvents.requestId);
    // The listener has become the connection, which is why the server's data goes through the same
    // object.
    EXPECT_EQ(pair.server.state(), Socket::Connected);
    ASSERT_TRUE(waitFor([&] { return pair.client.state() == Socket::Connected; }));
    EXPECT_EQ(pair.client.localAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(pair.client.peerAddress(), QHostAddress(QStringLiteral("127.0.0.1")));

    pair.client.sendData(QStringLiteral("USER \u00e9t\u00e9\r\n"));
    // The text has 10 characters and arrives as 10 bytes, with 0xE9 for each accented letter, so
    // it is sent as Latin-1; UTF-8 would make it 12.
    ASSERT_TRUE(waitFor([&] { return pair.serverEvents.received.size() == 10; }));
    EXPECT_EQ(pair.serverEvents.received, QByteArray("USER \xe9t\xe9\r\n"));
    EXPECT_TRUE(waitFor([&] { return pair.clientEvents.saw("sendComplete"); }));

    // A block this large may come in several arrivals, so the test waits for the sum and not for
    // one event.
    const QByteArray block(300000, 'b');
    pair.server.sendData(block);
    ASSERT_TRUE(waitFor([&] { return pair.clientEvents.received.size() == block.size(); }));
    EXPECT_EQ(pair.clientEvents.received, block);
}

TEST(Socket, DeliversTheLastDataBeforeThePeersClose)
{
    Pair pair;
    ASSERT_TRUE(pair.open());
    pair.server.sendData(QByteArray("last words"));
    pair.server.close();
    EXPECT_EQ(pair.server.state(), Socket::Closed);
    ASSERT_TRUE(waitFor([&] { return pair.clientEvents.saw("closed"); }));
    EXPECT_EQ(pair.clientEvents.received, QByteArray("last words"));
    // "closed" has to be the last event: had it come before the data, a receiver that stops on it
    // would lose the end.
    EXPECT_EQ(pair.clientEvents.events.back(), "closed");
    // PeerClosed is kept apart from Closed, the state after the socket's own close().
    EXPECT_EQ(pair.client.state(), Socket::PeerClosed);
}

TEST(Socket, CloseStillDeliversWhatWasHandedOverButReportsNothingMore)
{
    Pair pair;
    ASSERT_TRUE(pair.open());
    // Large enough that a good part is probably still waiting to be sent when close() is called,
    // right after sendData() and before the event loop runs.
    const QByteArray big(4 * 1024 * 1024, 'z');
    pair.client.sendData(big);
    pair.server.sendData(QByteArray("never reported"));
    pair.client.close();
    ASSERT_TRUE(waitFor([&] { return pair.serverEvents.saw("closed"); }));
    EXPECT_EQ(pair.serverEvents.received.size(), big.size());
    // Gives late signals time to show up before the list of events is checked.
    testsupport::processEventsFor(50);
    // No sendComplete, data or closed may follow the socket's own close(), although the other end
    // still gets every byte.
    EXPECT_EQ(pair.clientEvents.events, std::vector<QString>{"connected"});
    EXPECT_EQ(pair.client.bytesAvailable(), 0);
}

// A handler that waits in a nested event loop must still hear of the data it waits for.
TEST(Socket, DataArrivesWhileAnArrivalHandlerWaits)
{
    Pair pair;
    ASSERT_TRUE(pair.open());
    QByteArray seen;
    bool gotSecondInsideFirst = false;
    int depth = 0;
    // The recorder's slot would otherwise fetch the bytes first and leave nothing for the handler
    // below.
    QObject::disconnect(&pair.client, &Socket::dataArrival, nullptr, nullptr);
    QObject::connect(&pair.client, &Socket::dataArrival, &pair.client, [&](qint64) {
        ++depth;
        seen += pair.client.getData();
        // The outer call sees "first", sends "second" and waits. The arrival of "second" must then
        // call this handler again from inside the wait, with depth at 2 and seen growing to
        // "firstsecond". If arrivals were held back until the handler returns, the wait would run
        // out.
        if (seen == "first") {
            pair.server.sendData(QByteArray("second"));
            gotSecondInsideFirst = waitFor([&] { return seen.endsWith("second"); }, 30000);
        }
        --depth;
    });
    pair.server.sendData(QByteArray("first"));
    // Waiting for depth 0 keeps the test from going on while a handler is still running.
    ASSERT_TRUE(waitFor([&] { return seen.size() >= 5 && depth == 0; }));
    EXPECT_TRUE(gotSecondInsideFirst);
    EXPECT_EQ(seen, QByteArray("firstsecond"));
}

TEST(Socket, RefusedRequestAndRefusedConnection)
{
    Socket server;
    Recorder serverEvents(server);
    ASSERT_TRUE(server.listen());
    const int port = server.localPort();

    Socket intruder;
    Recorder intruderEvents(intruder);
    intruder.connectToHost(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(waitFor([&] { return serverEvents.requestId != 0; }));
    server.refuse(serverEvents.requestId);
    EXPECT_TRUE(waitFor([&] { return intruderEvents.saw("closed"); }));
    // Refusing one request leaves the listener open for the next.
    EXPECT_EQ(server.state(), Socket::Listening);

    // With the listener gone nothing answers on the port, so the next attempt is turned down at
    // once and reported as an error, where the refused request above was reported as a close.
    server.close();
    Socket late;
    Recorder lateEvents(late);
    late.connectToHost(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(waitFor([&] { return lateEvents.errorNumber != 0; }));
    EXPECT_EQ(lateEvents.errorNumber, 10061);
    EXPECT_TRUE(lateEvents.saw("error Socket"));
    EXPECT_EQ(late.state(), Socket::Failed);
}

TEST(Socket, ListeningOnAPortInUseFails)
{
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::AnyIPv4));
    Socket socket;
    socket.setLocalPort(taken.serverPort());
    EXPECT_FALSE(socket.listen());
    EXPECT_EQ(socket.state(), Socket::Closed);
    // A failed listen() leaves the socket usable: with another port the same object can try again.
    socket.setLocalPort(0);
    EXPECT_TRUE(socket.listen());
}

// A listener whose queue is full drops the handshake, so the attempt hangs until the socket's
// own connect time-out gives it up.
TEST(Socket, ConnectAttemptTimesOutWith10060)
{
    // A plain system socket, since this listener must never accept what is in its queue.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 0), 0);
    // Bound to port 0, the socket got a free port from the system; this reads back which one.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    const int port = ntohs(address.sin_port);

    // These connections fill the queue and have to live until the end of the test, as closing them
    // could make room for the attempt that should hang.
    std::vector<std::unique_ptr<Socket>> fillers;
    for (int i = 0; i < 3; ++i) {
        fillers.push_back(std::make_unique<Socket>());
        fillers.back()->connectToHost(QStringLiteral("127.0.0.1"), port);
    }
    testsupport::processEventsFor(200);

    Socket hanging;
    Recorder events(hanging);
    hanging.setConnectTimeout(300);
    hanging.connectToHost(QStringLiteral("127.0.0.1"), port);
    // The system's own connect time-out takes far longer than 30 seconds, so an error within that
    // time comes from the 300 ms set above.
    const bool gaveUp = waitFor([&] { return events.errorNumber != 0; }, 30000);
    ::close(fd);
    // Checked after the descriptor is closed, because a failing ASSERT leaves the function.
    ASSERT_TRUE(gaveUp);
    EXPECT_EQ(events.errorNumber, 10060);
    EXPECT_FALSE(events.saw("connected"));
}

// The peers of the protocol tests: a real FTP server and the scripted one, each on its own port.
TEST(Socket, TalksToTheTestPeers)
{
    QTemporaryDir root;
    testsupport::PeerProcess real, scripted;
    ASSERT_TRUE(real.start(testsupport::PeerProcess::script("ftp_server.py"),
                           {"--root", root.path(), "--quiet"}))
        << real.error().toStdString();
    ASSERT_TRUE(scripted.start(testsupport::PeerProcess::script("ftp_faults.py"), {"split"}))
        << scripted.error().toStdString();
    EXPECT_NE(real.port(), scripted.port());

    Socket toReal;
    Recorder realEvents(toReal);
    toReal.connectToHost(QStringLiteral("127.0.0.1"), real.port());
    ASSERT_TRUE(waitFor([&] { return realEvents.received.endsWith("\r\n"); }));
    EXPECT_TRUE(realEvents.received.startsWith("220 Test server ready."))
        << realEvents.received.data();
    toReal.sendData(QStringLiteral("QUIT\r\n"));
    ASSERT_TRUE(waitFor([&] { return realEvents.saw("closed"); })) << real.log().toStdString();
    // The reply to QUIT has to start a line of its own after the greeting.
    EXPECT_TRUE(realEvents.received.contains("\r\n221 ")) << realEvents.received.data();

    // The scripted greeting comes as two packets, a pause apart; a loaded machine may read both
    // at once, but never more pieces than were sent.
    Socket toScripted;
    Recorder scriptedEvents(toScripted);
    QByteArray first;
    // Qt calls slots in the order they were connected, so the recorder has already added the bytes
    // when this one runs, and "first" keeps what the first arrival brought.
    QObject::connect(&toScripted, &Socket::dataArrival, &toScripted, [&] {
        if (first.isEmpty())
            first = scriptedEvents.received;
    });
    toScripted.connectToHost(QStringLiteral("127.0.0.1"), scripted.port());
    ASSERT_TRUE(waitFor([&] { return scriptedEvents.received.endsWith("server.\r\n"); }));
    EXPECT_EQ(scriptedEvents.received, QByteArray("220-Welcome to the\r\n220 fault server.\r\n"));
    const auto pieces =
        std::count(scriptedEvents.events.begin(), scriptedEvents.events.end(), "data");
    EXPECT_TRUE(pieces == 1 || (pieces == 2 && first == "220-Welcome to the\r\n"))
        << pieces << " pieces, the first " << first.data();
    toScripted.sendData(QStringLiteral("NOOP\r\n"));
    EXPECT_TRUE(scripted.waitForLine("CMD NOOP").has_value());
}

// Qt runs due timers in the order of their deadlines however late the loop comes round, so
// reference timers tell the order without reading a clock.
struct Timeline
{
    // Tests may add their own steps between those of the timers, so this one list holds the whole
    // order.
    std::vector<std::string> steps;
    // The vector may move its pointers as it grows, but the timers themselves stay where they are.
    // That lets a "then" add a further timer while its own is still firing.
    std::vector<std::unique_ptr<QTimer>> timers;

    // After milliseconds, notes name and then calls then.
    void at(int milliseconds, const std::string &name, std::function<void()> then = {})
    {
        auto &timer = timers.emplace_back(std::make_unique<QTimer>());
        timer->setSingleShot(true);
        // Qt's default timers may be off by some percent, which could swap steps that lie close
        // together.
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, name, then] {
            steps.push_back(name);
            if (then)
                then();
        });
        timer->start(milliseconds);
    }
    bool saw(const std::string &name) const
    {
        return std::find(steps.begin(), steps.end(), name) != steps.end();
    }
};

// The interval counts in seconds. The restart at 600 ms moves the time-out from 1000 to 1600 ms,
// so the mark at 1000 has to come first. "quiet" follows 1500 ms after the time-out, at about
// 3100, while a repeating timer would fire again at about 2600 and put a second "time-out" before
// it.
TEST(TimeOutTimer, FiresOnceAnIntervalAfterTheLastRestart)
{
    net::TimeOutTimer timer;
    timer.setInterval(1);
    EXPECT_EQ(timer.interval(), 1);
    Timeline line;
    QObject::connect(&timer, &net::TimeOutTimer::timeOut, &timer, [&] {
        line.steps.push_back("time-out");
        // Longer than another interval: a second time-out would come first.
        line.at(1500, "quiet");
    });
    timer.start();
    line.at(600, "restart", [&] { timer.restart(); });
    line.at(1000, "an interval after the start");
    ASSERT_TRUE(waitFor([&] { return line.saw("quiet"); }, 30000));
    EXPECT_EQ(line.steps, (std::vector<std::string>{"restart", "an interval after the start",
                                                    "time-out", "quiet"}));
    EXPECT_FALSE(timer.isActive());
}

TEST(TimeOutTimer, StopAndAZeroIntervalKeepItQuiet)
{
    net::TimeOutTimer stopped, zero;
    stopped.setInterval(1);
    zero.setInterval(0);
    Timeline line;
    QObject::connect(&stopped, &net::TimeOutTimer::timeOut, &stopped,
                     [&] { line.steps.push_back("stopped fired"); });
    QObject::connect(&zero, &net::TimeOutTimer::timeOut, &zero,
                     [&] { line.steps.push_back("zero fired"); });
    stopped.start();
    zero.start();
    // An interval of 0 switches the timer off: start() does not even make it active.
    EXPECT_FALSE(zero.isActive());
    // Stopped at 300 ms, well before it is due at 1000. The mark at 1500 lies past that moment, so
    // a time-out that still came would be in the list before it.
    line.at(300, "stop", [&] { stopped.stop(); });
    line.at(1500, "past the interval");
    ASSERT_TRUE(waitFor([&] { return line.saw("past the interval"); }, 30000));
    EXPECT_EQ(line.steps, (std::vector<std::string>{"stop", "past the interval"}));
    EXPECT_FALSE(stopped.isActive());
}
