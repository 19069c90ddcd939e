#pragma once

#include "client/base/ClientSettings.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

// What the settings dialog shows and takes over, apart from its window: the entries of the
// connection list, when the hang-up choice is offered, the check of the time-out box and the
// settings that OK takes from the controls.
class SetupChoices
{
public:
    // The entries of the connection list, in their order.
    enum Entry : int { ViaLan = 0, ViaModem = 1, Detect = 2 };
    static constexpr int EntryCount = 3;

    // The connection as the system reports it at this moment.
    struct Connection
    {
        bool RasInstalled = false;
        bool ViaLan = false;
        bool ViaModem = false;
    };

    static QString EntryText(int entry, const Connection &connection);
    // The entry that stands for the setting; -1 for a value no entry stands for.
    static int EntryOf(qint32 connectionType);
    // The setting an entry stands for; nothing when no entry is chosen.
    static std::optional<qint32> ConnectionTypeOf(int entry);
    // Whether "Verbinding automatisch verbreken" is offered with the entry chosen.
    static bool HangUpVisible(int entry, const Connection &connection);

    static constexpr int LowestTimeOut = ClientSettings::LowestTimeOut;
    static constexpr int HighestTimeOut = ClientSettings::HighestTimeOut;
    static QString TimeOutWarning();
    struct TimeOutCheck
    {
        QString Text;        // what the box is to show
        bool Warned = false; // the entry was out of range
    };
    // The leading number of the text, cut to a whole number and held within the range.
    static TimeOutCheck CheckTimeOut(const QString &text);

    // Why the server cannot be sent the user name as typed; empty when it can.
    static QString UserNameRefusal(const QString &userName);

    // What the controls hold when OK is pressed.
    struct Controls
    {
        int Entry = -1;
        QString Username;
        QString Password;
        bool RasAutoDisconnect = false;
        QString TimeOut; // already checked
        bool Passive = false;
        bool CommInSystray = false;
    };
    static void TakeOver(ClientSettings &settings, const Controls &controls);

    // The owner rows the file-locations dialog lists: owner and folder of every row with an
    // owner, in row order.
    static std::vector<std::pair<QString, QString>> Locations(const ClientSettings &settings);
};
