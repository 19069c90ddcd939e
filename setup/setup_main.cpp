// Prepares a machine for TRV: trv-setup PROGRAM-FOLDER (the folder of trv).
#include "platform/files/FileHelpers.h"
#include "platform/registry/Registry.h"
#include "setup/TrvSetup.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

namespace {

constexpr const char *kUsage =
    "usage: trv-setup PROGRAM-FOLDER\n"
    "Prepares this user's machine for TRV, whose program trv stands in PROGRAM-FOLDER.\n";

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

} // namespace

int main(int argc, char *argv[])
{
    // Before anything is made: any other word would become a folder full of sample files.
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QByteArray argument = argv[1];
    if (argument == "--help" || argument == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const QString folder = QString::fromLocal8Bit(argument);
    const QString refused = refusal(folder);
    if (!refused.isEmpty()) {
        std::fprintf(stderr, "trv-setup: %s\n", qPrintable(refused));
        std::fputs(kUsage, stderr);
        return 2;
    }

    // The symbol bitmaps are drawn, which needs a GUI application (no display: offscreen).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tarvola"));
    Registry registry;
    TrvSetup setup(registry, folder);
    const TrvSetup::Report report = setup.Run();
    std::printf("Data root: %s\n", qPrintable(report.dataRoot));
    for (const QString &made : report.laidIn)
        std::printf("Laid in: %s\n", qPrintable(made));
    for (const QString &failure : report.failures)
        std::fprintf(stderr, "trv-setup: %s\n", qPrintable(failure));
    return report.ok() ? 0 : 1;
}
