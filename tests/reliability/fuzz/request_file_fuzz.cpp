// Request files ("*.put"): whatever a request names, every archive it makes is whole and carries
// its header, and nothing changes outside the client's task, out and log folders. A request may
// attach any file it names, wherever it lies: that is what a request is for.
#include "client/session/clsMessages.h"
#include "tests/reliability/fuzz/ClientFuzzRun.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

#include <QFile>

#include <zip.h>

namespace {

const QByteArray kKey = "a file outside the out box";

// Reads each entry of the archive where it lies: unpacking it to files first costs more than
// the request it checks.
void checkEntries(const QString &path)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    FUZZ_CHECK(archive != nullptr);
    FUZZ_CHECK(zip_name_locate(archive, "header.txt", ZIP_FL_NOCASE) >= 0);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_file_t *entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        FUZZ_CHECK(entry != nullptr);
        char block[4096];
        zip_int64_t got = 0;
        while ((got = zip_fread(entry, block, sizeof block)) > 0) {
        }
        FUZZ_CHECK(got == 0);
        zip_fclose(entry);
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

    // Every archive made is whole and holds its header.
    for (const QString &archive : run.filesChangedBelow("client/Out")) {
        if (archive.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
            checkEntries(archive);
    }
    FUZZ_CHECK(run.settle({QStringLiteral("client/Task"), QStringLiteral("client/Out"),
                           QStringLiteral("client/log")}));
    return 0;
}
