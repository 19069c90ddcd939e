// Searches every file the test processes left (ArtifactKeeper.h) for the canary markers and fails
// on any hit: a password in a settings file, a log, an error report, a dump or a captured mail.
//     reliability_canary_check ROOT
#include "tests/support/CanaryScan.h"
#include "tests/support/Canary.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString root = app.arguments().value(1);
    const QStringList processes =
        root.isEmpty() ? QStringList() : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (processes.isEmpty()) {
        // Nothing was kept, so nothing could be searched: that must not pass for clean.
        std::fprintf(stderr, "no test process left its files in %s\n", qPrintable(root));
        return 2;
    }
    QList<QByteArray> markers;
    for (const char *marker : canary::kAll)
        markers << QByteArray(marker);
    const CanaryScan scan(markers);

    qint64 files = 0;
    qint64 bytes = 0;
    int hits = 0;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isSymLink() || path.endsWith(QLatin1String(canary::kPeerRecordSuffix)))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        ++files;
        bytes += content.size();
        for (const CanaryScan::Hit &hit : scan.scan(content)) {
            std::fprintf(stderr, "%s: %s (%s)\n", qPrintable(path), hit.marker.constData(),
                         qPrintable(hit.form));
            ++hits;
        }
    }
    std::printf("%d test processes, %lld files, %lld bytes searched: %d canary hits\n",
                int(processes.size()), files, bytes, hits);
    return hits == 0 ? 0 : 1;
}
