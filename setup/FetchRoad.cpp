/*
 * Chooses how an account fetches its data: by TRV's own FTP or through the client program. Parse
 * turns the two command-line values into a Choice and touches neither registry nor files. Apply
 * then writes the server to the registry and the road to CommMethod in the settings record, in
 * that order, and reports what was set, what already stood so and what failed. Apply does not
 * check the server again, so a Choice should come from Parse.
 */
#include "setup/FetchRoad.h"

#include "core/FtpServerAddress.h"
#include "core/TInit.h"
#include "core/TNbFolders.h"
#include "core/UserSettings.h"
#include "platform/files/FileHelpers.h"
#include "platform/registry/Registry.h"
#include "setup/AccountSetup.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace {

// Apply reads every CommMethod other than 1 as the client's road; 0 is just the number it writes
// for it.
constexpr std::int32_t kOwnFtp = 1;
constexpr std::int32_t kClient = 0;
constexpr qsizetype kCommMethodAt = UserSettings::kCommMethodAt;

} // namespace

// Returns nothing on a refusal and puts the reason in *refusal, which must therefore not be null;
// on success *refusal is left as it was.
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
    // Without a server the choice keeps an empty one, which Apply takes as leaving the registry's
    // value alone.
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
    // The text as given is kept, less outer blanks, and not the parsed address, which served only
    // as a check.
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
    const std::optional<QString> found = files::findEntry(init, fileName);
    // The file's name as found on disk, or the one a new file would get; used only in the report's
    // lines.
    const QString path = found.value_or(files::folderWithSlash(init) + fileName);

    // Read as TRV reads it, and whole: a short file is reported and goes, as TRV's start would
    // do; what lies past the record is another version's and stays.
    QByteArray bytes;
    // A file longer than the record is asked for at its full length, so that its tail is written
    // back too; a shorter one is asked for at kSize.
    const qsizetype size =
        found ? std::max(QFileInfo(*found).size(), UserSettings::kSize) : UserSettings::kSize;
    const bool read = TInit::ReadRecordFileIn(init, fileName, &bytes, size);
    // The second look tells two failures apart: a file that is still there could not be read and
    // must not be overwritten with defaults, while with none there the defaults may be used.
    if (!read && files::findEntry(init, fileName)) {
        report.failures << QStringLiteral("Kan niet lezen: ") + path;
        return report;
    }
    if (!read)
        bytes = UserSettings::Defaults().ToBytes();

    const bool ownFtp = choice.road == Road::Ftp;
    // The server before the road: a run cut short between the two leaves the old road.
    const QString key = TNbFolders::kTarvolaKey;
    const QString name = QLatin1String(AccountSetup::kFtpServerValue);
    const std::optional<QString> server =
        m_registry.readString(Registry::Root::LocalMachine, key, name);
    const auto serverLine = [&](const QString &value) {
        return QStringLiteral("register: ") + name + QStringLiteral(" = ") + value +
               QStringLiteral(" in ") + m_registry.path();
    };
    if (!choice.server.isEmpty()) {
        // A value missing from the registry equals no string, not even an empty one, so it is
        // written and not reported as kept.
        if (server == choice.server) {
            report.kept << serverLine(choice.server);
        } else if (m_registry.writeString(Registry::Root::LocalMachine, key, name, choice.server)) {
            report.set << serverLine(choice.server);
        } else {
            report.failures << QStringLiteral("Kan niet schrijven: ") + m_registry.path();
            return report;
        }
    } else if (ownFtp && server) {
        report.kept << serverLine(*server);
    }
    // The server that holds after this run, new or old, so the warning also comes when nothing was
    // changed; it does not stop the run.
    const QString inUse = choice.server.isEmpty() ? server.value_or(QString()) : choice.server;
    if (ownFtp && inUse == QLatin1String(AccountSetup::kDefaultFtpServer))
        report.warnings << name + QStringLiteral(" = ") + inUse +
                               QStringLiteral(" is een verzonnen server, niet die van de "
                                              "leverancier: geef die met --server HOST[:POORT]");

    const std::int32_t commMethod =
        qFromLittleEndian<std::int32_t>(bytes.constData() + kCommMethodAt);
    // Compares roads, not numbers: with the client chosen a CommMethod of 2 stays 2, with FTP
    // chosen it becomes 1. If the file is missing and the defaults already give the chosen road,
    // no file is made.
    if ((commMethod == kOwnFtp) == ownFtp) {
        report.kept << QStringLiteral("CommMethod = %1 in %2")
                           .arg(commMethod)
                           .arg(read ? path
                                     : path + QStringLiteral(" (ontbreekt: de standaard van TRV)"));
        return report;
    }
    // Only CommMethod's bytes: TRV's own reading would tidy other fields (the copy folder's
    // backslashes, a region count out of range) that another version of TRV may want as they are.
    const std::int32_t chosen = ownFtp ? kOwnFtp : kClient;
    qToLittleEndian(chosen, bytes.data() + kCommMethodAt);
    // Writes the whole of bytes, including what lay past the record; where there was no file, this
    // makes one from the defaults.
    if (!TInit::WriteRecordFileIn(init, fileName, bytes)) {
        report.failures << QStringLiteral("Kan niet schrijven: ") + path;
        return report;
    }
    report.set << QStringLiteral("CommMethod = %1 in %2").arg(chosen).arg(path);
    return report;
}
