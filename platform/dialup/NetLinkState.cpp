/*
 * Works out from the kernel's routing table and interface files whether a default route is usable
 * and over what kind of link. A route counts only if it is marked up and its interface passes the
 * checks as well.
 */
#include "platform/dialup/NetLinkState.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kPppType = 512; // ARPHRD_PPP
constexpr quint32 kInterfaceUp = 0x1;
constexpr quint32 kRouteUp = 0x1;

// Gives an empty result when the file cannot be opened, which the callers' parsing then treats as
// no usable value. Trimming removes the line break that ends these files.
QByteArray readSmall(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(64 * 1024).trimmed() : QByteArray();
}

} // namespace

bool NetLinkState::connectedState(quint32 *flags) const
{
    quint32 found = 0;
    for (const QString &tool : m_sources.DialTools) {
        if (QFileInfo(tool).isExecutable())
            found |= RasInstalled;
    }
    bool online = false;
    const QList<QByteArray> rows = readSmall(m_sources.RouteTable).split('\n');
    for (qsizetype i = 1; i < rows.size(); ++i) { // the first row names the columns
        const QList<QByteArray> fields = rows[i].simplified().split(' ');
        // Column 1 is the destination, all zeros for a default route; column 3 holds the flags in
        // hexadecimal, so 0003 has the up bit set.
        if (fields.size() < 4 || fields[1] != "00000000")
            continue;
        bool ok = false;
        if (!(fields[3].toUInt(&ok, 16) & kRouteUp) || !ok)
            continue;
        const QString device =
            m_sources.InterfaceFolder + QLatin1Char('/') + QString::fromLatin1(fields[0]);
        const quint32 interfaceFlags = readSmall(device + QStringLiteral("/flags")).toUInt(&ok, 16);
        const QByteArray state = readSmall(device + QStringLiteral("/operstate"));
        // Only these four states rule an interface out. Others pass, such as "unknown", which
        // drivers that do not track the state report.
        if (!ok || !(interfaceFlags & kInterfaceUp) || state == "down" ||
            state == "lowerlayerdown" || state == "notpresent" || state == "dormant")
            continue;
        online = true;
        // Flags add up over the routes: one ppp and one other route with pppd installed give 1 + 2
        // + 16 = 19.
        found |=
            readSmall(device + QStringLiteral("/type")).toInt() == kPppType ? ViaModem : ViaLan;
    }
    if (flags)
        *flags = found;
    return online;
}
