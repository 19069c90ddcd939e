#pragma once

#include "client/base/ClientOutcome.h"

#include <QString>

#include <array>

// One row of the owner table: whose files go to which local folder, and whether they replace.
struct DefaultPathRow
{
    QString Owner;
    QString Folder;  // ends with "/"
    QString Replace; // "replace" in any case switches replace mode on

    bool IsEmpty() const { return Owner.isEmpty() && Folder.isEmpty() && Replace.isEmpty(); }
};

// The client's one record for the whole run: a field per key of "kdxclient.ini" and the run's
// own state. Created empty; filled by the settings file.
struct ClientSettings
{
    static constexpr int DefaultPathRows = 26;
    // The reply time-outs the settings dialog takes, in seconds; a file's value is held to them.
    static constexpr qint16 LowestTimeOut = 10;
    static constexpr qint16 HighestTimeOut = 200;

    // [Defaults]
    bool LogErrorsOnly = false;
    // [Settings]
    bool CommInSystray = false;
    QString SMTPServer;
    QString Email;
    // [Server]
    QString Url;
    QString Username;
    QString Password; // deciphered; never logged
    qint32 Port = 0;
    qint16 TimeOut = 0;
    bool Passive = false;
    // [Locations]
    QString InDir;
    QString OutDir;
    QString TaskDir;
    QString TempDir;
    std::array<DefaultPathRow, DefaultPathRows> DefaultPath;
    // [Connection]
    qint32 ConnectionType = 0; // -1 detect, 0 local network, 1 modem
    QString KDXConnection;
    bool RasAutoDisconnect = false;
    bool RasNoCheckDisconnect = false;

    // The run's state.
    QString VersionText;
    bool StartedByCommand = false;
    bool SetupWait = false;
    QString LogFileName; // chosen by the first log line of the run
    ClientOutcome Outcome; // the run's exit status
    struct HeaderCounters
    {
        qint16 Incoming = 0;
        qint16 Outgoing = 0;
    } HeaderCount;
};
