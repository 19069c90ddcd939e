/*
 * Holds the rules of the settings dialog as functions without a window, so that they work on plain
 * values. Settings become list entries and texts for display, and TakeOver writes the controls
 * back to the settings. The time-out goes through the same check on the way back as while it is
 * typed.
 */
#include "client/windows/SetupChoices.h"

#include "client/base/ClientSettings.h"
#include "client/base/ClientText.h"
#include "platform/text/Characters.h"
#include "platform/text/Cp1252.h"

#include <cmath>

QString SetupChoices::EntryText(int entry, const Connection &connection)
{
    switch (entry) {
    case ViaLan:
        return QStringLiteral("Via LAN (Local Area Network)");
    case ViaModem:
        return connection.RasInstalled ? QStringLiteral("Via Modem")
                                       : QStringLiteral("Via Modem (zonder Ras)");
    case Detect: {
        const QString text = QStringLiteral("Automatisch detecteren");
        // LAN is tested first, so it is the one named when both are reported.
        if (connection.ViaLan)
            return text + QStringLiteral(" (LAN)");
        if (connection.ViaModem)
            return text + QStringLiteral(" (Modem)");
        return text;
    }
    default:
        return QString();
    }
}

int SetupChoices::EntryOf(qint32 connectionType)
{
    // The numbers differ from the list order: -1 is entry 2 (Detect), and ConnectionTypeOf turns 2
    // back into -1. Both switches have to change together.
    switch (connectionType) {
    case -1:
        return Detect;
    case 0:
        return ViaLan;
    case 1:
        return ViaModem;
    default:
        return -1;
    }
}

std::optional<qint32> SetupChoices::ConnectionTypeOf(int entry)
{
    switch (entry) {
    case ViaLan:
        return 0;
    case ViaModem:
        return 1;
    case Detect:
        return -1;
    default:
        return std::nullopt;
    }
}

bool SetupChoices::HangUpVisible(int entry, const Connection &connection)
{
    // With automatic detection the choice depends on a modem connection being up now; with the
    // modem chosen outright it does not.
    return entry == ViaModem || (entry == Detect && connection.ViaModem);
}

QString SetupChoices::TimeOutWarning()
{
    return QStringLiteral("De ingevoerde waarde is onjuist.\n\n"
                          "Waarde moet tussen 10 en 200 liggen.");
}

SetupChoices::TimeOutCheck SetupChoices::CheckTimeOut(const QString &text)
{
    // Cut before the range is tested: with a highest value of 200, 200.9 counts as 200 and passes,
    // while 201 gives "200" and a warning.
    const double whole = std::trunc(clienttext::LeadingNumber(text));
    if (whole > HighestTimeOut)
        return {QString::number(HighestTimeOut), true};
    // Also what no number at all gives.
    if (!(whole >= LowestTimeOut))
        return {QString::number(LowestTimeOut), true};
    // Both bounds have been tested by now, so the value fits an int.
    return {QString::number(static_cast<int>(whole)), false};
}

QString SetupChoices::UserNameRefusal(const QString &userName)
{
    // The log-in goes out in Windows-1252; the session turns the first "@" into a ".".
    const QString character = characters::firstNot(
        userName, [](QStringView c) { return cp1252::canEncode(c.toString()); });
    // Empty means that no character was found that Windows-1252 lacks.
    if (character.isEmpty())
        return QString();
    return QStringLiteral("De gebruikersnaam bevat het teken '") + character +
           QStringLiteral("', dat niet naar de KDX Server verzonden kan worden.\n\n"
                          "Vul de gebruikersnaam in zoals u die van KDX heeft gekregen.");
}

void SetupChoices::TakeOver(ClientSettings &settings, const Controls &controls)
{
    // With no entry chosen (-1) the stored connection type stays as it was.
    if (const auto type = ConnectionTypeOf(controls.Entry))
        settings.ConnectionType = *type;
    if (controls.RasAutoDisconnect) {
        settings.RasAutoDisconnect = true;
        // Set along with automatic hang-up; switching that off leaves this setting unchanged.
        settings.RasNoCheckDisconnect = true;
    } else {
        settings.RasAutoDisconnect = false;
    }
    settings.Password = controls.Password;
    settings.Username = controls.Username;
    // Checked again here, so that even text that skipped the check is stored within the range;
    // text already checked gives the same number.
    settings.TimeOut = static_cast<qint16>(CheckTimeOut(controls.TimeOut).Text.toInt());
    settings.Passive = controls.Passive;
    settings.CommInSystray = controls.CommInSystray;
}

std::vector<std::pair<QString, QString>> SetupChoices::Locations(const ClientSettings &settings)
{
    std::vector<std::pair<QString, QString>> rows;
    for (const DefaultPathRow &row : settings.DefaultPath) {
        // Rows without an owner are left out, so a position in the result need not match the row
        // number in the settings.
        if (!row.Owner.isEmpty())
            rows.emplace_back(row.Owner, row.Folder);
    }
    return rows;
}
