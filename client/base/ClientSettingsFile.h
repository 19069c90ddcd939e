#pragma once

#include "platform/registry/Registry.h"

#include <QString>

#include <optional>

class clsEncrypt;
class clsHPX_RegistryINI;
class modMain;

// Moves the client's settings between "kdxclient.ini" beside the program and ClientSettings.
// Keys the client does not know stay in the file as they are; the file is its owner's only.
class ClientSettingsFile
{
public:
    // The installation's own settings: the cipher and the defaults an installation may set.
    static constexpr const char *InstallationKey = "Software\\Corvell\\KDXClient";
    static QString DefaultUrl() { return QStringLiteral("kdxserver.example"); }
    static QString DefaultConnection() { return QStringLiteral("KDX Inbellen"); }

    explicit ClientSettingsFile(modMain &main, QString registryPath = Registry::defaultPath());

    QString Path() const;
    // Fills the settings from the file; a missing or empty key gives its default, a value that
    // does not convert leaves its field as it was.
    void ReadIniFile();
    // Writes the settings back, the password enciphered.
    void WriteIniFile();

    // Whether the file can hold the password: every character is one the installation's
    // cipher knows.
    bool CanStorePassword(const QString &password) const;
    // Why a typed password cannot be stored.
    static QString UnstorablePasswordText();
    // The text shown when a password cannot be stored.
    static QString RefusedPasswordText();

private:
    // The installation's settings, read together for one reading or writing; the defaults where
    // it sets none.
    struct Installed
    {
        QString alphabet;
        QString key;
        QString url;
        QString connection;
    };
    Installed Installation() const;
    std::optional<clsEncrypt> Cipher(const QString &procedure, const Installed &installed);
    void ReadRows(clsHPX_RegistryINI &store);

    modMain &m_main;
    Registry m_registry;
};
