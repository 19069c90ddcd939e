#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class IniFile;

// The registry of the programs, kept in one INI file that TRV and KDXClient share. A key is a
// section named by its root and path ("HKEY_LOCAL_MACHINE\SOFTWARE\Corvell\Tarvola"); a value is
// a string or a DWORD ("dword:0000000a"); "@" names a key's default value. Every call reads the
// file afresh and every write is locked against the other program and saved atomically.
class Registry
{
public:
    enum class Root {
        LocalMachine,
        CurrentUser,
        ClassesRoot,
        Users,
        PerformanceData,
        CurrentConfig,
        DynData
    };
    // "HKEY_LOCAL_MACHINE" and the other roots' own names.
    static QString rootName(Root root);

    // $TARVOLA_REGISTRY, or "Tarvola/registry.ini" in the user's XDG config folder.
    static QString defaultPath();

    explicit Registry(const QString &path = defaultPath());
    QString path() const { return m_path; }

    // A key exists when it was created or holds a key below it.
    bool keyExists(Root root, const QString &key) const;
    std::optional<QString> readString(Root root, const QString &key, const QString &name) const;
    // What readString gives for each of the names, from one reading of the file.
    std::vector<std::optional<QString>> readStrings(Root root, const QString &key,
                                                    const QStringList &names) const;
    std::optional<quint32> readDword(Root root, const QString &key, const QString &name) const;
    QStringList valueNames(Root root, const QString &key) const;
    // The names of the keys directly below key, in the order they were created.
    QStringList subKeyNames(Root root, const QString &key) const;

    bool createKey(Root root, const QString &key);
    bool writeString(Root root, const QString &key, const QString &name, const QString &value);
    bool writeDword(Root root, const QString &key, const QString &name, quint32 value);
    bool deleteValue(Root root, const QString &key, const QString &name);
    // Removes a key with its values; refused (false) when it does not exist or has subkeys.
    bool deleteKey(Root root, const QString &key);

private:
    static QString section(Root root, const QString &key);
    std::optional<QString> raw(Root root, const QString &key, const QString &name) const;
    bool update(const std::function<bool(IniFile &)> &change);

    QString m_path;
};
