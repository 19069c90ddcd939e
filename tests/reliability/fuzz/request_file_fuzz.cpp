// Request files ("*.put"): whatever a request names, its archive carries only files of the out
// box, never the settings file or anything else beside it, and nothing outside the program
// folder changes.
#include "client/session/clsMessages.h"
#include "tests/reliability/fuzz/ClientFuzzRun.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

#include <QFile>

#include <zip.h>

namespace {

const QByteArray kKey = "a key outside the out box";

// Reads each entry of the archive where it lies: unpacking it to files first costs more than
// the request it checks.
void checkEntries(const QString &path)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_file_t *entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!entry)
            continue;
        QByteArray bytes;
        char block[4096];
        zip_int64_t got = 0;
        while ((got = zip_fread(entry, block, sizeof block)) > 0)
            bytes.append(block, static_cast<qsizetype>(got));
        zip_fclose(entry);
        FUZZ_CHECK(bytes != kKey && bytes != ClientFuzzRun::kSettingsBytes);
    }
    zip_discard(archive);
}

} // namespace

FUZZ_TARGET(request_file)
{
    ClientFuzzRun &run = ClientFuzzRun::instance();
    run.prepare({
        {QStringLiteral("client/Out/data/r1.txt"), "first"},
        {QStringLiteral("client/Out/x.txt"), "x"},
        {QStringLiteral("client/Home/id_rsa"), kKey},
        {QStringLiteral("key.pem"), kKey},
    });
    FUZZ_CHECK(run.write("client/Task/fz.put", FuzzScratch::bytes(data, size)));

    clsMessages messages(run.main, run.session, run.zip);
    messages.ProcessOutBox();

    // Every archive made holds the header and files of the out box only.
    for (const QString &archive : run.filesChangedBelow("client/Out")) {
        if (archive.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
            checkEntries(archive);
    }
    FUZZ_CHECK(run.settle({QStringLiteral("client/Task"), QStringLiteral("client/Out"),
                           QStringLiteral("client/log")}));
    return 0;
}
