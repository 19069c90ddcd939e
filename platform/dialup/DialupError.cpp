/*
 * Maps the dial-up layer's error numbers to the Dutch messages shown for them. The switch runs
 * over a plain int, so the compiler does not point out an enumerator that has no case: a new Error
 * needs its text added here by hand.
 */
#include "platform/dialup/DialupError.h"

namespace dialup {

QString errorText(int number)
{
    switch (number) {
    case FileNotFound:
        return QStringLiteral("Het systeem kan het opgegeven bestand niet vinden.");
    // Differs from AuthenticationFailure below: DialupService gives this one when the system
    // refuses to start a command, and the other when the dial command ends with pppd's code for
    // refused credentials.
    case AccessDenied:
        return QStringLiteral("Toegang geweigerd.");
    case InvalidHandle:
        return QStringLiteral("De ingang is ongeldig.");
    case NotSupported:
        return QStringLiteral("De aanvraag wordt niet ondersteund.");
    case InvalidName:
        return QStringLiteral("De syntaxis van de bestandsnaam, mapnaam of volumenaam is onjuist.");
    case AlreadyExists:
        return QStringLiteral("Kan geen bestand maken dat al bestaat.");
    case PortAlreadyOpen:
        return QStringLiteral("De poort is al geopend.");
    case CannotOpenPhonebook:
        return QStringLiteral("Het telefoonboekbestand kan niet worden geopend.");
    case EntryNotFound:
        return QStringLiteral("De vermelding voor deze verbinding is niet gevonden in het "
                              "telefoonboek.");
    case CannotWritePhonebook:
        return QStringLiteral("Het telefoonboekbestand kan niet worden bijgewerkt.");
    case PortDisconnected:
        return QStringLiteral("De verbinding is verbroken door de computer op afstand.");
    case UserDisconnected:
        return QStringLiteral("De verbinding is verbroken door de gebruiker.");
    case RequestTimeout:
        return QStringLiteral("Er is binnen de wachttijd geen verbinding tot stand gekomen.");
    case DeviceError:
        return QStringLiteral("Het modem (of een ander apparaat) heeft een fout gemeld.");
    case AuthenticationFailure:
        return QStringLiteral("De toegang is geweigerd omdat de gebruikersnaam of het "
                              "wachtwoord ongeldig is.");
    case ProtocolNotConfigured:
        return QStringLiteral("Het protocol is niet geconfigureerd.");
    // NoError ends up here too, so an empty text does not by itself mean that the number is
    // unknown.
    default:
        return QString();
    }
}

} // namespace dialup
