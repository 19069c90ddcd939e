// "header.txt" of an incoming message: whatever it lists, the message's files land only in the
// owners' folders or the inbox, and nothing else changes.
#include "client/session/clsMessages.h"
#include "platform/zip/ZipArchive.h"
#include "tests/reliability/FolderSnapshot.h"
#include "tests/reliability/fuzz/ClientFuzzRun.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

#include <QDir>

FUZZ_TARGET(header_txt)
{
    const FuzzScratch &scratch = FuzzScratch::instance();
    ClientFuzzRun &run = ClientFuzzRun::instance();
    run.reset();
    // The message: its header and two files, packed as a server sends it.
    const QString parts = scratch.folder() + QStringLiteral("/message");
    QDir(parts).removeRecursively();
    FUZZ_CHECK(
        scratch.write(QStringLiteral("message/header.txt"), FuzzScratch::bytes(data, size)) &&
        scratch.write(QStringLiteral("message/a.txt"), "a") &&
        scratch.write(QStringLiteral("message/kdxclient.ini"), "replaced"));
    FUZZ_CHECK(
        ziparchive::create(run.path(QStringLiteral("In/msg.zip")),
                           {parts + QStringLiteral("/header.txt"), parts + QStringLiteral("/a.txt"),
                            parts + QStringLiteral("/kdxclient.ini")},
                           1)
            .ok());
    const QStringList delivered = {QStringLiteral("client/In"), QStringLiteral("client/Meteo"),
                                   QStringLiteral("client/TrvInBox"), QStringLiteral("client/log"),
                                   QStringLiteral("message")};
    const auto before = FolderSnapshot::take(scratch.folder(), delivered);

    clsMessages messages(run.main, run.session, run.zip);
    messages.ProcessInBox();
    FUZZ_CHECK(FolderSnapshot::take(scratch.folder(), delivered) == before);
    return 0;
}
