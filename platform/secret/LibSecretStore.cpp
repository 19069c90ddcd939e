// libsecret's headers use names that Qt's keywords would replace: include them first.
#include <libsecret/secret.h>

#include "platform/secret/LibSecretStore.h"

#include <QFileInfo>

#include <cstdlib>

namespace {

// The schema is static so that the returned pointer stays valid. Scope and name together identify
// an entry, and the null name ends the attribute list.
const SecretSchema *schema()
{
    static const SecretSchema passwordSchema = {"org.tarvola.Password",
                                                SECRET_SCHEMA_NONE,
                                                {{"scope", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                 {"name", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                 {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                                0,
                                                nullptr,
                                                nullptr,
                                                nullptr,
                                                nullptr,
                                                nullptr,
                                                nullptr,
                                                nullptr};
    return &passwordSchema;
}

// Takes ownership of gerror and frees it, so a caller must not touch it afterwards. A null error
// discards the text.
void takeError(GError *gerror, QString *error)
{
    if (!gerror)
        return;
    if (error)
        *error = QString::fromUtf8(gerror->message);
    g_error_free(gerror);
}

// Only an address that is already set, or the usual socket of the runtime folder: asking GIO
// for the bus without either would start one.
bool sessionBusConfigured()
{
    const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    // With a runtime folder of /run/user/1000, the socket looked for is /run/user/1000/bus.
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime && QFileInfo::exists(QString::fromLocal8Bit(runtime) + "/bus");
}

} // namespace

LibSecretStore::LibSecretStore(QString scope) : m_scope(std::move(scope)) {}

// Asks the bus itself whether the service's name has an owner, because a call to the service could
// make the bus start it. Any failure on the way counts as not running.
bool LibSecretStore::serviceRunning()
{
    if (!sessionBusConfigured())
        return false;
    GError *gerror = nullptr;
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &gerror);
    if (!bus) {
        takeError(gerror, nullptr);
        return false;
    }
    // The call takes over the floating parameter variant, so it is not released here. The limit of
    // 2000 ms keeps a silent bus from blocking the caller for long.
    GVariant *reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &gerror);
    // Stays FALSE when the call fails and there is no reply to unpack.
    gboolean owned = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    takeError(gerror, nullptr);
    // Gives back only the reference obtained here; the session connection is shared within the
    // process.
    g_object_unref(bus);
    return owned;
}

std::optional<QString> LibSecretStore::lookup(const QString &name, QString *error)
{
    GError *gerror = nullptr;
    // The attribute pairs end with a null pointer. The temporary UTF-8 arrays live until the whole
    // statement ends, so their pointers hold for this synchronous call.
    gchar *secret = secret_password_lookup_sync(schema(), nullptr, &gerror, "scope",
                                                m_scope.toUtf8().constData(), "name",
                                                name.toUtf8().constData(), nullptr);
    // Tested before the result, because a null secret can mean either a failure or that no entry
    // exists.
    if (gerror) {
        takeError(gerror, error);
        return std::nullopt;
    }
    if (!secret)
        return QString();
    QString result = QString::fromUtf8(secret);
    // Memory from libsecret must go back through its own function, which also clears it.
    secret_password_free(secret);
    return result;
}

bool LibSecretStore::store(const QString &name, const QString &secret, QString *error)
{
    GError *gerror = nullptr;
    const QByteArray scope = m_scope.toUtf8();
    const QByteArray key = name.toUtf8();
    if (secret.isEmpty()) {
        // The return value is ignored: it is also false when nothing matched, and removing an
        // absent entry counts as success here.
        secret_password_clear_sync(schema(), nullptr, &gerror, "scope", scope.constData(), "name",
                                   key.constData(), nullptr);
    } else {
        const QByteArray label = "Tarvola " + key;
        QByteArray bytes = secret.toUtf8();
        // An entry with the same scope and name is updated, not duplicated.
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                   bytes.constData(), nullptr, &gerror, "scope", scope.constData(),
                                   "name", key.constData(), nullptr);
        // Clears the UTF-8 copy made here; the caller's string is untouched.
        bytes.fill('\0');
    }
    if (gerror) {
        takeError(gerror, error);
        return false;
    }
    return true;
}

QString LibSecretStore::describe() const
{
    return QStringLiteral("the desktop's secret service");
}
