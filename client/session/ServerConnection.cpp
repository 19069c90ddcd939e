/*
 * Takes a session to the data server and lets go of the line afterwards. ConnectRas decides
 * whether dial-up plays a part, and both GetRasEntry and Disconnect build on its answer.
 * ConnectHPX clears RasHungUp and Disconnect sets it, so a second Disconnect after the same log-in
 * does not hang up again.
 */
#include "client/session/ServerConnection.h"

#include "client/base/ClientSettingsFile.h"
#include "client/base/modMain.h"
#include "client/session/HangUpQuestion.h"
#include "client/session/SessionState.h"
#include "client/transport/clsFTP.h"
#include "client/transport/clsRas.h"
#include "client/transport/clsRasPhoneEntries.h"
#include "client/transport/clsRasPhoneEntry.h"
#include "client/transport/modRas.h"
#include "platform/dialup/DialupService.h"

ServerConnection::ServerConnection(modMain &main, clsRas &engine, modIsNetConnect net,
                                   QString registryPath)
    : m_main(main), m_engine(engine), m_net(std::move(net)), m_registryPath(std::move(registryPath))
{
}

bool ServerConnection::ConnectRas() const
{
    // Kind -1 follows the connection found at this moment, so the answer may change between calls;
    // kind 1 asks only whether RAS is installed.
    switch (m_main.Settings().ConnectionType) {
    case -1:
        return m_engine.RasInstalled() && m_net.NetViaModem();
    case 1:
        return m_engine.RasInstalled();
    default:
        return false;
    }
}

qint32 ServerConnection::GetRasEntry() const
{
    if (!ConnectRas())
        return -1;
    clsRasPhoneEntries *entries = m_engine.PhoneEntries();
    if (!entries)
        return -1;
    // Read afresh before counting, so that the index fits the phonebook as it is now.
    entries->Refresh();
    const QString wanted = m_main.Settings().KDXConnection.toLower();
    for (qint32 i = 0; i < entries->Count(); ++i) {
        const auto entry = entries->Item(i);
        if (entry && entry->EntryName().toLower() == wanted)
            return i;
    }
    return -1;
}

bool ServerConnection::ConnectHPX(clsFTP &ftp, const SessionState &session)
{
    m_engine.State().RasHungUp = false;
    ftp.Connect();
    // AbortSession is read after Connect returns, so an abort during the log-in counts too.
    return !session.AbortSession && ftp.Connected();
}

void ServerConnection::Disconnect(clsFTP &ftp, HangUpQuestion &question)
{
    if (ftp.Busy() || ftp.Connected()) {
        m_main.LogMsg(QStringLiteral("\r\nVerbinding verbreken:"), modMain::Information);
        if (ftp.Busy())
            ftp.Abort(false);
    }
    ftp.Disconnect();

    ClientSettings &settings = m_main.Settings();
    RasState &ras = m_engine.State();
    // Asked after the FTP session has ended and before any hang-up, which could change the answer
    // for kind -1.
    const bool dials = ConnectRas();
    const bool toClose = m_net.NetOnline() && (dials || m_net.NetViaModem()) && !ras.RasHungUp;
    if (toClose) {
        if (!settings.RasNoCheckDisconnect) {
            question.Ask(settings);
            // The answer and the check box hold for later runs too.
            ClientSettingsFile(m_main, m_registryPath).WriteIniFile();
        }
        // Read only now, because the question may just have changed it.
        if (settings.RasAutoDisconnect) {
            // A handle means there is a connection of the engine's own to close; without one the
            // system's links are closed instead.
            if (ras.RasConnHandle != 0)
                modRas(m_engine).HangUpRasConnection();
            else
                HangUpSystemLinks();
            ras.RasHungUp = true;
        }
    } else if (dials && ras.RasDialling) {
        // Nothing is asked here, as there is only a dial to break off.
        modRas(m_engine).HangUpRasConnection();
    }
}

void ServerConnection::HangUpSystemLinks()
{
    DialupService *service = m_engine.Service();
    if (!service)
        return;
    // Whether they went is not asked: the line counts as let go all the same.
    for (const DialupService::Connection &link : service->connections())
        service->hangUp(link.handle);
}
