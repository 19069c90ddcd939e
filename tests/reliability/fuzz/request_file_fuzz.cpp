// Request files ("*.put"): whatever a request names, its archive carries only files of the out
// box, never the settings file or anything else beside it, and nothing outside the program
// folder changes.
#include "client/session/clsMessages.h"
#include "platform/zip/ZipArchive.h"
#include "tests/reliability/fuzz/ClientFuzzRun.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

#include <QDir>
#include <QFile>

namespace {

const QByteArray kKey = "a key outside the out box";

} // namespace

FUZZ_TARGET(request_file)
{
    const FuzzScratch &scratch = FuzzScratch::instance();
    ClientFuzzRun &run = ClientFuzzRun::instance();
    run.prepare({
        {QStringLiteral("client/Out/data/r1.txt"), "first"},
        {QStringLiteral("client/Out/x.txt"), "x"},
        {QStringLiteral("client/Home/id_rsa"), kKey},
        {QStringLiteral("key.pem"), kKey},
    });
    FUZZ_CHECK(scratch.write(QStringLiteral("client/Task/fz.put"), FuzzScratch::bytes(data, size)));

    clsMessages messages(run.main, run.session, run.zip);
    messages.ProcessOutBox();

    // Every archive made holds the header and files of the out box only.
    const QString unpacked = scratch.folder() + QStringLiteral("/unpacked");
    for (const QString &archive : run.filesBelow(QStringLiteral("client/Out"))) {
        if (!archive.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
            continue;
        QDir(unpacked).removeRecursively();
        ziparchive::extractAll(archive, unpacked);
        for (const QString &path : run.filesBelow(QStringLiteral("unpacked"))) {
            QFile file(path);
            FUZZ_CHECK(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            FUZZ_CHECK(bytes != kKey && bytes != ClientFuzzRun::kSettingsBytes);
        }
    }
    // The unpacked files are this check's own, and go with the rest.
    FUZZ_CHECK(run.settle({QStringLiteral("client/Task"), QStringLiteral("client/Out"),
                           QStringLiteral("client/log"), QStringLiteral("unpacked")}));
    return 0;
}
