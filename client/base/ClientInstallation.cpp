/*
 * Lays an installation's registry values over built-in defaults, finds a desktop's network
 * settings program, and starts such programs. FromRegistry begins with a default-made record and
 * overwrites a field just where the registry holds something usable. Commands are word lists with
 * the program first, the shape that DesktopNetworkSettings returns and Start expects. A failed
 * start is reported through modMain, and the caller gets false.
 */
#include "client/base/ClientInstallation.h"

#include "client/base/ClientSettingsFile.h"
#include "client/base/modMain.h"
#include "platform/registry/Registry.h"

#include <QProcess>
#include <QStandardPaths>

ClientInstallation ClientInstallation::FromRegistry(const Registry &registry)
{
    ClientInstallation values;
    const QString key = QLatin1String(ClientSettingsFile::InstallationKey);
    // A missing and a blank value both come out as an empty text, which the steps below take as no
    // value.
    const auto text = [&](const char *name) {
        return registry.readString(Registry::Root::LocalMachine, key, QLatin1String(name))
            .value_or(QString())
            .trimmed();
    };
    const auto take = [&](const char *name, QString &field) {
        if (const QString value = text(name); !value.isEmpty())
            field = value;
    };
    // Split as a command line is, without a shell: nothing in it is expanded.
    const auto takeCommand = [&](const char *name, QStringList &field) {
        // Double quotes keep a path with spaces together: "/opt/log viewer/view" -r becomes two
        // words, the program and -r.
        if (const QStringList words = QProcess::splitCommand(text(name)); !words.isEmpty())
            field = words;
    };
    take("ServiceDeskAddress", values.ServiceDeskAddress);
    take("ServiceDeskName", values.ServiceDeskName);
    take("DefaultMailServer", values.DefaultMailServer);
    const auto port =
        registry.readDword(Registry::Root::LocalMachine, key, QStringLiteral("MailPort"));
    bool ok = false;
    // The text form is parsed just when there is no DWORD. Both pass the same range test, so 0,
    // 70000 or "smtp" leaves the port at 25.
    const quint32 number = port ? *port : text("MailPort").toUInt(&ok);
    if ((port || ok) && number >= 1 && number <= 65535)
        values.MailPort = static_cast<int>(number);
    takeCommand("InternetSettingsCommand", values.InternetSettings);
    takeCommand("TextViewerCommand", values.TextViewer);
    return values;
}

QStringList ClientInstallation::DesktopNetworkSettings(const QString &desktops)
{
    struct Known
    {
        const char *desktop; // nullptr: any desktop
        const char *program;
        const char *argument; // the network page; nullptr: none
    };
    // Order decides: the first row that fits the desktop and whose program is found wins. The row
    // for any desktop must stay last, or it would hide the rows after it.
    static const Known known[] = {
        {"GNOME", "gnome-control-center", "network"},
        {"Unity", "gnome-control-center", "network"},
        {"Budgie", "budgie-control-center", "network"},
        {"X-Cinnamon", "cinnamon-settings", "network"},
        {"Cinnamon", "cinnamon-settings", "network"},
        {"KDE", "systemsettings", "kcm_networkmanagement"},
        {"KDE", "kcmshell6", "kcm_networkmanagement"},
        {"KDE", "kcmshell5", "kcm_networkmanagement"},
        {nullptr, "nm-connection-editor", nullptr},
    };
    // "ubuntu:GNOME" gives two names, and the second one fits the first row.
    const QStringList names = desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const Known &k : known) {
        if (k.desktop && !names.contains(QLatin1String(k.desktop), Qt::CaseInsensitive))
            continue;
        const QString program = QStandardPaths::findExecutable(QLatin1String(k.program));
        if (program.isEmpty())
            continue;
        QStringList command{program};
        if (k.argument)
            command << QLatin1String(k.argument);
        return command;
    }
    return {};
}

QString ClientInstallation::NoNetworkSettingsText()
{
    return QStringLiteral("Op deze computer is geen programma gevonden waarmee de "
                          "netwerkinstellingen kunnen worden geopend.");
}

bool ClientInstallation::Start(modMain &main, const QString &sourceText, QStringList command,
                               const QStringList &arguments)
{
    // The list is this function's own copy, so the caller's stays whole. takeFirst needs an
    // element, hence the test; an empty command ends in the report.
    const QString program = command.isEmpty() ? QString() : command.takeFirst();
    if (!program.isEmpty() && QProcess::startDetached(program, command + arguments))
        return true;
    NotStarted(main, sourceText, program);
    return false;
}

void ClientInstallation::NotStarted(modMain &main, const QString &sourceText,
                                    const QString &program)
{
    main.ReportError(sourceText, ClientError::Raised(ClientError::FileNotFound,
                                                     QStringLiteral("Het programma '") + program +
                                                         QStringLiteral("' kan niet worden "
                                                                        "gestart.")));
}
