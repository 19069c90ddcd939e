#pragma once

#include <QString>
#include <QStringList>

// The state of the network connection, from Linux's routing table and interfaces: online when
// a default route runs over an interface that is up; through a modem when that interface is a
// point-to-point (ppp) link, through another link otherwise; dial-up is installed when the ppp
// daemon is. Each call looks afresh.
class NetLinkState
{
public:
    enum Flag : quint32 { ViaModem = 1, ViaLan = 2, RasInstalled = 16 };

    struct Sources
    {
        QString RouteTable = QStringLiteral("/proc/net/route");
        QString InterfaceFolder = QStringLiteral("/sys/class/net");
        QStringList DialTools = {QStringLiteral("/usr/sbin/pppd"), QStringLiteral("/sbin/pppd")};
    };

    NetLinkState() = default;
    explicit NetLinkState(Sources sources) : m_sources(std::move(sources)) {}

    const Sources &sources() const { return m_sources; }
    // Whether the system is connected; the flags go to flags when given.
    bool connectedState(quint32 *flags) const;

private:
    Sources m_sources;
};
