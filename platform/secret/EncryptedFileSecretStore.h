#pragma once

#include "platform/secret/SecretStore.h"

#include <QByteArray>
#include <QMap>

// Secrets in one file, encrypted with AES-256-GCM under a random key kept in a second file;
// both are readable by their owner only. Keeping the key elsewhere means that a copy of the
// secrets' folder alone reveals nothing.
class EncryptedFileSecretStore : public SecretStore
{
public:
    EncryptedFileSecretStore(QString file, QString keyFile);

    std::optional<QString> lookup(const QString &name, QString *error = nullptr) override;
    bool store(const QString &name, const QString &secret, QString *error = nullptr) override;
    QString describe() const override { return m_file; }

private:
    std::optional<QMap<QString, QString>> readAll(QString *error) const;
    std::optional<QByteArray> key(bool create, QString *error) const;

    QString m_file;
    QString m_keyFile;
};
