#pragma once

#include <QString>
#include <QStringList>

// The state of the internet connection, from Linux's routing table and interfaces: online when
// a default route runs over an interface that is up; through a modem when that interface is a
// point-to-point (ppp) link, through the local network otherwise; dial-up is installed when the
// ppp daemon is.
class modIsNetConnect
{
public:
    // The connection flags as the platform numbers them.
    enum Flag : quint32 { ViaModem = 1, ViaLan = 2, RasInstalled = 16 };

    struct Sources
    {
        QString RouteTable = QStringLiteral("/proc/net/route");
        QString InterfaceFolder = QStringLiteral("/sys/class/net");
        QStringList DialTools = {QStringLiteral("/usr/sbin/pppd"), QStringLiteral("/sbin/pppd")};
    };

    modIsNetConnect() = default;
    explicit modIsNetConnect(Sources sources) : m_sources(std::move(sources)) {}

    // Each query looks afresh.
    bool NetOnline() const { return ConnectedState(nullptr); }
    bool NetViaLan() const { return flags() & ViaLan; }
    bool NetViaModem() const { return flags() & ViaModem; }
    bool NetRasInstalled() const { return flags() & RasInstalled; }

    // Whether the system is connected; the flags go to flags when given.
    bool ConnectedState(quint32 *flags) const;

private:
    quint32 flags() const
    {
        quint32 f = 0;
        ConnectedState(&f);
        return f;
    }

    Sources m_sources;
};
