#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class QProcess;

namespace testsupport {

// A network peer for a test: a script under tests/peers/ run by the system's Python (which has
// the server libraries), listening on 127.0.0.1. The script prints "PORT <n>" once it listens,
// then one line per event the test may wait for. Stopped when the object goes.
class PeerProcess
{
public:
    PeerProcess();
    ~PeerProcess();
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    // False when the script does not announce its port in time; error() says why.
    bool start(const QString &script, const QStringList &arguments, int timeoutMs = 15000);
    void stop();

    int port() const { return m_port; }
    QString error() const { return m_error; }

    // The lines printed after the port, so far.
    QStringList lines();
    // The last line starting with prefix, waiting (and processing events) at most timeoutMs.
    std::optional<QString> waitForLine(const QString &prefix, int timeoutMs = 5000);
    // What the script wrote to its error output (its log), for failure messages.
    QString log() const;

    static QString python() { return QStringLiteral("/usr/bin/python3"); }
    static QString script(const QString &name);
    // A port of 127.0.0.1 that nothing listens on: one the system just gave out and took back.
    static int closedPort();

private:
    void collect();

    std::unique_ptr<QProcess> m_process;
    QTemporaryDir m_dir;
    QByteArray m_pending;
    QStringList m_lines;
    QString m_error;
    int m_port = 0;
};

} // namespace testsupport
