#pragma once

#include "platform/instance/SingleInstance.h"

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// One client per user: the instance lock for the object's life, and a local socket beside it
// through which a later start asks the running client to come to the front.
class RunningInstance : public QObject
{
    Q_OBJECT

public:
    explicit RunningInstance(const QString &name, QObject *parent = nullptr);
    ~RunningInstance() override;

    // True when this process is now the one running; it then answers later starts.
    bool Acquire();
    // Asks the running instance to come to the front; false when none answered in time.
    bool ActivateRunning();
    // Lets go of the lock and the socket.
    void Release();

signals:
    void ActivationRequested();

private:
    std::unique_ptr<SingleInstance> m_lock;
    QString m_socketPath;
    std::unique_ptr<QLocalServer> m_server;
};
