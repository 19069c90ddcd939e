#pragma once

#include <QString>

class Registry;

// Every folder TRV works in, determined once at start: the installation's data root and the
// folders below it, the shared-database folder, and the user's own folder with init and desktop.
// Missing folders are created and each working folder is write-tested; a failure stops quietly
// with the folders found so far.
class TNbFolders
{
public:
    static const QString kTarvolaKey;

    // userDataFolder stands in for the user's application-data folder when the registry names
    // none (the XDG data folder by default).
    explicit TNbFolders(const Registry &registry, const QString &userDataFolder = QString());

    // What an installation writes: a data root under the user's data folder when the registry
    // has none yet. Returns the data root in effect; empty, and nothing written, when there is
    // no user's data folder to put it in.
    static QString InstallDefaults(Registry &registry, const QString &userDataFolder = QString());

    // The registry's "ReadWrite"; empty when it is missing or empty, which names no folder.
    static QString RegisteredDataRoot(const Registry &registry);

    const QString &DataRoot() const { return m_dataRoot; }
    const QString &NetFileDir() const { return m_netFileDir; }
    const QString &DataFolder() const { return m_dataFolder; }
    const QString &CommonFolder() const { return m_commonFolder; }
    const QString &TmpDataFolder() const { return m_tmpDataFolder; }
    const QString &InBoxFolder() const { return m_inBoxFolder; }
    const QString &UserFolder() const { return m_userFolder; }
    const QString &InitFolder() const { return m_initFolder; }
    const QString &DesktopFolder() const { return m_desktopFolder; }

    // The folder that could not be created or written, empty when every step passed.
    const QString &FailedFolder() const { return m_failedFolder; }

private:
    bool createMissing();
    bool writeTest();

    QString m_dataRoot;
    QString m_netFileDir;
    QString m_dataFolder;
    QString m_commonFolder;
    QString m_tmpDataFolder;
    QString m_inBoxFolder;
    QString m_userFolder;
    QString m_initFolder;
    QString m_desktopFolder;
    QString m_failedFolder;
};
