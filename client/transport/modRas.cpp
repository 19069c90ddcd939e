/*
 * Reports the progress of a dial-up connection and closes it. ShowRasDialState takes a state and
 * an error code, logs the start and end of a connection, shows the state in the dial window and
 * updates the flags in the engine's RasState. With an error it also hangs up through
 * HangUpRasConnection and shows the text from GetRasErrorText. Both methods work on the same
 * RasState, in which a connection handle of 0 means that there is nothing to close.
 */
#include "client/transport/modRas.h"

#include "client/base/MessageBoxes.h"
#include "client/base/modMain.h"
#include "client/transport/RasDialWindow.h"
#include "client/transport/clsRas.h"
#include "platform/dialup/DialupError.h"
#include "platform/dialup/DialupService.h"

// The entry name is used only while dialling, state 2: for an entry "Thuis" the text is "Bezig met
// kiezen Thuis...". Several states share a text, so the text cannot be traced back to one state.
QString modRas::DialStateText(qint32 state, const QString &entryName)
{
    switch (state) {
    case 0:
        return QStringLiteral("Bezig met openen poort...");
    case 1:
        return QStringLiteral("Poort succesvol geopend");
    case 2:
        return QStringLiteral("Bezig met kiezen ") + entryName + QStringLiteral("...");
    case 3:
        return QStringLiteral("Verbonden met computer op afstand...");
    case 4:
        return QStringLiteral("Alle apparaten verbonden");
    case 5:
        return QStringLiteral("Bezig met aanmelden op netwerk...");
    case 6:
    case 10:
    case 14:
        return QStringLiteral("Controleren van gebruikersnaam en wachtwoord...");
    case 7:
        return QStringLiteral("Opnieuw aanmelden...");
    case 8:
        return QStringLiteral("Aanmelden Callback");
    case 9:
        return QStringLiteral("Wijzig wachtwoord");
    case 11:
        return QStringLiteral("Aanmelden lijn snelheid");
    case 12:
        return QStringLiteral("Aanmelden verifieren");
    case 13:
    case 0x1001:
        return QStringLiteral("Opnieuw aanmelden");
    case 15:
        return QStringLiteral("Gereed maken voor Callback");
    case 16:
        return QStringLiteral("Wacht op modem reset");
    case 17:
        return QStringLiteral("Wachten op Callback");
    case 18:
        return QStringLiteral("Netwerk geconfigureerd");
    case 19:
        return QStringLiteral("Bezig met openen poort");
    case 20:
        return QStringLiteral("Callback afgerond");
    case 21:
        return QStringLiteral("Inloggen op netwerk");
    case 22:
        return QStringLiteral("Multilink connectie geopend");
    case 23:
        return QStringLiteral("Multilink connectie gesloten");
    case 0x1000:
        return QStringLiteral("Interactief");
    case 0x1002:
        return QStringLiteral("Callback ingesteld door beller");
    case 0x1003:
        return QStringLiteral("Wachtwoord is verlopen");
    case dialup::Connected:
        return QStringLiteral("Verbonden");
    case dialup::Disconnected:
        return QStringLiteral("Verbinding verbroken");
    default:
        return QStringLiteral("(onbekende status)");
    }
}

// The status and the flags are handled before the error is looked at, so a call that carries both
// a state and an error still shows the state first.
void modRas::ShowRasDialState(RasDialWindow &window, qint32 state, qint32 error)
{
    modMain &main = m_engine.Main();
    RasState &ras = m_engine.State();
    const QString entry = main.Settings().KDXConnection;
    const QString text = DialStateText(state, entry);
    if (state == dialup::Connected)
        main.LogMsg(QStringLiteral("RAS: Inbel verbinding ") + entry + QStringLiteral(" verbonden"),
                    modMain::Information);
    else if (state == dialup::Disconnected)
        main.LogMsg(QStringLiteral("RAS: Inbel verbinding ") + entry + QStringLiteral(" verbroken"),
                    modMain::Information);
    window.ShowDialStatus(text);
    // Only the two final states change the flags; the steps in between leave them as they were, so
    // dialling stays marked as busy until the connection is made or lost.
    if (state == dialup::Disconnected) {
        ras.RasDialling = false;
        ras.RasHungUp = true;
    } else if (state == dialup::Connected) {
        ras.RasDialling = false;
        ras.RasHungUp = false;
    }
    // Once the window is aborting its session, an error is dropped here: no hang-up, log line or
    // message follows from this method, though the flags above are already updated.
    if (error == 0 || window.AbortSession())
        return;
    // The step timer is off while the connection is closed and the error is reported, and is
    // switched on again as the last step. A return added in between would leave it off.
    window.SetStepTimerEnabled(false);
    const QString errorText = GetRasErrorText(error);
    // Also clears RasDialling and the handle, which matters when the error arrives in an
    // intermediate state that left the flags alone.
    HangUpRasConnection();
    main.LogMsg(QStringLiteral("RAS: Fout tijdens inbellen met ") + entry + QStringLiteral(" #") +
                    QString::number(error) + QLatin1Char(' ') + errorText,
                modMain::Error);
    // Error 676, for example, shows as "676: De telefoon lijn is bezet."
    main.ShowMsg(QString::number(error) + QStringLiteral(": ") + errorText, MessageBoxes::Critical,
                 QStringLiteral("Fout tijdens inbellen"));
    window.SetStepTimerEnabled(true);
}

// Gives the common dialling errors and code 5 a text that tells the user what to check, and leaves
// other codes to the platform.
QString modRas::GetRasErrorText(qint32 error) const
{
    switch (error) {
    case 676:
        return QStringLiteral("De telefoon lijn is bezet.");
    case 677:
        return QStringLiteral(
            "De oproep is beantwoord door een persoon in plaats van door een modem.");
    case 678:
        return QStringLiteral("De oproep wordt niet beantwoord.");
    case 679:
        return QStringLiteral(
            "Er is geen signaal. Controleer of het modem is aangesloten op een telefoon lijn.");
    case 680:
        return QStringLiteral(
            "Er is geen kiestoon. Controleer of het modem is aangesloten op een telefoon lijn.");
    case 692:
        return QStringLiteral(
            "Geen toegang tot het modem. Controleer of het modem is ingeschakeld.");
    case 5:
        return QStringLiteral("Geen toegang tot internet. Controleer uw gebruikersnaam en "
                              "wachtwoord voor deze inbel verbinding.");
    default:
        // The platform's own text, for its dial-up errors and its system errors alike.
        return dialup::errorText(error);
    }
}

// Returns true when there was no connection to close, and false when the service is absent or
// reports an error. The handle is forgotten in either case, so a second call does not try again
// and returns true.
bool modRas::HangUpRasConnection()
{
    modMain &main = m_engine.Main();
    RasState &ras = m_engine.State();
    bool hungUp = true;
    if (ras.RasConnHandle != 0) {
        const QString entry = main.Settings().KDXConnection;
        main.LogMsg(QStringLiteral("RAS: Inbel verbinding ") + entry + QStringLiteral(" sluiten"),
                    modMain::Information);
        DialupService *service = m_engine.Service();
        // The service pointer is tested first, so hangUp is not called on null; the missing
        // service then counts as a failed hang-up.
        hungUp = service && service->hangUp(ras.RasConnHandle) == dialup::NoError;
        main.LogMsg(QStringLiteral("RAS: Inbel verbinding ") + entry + QStringLiteral(" gesloten"),
                    modMain::Information);
    }
    // Done outside the check on the handle, so an attempt that has no handle yet is also marked as
    // no longer dialling.
    ras.RasDialling = false;
    ras.RasConnHandle = 0;
    return hungUp;
}
