/*
 * Builds the dial-up configuration from registry values laid over the defaults, and opens the
 * password store. A value that is absent, blank or out of range leaves its default in place, so
 * the result can be used as it is.
 */
#include "platform/dialup/DialupSettings.h"

#include "platform/registry/Registry.h"
#include "platform/secret/SecretStore.h"

#include <QProcess>
#include <QStandardPaths>

namespace dialup {

DialupConfig ConfigFromRegistry(const Registry &registry, const QString &key)
{
    DialupConfig config;
    const auto text = [&](const char *name) {
        return registry.readString(Registry::Root::LocalMachine, key, QLatin1String(name))
            .value_or(QString())
            .trimmed();
    };
    if (const QString folder = text("PeersFolder"); !folder.isEmpty())
        config.peersFolder = folder;
    // Split as a command line is, without a shell: nothing in it is expanded.
    if (const QStringList words = QProcess::splitCommand(text("DialCommand")); !words.isEmpty())
        config.dialCommand = words;
    if (const QStringList words = QProcess::splitCommand(text("HangUpCommand")); !words.isEmpty())
        config.hangUpCommand = words;
    // The time-out counts in seconds and may be a number or a text; the text is read only when
    // there is no number. 90 gives 90000 ms, while 0 or 4000 keeps the default. The limit of 3600
    // also keeps the product within an int.
    const auto seconds =
        registry.readDword(Registry::Root::LocalMachine, key, QStringLiteral("DialTimeOut"));
    bool ok = false;
    const quint32 value = seconds ? *seconds : text("DialTimeOut").toUInt(&ok);
    if ((seconds || ok) && value > 0 && value <= 3600)
        config.dialTimeOutMs = static_cast<int>(value) * 1000;
    return config;
}

std::unique_ptr<SecretStore> OpenPasswordStore()
{
    // These are the generic folders, which do not depend on the application's name, so different
    // programs run by one user reach the same store.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return OpenSecretStore(QStringLiteral("KDXClient dial-up"),
                           data + QStringLiteral("/tarvola/kdxclient-dialup.pwd"),
                           config + QStringLiteral("/tarvola/kdxclient-dialup.key"));
}

} // namespace dialup
