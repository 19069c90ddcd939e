#pragma once

#include "client/transport/clsFTPClient.h"

#include "tests/support/EventLoopWait.h"
#include "tests/support/PeerProcess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// Drives one clsFTPClient the way its owner does and keeps what it reported.
class FtpClientHarness
{
public:
    struct Completion
    {
        QString event;
        int status;
    };

    clsFTPClient client;
    std::vector<int> states;
    std::vector<std::pair<QString, int>> messages;
    std::vector<Completion> completions;
    std::vector<qint64> progress;

    FtpClientHarness();

    // What the scripted server (tests/peers/ftp_faults.py) serves for RETR: 10 240 bytes that
    // show any shift or loss.
    static QByteArray scriptedContent();

    // Waits for the next completion of the named event (after those already seen); its status,
    // or -1 when none comes in time.
    int wait(const QString &event, int timeoutMs = 20000);
    // Log-in against a peer on 127.0.0.1; the status of OnConnect.
    int logIn(int port, const QString &user, const QString &password);

    // The states recorded since the last call.
    std::vector<int> takeStates();
    // The commands the client reported sending.
    QStringList commandsSent() const;
    // Everything the client reported, one line per message, for failure output.
    std::string transcript() const;

private:
    size_t m_seen = 0;
};
