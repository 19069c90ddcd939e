// Prepares a machine for TRV:
//     trv-setup [--road ftp [--server HOST[:PORT]] | --road client] PROGRAM-FOLDER
#include "platform/files/FileHelpers.h"
#include "platform/instance/SingleInstance.h"
#include "platform/registry/Registry.h"
#include "setup/AccountSetup.h"
#include "setup/FetchRoad.h"
#include "setup/TrvSetup.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

namespace {

constexpr const char *kUsage =
    "usage: trv-setup [--road ftp [--server HOST[:PORT]] | --road client] PROGRAM-FOLDER\n"
    "Prepares this user's machine for TRV, whose program trv stands in PROGRAM-FOLDER.\n"
    "  --road ftp            fetch with TRV's own FTP fetch (CommMethod 1 in \"user.ini\")\n"
    "  --server HOST[:PORT]  with --road ftp: the provider's FTP server (registry FtpServer)\n"
    "  --road client         fetch through the client program kdxclient (CommMethod 0)\n"
    "The road holds from TRV's next start; it is not chosen while TRV runs.\n";

// Why folder is no program folder of TRV; empty when it is one.
QString refusal(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("Map niet aanwezig: ") + folder;
    if (!info.isDir())
        return QStringLiteral("Geen map: ") + folder;
    const auto program = files::findEntry(folder, QStringLiteral("trv"));
    if (!program || !QFileInfo(*program).isFile())
        return QStringLiteral("Geen programma trv in de map: ") + folder;
    return QString();
}

int refuse(const QString &why)
{
    if (!why.isEmpty())
        std::fprintf(stderr, "trv-setup: %s\n", qPrintable(why));
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // All words are checked before anything is made: any other word would become a folder full
    // of sample files.
    QStringList words;
    for (int i = 0; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption roadOption(QStringLiteral("road"), QString(), QStringLiteral("road"));
    const QCommandLineOption serverOption(QStringLiteral("server"), QString(),
                                          QStringLiteral("server"));
    parser.addOptions({help, roadOption, serverOption});
    if (!parser.parse(words))
        return refuse(parser.errorText());
    if (parser.isSet(help)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (parser.positionalArguments().size() != 1)
        return refuse(QString());
    for (const QCommandLineOption *option : {&roadOption, &serverOption}) {
        if (parser.values(*option).size() > 1)
            return refuse(QStringLiteral("--") + option->names().constFirst() +
                          QStringLiteral(" twee keer gegeven"));
    }
    std::optional<FetchRoad::Choice> road;
    if (parser.isSet(roadOption)) {
        QString why;
        road = FetchRoad::Parse(parser.value(roadOption),
                                parser.isSet(serverOption)
                                    ? std::optional<QString>(parser.value(serverOption))
                                    : std::nullopt,
                                &why);
        if (!road)
            return refuse(why);
    } else if (parser.isSet(serverOption)) {
        return refuse(QStringLiteral("--server hoort bij --road ftp"));
    }
    const QString folder = parser.positionalArguments().constFirst();
    const QString refused = refusal(folder);
    if (!refused.isEmpty())
        return refuse(refused);

    // The symbol bitmaps are drawn, which needs a GUI application (no display: offscreen).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tarvola"));
    // Held to the end, so that TRV cannot start on a half-chosen road either.
    SingleInstance trv{QLatin1String(AccountSetup::kTrvInstanceName)};
    if (road && !trv.acquire()) {
        std::fprintf(stderr,
                     "trv-setup: Er is al een Tarvola applicatie actief: sluit TRV af en start "
                     "trv-setup opnieuw; er is niets veranderd\n");
        return 1;
    }
    Registry registry;
    TrvSetup setup(registry, folder);
    const TrvSetup::Report report = setup.Run();
    std::printf("Data root: %s\n", qPrintable(report.dataRoot));
    for (const QString &made : report.laidIn)
        std::printf("Laid in: %s\n", qPrintable(made));
    for (const QString &failure : report.failures)
        std::fprintf(stderr, "trv-setup: %s\n", qPrintable(failure));
    if (!road)
        return report.ok() ? 0 : 1;

    const FetchRoad::Report chosen = FetchRoad(registry).Apply(*road);
    for (const QString &line : chosen.set)
        std::printf("Set: %s\n", qPrintable(line));
    for (const QString &line : chosen.kept)
        std::printf("Kept: %s\n", qPrintable(line));
    for (const QString &failure : chosen.failures)
        std::fprintf(stderr, "trv-setup: %s\n", qPrintable(failure));
    if (chosen.ok())
        std::printf("Fetch road: %s, from TRV's next start\n", road->road == FetchRoad::Road::Ftp
                                                                   ? "TRV's own FTP fetch"
                                                                   : "the client program");
    return report.ok() && chosen.ok() ? 0 : 1;
}
