/*
 * Drives one clsFTPClient and records what it signals, so that tests can check order and number
 * afterwards. The signals fill the states, messages, progress and completions lists while events
 * are processed, and wait walks through the completions with the cursor m_seen. A test normally
 * logs in first, then starts a method on the client and waits for its event by name.
 */
#include "tests/client/transport/FtpClientHarness.h"

FtpClientHarness::FtpClientHarness()
{
    QObject::connect(&client, &clsFTPClient::OnStateChange, &client,
                     [this](int state) { states.push_back(state); });
    QObject::connect(&client, &clsFTPClient::SessionProtocolMessage, &client,
                     [this](const QString &text, int type) { messages.emplace_back(text, type); });
    QObject::connect(&client, &clsFTPClient::OnDataTransferProgress, &client,
                     [this](qint64 bytes) { progress.push_back(bytes); });
    // Makes one slot per event name. The inner lambda keeps only the pointer, which stays valid
    // because the names passed in are string literals.
    const auto record = [this](const char *event) {
        return [this, event](int status) {
            completions.push_back({QString::fromLatin1(event), status});
        };
    };
    QObject::connect(&client, &clsFTPClient::OnConnect, &client, record("OnConnect"));
    QObject::connect(&client, &clsFTPClient::OnCreateDirectory, &client,
                     record("OnCreateDirectory"));
    QObject::connect(&client, &clsFTPClient::OnDeleteFile, &client, record("OnDeleteFile"));
    QObject::connect(&client, &clsFTPClient::OnGetCurrentDirectory, &client,
                     record("OnGetCurrentDirectory"));
    QObject::connect(&client, &clsFTPClient::OnSetCurrentDirectory, &client,
                     record("OnSetCurrentDirectory"));
    QObject::connect(&client, &clsFTPClient::OnRemoveDirectory, &client,
                     record("OnRemoveDirectory"));
    QObject::connect(&client, &clsFTPClient::OnRenameFile, &client, record("OnRenameFile"));
    QObject::connect(&client, &clsFTPClient::OnDownloadFile, &client, record("OnDownloadFile"));
    QObject::connect(&client, &clsFTPClient::OnUploadFile, &client, record("OnUploadFile"));
    QObject::connect(&client, &clsFTPClient::OnEnumFiles, &client, record("OnEnumFiles"));
    QObject::connect(&client, &clsFTPClient::OnQuitSession, &client, record("OnQuitSession"));
}

// 40 rounds of the 256 byte values give 10240 bytes. With zeros, CR and LF among them, a transfer
// that altered line ends or stopped at a NUL would show in a comparison.
QByteArray FtpClientHarness::scriptedContent()
{
    QByteArray bytes;
    for (int i = 0; i < 40; ++i) {
        for (int b = 0; b < 256; ++b)
            bytes.append(static_cast<char>(b));
    }
    return bytes;
}

int FtpClientHarness::wait(const QString &event, int timeoutMs)
{
    // Stays -1 when the event does not come in time, which keeps a missing completion apart from
    // the statuses 0 to 3.
    int status = -1;
    testsupport::waitFor(
        [&] {
            for (; m_seen < completions.size(); ++m_seen) {
                if (completions[m_seen].event == event) {
                    // Moves the cursor past the match, so the next wait for the same event finds a
                    // new completion. Others passed on the way are used up as well: with
                    // OnConnect, OnDownloadFile recorded, waiting for the second first makes a
                    // later wait for OnConnect return -1. The completions list itself stays whole
                    // for counting.
                    status = completions[m_seen++].status;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return status;
}

int FtpClientHarness::logIn(int port, const QString &user, const QString &password)
{
    client.setFtpServer(QStringLiteral("127.0.0.1"));
    client.setRemotePort(port);
    client.setUserName(user);
    client.setPassword(password);
    // Connect comes last because the server, port, user and password have to be in place when it
    // starts.
    client.Connect();
    return wait(QStringLiteral("OnConnect"));
}

std::vector<int> FtpClientHarness::takeStates()
{
    std::vector<int> taken;
    // Swapping with an empty list also clears states, so the next call returns only what changed
    // since this one.
    taken.swap(states);
    return taken;
}

QStringList FtpClientHarness::commandsSent() const
{
    QStringList commands;
    for (const auto &[text, type] : messages) {
        if (type == 0)
            commands << text;
    }
    return commands;
}

std::string FtpClientHarness::transcript() const
{
    std::string out;
    for (const auto &[text, type] : messages)
        out += std::to_string(type) + " " + text.toStdString() + "\n";
    // The last error is added to the messages so that a failed check shows the client's own view
    // beside the protocol.
    const FtpErrorInfo &e = client.LastFtpError();
    out += "last error: " + std::to_string(e.number) + " " + e.description.toStdString() + " / " +
           e.procedure.toStdString() + "\n";
    return out;
}
