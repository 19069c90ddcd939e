#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Registry;

// The road of TRV's fetches on this account, which no dialog offers: TRV's own FTP fetch
// (CommMethod 1 in the user settings "user.ini", to the server of the registry value FtpServer)
// or the client program (any other CommMethod). TRV reads it at its start, and a running TRV
// writes the road it read back with the user settings: the road is chosen only under TRV's
// single-instance lock (AccountSetup::kTrvInstanceName).
class FetchRoad
{
public:
    enum class Road { Ftp, Client };

    struct Choice
    {
        Road road = Road::Client;
        // Empty: the registry's server stays.
        QString server;
    };
    // The choice that the words road ("ftp" or "client") and server (with "ftp" only) name;
    // nothing, with why in refusal, when they name none.
    static std::optional<Choice> Parse(const QString &road, const std::optional<QString> &server,
                                       QString *refusal);

    struct Report
    {
        // What was changed and what already held the choice, as "name = value in where".
        QStringList set;
        QStringList kept;
        // What holds but will not work as it stands, such as a made-up server.
        QStringList warnings;
        QStringList failures;
        bool ok() const { return failures.isEmpty(); }
    };

    // After AccountSetup, whose registry and user's data folder these are.
    explicit FetchRoad(Registry &registry, const QString &userDataFolder = QString());

    // Changes CommMethod's bytes alone in the user settings (the defaults when there are none),
    // every other byte as it was, and the server when one is chosen; what holds the choice
    // already is not written. A failure in reading leaves both as they were.
    Report Apply(const Choice &choice);

private:
    Registry &m_registry;
    QString m_userDataFolder;
};
