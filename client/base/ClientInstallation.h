#pragma once

#include <QString>
#include <QStringList>

class Registry;
class modMain;

// The installation's values that the client's settings file does not hold: where mailed logs go
// and the programs that stand in for the system's own tools. Kept below the client's
// installation key in the registry; a missing or empty value keeps its default.
struct ClientInstallation
{
    // The service desk that receives mailed logs, and the firm that runs it.
    QString ServiceDeskAddress = QStringLiteral("servicedesk@kdxserver.example");
    QString ServiceDeskName = QStringLiteral("Corvell");
    // Proposed when the settings name no mail server.
    QString DefaultMailServer = QStringLiteral("mail.kdxserver.example");
    int MailPort = 25;
    // Opens the system's network settings; started with no further arguments. Empty: the
    // desktop's own, as DesktopNetworkSettings finds it.
    QStringList InternetSettings;
    // Shows a log file, given as the last argument.
    QStringList TextViewer = {QStringLiteral("xdg-open")};

    static ClientInstallation FromRegistry(const Registry &registry);

    // The network settings of the desktop named in desktops (XDG_CURRENT_DESKTOP: names split
    // by ":"), else NetworkManager's own editor: the first of the known programs that is on the
    // PATH, with its arguments. Empty when none is.
    static QStringList
    DesktopNetworkSettings(const QString &desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    // What the user reads when there is none.
    static QString NoNetworkSettingsText();

    // Starts one of the commands with the arguments added and does not wait for it; a command
    // that cannot be started is reported with the source text.
    static bool Start(modMain &main, const QString &sourceText, QStringList command,
                      const QStringList &arguments = QStringList());
    // The report of a program that cannot be started.
    static void NotStarted(modMain &main, const QString &sourceText, const QString &program);
};
