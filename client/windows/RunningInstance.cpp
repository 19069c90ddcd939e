/*
 * Lets one process hold a lock and listen on a local socket, while a later start uses that socket
 * to ask it to come forward. Acquire comes first; a process that gets false from it can call
 * ActivateRunning, which sends one short message. The holder turns that message into the
 * ActivationRequested signal.
 */
#include "client/windows/RunningInstance.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace {

const QByteArray kActivate("activate\n");
// Used for connecting and again for writing, so ActivateRunning can block for about 4000 ms in
// all.
constexpr int kAnswerMilliseconds = 2000;

} // namespace

RunningInstance::RunningInstance(const QString &name, QObject *parent)
    : QObject(parent), m_lock(std::make_unique<SingleInstance>(name))
{
    m_socketPath = m_lock->lockPath();
    // The socket sits beside the lock file: a path ending in "x.lock" becomes "x.activate".
    m_socketPath.chop(QStringLiteral(".lock").size());
    m_socketPath += QStringLiteral(".activate");
}

RunningInstance::~RunningInstance() = default;

bool RunningInstance::Acquire()
{
    // After Release there is no lock object left, so this instance cannot acquire again.
    if (!m_lock || !m_lock->acquire())
        return false;
    if (!m_server) {
        m_server = std::make_unique<QLocalServer>();
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        // Only the holder of the lock listens, so a socket left by a crashed run is stale.
        QLocalServer::removeServer(m_socketPath);
        m_server->listen(m_socketPath);
        connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
            // One signal may stand for several waiting callers, so all are taken.
            while (QLocalSocket *caller = m_server->nextPendingConnection()) {
                connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
                connect(caller, &QLocalSocket::readyRead, this, [this, caller] {
                    if (caller->readAll().contains(kActivate))
                        emit ActivationRequested();
                });
            }
        });
    }
    return true;
}

bool RunningInstance::ActivateRunning()
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(kAnswerMilliseconds))
        return false;
    socket.write(kActivate);
    // True means the request was handed over, not that the window has come forward.
    const bool written = socket.waitForBytesWritten(kAnswerMilliseconds);
    socket.disconnectFromServer();
    return written;
}

void RunningInstance::Release()
{
    // The socket goes while the lock is still held; the other way round, closing it could remove
    // the socket of the next holder.
    m_server.reset();
    m_lock.reset();
}
