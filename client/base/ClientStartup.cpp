#include "client/base/ClientStartup.h"

#include "client/base/ClientText.h"
#include "client/base/clsHPX_RegistryINI.h"
#include "client/base/modMain.h"
#include "platform/files/AccountStore.h"

#include <QDir>

namespace {

bool isNetworkPath(const QString &path)
{
    return path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//"));
}

} // namespace

QString ClientStartup::ProgramFolder() const
{
    const QString folder = m_main.Environment().ProgramFolder;
    if (!isNetworkPath(folder))
        return folder;
    // A share that no mount holds keeps its own name: an empty folder would register nothing
    // that TRV could start.
    const QString mounted = m_main.GetDriveFromUNC(folder);
    return mounted.isEmpty() ? folder : mounted;
}

void ClientStartup::RegisterAppPaths(const QString &programFolder,
                                     const QString &registryPath) const
{
    const ClientEnvironment &env = m_main.Environment();
    clsHPX_RegistryINI store(env.ProgramFolder, env.ProgramName, registryPath);
    store.SetUseRegistry(true);
    store.SethKey(clsHPX_RegistryINI::HKEY_LOCAL_MACHINE);
    store.SetSubKey(QLatin1String(AppPathsKey));
    store.SetSection(QLatin1String(AppPathsName));
    store.SetValue(QStringLiteral("path"), programFolder);
    // The program file itself: on Linux its name has no extension.
    store.SetValue(QString(), programFolder + QLatin1Char('/') + env.ProgramName);
}

QString ClientStartup::FilesFolder() const
{
    const AccountStore &store = m_main.Environment().Store();
    if (!store.Separate())
        return ProgramFolder();
    return store.Make() ? store.Folder() : QString();
}

QString ClientStartup::StoreRefusal() const
{
    return m_main.Environment().Store().Refusal();
}

void ClientStartup::MakeCurrent(const QString &folder)
{
    if (!isNetworkPath(folder))
        QDir::setCurrent(folder);
}

ClientStartup::Missing ClientStartup::MissingSettings(bool entryMissing) const
{
    const ClientSettings &settings = m_main.Settings();
    Missing missing;
    missing.UserName = clienttext::TrimBlanks(settings.Username).isEmpty();
    missing.Password = clienttext::TrimBlanks(settings.Password).isEmpty();
    missing.DialEntry = entryMissing;
    return missing;
}

QString ClientStartup::MissingText(const Missing &missing)
{
    if (missing.UserName && missing.Password && missing.DialEntry)
        return QStringLiteral(" gebruikersnaam, wachtwoord en inbel verbinding");
    QString text;
    if (missing.UserName)
        text += QStringLiteral(" en gebruikersnaam");
    if (missing.Password)
        text += QStringLiteral(" en wachtwoord");
    if (missing.DialEntry)
        text += QStringLiteral(" en inbel verbinding");
    return text.mid(3);
}

QString ClientStartup::FirstMessage(const Missing &missing)
{
    return QStringLiteral("U dient uw") + MissingText(missing) +
           QStringLiteral(" nog in te stellen in het programma.\n\n"
                          "Klik op OK om dit eerst te doen.");
}

QString ClientStartup::SecondMessage(bool endsTheRun)
{
    QString text = QStringLiteral("U heeft niet alle benodigde gegevens ingevoerd.");
    if (endsTheRun)
        text += QStringLiteral("\n\nHet programma wordt afgesloten.");
    return text;
}
