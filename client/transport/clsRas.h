#pragma once

#include "client/base/ClientError.h"
#include "client/base/modIsNetConnect.h"
#include "client/transport/RasState.h"
#include "platform/dialup/DialupConfig.h"
#include "platform/secret/SecretStore.h"

#include <QString>

#include <memory>

class DialupService;
class Registry;
class RasPrompts;
class clsRasConnection;
class clsRasConnections;
class clsRasError;
class clsRasPhoneEntries;
class clsRasPhoneEntry;
class modMain;
class modRasSubClass;

// What the dial-up engine runs on: where the phonebook and the links are and the commands that
// dial and hang up, how dial-up networking is told to be installed, where passwords are kept,
// and who asks the user.
struct RasPlatform
{
    DialupConfig Dialup;
    modIsNetConnect Net;
    std::unique_ptr<SecretStore> Passwords;
    RasPrompts *Prompts = nullptr;
};

// The dial-up engine: tells whether dial-up networking is there, owns the phonebook and the
// connection list, and dials an entry, asking for its password when none is stored. Created
// once for the run. Destroying it hangs nothing up: whether a line is given up is decided by
// the settings where the session ends.
class clsRas
{
public:
    // The installation's dial-up settings, below the client's installation key in the
    // registry; what is missing or unusable keeps its default.
    static DialupConfig ConfigFromRegistry(const Registry &registry);
    // The user's own store for the passwords of the dial-up entries.
    static std::unique_ptr<SecretStore> OpenPasswordStore();

    clsRas(modMain &main, RasPlatform platform);
    ~clsRas();
    clsRas(const clsRas &) = delete;
    clsRas &operator=(const clsRas &) = delete;

    bool RasInstalled() const { return m_installed; }
    clsRasError *RASError() const { return m_error.get(); }
    // Nothing when dial-up networking is not installed, or for an index outside the list.
    std::shared_ptr<clsRasConnection> Connection(qint32 index);
    clsRasConnections *Connections() const;
    std::shared_ptr<clsRasPhoneEntry> PhoneEntry(qint32 index);
    clsRasPhoneEntries *PhoneEntries() const;
    // Dials the entry at the index; the connection's handle, 0 when no dial started.
    quint32 PhoneEntryDial(qint32 index, bool asynchronous);

    // The window hook through which the session sees the progress of its dial.
    modRasSubClass &DialEvents() { return *m_hook; }

    RasState &State() { return m_state; }
    modMain &Main() const { return m_main; }
    RasPrompts &Prompts() const { return *m_prompts; }
    // Who asks the user; nullptr when nobody does.
    RasPrompts *PromptsIfAny() const { return m_prompts; }
    // Only while dial-up networking is installed.
    DialupService *Service() const { return m_service.get(); }

    // Notes a failed call: its number and the system's text become the last error.
    void Record(qint32 result);
    // Notes a failure with a text of its own.
    void Record(qint32 result, const QString &text);
    // Reports an unexpected failure of a procedure; the caller then ends with what it has.
    void Report(const QString &source, const ClientError &error) const;

private:
    qint32 fcnLoadAndCheckRAS();
    qint32 fcnUnloadRAS();

    modMain &m_main;
    RasPlatform m_platform;
    RasPrompts *m_prompts;
    RasState m_state;
    bool m_installed = false;
    std::unique_ptr<DialupService> m_service;
    std::unique_ptr<clsRasError> m_error;
    std::unique_ptr<clsRasPhoneEntries> m_entries;
    std::unique_ptr<clsRasConnections> m_connections;
    std::unique_ptr<modRasSubClass> m_hook;
};
