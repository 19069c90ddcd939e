// Replays committed inputs through one fuzz target: the seeds, and the inputs of findings that
// were fixed. A crash or a broken promise ends the run, as it would end the fuzzer.
#include "tests/reliability/fuzz/FuzzTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

// reliability_fuzz_replay TARGET PATH...: every file of each folder (or the file) in turn.
int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TARGET FOLDER-OR-FILE...\n", argv[0]);
        return 2;
    }
    const FuzzEntry target = fuzzTarget(argv[1]);
    if (!target) {
        std::fprintf(stderr, "no fuzz target %s\n", argv[1]);
        return 2;
    }
    int replayed = 0;
    for (int i = 2; i < argc; ++i) {
        const QFileInfo place(QFile::decodeName(argv[i]));
        QStringList paths;
        if (place.isDir()) {
            for (const QFileInfo &entry :
                 QDir(place.filePath()).entryInfoList(QDir::Files, QDir::Name))
                paths << entry.filePath();
        } else if (place.isFile()) {
            paths << place.filePath();
        }
        for (const QString &path : paths) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
                return 1;
            }
            const QByteArray bytes = file.readAll();
            target(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                   static_cast<std::size_t>(bytes.size()));
            ++replayed;
        }
    }
    std::printf("%s: %d inputs replayed\n", argv[1], replayed);
    // The seeds are always there: finding none means the folder was given wrongly.
    return replayed > 0 ? 0 : 1;
}
