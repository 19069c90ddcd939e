#pragma once

#include <QString>

#include <memory>
#include <optional>

// Named secrets of the logged-in user, kept where no one else can read them.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // The secret, an empty text when none is stored, or nothing when the store cannot be read
    // or the secret cannot be unprotected (error tells why).
    virtual std::optional<QString> lookup(const QString &name, QString *error = nullptr) = 0;
    // An empty secret removes the entry.
    virtual bool store(const QString &name, const QString &secret, QString *error = nullptr) = 0;
    // Where the secrets go, for messages; never a secret.
    virtual QString describe() const = 0;
};

// The desktop's secret service when one is running on the session bus, otherwise the encrypted
// file fallbackFile whose key lives in keyFile. scope keeps apart the secrets of different
// callers in the shared service.
std::unique_ptr<SecretStore> OpenSecretStore(const QString &scope, const QString &fallbackFile,
                                             const QString &keyFile);
