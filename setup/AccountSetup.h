#pragma once

#include <QString>
#include <QStringList>

class AccountStore;
class Registry;

// What one account needs before TRV works there: its data root in the registry with the folders
// below it, the empty weather database of the current data and the shared EpsInfo, the
// provider's server, the client program's registry entry and the folders the client's first
// start would make. The registry and the user's data folder are the account's own, so each
// account of a machine needs this once. Nothing that exists is touched: a second run changes
// nothing.
class AccountSetup
{
public:
    // TRV's single-instance lock, held by a running TRV, under which an account is prepared.
    static constexpr const char *kTrvInstanceName = "Corvell_TRV";
    // The registry value of the FTP server, "host" or "host:port", and its installed default.
    static constexpr const char *kFtpServerValue = "FtpServer";
    static constexpr const char *kDefaultFtpServer = "kdxserver.example";
    // The client program's file in the program folder.
    static constexpr const char *kClientProgram = "kdxclient";
    // The client's entry under HKEY_LOCAL_MACHINE, as the client writes it at each start and TRV
    // finds it by.
    static constexpr const char *kClientAppPathsName = "KDXClient.exe";
    static constexpr const char *kClientAppPathsKey =
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\KDXClient.exe";

    struct Report
    {
        QString dataRoot;
        // Every file or folder made, in the order made.
        QStringList laidIn;
        // Steps that failed, each with its reason; empty when all went well.
        QStringList failures;
        bool ok() const { return failures.isEmpty(); }
    };

    // The client stands in programFolder; userDataFolder stands in for the user's data folder
    // (the XDG data folder by default).
    AccountSetup(Registry &registry, const QString &programFolder,
                 const QString &userDataFolder = QString());

    Report Run();

    // The folders the client makes at its first start, inside the folder of its own files: In,
    // Out, Task and Temp, or the relative ones that [Locations] of its kdxclient.ini there names
    // instead. A value that is absolute or leaves that folder is left out.
    static QStringList ClientFolders(const QString &clientFilesFolder);
    // Those of the store's folder that are missing, made, with its kdxclient.ini started from the
    // installation's; each made one goes to laidIn, each that could not be made to failures. An
    // own store that cannot be used gets nothing: why goes to failures.
    static void MakeClientFolders(const AccountStore &store, Report &report);

private:
    void registerClient(Report &report);
    void makeClientFolders(Report &report);
    void makeDatabases(Report &report);

    Registry &m_registry;
    QString m_programFolder;
    QString m_userDataFolder;
};
