#pragma once

#include <QString>

// The provider's FTP server as its setting names it: "host" or "host:port".
struct FtpServerAddress
{
    static constexpr int kDefaultPort = 21;

    QString host;
    int port = kDefaultPort;
    QString error; // the "Fout : ..." line when the value is unusable

    static FtpServerAddress Parse(const QString &value);
};
