#pragma once

#include "platform/secret/SecretStore.h"

// Secrets in the desktop's secret service (the login keyring), through libsecret.
class LibSecretStore : public SecretStore
{
public:
    explicit LibSecretStore(QString scope);

    // True when a secret service owns its name on the session bus. Never starts one and never
    // starts a bus.
    static bool serviceRunning();

    std::optional<QString> lookup(const QString &name, QString *error = nullptr) override;
    bool store(const QString &name, const QString &secret, QString *error = nullptr) override;
    QString describe() const override;

private:
    QString m_scope;
};
