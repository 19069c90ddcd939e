#pragma once

#include <QString>
#include <QStringList>

class Registry;

// What an installation of TRV lays down before its first start: the data root in the registry
// and its folders, the client program's registry entry (the client stands in TRV's program
// folder), the empty weather database of the current data and the shared EpsInfo, and sample
// installation files in the program folder where real ones are missing. Nothing that exists is
// touched, so a second run changes nothing.
class TrvSetup
{
public:
    // The registry value of the FTP server, "host" or "host:port", and its installed default.
    static constexpr const char *kFtpServerValue = "FtpServer";
    static constexpr const char *kDefaultFtpServer = "kdxserver.example";

    struct Report
    {
        QString dataRoot;
        // Every file or folder made, in the order made.
        QStringList laidIn;
        // Steps that failed, each with its reason; empty when all went well.
        QStringList failures;
        bool ok() const { return failures.isEmpty(); }
    };

    // userDataFolder stands in for the user's data folder (the XDG data folder by default).
    TrvSetup(Registry &registry, const QString &programFolder,
             const QString &userDataFolder = QString());

    Report Run();

    // The sample installation files laid into the program folder when missing.
    static const QStringList kSampleFiles;

    // The client program's file in the program folder.
    static constexpr const char *kClientProgram = "kdxclient";

private:
    void registerClient(Report &report);
    void layInSamples(Report &report);
    void makeDatabases(Report &report);

    Registry &m_registry;
    QString m_programFolder;
    QString m_userDataFolder;
};
