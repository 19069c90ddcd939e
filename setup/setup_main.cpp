// Prepares a machine for TRV:
//     trv-setup [--road ftp [--server HOST[:POORT]] | --road client] PROGRAMMAMAP
#include "platform/files/FileHelpers.h"
#include "platform/instance/SingleInstance.h"
#include "platform/registry/Registry.h"
#include "setup/AccountSetup.h"
#include "setup/FetchRoad.h"
#include "setup/TrvSetup.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

constexpr const char *kUsage =
    "gebruik: trv-setup [--road ftp [--server HOST[:POORT]] | --road client] PROGRAMMAMAP\n"
    "Maakt deze computer klaar voor TRV onder deze gebruiker; het programma trv staat in "
    "PROGRAMMAMAP.\n"
    "  --road ftp             ophalen met TRV's eigen FTP-ophalen (CommMethod 1 in \"user.ini\")\n"
    "  --server HOST[:POORT]  bij --road ftp: de FTP-server van de leverancier (register: "
    "FtpServer)\n"
    "  --road client          ophalen via het clientprogramma kdxclient (CommMethod 0)\n"
    "De ophaalweg geldt vanaf de volgende start van TRV; hij wordt niet gekozen terwijl TRV "
    "draait.\n";

// The words of the command line: the options --road and --server, each with its value as the
// next word or after "=", -h or --help, and the program folder; "--" ends the options.
struct Words
{
    bool help = false;
    std::optional<QString> road;
    std::optional<QString> server;
    // Every word that is no option lands here; main insists on exactly one.
    QStringList folders;
    // Why the words are refused; empty when they are not.
    QString refusal;
};

// Walks the words after the program name and stops at the first refusal, so refusal holds the
// earliest problem and the other fields may be half filled. The values themselves are not judged
// here: FetchRoad::Parse does that for the road and refusal() for the folder.
Words read(const QStringList &arguments)
{
    Words words;
    bool options = true;
    for (qsizetype i = 1; i < arguments.size() && words.refusal.isEmpty(); ++i) {
        const QString &word = arguments[i];
        // After "--" a word is a folder whatever it starts with, so "-- -map" names the folder
        // "-map". A lone "-" counts as a folder too.
        if (!options || !word.startsWith(QLatin1Char('-')) || word == QLatin1String("-")) {
            words.folders << word;
            continue;
        }
        if (word == QLatin1String("--")) {
            options = false;
            continue;
        }
        if (word == QLatin1String("-h") || word == QLatin1String("--help")) {
            words.help = true;
            continue;
        }
        // Without "=" the index is -1, and left(-1) gives the whole word. "--server=host:21"
        // splits into "--server" and "host:21"; only the first "=" divides, so a value may hold
        // more of them.
        const qsizetype equals = word.indexOf(QLatin1Char('='));
        const QString name = word.left(equals);
        // Points at the field to fill, so both options share the checks below. The next word is
        // taken as the value even when it starts with "-": "--road --server" gives road the value
        // "--server".
        std::optional<QString> *option = name == QLatin1String("--road")     ? &words.road
                                         : name == QLatin1String("--server") ? &words.server
                                                                             : nullptr;
        if (!option) {
            words.refusal = QStringLiteral("Onbekende optie: ") + word;
        } else if (option->has_value()) {
            // An option given with an empty value, such as "--road=", has been given as well: a
            // second one is refused.
            words.refusal = name + QStringLiteral(" twee keer gegeven");
        } else if (equals >= 0) {
            *option = word.mid(equals + 1);
        } else if (i + 1 < arguments.size()) {
            *option = arguments[++i];
        } else {
            words.refusal = QStringLiteral("Waarde ontbreekt na ") + name;
        }
    }
    return words;
}

// Why folder is no program folder of TRV; empty when it is one.
QString refusal(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("Map niet aanwezig: ") + folder;
    if (!info.isDir())
        return QStringLiteral("Geen map: ") + folder;
    // The program itself marks the folder; a subfolder called trv does not count.
    const auto program = files::findEntry(folder, QStringLiteral("trv"));
    if (!program || !QFileInfo(*program).isFile())
        return QStringLiteral("Geen programma trv in de map: ") + folder;
    return QString();
}

// The way out for a command line that cannot be carried out: status 2, where 1 means that the work
// itself failed. An empty why prints the usage alone.
int refuse(const QString &why)
{
    if (!why.isEmpty())
        std::fprintf(stderr, "trv-setup: %s\n", qPrintable(why));
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

// Checks the words, takes TRV's lock if a road is chosen, lays in the samples and the account, and
// sets the road last. Gives 0 when all of it succeeded, 1 when TRV is running or a step failed, 2
// for a refused command line.
int main(int argc, char *argv[])
{
    // All words are checked before anything is made: any other word would become a folder full
    // of sample files.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const Words words = read(arguments);
    if (!words.refusal.isEmpty())
        return refuse(words.refusal);
    // Comes after the refusal, so "--help" beside an unknown option is still refused, but before
    // the count of folders, so that it works alone.
    if (words.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (words.folders.size() != 1)
        return refuse(QString());
    std::optional<FetchRoad::Choice> road;
    if (words.road) {
        QString why;
        road = FetchRoad::Parse(*words.road, words.server, &why);
        if (!road)
            return refuse(why);
    } else if (words.server) {
        // Refused rather than ignored, since the server would otherwise go unset without a word.
        return refuse(QStringLiteral("--server hoort bij --road ftp"));
    }
    const QString folder = words.folders.constFirst();
    const QString refused = refusal(folder);
    if (!refused.isEmpty())
        return refuse(refused);

    // The symbol bitmaps are drawn, which needs a GUI application (no display: offscreen).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform while this object is built, so the variable has to be set before it.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tarvola"));
    // Held to the end, so that TRV cannot start on a half-chosen road either.
    SingleInstance trv{QLatin1String(AccountSetup::kTrvInstanceName)};
    // The lock is tried only when a road is chosen; without --road the set-up also runs beside an
    // open TRV. Leaving here comes before the first write, which keeps the message's promise that
    // nothing was changed.
    if (road && !trv.acquire()) {
        std::fprintf(stderr,
                     "trv-setup: Er is al een Tarvola applicatie actief: sluit TRV af en start "
                     "trv-setup opnieuw; er is niets veranderd\n");
        return 1;
    }
    Registry registry;
    TrvSetup setup(registry, folder);
    // Has to run before FetchRoad::Apply, which builds on the registry and data folder that
    // AccountSetup prepares.
    const TrvSetup::Report report = setup.Run();
    std::printf("Gegevensmap: %s\n", qPrintable(report.dataRoot));
    for (const QString &made : report.laidIn)
        std::printf("Aangelegd: %s\n", qPrintable(made));
    for (const QString &failure : report.failures)
        std::fprintf(stderr, "trv-setup: %s\n", qPrintable(failure));
    if (!road)
        return report.ok() ? 0 : 1;

    // Tried even when the set-up above reported failures; the last line counts both reports. It
    // uses the same registry object and, like setup, the default data folder.
    const FetchRoad::Report chosen = FetchRoad(registry).Apply(*road);
    for (const QString &line : chosen.set)
        std::printf("Ingesteld: %s\n", qPrintable(line));
    for (const QString &line : chosen.kept)
        std::printf("Ongewijzigd: %s\n", qPrintable(line));
    for (const QString &line : chosen.warnings)
        std::printf("Let op: %s\n", qPrintable(line));
    for (const QString &failure : chosen.failures)
        std::fprintf(stderr, "trv-setup: %s\n", qPrintable(failure));
    // Warnings do not hold this line back: only failures make ok() false.
    if (chosen.ok())
        std::printf("Ophaalweg: %s, vanaf de volgende start van TRV\n",
                    road->road == FetchRoad::Road::Ftp ? "TRV's eigen FTP-ophalen"
                                                       : "het clientprogramma");
    return report.ok() && chosen.ok() ? 0 : 1;
}
