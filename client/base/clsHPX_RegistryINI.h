#pragma once

#include "platform/ini/IniFile.h"
#include "platform/registry/Registry.h"

#include <QString>

#include <optional>

// Named text and number values in an INI file (section and key) or in the registry (key path
// and value name), through the same members. Each object is set up and used by one procedure;
// nothing is cached between calls unless the INI file is held.
class clsHPX_RegistryINI
{
public:
    // The registry's predefined roots as the platform numbers their handles.
    static constexpr quint32 HKEY_CLASSES_ROOT = 0x80000000u;
    static constexpr quint32 HKEY_CURRENT_USER = 0x80000001u;
    static constexpr quint32 HKEY_LOCAL_MACHINE = 0x80000002u;
    static constexpr quint32 HKEY_USERS = 0x80000003u;
    static constexpr quint32 HKEY_PERFORMANCE_DATA = 0x80000004u;
    static constexpr quint32 HKEY_CURRENT_CONFIG = 0x80000005u;
    static constexpr quint32 HKEY_DYN_DATA = 0x80000006u;

    // Return codes of registry calls.
    static constexpr qint32 ERROR_SUCCESS = 0;
    static constexpr qint32 ERROR_FILE_NOT_FOUND = 2;
    static constexpr qint32 ERROR_ACCESS_DENIED = 5;
    static constexpr qint32 ERROR_INVALID_HANDLE = 6;

    // Starts in INI mode on programFolder/programName.ini; the registry subkey defaults to
    // "Software\Hpx\" and the program name.
    clsHPX_RegistryINI(QString programFolder, QString programName,
                       QString registryPath = Registry::defaultPath());

    qint32 LastReturnCode() const { return m_lastReturnCode; }
    bool UseINI() const { return m_useIni; }
    void SetUseINI(bool value) { m_useIni = value; }
    bool UseRegistry() const { return !m_useIni; }
    void SetUseRegistry(bool value) { m_useIni = !value; }
    QString INIPath() const { return m_iniPath; }
    // Lets go of a held copy unsaved.
    void SetINIPath(const QString &path);
    QString RegistryKey() const;
    quint32 hKey() const { return m_root; }
    void SethKey(quint32 root);
    QString SubKey() const { return m_subKey; }
    void SetSubKey(const QString &subKey);
    QString Section() const { return m_section; }
    void SetSection(const QString &section);
    QString Default() const { return m_default; }
    void SetDefault(const QString &value) { m_default = value; }

    // A missing value and an empty one both give the default; a registry key path that does
    // not exist gives an empty text.
    QString Value(const QString &name);
    // NUL characters are dropped; a value with CR or LF is refused in INI mode.
    void SetValue(const QString &name, const QString &value);
    qint32 LongValue(const QString &name);
    void SetLongValue(const QString &name, qint32 value);

    // Every name followed by the delimiter (an empty delimiter: NUL).
    QString SectionKeyEnum(const QString &delimiter);
    QString SectionKeyNameEnum(const QString &delimiter);
    // Entries as name, "=" and value, each followed by the delimiter.
    QString SectionKeyValueEnum(const QString &delimiter);
    // The value of the entry whose whole name is name (without regard to case), out of a list
    // as SectionKeyValueEnum gives it; empty when there is none.
    static QString ValueFromKeyValueEnum(const QString &list, const QString &name,
                                         const QString &delimiter);

    bool DeleteKey(const QString &name);
    bool DeleteSection();

    // A pass over many keys of one file would otherwise read it per key and save it per key:
    // after HoldINI the file is read once and the INI members work on that copy.
    void HoldINI();
    // Writes the held copy back in one save, when something changed, and lets go of it. False
    // (last return code 0) when the save was refused or the file could not be read, and then the
    // file keeps its bytes.
    bool SaveINI();
    // Why the last save of the file was refused, as an errno value; 0 when none was or the
    // reason is not known.
    int LastSaveError() const { return m_lastSaveError; }
    // Why the file HoldINI read could not be read, as an errno value; 0 when it could, or was
    // missing.
    int LastReadError() const { return m_lastReadError; }

private:
    struct Held
    {
        IniFile ini;
        bool readable;
        bool changed;
    };
    enum class Change { Refused, None, Made };

    std::optional<Registry::Root> root() const;
    QString keyPath() const;
    QString defaultIniPath() const;
    QString defaultSubKey() const;
    const IniFile &iniFile(std::optional<IniFile> &fresh) const;
    template <typename Changer> bool changeIni(Changer &&change);
    bool saveIni(IniFile &ini);

    QString m_programFolder;
    QString m_programName;
    Registry m_registry;
    qint32 m_lastReturnCode = 0;
    int m_lastSaveError = 0;
    int m_lastReadError = 0;
    bool m_useIni = true;
    QString m_iniPath;
    quint32 m_root = HKEY_LOCAL_MACHINE;
    QString m_subKey;
    QString m_section;
    QString m_default;
    std::optional<Held> m_held;
};
