#pragma once

#include "platform/dialup/NetLinkState.h"

// The state of the internet connection as the client asks for it; the reading itself is the
// dial-up layer's, which TRV shares.
class modIsNetConnect
{
public:
    // The connection flags as the platform numbers them.
    enum Flag : quint32 {
        ViaModem = NetLinkState::ViaModem,
        ViaLan = NetLinkState::ViaLan,
        RasInstalled = NetLinkState::RasInstalled
    };
    using Sources = NetLinkState::Sources;

    modIsNetConnect() = default;
    explicit modIsNetConnect(Sources sources) : m_state(std::move(sources)) {}

    // Each query looks afresh.
    bool NetOnline() const { return ConnectedState(nullptr); }
    bool NetViaLan() const { return flags() & ViaLan; }
    bool NetViaModem() const { return flags() & ViaModem; }
    bool NetRasInstalled() const { return flags() & RasInstalled; }

    // Whether the system is connected; the flags go to flags when given.
    bool ConnectedState(quint32 *flags) const { return m_state.connectedState(flags); }

private:
    quint32 flags() const
    {
        quint32 f = 0;
        ConnectedState(&f);
        return f;
    }

    NetLinkState m_state;
};
