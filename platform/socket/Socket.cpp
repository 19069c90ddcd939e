/*
 * Wraps one QTcpSocket at a time, plus a QTcpServer for listening, and turns their signals into
 * queued ones of its own. attach() wires up a connection, arriving bytes gather in m_inbox until
 * the owner takes them, and release() lets the connection go. Events pass through post(), which
 * stamps them with m_generation; release() raises that number, so events still queued for a
 * dropped connection are discarded. Connecting, the peer's close and failures change the state
 * inside those events, just before the signal, so the owner needs a running event loop.
 */
#include "platform/socket/Socket.h"

#include "platform/text/Cp1252.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace net {
namespace {

const QString kSource = QStringLiteral("Socket");

// A closed connection that still has data on its way gets this long to deliver it.
constexpr int kLingerMs = 30000;

// Turns an IPv4-mapped IPv6 address into plain IPv4, so that its text is dotted decimal. An
// address without an IPv4 form, a null one included, comes back unchanged.
QHostAddress asIPv4(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4) : address;
}

} // namespace

Socket::Socket(QObject *parent) : QObject(parent), m_connectTimer(new QTimer(this))
{
    m_connectTimer->setSingleShot(true);
    connect(m_connectTimer, &QTimer::timeout, this, [this] {
        if (!m_socket || m_socket->state() == QAbstractSocket::ConnectedState)
            return;
        // release() has to come first: it raises the generation, and an error posted before it
        // would be discarded as old news.
        release();
        fail(10060, errorText(10060));
    });
}

Socket::~Socket()
{
    // Offered connections are children of this object, so they are only aborted here and deleted
    // with it. The current socket is disconnected first so that aborting it calls no handler of an
    // object being destroyed.
    for (auto &[id, request] : m_requests)
        request->abort();
    if (m_socket) {
        disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }
}

void Socket::connectToHost(const QString &host, int port)
{
    close();
    attach(new QTcpSocket(this));
    m_state = Connecting;
    // The time covers the name lookup as well as the connection attempt.
    m_connectTimer->start(m_connectTimeout);
    // IPv4 only: the addresses the protocols put into their commands are dotted decimal.
    m_socket->connectToHost(host, static_cast<quint16>(port), QIODevice::ReadWrite,
                            QAbstractSocket::IPv4Protocol);
}

void Socket::setConnectTimeout(int milliseconds)
{
    m_connectTimeout = milliseconds;
}

// Without an established connection the bytes are dropped and no error is raised.
void Socket::sendData(const QByteArray &bytes)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState || bytes.isEmpty())
        return;
    m_socket->write(bytes);
}

void Socket::sendData(const QString &text)
{
    sendData(cp1252::encode(text));
}

qint64 Socket::bytesAvailable() const
{
    return m_inbox.size();
}

QByteArray Socket::getData(qint64 maxBytes)
{
    // A negative limit, or one that reaches the end, hands over the whole buffer. With 10 bytes
    // waiting, getData(4) returns the first 4 and leaves 6 for the next call.
    if (maxBytes < 0 || maxBytes >= m_inbox.size()) {
        QByteArray all;
        all.swap(m_inbox);
        return all;
    }
    QByteArray part = m_inbox.left(maxBytes);
    m_inbox.remove(0, maxBytes);
    return part;
}

void Socket::readWaiting()
{
    if (!m_socket)
        return;
    // A timeout of 0 returns as soon as nothing more is waiting; the cap on rounds keeps a fast
    // sender from holding the caller here.
    for (int round = 0; round < 1024 && m_socket->waitForReadyRead(0); ++round) {
    }
    onReadyRead();
}

QString Socket::getText()
{
    return cp1252::decode(getData());
}

// The state changes at once and closed() is not emitted, as that signal reports the peer's close.
// Connections offered but not yet accepted stay in m_requests.
void Socket::close()
{
    release();
    if (m_server)
        m_server->close();
    m_state = Closed;
}

void Socket::shutdownBoth()
{
    if (m_socket && m_socket->socketDescriptor() != -1)
        ::shutdown(static_cast<int>(m_socket->socketDescriptor()), SHUT_RDWR);
}

void Socket::setLocalPort(int port)
{
    m_localPort = port;
}

int Socket::localPort() const
{
    // The listening port comes first, so that after setLocalPort(0) the caller learns which port
    // the system chose.
    if (m_server && m_server->isListening())
        return m_server->serverPort();
    if (m_socket)
        return m_socket->localPort();
    return m_localPort;
}

bool Socket::listen()
{
    close();
    // Offers left from earlier listening are dropped, and their ids are then unknown to accept()
    // and refuse().
    for (auto &[id, request] : m_requests) {
        request->abort();
        request->deleteLater();
    }
    m_requests.clear();
    if (!m_server) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, &Socket::onNewConnection);
    }
    if (!m_server->listen(QHostAddress::AnyIPv4, static_cast<quint16>(m_localPort)))
        return false;
    m_state = Listening;
    return true;
}

void Socket::accept(int requestId)
{
    const auto it = m_requests.find(requestId);
    if (it == m_requests.end()) {
        fail(10022, errorText(10022));
        return;
    }
    QTcpSocket *socket = it->second;
    m_requests.erase(it);
    // close() must run before attach(), or it would release the connection just accepted. It also
    // stops the listening.
    close();
    attach(socket);
    m_state = Connected;
    cacheAddresses();
    // Data may have come in before attach() connected any handler, and its readyRead would not be
    // repeated, so it is fetched here.
    if (socket->bytesAvailable() > 0)
        onReadyRead();
    // A peer that has already gone sent its disconnected signal unheard as well. Posting the close
    // after the fetch above keeps dataArrival() ahead of closed().
    if (socket->state() != QAbstractSocket::ConnectedState) {
        post([this] {
            m_state = PeerClosed;
            emit closed();
        });
    }
}

void Socket::refuse(int requestId)
{
    const auto it = m_requests.find(requestId);
    if (it == m_requests.end())
        return;
    it->second->abort();
    it->second->deleteLater();
    m_requests.erase(it);
}

QHostAddress Socket::requestPeerAddress(int requestId) const
{
    const auto it = m_requests.find(requestId);
    return it == m_requests.end() ? QHostAddress() : asIPv4(it->second->peerAddress());
}

QString Socket::localAddress() const
{
    return m_localAddress.isNull() ? QString() : m_localAddress.toString();
}

QHostAddress Socket::peerAddress() const
{
    return m_peerAddress;
}

int Socket::errorNumber(int qtSocketError)
{
    switch (static_cast<QAbstractSocket::SocketError>(qtSocketError)) {
    case QAbstractSocket::ConnectionRefusedError:
        return 10061;
    case QAbstractSocket::RemoteHostClosedError:
        return 10054;
    case QAbstractSocket::HostNotFoundError:
        return 11001;
    case QAbstractSocket::SocketAccessError:
        return 10013;
    case QAbstractSocket::SocketResourceError:
        return 10055;
    case QAbstractSocket::SocketTimeoutError:
        return 10060;
    case QAbstractSocket::DatagramTooLargeError:
        return 10040;
    case QAbstractSocket::AddressInUseError:
        return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError:
        return 10045;
    default:
        // Errors without a number of their own share this one, and onSocketError() then prefers
        // Qt's more exact text.
        return 10050;
    }
}

QString Socket::errorText(int number)
{
    switch (number) {
    case 10013:
        return QStringLiteral("Permission denied");
    case 10022:
        return QStringLiteral("Invalid argument");
    case 10040:
        return QStringLiteral("Message too long");
    case 10045:
        return QStringLiteral("Operation not supported");
    case 10048:
        return QStringLiteral("Address already in use");
    case 10049:
        return QStringLiteral("Cannot assign requested address");
    case 10050:
        return QStringLiteral("Network is down");
    case 10054:
        return QStringLiteral("Connection reset by peer");
    case 10055:
        return QStringLiteral("No buffer space available");
    case 10060:
        return QStringLiteral("Connection timed out");
    case 10061:
        return QStringLiteral("Connection refused");
    case 11001:
        return QStringLiteral("Host not found");
    default:
        return QStringLiteral("Socket error");
    }
}

void Socket::attach(QTcpSocket *socket)
{
    m_socket = socket;
    socket->setParent(this);
    connect(socket, &QTcpSocket::connected, this, [this] {
        // Stopped at once, not in the queued event, so that the timer cannot run out in between.
        m_connectTimer->stop();
        cacheAddresses();
        post([this] {
            m_state = Connected;
            emit connected();
        });
    });
    connect(socket, &QTcpSocket::readyRead, this, &Socket::onReadyRead);
    connect(socket, &QTcpSocket::bytesWritten, this, &Socket::onBytesWritten);
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        // Collects the last bytes before the close is queued, so that their arrival is reported
        // first.
        onReadyRead();
        post([this] {
            m_state = PeerClosed;
            emit closed();
        });
    });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError e) { onSocketError(e); });
}

// Lets go of the connection: nothing more about it is reported. What was already handed over is
// still sent; then the connection is half-closed and drained until the peer closes too, as
// closing with unread data would reset it and lose what the peer had not yet read.
void Socket::release()
{
    ++m_generation;
    // The queued event that would reset this flag is now out of date and will not run. Left set,
    // it would suppress dataArrival() for the next connection.
    m_arrivalPosted = false;
    m_inbox.clear();
    m_connectTimer->stop();
    m_localAddress.clear();
    m_peerAddress.clear();
    if (!m_socket)
        return;
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    // From here on the socket looks after itself: the handlers below use it as their own context
    // and refer to no member of this object.
    disconnect(socket, nullptr, this, nullptr);
    if (socket->state() != QAbstractSocket::ConnectedState) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // The sending side may be shut only when Qt's buffer is empty, as later writes would fail. It
    // is tried once right away, for when nothing is pending, and again after each write.
    const auto finishSending = [socket] {
        if (socket->bytesToWrite() == 0 && socket->socketDescriptor() != -1)
            ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
    };
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    connect(socket, &QTcpSocket::bytesWritten, socket, finishSending);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::errorOccurred, socket, &QObject::deleteLater);
    QTimer::singleShot(kLingerMs, socket, &QObject::deleteLater);
    socket->readAll();
    finishSending();
}

// Queues an event for the event loop and runs it only if the connection has not been released
// since. Having this object as context, the call is also dropped when the object is destroyed.
void Socket::post(std::function<void()> event)
{
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, event = std::move(event)] {
            if (generation == m_generation)
                event();
        },
        Qt::QueuedConnection);
}

void Socket::onReadyRead()
{
    if (!m_socket)
        return;
    m_inbox.append(m_socket->readAll());
    // One notice covers everything that arrives before it runs: 100 bytes followed by 50 give a
    // single dataArrival(150).
    if (m_arrivalPosted || m_inbox.isEmpty())
        return;
    m_arrivalPosted = true;
    post([this] {
        // Cleared before the signal, so that data arriving while a handler runs its own event loop
        // is announced again. The buffer may be empty by now if the owner has already read it.
        m_arrivalPosted = false;
        if (!m_inbox.isEmpty())
            emit dataArrival(m_inbox.size());
    });
}

void Socket::onBytesWritten(qint64 bytes)
{
    // Taken now rather than when the event runs, so each report matches its own write. If 1000
    // bytes leave as 600 and 400, the reports are (600, 400) and (400, 0), then sendComplete().
    const qint64 remaining = m_socket ? m_socket->bytesToWrite() : 0;
    post([this, bytes, remaining] {
        emit sendProgress(bytes, remaining);
        if (remaining == 0)
            emit sendComplete();
    });
}

void Socket::onSocketError(int qtSocketError)
{
    // The peer's close arrives as disconnected().
    if (qtSocketError == QAbstractSocket::RemoteHostClosedError)
        return;
    m_connectTimer->stop();
    // A failing connection also signals disconnected(); cutting it off keeps closed() from
    // following error() and replacing the Failed state.
    if (m_socket)
        disconnect(m_socket, &QTcpSocket::disconnected, this, nullptr);
    const int number = errorNumber(qtSocketError);
    fail(number, number == 10050 && m_socket ? m_socket->errorString() : errorText(number));
}

void Socket::onNewConnection()
{
    // Several connections may be waiting behind one signal, so the queue is emptied.
    while (m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        socket->setParent(this);
        const int id = ++m_nextRequestId;
        m_requests[id] = socket;
        post([this, id] {
            // The offer may have been refused or accepted before this event runs.
            if (m_requests.count(id))
                emit connectionRequest(id);
        });
    }
}

void Socket::fail(int number, const QString &description)
{
    post([this, number, description] {
        m_state = Failed;
        emit error(number, description, kSource);
    });
}

void Socket::cacheAddresses()
{
    if (!m_socket)
        return;
    m_localAddress = asIPv4(m_socket->localAddress());
    m_peerAddress = asIPv4(m_socket->peerAddress());
}

} // namespace net
