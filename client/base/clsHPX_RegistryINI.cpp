/*
 * Reads and writes named values in one of two stores, with m_useIni choosing the store on each
 * call. Setting the INI path selects the INI file, setting the root or subkey selects the
 * registry, and the section serves both. INI changes pass through changeIni, which loads, changes
 * and saves the file at once, or works on the held copy between HoldINI and SaveINI. Registry
 * calls resolve the root and key path anew each time. The last return code depends on the store:
 * INI changes set 1 for success and 0 for failure, registry calls set 0 for success.
 */
#include "client/base/clsHPX_RegistryINI.h"

#include "client/base/ClientText.h"
#include "platform/files/FileHelpers.h"

#include <QStringBuilder>

#include <cerrno>
#include <limits>

namespace {

// The enumerations and ValueFromKeyValueEnum both go through here, so a list made with an empty
// delimiter can be searched with an empty one.
QString delimiterOf(const QString &delimiter)
{
    return delimiter.isEmpty() ? QString(QChar(0)) : delimiter;
}

// Text to number for the default of LongValue; 0 where the rounding gives no result.
qint32 numberOf(const QString &text)
{
    return static_cast<qint32>(clienttext::RoundToWhole(clienttext::LeadingNumber(text),
                                                        std::numeric_limits<qint32>::min(),
                                                        std::numeric_limits<qint32>::max())
                                   .value_or(0));
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

clsHPX_RegistryINI::clsHPX_RegistryINI(QString programFolder, QString programName,
                                       QString registryPath)
    : m_programFolder(std::move(programFolder)), m_programName(std::move(programName)),
      m_registry(std::move(registryPath))
{
    // The order matters: SethKey and SetSubKey each switch to the registry, and SetINIPath, coming
    // last, switches back to INI mode.
    SethKey(HKEY_LOCAL_MACHINE);
    SetSubKey(QString());
    SetINIPath(QString());
}

QString clsHPX_RegistryINI::defaultIniPath() const
{
    // Built in one piece: every store makes it, most only to set another path.
    return m_programFolder % QLatin1Char('/') % m_programName % QLatin1String(".ini");
}

QString clsHPX_RegistryINI::defaultSubKey() const
{
    return QStringLiteral("Software\\Hpx\\") + m_programName;
}

void clsHPX_RegistryINI::SetINIPath(const QString &path)
{
    m_iniPath = path.isEmpty() ? defaultIniPath() : files::toSlashes(path);
    m_useIni = true;
    m_held.reset();
}

void clsHPX_RegistryINI::SethKey(quint32 root)
{
    m_root = root;
    m_useIni = false;
}

void clsHPX_RegistryINI::SetSubKey(const QString &subKey)
{
    // One closing slash of either kind is dropped, because keyPath puts its own backslash before
    // the section: "Software\Hpx\" becomes "Software\Hpx".
    QString key = clienttext::TrimBlanks(subKey);
    if (key.isEmpty())
        key = defaultSubKey();
    else if (key.endsWith(QLatin1Char('/')) || key.endsWith(QLatin1Char('\\')))
        key.chop(1);
    m_subKey = key;
    m_useIni = false;
}

void clsHPX_RegistryINI::SetSection(const QString &section)
{
    m_section = section;
}

std::optional<Registry::Root> clsHPX_RegistryINI::root() const
{
    using R = Registry::Root;
    switch (m_root) {
    case HKEY_CLASSES_ROOT:
        return R::ClassesRoot;
    case HKEY_CURRENT_USER:
        return R::CurrentUser;
    case HKEY_LOCAL_MACHINE:
        return R::LocalMachine;
    case HKEY_USERS:
        return R::Users;
    case HKEY_PERFORMANCE_DATA:
        return R::PerformanceData;
    case HKEY_CURRENT_CONFIG:
        return R::CurrentConfig;
    case HKEY_DYN_DATA:
        return R::DynData;
    default:
        // A number that is no predefined root gives nothing, which the value and delete members
        // report as ERROR_INVALID_HANDLE.
        return std::nullopt;
    }
}

QString clsHPX_RegistryINI::keyPath() const
{
    // Without a section the values lie directly under the subkey.
    return m_section.isEmpty() ? m_subKey : m_subKey + QLatin1Char('\\') + m_section;
}

QString clsHPX_RegistryINI::RegistryKey() const
{
    const auto r = root();
    return (r ? Registry::rootName(*r) : QStringLiteral("[not specified]")) + QLatin1Char('\\') +
           keyPath();
}

bool clsHPX_RegistryINI::saveIni(IniFile &ini)
{
    // Must precede save, which does the writing.
    ini.setPermissions(kOwnerOnly);
    const bool saved = ini.save();
    // errno is taken directly after save, before another call can overwrite it.
    m_lastSaveError = saved ? 0 : errno;
    m_lastReturnCode = saved ? 1 : 0;
    return saved;
}

// Gives the held copy, or else reads the file into the caller's fresh. The reference is valid only
// as long as that variable, or the held copy, exists; that is why callers declare fresh next to
// its use.
const IniFile &clsHPX_RegistryINI::iniFile(std::optional<IniFile> &fresh) const
{
    return m_held ? m_held->ini : fresh.emplace(m_iniPath);
}

// Runs one change on the INI data and turns its outcome into the return code. Refused gives false
// and 0, None gives true without a save, and Made is saved at once or only marked when a copy is
// held.
template <typename Changer> bool clsHPX_RegistryINI::changeIni(Changer &&change)
{
    std::optional<IniFile> fresh;
    // An unreadable file is never replaced by one that holds only this change.
    const bool readable = m_held ? m_held->readable : fresh.emplace().load(m_iniPath);
    IniFile &ini = m_held ? m_held->ini : *fresh;
    // The change does not run on an unreadable file, so that case ends as a refusal.
    const Change made = readable ? change(ini) : Change::Refused;
    if (made == Change::Refused) {
        m_lastReturnCode = 0;
        return false;
    }
    // Provisional for a change that is saved now: saveIni sets the code again from the result.
    m_lastReturnCode = 1;
    if (made == Change::None)
        return true;
    // Success here means changed in memory; the file itself is written by SaveINI.
    if (m_held) {
        m_held->changed = true;
        return true;
    }
    return saveIni(ini);
}

void clsHPX_RegistryINI::HoldINI()
{
    IniFile ini;
    const bool readable = ini.load(m_iniPath);
    // Read directly after load, while errno still belongs to it.
    m_lastReadError = readable ? 0 : errno;
    // A second HoldINI replaces the copy, and changes not yet saved go with it. The readable flag
    // is kept so that later changes and SaveINI can refuse.
    m_held = Held{std::move(ini), readable, false};
}

bool clsHPX_RegistryINI::SaveINI()
{
    std::optional<Held> held;
    // The swap empties m_held before anything else, so the copy is let go on every return, also
    // when the save fails.
    held.swap(m_held);
    if (held && !held->readable) {
        m_lastReturnCode = 0;
        return false;
    }
    // Nothing held or nothing changed counts as success and leaves the file untouched.
    if (!held || !held->changed)
        return (m_lastReturnCode = 1) != 0;
    return saveIni(held->ini);
}

QString clsHPX_RegistryINI::Value(const QString &name)
{
    if (m_useIni) {
        std::optional<IniFile> fresh;
        const auto value = iniFile(fresh).value(m_section, name);
        const QString result = value.value_or(m_default);
        // The length is taken before the last fallback. With default "abc" a missing name gives
        // code 3 and an empty value code 0, while both return "abc".
        m_lastReturnCode = static_cast<qint32>(result.size());
        return result.isEmpty() ? m_default : result;
    }
    const auto r = root();
    if (!r || !m_registry.keyExists(*r, keyPath())) {
        // A known root without the key path gives "not found", an unknown root "invalid handle";
        // the default is not used in either case.
        m_lastReturnCode = r ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
        return QString();
    }
    const auto value = m_registry.readString(*r, keyPath(), name);
    m_lastReturnCode = value ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    // The key path exists here, so a missing or empty value does give the default; the code still
    // tells a missing value from an empty one.
    return value && !value->isEmpty() ? *value : m_default;
}

void clsHPX_RegistryINI::SetValue(const QString &name, const QString &value)
{
    QString text = value;
    text.remove(QChar(0));
    if (m_useIni) {
        changeIni([&](IniFile &ini) {
            // A refused text leaves the file unsaved and sets the code to 0.
            return ini.writeString(m_section, name, text) ? Change::Made : Change::Refused;
        });
        return;
    }
    const auto r = root();
    if (!r) {
        m_lastReturnCode = ERROR_INVALID_HANDLE;
        return;
    }
    m_lastReturnCode =
        m_registry.writeString(*r, keyPath(), name, text) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

qint32 clsHPX_RegistryINI::LongValue(const QString &name)
{
    if (m_useIni) {
        std::optional<IniFile> fresh;
        // INI mode leaves the last return code as it was.
        return iniFile(fresh).readInteger(m_section, name, numberOf(m_default));
    }
    const auto r = root();
    if (!r || !m_registry.keyExists(*r, keyPath())) {
        m_lastReturnCode = r ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
        return 0;
    }
    const auto value = m_registry.readDword(*r, keyPath(), name);
    m_lastReturnCode = value ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    // The stored number is unsigned and its bits are taken as signed: 0xFFFFFFFF reads as -1, the
    // counterpart of the cast in SetLongValue.
    return value ? static_cast<qint32>(*value) : numberOf(m_default);
}

void clsHPX_RegistryINI::SetLongValue(const QString &name, qint32 value)
{
    if (m_useIni) {
        // An INI file holds only text, so the number takes the text path, including its hold and
        // save handling.
        SetValue(name, QString::number(value));
        return;
    }
    const auto r = root();
    if (!r) {
        m_lastReturnCode = ERROR_INVALID_HANDLE;
        return;
    }
    m_lastReturnCode = m_registry.writeDword(*r, keyPath(), name, static_cast<quint32>(value))
                           ? ERROR_SUCCESS
                           : ERROR_ACCESS_DENIED;
}

QString clsHPX_RegistryINI::SectionKeyEnum(const QString &delimiter)
{
    const auto r = root();
    // Subkeys exist only in the registry; INI mode and an unknown root return an empty text and
    // leave the return code alone.
    if (m_useIni || !r)
        return QString();
    QString out;
    for (const QString &name : m_registry.subKeyNames(*r, keyPath()))
        out += name + delimiterOf(delimiter);
    m_lastReturnCode = ERROR_SUCCESS;
    return out;
}

QString clsHPX_RegistryINI::SectionKeyNameEnum(const QString &delimiter)
{
    QStringList names;
    // An unknown root leaves the list empty, so the result is an empty text; the return code is
    // not set in either mode.
    if (m_useIni) {
        std::optional<IniFile> fresh;
        names = iniFile(fresh).keys(m_section);
    } else if (const auto r = root()) {
        names = m_registry.valueNames(*r, keyPath());
        names.removeAll(QStringLiteral("@")); // the default value has no name
    }
    QString out;
    for (const QString &name : names)
        out += name + delimiterOf(delimiter);
    return out;
}

QString clsHPX_RegistryINI::SectionKeyValueEnum(const QString &delimiter)
{
    QString out;
    if (m_useIni) {
        std::optional<IniFile> fresh;
        const IniFile &ini = iniFile(fresh);
        for (const QString &name : ini.keys(m_section))
            out +=
                name + QLatin1Char('=') + ini.readString(m_section, name) + delimiterOf(delimiter);
        return out;
    }
    const auto r = root();
    if (!r)
        return out;
    for (const QString &name : m_registry.valueNames(*r, keyPath())) {
        // "@" stands for the key's default value, which has no name and is left out as in
        // SectionKeyNameEnum.
        if (name == QLatin1String("@"))
            continue;
        out += name + QLatin1Char('=') +
               m_registry.readString(*r, keyPath(), name).value_or(QString()) +
               delimiterOf(delimiter);
    }
    return out;
}

QString clsHPX_RegistryINI::ValueFromKeyValueEnum(const QString &list, const QString &name,
                                                  const QString &delimiter)
{
    const QString delim = delimiterOf(delimiter);
    // With a delimiter in front, the first entry is found like the others, and a name matches only
    // as a whole: "b" does not match the end of "ab=".
    const QString whole = list.startsWith(delim, Qt::CaseInsensitive) ? list : delim + list;
    const QString entry = delim + name + QLatin1Char('=');
    // For "a=1;b=2;", name "B" and delimiter ";" the search for ";B=" in ";a=1;b=2;" hits at 4;
    // the value runs from 7 to the delimiter at 8: "2".
    const qsizetype at = whole.indexOf(entry, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    const qsizetype start = at + entry.size();
    const qsizetype end = whole.indexOf(delim, start, Qt::CaseInsensitive);
    // Without a closing delimiter the value runs to the end of the list.
    return whole.mid(start, end < 0 ? -1 : end - start);
}

bool clsHPX_RegistryINI::DeleteKey(const QString &name)
{
    if (m_useIni) {
        return changeIni([&](IniFile &ini) {
            // A key that is already absent counts as success and causes no save; in the registry
            // below, a missing value gives false.
            if (!ini.hasKey(m_section, name))
                return Change::None;
            ini.deleteKey(m_section, name);
            return Change::Made;
        });
    }
    const auto r = root();
    // The read serves only to see whether the value exists, so that "not found" can be told from a
    // refused delete.
    if (!r || !m_registry.readString(*r, keyPath(), name)) {
        m_lastReturnCode = r ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
        return false;
    }
    m_lastReturnCode =
        m_registry.deleteValue(*r, keyPath(), name) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    return m_lastReturnCode == ERROR_SUCCESS;
}

bool clsHPX_RegistryINI::DeleteSection()
{
    if (m_useIni) {
        return changeIni([&](IniFile &ini) {
            // As in DeleteKey, an absent section is a success without a save.
            if (!ini.hasSection(m_section))
                return Change::None;
            ini.eraseSection(m_section);
            return Change::Made;
        });
    }
    const auto r = root();
    // An empty section is refused in registry mode: the call is meant for a key below the subkey,
    // never for the subkey itself.
    if (!r || m_section.isEmpty()) {
        m_lastReturnCode = r ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
        return false;
    }
    m_lastReturnCode = m_registry.deleteKey(*r, m_subKey + QLatin1Char('\\') + m_section)
                           ? ERROR_SUCCESS
                           : ERROR_FILE_NOT_FOUND;
    return m_lastReturnCode == ERROR_SUCCESS;
}
