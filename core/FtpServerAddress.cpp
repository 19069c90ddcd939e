/*
 * Splits the FTP server setting into host and port and checks both, reporting an unusable value
 * through the error text instead of throwing. The host is filled in last, so it stays empty
 * whenever error is set.
 */
#include "core/FtpServerAddress.h"

#include <algorithm>

FtpServerAddress FtpServerAddress::Parse(const QString &value)
{
    FtpServerAddress address;
    const QString text = value.trimmed();
    if (text.isEmpty()) {
        address.error = QStringLiteral("Fout : FTP-server niet ingesteld");
        return address;
    }
    const QString bad = QStringLiteral("Fout : ongeldige FTP-server: ") + value;
    QString host = text;
    // Everything after the last colon must be a port: "host:2121" gives 2121, while "host:" is
    // refused.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon >= 0) {
        host = text.left(colon);
        const QString portText = text.mid(colon + 1);
        bool ok = false;
        const int port = portText.toInt(&ok);
        // The digit check is needed beside toInt, which would also accept a sign, as in "+21".
        if (!ok || portText.isEmpty() ||
            !std::all_of(portText.begin(), portText.end(), [](QChar c) { return c.isDigit(); }) ||
            port < 1 || port > 65535) {
            address.error = bad;
            return address;
        }
        address.port = port;
    }
    const bool hostOk = !host.isEmpty() && std::all_of(host.begin(), host.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'.' || c == u'-';
    });
    if (!hostOk) {
        address.error = bad;
        return address;
    }
    address.host = host;
    return address;
}
