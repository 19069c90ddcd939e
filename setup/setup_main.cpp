// Prepares a machine for TRV: trv-setup PROGRAM-FOLDER (the folder of trv).
#include "platform/registry/Registry.h"
#include "setup/TrvSetup.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // The symbol bitmaps are drawn, which needs a GUI application (no display: offscreen).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tarvola"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: trv-setup PROGRAM-FOLDER\n");
        return 2;
    }
    Registry registry;
    TrvSetup setup(registry, QString::fromLocal8Bit(argv[1]));
    const TrvSetup::Report report = setup.Run();
    std::printf("Data root: %s\n", qPrintable(report.dataRoot));
    for (const QString &made : report.laidIn)
        std::printf("Laid in: %s\n", qPrintable(made));
    for (const QString &failure : report.failures)
        std::fprintf(stderr, "trv-setup: %s\n", qPrintable(failure));
    return report.ok() ? 0 : 1;
}
