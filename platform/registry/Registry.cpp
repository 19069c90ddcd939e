#include "platform/registry/Registry.h"

#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

namespace {

const QLatin1String kDword("dword:");
const QLatin1String kString("sz:");

QString valueName(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("@") : name;
}

} // namespace

QString Registry::defaultPath()
{
    const QByteArray env = qgetenv("TARVOLA_REGISTRY");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tarvola/registry.ini");
}

Registry::Registry(const QString &path) : m_path(path) {}

QString Registry::section(Root root, const QString &key)
{
    QString path = key;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return (root == Root::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE\\")
                                       : QStringLiteral("HKEY_CURRENT_USER\\")) +
           path;
}

bool Registry::keyExists(Root root, const QString &key) const
{
    return IniFile(m_path).hasSection(section(root, key));
}

std::optional<QString> Registry::raw(Root root, const QString &key, const QString &name) const
{
    return IniFile(m_path).value(section(root, key), valueName(name));
}

std::optional<QString> Registry::readString(Root root, const QString &key,
                                            const QString &name) const
{
    auto value = raw(root, key, name);
    if (!value)
        return std::nullopt;
    if (value->startsWith(kDword))
        return QString::number(value->mid(kDword.size()).toUInt(nullptr, 16));
    if (value->startsWith(kString))
        return value->mid(kString.size());
    return value;
}

std::optional<quint32> Registry::readDword(Root root, const QString &key,
                                           const QString &name) const
{
    const auto value = raw(root, key, name);
    if (!value || !value->startsWith(kDword))
        return std::nullopt;
    bool ok = false;
    const quint32 number = value->mid(kDword.size()).toUInt(&ok, 16);
    return ok ? std::optional<quint32>(number) : std::nullopt;
}

QStringList Registry::valueNames(Root root, const QString &key) const
{
    return IniFile(m_path).keys(section(root, key));
}

bool Registry::update(const std::function<bool(IniFile &)> &change)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(5000))
        return false;
    IniFile ini;
    if (!ini.load(m_path) || !change(ini))
        return false;
    return ini.save();
}

bool Registry::createKey(Root root, const QString &key)
{
    return update([&](IniFile &ini) {
        ini.addSection(section(root, key));
        return true;
    });
}

bool Registry::writeString(Root root, const QString &key, const QString &name,
                           const QString &value)
{
    const bool tagged = value.startsWith(kDword) || value.startsWith(kString);
    return update([&](IniFile &ini) {
        return ini.writeString(section(root, key), valueName(name),
                               tagged ? kString + value : value);
    });
}

bool Registry::writeDword(Root root, const QString &key, const QString &name, quint32 value)
{
    return update([&](IniFile &ini) {
        return ini.writeString(section(root, key), valueName(name),
                               kDword + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')));
    });
}

bool Registry::deleteValue(Root root, const QString &key, const QString &name)
{
    return update([&](IniFile &ini) {
        ini.deleteKey(section(root, key), valueName(name));
        return true;
    });
}
