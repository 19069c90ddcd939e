#pragma once

#include "client/base/modIsNetConnect.h"
#include "platform/registry/Registry.h"

#include <QString>

class HangUpQuestion;
class clsFTP;
class clsRas;
class modMain;
struct SessionState;

// How a session reaches the data server and lets go of it: whether it dials up, the phonebook
// entry it dials, the log-in, and the end of the FTP session with the hang-up of the line.
class ServerConnection
{
public:
    ServerConnection(modMain &main, clsRas &engine, modIsNetConnect net = modIsNetConnect(),
                     QString registryPath = Registry::defaultPath());

    // Whether a session goes through a dial-up connection, by the connection kind.
    bool ConnectRas() const;
    // The configured entry's index in the phonebook (names compared in lower case, the first
    // that matches); -1 when it is not there or no dial-up is needed.
    qint32 GetRasEntry() const;
    // Logs in with what the session gave the object; true when logged in and not aborted.
    bool ConnectHPX(clsFTP &ftp, const SessionState &session);
    // Ends the FTP session, then hangs up a line over a modem once per log-in, after asking
    // unless the settings say not to ask; a dial still running is cancelled.
    void Disconnect(clsFTP &ftp, HangUpQuestion &question);

    const modIsNetConnect &Net() const { return m_net; }

private:
    // The system's dial-up links, which the session did not dial itself.
    void HangUpSystemLinks();

    modMain &m_main;
    clsRas &m_engine;
    modIsNetConnect m_net;
    QString m_registryPath;
};
