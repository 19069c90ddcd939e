/*
 * Checks whether dial-up networking can be used and, if so, builds and owns the service, the error
 * object and the two lists that work on it. The lists and their items come back here for the
 * service, the shared state and the recording of failures, so this object must outlive them. A
 * dial takes its values from a phone entry and goes out through the connection list.
 */
#include "client/transport/clsRas.h"

#include "client/base/ClientError.h"
#include "client/base/ClientSettingsFile.h"
#include "client/base/clsHPX_OperatingSystem.h"
#include "client/base/modMain.h"
#include "client/transport/RasPrompts.h"
#include "client/transport/clsRasConnection.h"
#include "client/transport/clsRasConnections.h"
#include "client/transport/clsRasError.h"
#include "client/transport/clsRasPhoneEntries.h"
#include "client/transport/clsRasPhoneEntry.h"
#include "client/transport/modRasSubClass.h"
#include "platform/dialup/DialupService.h"
#include "platform/dialup/DialupSettings.h"
#include "platform/registry/Registry.h"
#include "platform/secret/SecretStore.h"

namespace {

constexpr qint32 kNotInstalled = 53;

QString dialupKey()
{
    return QLatin1String(ClientSettingsFile::InstallationKey) + QStringLiteral("\\Dialup");
}

} // namespace

DialupConfig clsRas::ConfigFromRegistry(const Registry &registry)
{
    return dialup::ConfigFromRegistry(registry, dialupKey());
}

std::unique_ptr<SecretStore> clsRas::OpenPasswordStore()
{
    return dialup::OpenPasswordStore();
}

// The error object comes before the lists, because they read their contents while being built and
// may record a failure whose text it supplies. Without an installation all three stay null, but
// the hook is still made.
clsRas::clsRas(modMain &main, RasPlatform platform)
    : m_main(main), m_platform(std::move(platform)), m_prompts(m_platform.Prompts)
{
    m_state.WindowsVersion = clsHPX_OperatingSystem().OS();
    m_installed = fcnLoadAndCheckRAS() == 0;
    if (m_installed) {
        m_error = std::make_unique<clsRasError>(m_state);
        m_entries = std::make_unique<clsRasPhoneEntries>(*this);
        m_connections = std::make_unique<clsRasConnections>(*this);
    }
    m_hook = std::make_unique<modRasSubClass>(*this);
}

// The service goes last, after the objects that call it.
clsRas::~clsRas()
{
    m_hook.reset();
    m_connections.reset();
    m_entries.reset();
    m_error.reset();
    fcnUnloadRAS();
}

qint32 clsRas::fcnLoadAndCheckRAS()
{
    if (!m_platform.Net.NetRasInstalled())
        return kNotInstalled;
    // The service gets a bare pointer to the password store; m_platform keeps owning it and has to
    // outlive the service.
    m_service = std::make_unique<DialupService>(m_platform.Dialup, m_platform.Passwords.get());
    if (const int failure = m_service->available()) {
        m_service.reset();
        return failure;
    }
    return 0;
}

qint32 clsRas::fcnUnloadRAS()
{
    if (!m_service)
        return kNotInstalled;
    m_service.reset();
    return 0;
}

std::shared_ptr<clsRasConnection> clsRas::Connection(qint32 index)
{
    return m_connections ? m_connections->Item(index) : nullptr;
}

clsRasConnections *clsRas::Connections() const
{
    return m_connections.get();
}

std::shared_ptr<clsRasPhoneEntry> clsRas::PhoneEntry(qint32 index)
{
    return m_entries ? m_entries->Item(index) : nullptr;
}

clsRasPhoneEntries *clsRas::PhoneEntries() const
{
    return m_entries.get();
}

quint32 clsRas::PhoneEntryDial(qint32 index, bool asynchronous)
{
    if (!m_installed)
        return 0;
    const std::shared_ptr<clsRasPhoneEntry> entry = PhoneEntry(index);
    if (!entry)
        return 0;
    QString password = entry->Password();
    std::optional<bool> save; // set when the user was asked
    if (password.isEmpty() && m_prompts) {
        const RasPrompts::PasswordAnswer answer = m_prompts->AskPassword();
        password = answer.Password;
        save = answer.Save;
    }
    // Still empty when nobody could be asked or the answer was empty; no dial is started then.
    if (password.isEmpty())
        return 0;
    const quint32 handle =
        m_connections->Add(entry->EntryName(), entry->PhoneNumber(), entry->CallbackNumber(),
                           entry->UserName(), password, entry->Domain(), asynchronous);
    // Without a question nothing is written. After one, the entry gets the password or, when it is
    // not to be saved, an empty one.
    if (save)
        entry->SetPassword(*save ? password : QString());
    return handle;
}

void clsRas::Record(qint32 result)
{
    // The number goes in first: fcnRASErrorString() without an argument looks up the text for the
    // number in the state.
    m_state.RasErrorNumber = result;
    m_state.RasErrorText = m_error ? m_error->fcnRASErrorString() : QString();
}

void clsRas::Record(qint32 result, const QString &text)
{
    m_state.RasErrorNumber = result;
    m_state.RasErrorText = text;
}

void clsRas::Report(const QString &source, const ClientError &error) const
{
    m_main.ReportError(source, error);
}
