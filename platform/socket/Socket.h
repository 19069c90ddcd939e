#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <map>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace net {

// One TCP endpoint for the protocol clients: it connects out, or listens on a port and accepts one
// of the connections offered to it. Every operation returns at once; results arrive as signals
// from the event loop, each through a queued call, so a handler may run a loop that processes
// events (a blocking wait) without holding up the socket's own notifications. Once the owner
// closes the socket, nothing more is reported for the connection it had.
class Socket : public QObject
{
    Q_OBJECT

public:
    // The states the callers test; any other value is "not closed".
    enum State {
        Closed = 0,
        Listening = 2,
        Connecting = 6,
        Connected = 7,
        PeerClosed = 8,
        Failed = 9,
    };

    explicit Socket(QObject *parent = nullptr);
    ~Socket() override;

    // Ends in connected() or in error(); a host name is looked up first.
    void connectToHost(const QString &host, int port);
    // How long a connection attempt may take before it fails with 10060.
    void setConnectTimeout(int milliseconds);

    // Queued behind what was handed over before; reported by sendProgress() and sendComplete().
    void sendData(const QByteArray &bytes);
    // Text goes out as Windows-1252 bytes.
    void sendData(const QString &text);

    qint64 bytesAvailable() const;
    QByteArray getData(qint64 maxBytes = -1);
    // Takes in, without waiting, what the system already holds for the connection, so that a
    // caller about to close it because another connection went away loses none of it.
    void readWaiting();
    QString getText();

    // Closes the connection or stops listening; data already handed over is still delivered.
    void close();
    // Shuts the connection down in both directions at once (what is not yet sent is dropped).
    void shutdownBoth();

    // The port that listen() uses; 0 lets the system choose.
    void setLocalPort(int port);
    int localPort() const;
    // Listens on every IPv4 address; false when the port cannot be used.
    bool listen();
    // Takes the connection offered by connectionRequest() as this socket's connection.
    void accept(int requestId);
    // Drops an offered connection without accepting it.
    void refuse(int requestId);
    QHostAddress requestPeerAddress(int requestId) const;

    int state() const { return m_state; }
    // The local address of the connection, dotted decimal.
    QString localAddress() const;
    QHostAddress peerAddress() const;

    // The platform's socket error numbers for Qt's errors, and their texts.
    static int errorNumber(int qtSocketError);
    static QString errorText(int number);

signals:
    void closed();
    void connected();
    void connectionRequest(int requestId);
    void dataArrival(qint64 bytesTotal);
    void error(int number, const QString &description, const QString &source);
    void sendComplete();
    void sendProgress(qint64 bytesSent, qint64 bytesRemaining);

private:
    void attach(QTcpSocket *socket);
    void release();
    void post(std::function<void()> event);
    void onReadyRead();
    void onBytesWritten(qint64 bytes);
    void onSocketError(int qtSocketError);
    void onNewConnection();
    void fail(int number, const QString &description);
    void cacheAddresses();

    QTcpSocket *m_socket = nullptr;
    QTcpServer *m_server = nullptr;
    QTimer *m_connectTimer = nullptr;
    std::map<int, QTcpSocket *> m_requests;
    // What has arrived and not yet been read; it outlives the connection, as the peer may close
    // right after its last data.
    QByteArray m_inbox;
    QHostAddress m_localAddress;
    QHostAddress m_peerAddress;
    int m_connectTimeout = 21000;
    int m_nextRequestId = 0;
    int m_localPort = 0;
    int m_state = Closed;
    // Bumped whenever the connection is dropped, so that queued news of it is not delivered.
    quint64 m_generation = 0;
    bool m_arrivalPosted = false;
};

} // namespace net
