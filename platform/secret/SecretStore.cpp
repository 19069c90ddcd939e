/*
 * Chooses the store when called: the desktop service if its name has an owner at that moment,
 * otherwise the encrypted file.
 */
#include "platform/secret/SecretStore.h"

#include "platform/secret/EncryptedFileSecretStore.h"
#include "platform/secret/LibSecretStore.h"

std::unique_ptr<SecretStore> OpenSecretStore(const QString &scope, const QString &fallbackFile,
                                             const QString &keyFile)
{
    if (LibSecretStore::serviceRunning())
        return std::make_unique<LibSecretStore>(scope);
    return std::make_unique<EncryptedFileSecretStore>(fallbackFile, keyFile);
}
