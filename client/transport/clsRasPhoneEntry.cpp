/*
 * Mirrors one phonebook entry in memory and writes changes back through the service's phonebook.
 * The list fills it by InitEntry; after that, a changed dial parameter is stored in the member
 * first and then written, and a refused write reads the stored values back. Failures go through
 * Failed() to the engine's last error.
 */
#include "client/transport/clsRasPhoneEntry.h"

#include "client/transport/RasPrompts.h"
#include "client/transport/clsRas.h"
#include "platform/dialup/DialupError.h"
#include "platform/dialup/DialupService.h"

namespace {

// Treats the "Not Available" placeholder like an empty text, so that it is not taken for a real
// value.
bool isNone(const QString &value)
{
    return value.isEmpty() || value == clsRasPhoneEntry::NotAvailable();
}

} // namespace

QString clsRasPhoneEntry::NameRefusedText(qint32 result, const QString &name)
{
    switch (result) {
    case dialup::InvalidName:
        return QStringLiteral("De naam ") + name + QStringLiteral(" is ongeldig.");
    case dialup::AlreadyExists:
        return QStringLiteral("De naam ") + name + QStringLiteral(" is al aanwezig.");
    default:
        return QString();
    }
}

// The name must be in place before the read, which looks the parameters up by it.
void clsRasPhoneEntry::InitEntry(const QString &name)
{
    if (!ListFilling())
        return;
    m_entryName = name;
    fcnRasGetEntryDialParams();
}

void clsRasPhoneEntry::SetIndex(qint16 index)
{
    if (ListFilling())
        m_index = index;
}

bool clsRasPhoneEntry::EditEntry(QWidget *owner)
{
    PeerPhonebook &book = m_engine.Service()->phonebook();
    QByteArray options;
    if (const qint32 failure = book.readOptions(m_entryName, &options)) {
        Failed(failure);
        return false;
    }
    const std::optional<QByteArray> edited =
        m_engine.Prompts().EditEntry(owner, m_entryName, options);
    if (!edited)
        return false;
    if (const qint32 failure = book.writeOptions(m_entryName, *edited)) {
        Failed(failure);
        return false;
    }
    // The options may hold another user name now.
    fcnRasGetEntryDialParams();
    return true;
}

// The member takes the new name only after the phonebook has accepted it; until then the old name
// is the key to the entry.
void clsRasPhoneEntry::SetEntryName(const QString &name)
{
    PeerPhonebook &book = m_engine.Service()->phonebook();
    qint32 result = book.validateName(name, m_entryName);
    if (result == dialup::NoError)
        result = book.rename(m_entryName, name);
    if (result == dialup::NoError) {
        m_entryName = name;
        Succeeded();
        return;
    }
    // Records the system's text first; the text for a refused name then overwrites it below, with
    // the same number.
    Failed(result);
    // Refused names have texts of their own.
    if (const QString own = NameRefusedText(result, name); !own.isEmpty())
        m_engine.Record(result, own);
}

void clsRasPhoneEntry::SetPhoneNumber(const QString &value)
{
    m_phoneNumber = value;
    fcnRasSetEntryDialParams();
}

void clsRasPhoneEntry::SetCallbackNumber(const QString &value)
{
    m_callbackNumber = value;
    fcnRasSetEntryDialParams();
}

void clsRasPhoneEntry::SetUserName(const QString &value)
{
    m_userName = value;
    fcnRasSetEntryDialParams();
}

void clsRasPhoneEntry::SetPassword(const QString &value)
{
    m_password = value;
    fcnRasSetEntryDialParams();
}

void clsRasPhoneEntry::SetDomain(const QString &value)
{
    m_domain = value;
    fcnRasSetEntryDialParams();
}

qint32 clsRasPhoneEntry::fcnRasGetEntryDialParams()
{
    // Set beforehand, so that a failed read leaves no values of an earlier one behind.
    m_userName = m_phoneNumber = m_callbackNumber = m_password = m_domain = NotAvailable();
    PeerPhonebook::DialParams params;
    if (const qint32 failure = m_engine.Service()->phonebook().readDialParams(m_entryName, &params))
        return Failed(failure);
    // A ppp peer has no number, callback number or domain of its own to override.
    m_userName = params.userName;
    m_phoneNumber.clear();
    m_callbackNumber.clear();
    m_domain.clear();
    m_password = params.password;
    return Succeeded();
}

// Writes user name and password together, whichever setter called. SetPhoneNumber("123") ends in
// NotSupported before anything is written, and the read that follows empties the number again.
qint32 clsRasPhoneEntry::fcnRasSetEntryDialParams()
{
    PeerPhonebook &book = m_engine.Service()->phonebook();
    const bool noPassword = isNone(m_password);
    qint32 result = dialup::NoError;
    if (!isNone(m_phoneNumber) || !isNone(m_callbackNumber) || !isNone(m_domain))
        result = dialup::NotSupported;
    if (result == dialup::NoError)
        result = book.setUserName(m_entryName, m_userName);
    if (result == dialup::NoError)
        result = book.setPassword(m_entryName, noPassword ? QString() : m_password);
    if (result != dialup::NoError) {
        // The read comes before Failed(), because it may record a result of its own and the
        // refused write has to remain the last error.
        fcnRasGetEntryDialParams();
        return Failed(result);
    }
    // Turns a "Not Available" password into the empty one that was just written.
    if (noPassword)
        m_password.clear();
    return Succeeded();
}
