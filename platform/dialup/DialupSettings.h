#pragma once

#include "platform/dialup/DialupConfig.h"

#include <QString>

#include <memory>

class Registry;
class SecretStore;

namespace dialup {

// The machine's dial-up settings, read from the values below key in the registry's
// HKEY_LOCAL_MACHINE ("PeersFolder", "DialCommand", "HangUpCommand", "DialTimeOut"); what is
// missing or unusable keeps its default. Every program that dials reads the same ones.
DialupConfig ConfigFromRegistry(const Registry &registry, const QString &key);

// The user's store of the dial-up entries' passwords, shared by the programs that dial.
std::unique_ptr<SecretStore> OpenPasswordStore();

} // namespace dialup
