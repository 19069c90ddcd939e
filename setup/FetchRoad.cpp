#include "setup/FetchRoad.h"

#include "core/FtpServerAddress.h"
#include "core/TInit.h"
#include "core/TNbFolders.h"
#include "core/UserSettings.h"
#include "platform/files/FileHelpers.h"
#include "platform/registry/Registry.h"
#include "setup/AccountSetup.h"

namespace {

constexpr std::int32_t kOwnFtp = 1;
constexpr std::int32_t kClient = 0;

} // namespace

std::optional<FetchRoad::Choice>
FetchRoad::Parse(const QString &road, const std::optional<QString> &server, QString *refusal)
{
    Choice choice;
    if (road == QLatin1String("ftp")) {
        choice.road = Road::Ftp;
    } else if (road == QLatin1String("client")) {
        choice.road = Road::Client;
    } else {
        *refusal = QStringLiteral("Onbekende weg: ") + road + QStringLiteral(" (ftp of client)");
        return std::nullopt;
    }
    if (!server)
        return choice;
    if (choice.road != Road::Ftp) {
        *refusal = QStringLiteral("--server hoort bij --road ftp");
        return std::nullopt;
    }
    // What TRV's FTP fetch refuses at its connect is refused here, before anything is written.
    const FtpServerAddress address = FtpServerAddress::Parse(*server);
    if (!address.error.isEmpty()) {
        *refusal = address.error;
        return std::nullopt;
    }
    choice.server = server->trimmed();
    return choice;
}

FetchRoad::FetchRoad(Registry &registry, const QString &userDataFolder)
    : m_registry(registry), m_userDataFolder(userDataFolder)
{
}

FetchRoad::Report FetchRoad::Apply(const Choice &choice)
{
    Report report;
    const TNbFolders folders(m_registry, m_userDataFolder);
    const QString init = folders.InitFolder();
    if (!folders.FailedFolder().isEmpty() || init.isEmpty()) {
        report.failures << QStringLiteral("Map niet bruikbaar: ") +
                               (folders.FailedFolder().isEmpty() ? folders.DataRoot()
                                                                 : folders.FailedFolder());
        return report;
    }
    const QString &fileName = UserSettings::kFileName;
    const QString path =
        files::findEntry(init, fileName).value_or(files::folderWithSlash(init) + fileName);

    // Read whole as TRV reads it: a short file is reported and goes, as TRV's start would do.
    QByteArray bytes;
    const bool read = TInit::ReadRecordFileIn(init, fileName, &bytes, UserSettings::kSize);
    if (!read && files::findEntry(init, fileName)) {
        report.failures << QStringLiteral("Kan niet lezen: ") + path;
        return report;
    }
    UserSettings settings = read ? UserSettings::FromBytes(bytes) : UserSettings::Defaults();
    // Saving would zero the older plain passwords, which only TRV moves into its protected store.
    if (settings.HadPlainPasswords()) {
        report.failures << QStringLiteral("Wachtwoorden nog onbeschermd in ") + path +
                               QStringLiteral(": sla eerst in TRV Instellingen → \"Gebruiker...\" "
                                              "met Ok op");
        return report;
    }

    // The server before the road: a run cut short between the two leaves the old road.
    if (!choice.server.isEmpty()) {
        const QString key = TNbFolders::kTarvolaKey;
        const QString name = QLatin1String(AccountSetup::kFtpServerValue);
        const QString line = QStringLiteral("registry: ") + name + QStringLiteral(" = ") +
                             choice.server + QStringLiteral(" in ") + m_registry.path();
        if (m_registry.readString(Registry::Root::LocalMachine, key, name) == choice.server) {
            report.kept << line;
        } else if (m_registry.writeString(Registry::Root::LocalMachine, key, name, choice.server)) {
            report.set << line;
        } else {
            report.failures << QStringLiteral("Kan niet schrijven: ") + m_registry.path();
            return report;
        }
    }

    const bool ownFtp = choice.road == Road::Ftp;
    if ((settings.CommMethod == kOwnFtp) == ownFtp) {
        report.kept << QStringLiteral("CommMethod = %1 in %2")
                           .arg(settings.CommMethod)
                           .arg(read ? path : path + QStringLiteral(" (none: TRV's default)"));
        return report;
    }
    settings.CommMethod = ownFtp ? kOwnFtp : kClient;
    if (!TInit::WriteRecordFileIn(init, fileName, settings.ToBytes())) {
        report.failures << QStringLiteral("Kan niet schrijven: ") + path;
        return report;
    }
    report.set << QStringLiteral("CommMethod = %1 in %2").arg(settings.CommMethod).arg(path);
    return report;
}
