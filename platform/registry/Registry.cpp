/*
 * Keeps a Windows-style registry in an INI file: each key is a section named by its full path,
 * each value an entry in it. Reading methods open the file anew on each call, so the object holds
 * just the path and no cached contents. Writing methods pass a change to update(), which locks,
 * loads, applies and saves as one step. DWORDs carry a type tag in the stored text, while strings
 * are stored bare unless they would be mistaken for tagged ones.
 */
#include "platform/registry/Registry.h"

#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringBuilder>

#include <algorithm>

namespace {

// The number 255 is stored as dword:000000ff, the text hello as hello, and the text dword:5 as
// sz:dword:5.
const QLatin1String kDword("dword:");
const QLatin1String kString("sz:");

// A key's unnamed default value is stored under @, so a value that is itself named @ shares that
// entry.
QString valueName(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("@") : name;
}

// A stored value as text: a DWORD in decimal, a tagged string without its tag.
std::optional<QString> stringOf(std::optional<QString> value)
{
    if (!value)
        return std::nullopt;
    // Digits that do not parse as hexadecimal come out as 0 here, whereas readDword returns
    // nothing for them.
    if (value->startsWith(kDword))
        return QString::number(value->mid(kDword.size()).toUInt(nullptr, 16));
    if (value->startsWith(kString))
        return value->mid(kString.size());
    return value;
}

} // namespace

QString Registry::defaultPath()
{
    // The environment variable takes precedence over the user's configuration folder; set but
    // empty counts as unset.
    const QByteArray env = qgetenv("TARVOLA_REGISTRY");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tarvola/registry.ini");
}

Registry::Registry(const QString &path) : m_path(path) {}

QString Registry::rootName(Root root)
{
    switch (root) {
    case Root::LocalMachine:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case Root::CurrentUser:
        return QStringLiteral("HKEY_CURRENT_USER");
    case Root::ClassesRoot:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case Root::Users:
        return QStringLiteral("HKEY_USERS");
    case Root::PerformanceData:
        return QStringLiteral("HKEY_PERFORMANCE_DATA");
    case Root::CurrentConfig:
        return QStringLiteral("HKEY_CURRENT_CONFIG");
    case Root::DynData:
        return QStringLiteral("HKEY_DYN_DATA");
    }
    // Reached just for a number cast to Root that matches no enumerator.
    return QString();
}

// Brings the spellings of a key to one section name: /Software/App/ under CurrentUser becomes
// HKEY_CURRENT_USER\Software\App. An empty key names the root itself. Separators doubled inside
// the path stay as they are.
QString Registry::section(Root root, const QString &key)
{
    QString path = key;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    while (path.startsWith(QLatin1Char('\\')))
        path.remove(0, 1);
    // Built in one piece: it is made on every look-up.
    return path.isEmpty() ? rootName(root) : rootName(root) % QLatin1Char('\\') % path;
}

namespace {

// The first step below parent of a section name, or nothing when section is not below it.
std::optional<QString> childOf(const QString &parent, const QString &section)
{
    // The closing backslash keeps A\Bc from passing as a child of A\B.
    const QString prefix = parent + QLatin1Char('\\');
    if (!section.startsWith(prefix, Qt::CaseInsensitive) || section.size() == prefix.size())
        return std::nullopt;
    // For parent A, section A\B\C yields B, whether or not A\B has a section of its own.
    return section.mid(prefix.size()).section(QLatin1Char('\\'), 0, 0);
}

} // namespace

bool Registry::keyExists(Root root, const QString &key) const
{
    const QString name = section(root, key);
    const IniFile ini(m_path);
    if (ini.hasSection(name))
        return true;
    // Creating a key adds no sections for its parents, so a key may exist purely through a deeper
    // one.
    const QStringList all = ini.sections();
    return std::any_of(all.begin(), all.end(),
                       [&](const QString &s) { return childOf(name, s).has_value(); });
}

QStringList Registry::subKeyNames(Root root, const QString &key) const
{
    const QString name = section(root, key);
    QStringList out;
    for (const QString &s : IniFile(m_path).sections()) {
        const auto child = childOf(name, s);
        // Several deeper sections can lead to the same child; it is listed once, in the spelling
        // met first. The child is empty where the name has a doubled backslash.
        if (child && !child->isEmpty() && !out.contains(*child, Qt::CaseInsensitive))
            out << *child;
    }
    return out;
}

std::optional<QString> Registry::raw(Root root, const QString &key, const QString &name) const
{
    return IniFile(m_path).value(section(root, key), valueName(name));
}

std::optional<QString> Registry::readString(Root root, const QString &key,
                                            const QString &name) const
{
    return stringOf(raw(root, key, name));
}

std::vector<std::optional<QString>> Registry::readStrings(Root root, const QString &key,
                                                          const QStringList &names) const
{
    // One IniFile serves all the names. The result has one entry per name in the same order, with
    // nullopt for a missing value.
    const IniFile ini(m_path);
    const QString keySection = section(root, key);
    std::vector<std::optional<QString>> out;
    out.reserve(static_cast<size_t>(names.size()));
    for (const QString &name : names)
        out.push_back(stringOf(ini.value(keySection, valueName(name))));
    return out;
}

std::optional<quint32> Registry::readDword(Root root, const QString &key,
                                           const QString &name) const
{
    const auto value = raw(root, key, name);
    // A string that merely looks like a number, such as 12, is not a DWORD and yields nothing.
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
    // The lock file lives in the same folder, so the folder must exist before the lock is tried.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QLockFile lock(m_path + QStringLiteral(".lock"));
    // Waits up to five seconds for another writer. The lock is released when this function
    // returns, after the save.
    if (!lock.tryLock(5000))
        return false;
    // Loading has to happen under the lock: contents read earlier could lack another writer's
    // change, and saving them would undo it. When change returns false nothing is saved.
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
    // The extra tag shields text that starts like a tag; stringOf removes one tag on reading, so
    // the caller gets the same text back.
    const bool tagged = value.startsWith(kDword) || value.startsWith(kString);
    return update([&](IniFile &ini) {
        return ini.writeString(section(root, key), valueName(name),
                               tagged ? kString + value : value);
    });
}

bool Registry::writeDword(Root root, const QString &key, const QString &name, quint32 value)
{
    return update([&](IniFile &ini) {
        // Padded to eight hexadecimal digits, so 10 becomes dword:0000000a.
        return ini.writeString(section(root, key), valueName(name),
                               kDword + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')));
    });
}

bool Registry::deleteKey(Root root, const QString &key)
{
    const QString name = section(root, key);
    return update([&](IniFile &ini) {
        // A key that exists just through its subkeys has no section, and is refused here as a
        // missing one is.
        if (!ini.hasSection(name))
            return false;
        // A key with subkeys is refused rather than removed with them; callers must delete from
        // the deepest key upwards.
        for (const QString &s : ini.sections()) {
            if (childOf(name, s))
                return false;
        }
        ini.eraseSection(name);
        return true;
    });
}

bool Registry::deleteValue(Root root, const QString &key, const QString &name)
{
    return update([&](IniFile &ini) {
        // The result of the removal is not looked at, so true tells that the file was saved, not
        // that the value had existed.
        ini.deleteKey(section(root, key), valueName(name));
        return true;
    });
}
