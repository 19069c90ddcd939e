// "header.txt" of an incoming message: whatever it lists, the message's files land only in the
// owners' folders or the inbox, and nothing else changes.
#include "client/session/clsMessages.h"
#include "tests/reliability/HostileZipWriter.h"
#include "tests/reliability/fuzz/ClientFuzzRun.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

FUZZ_TARGET(header_txt)
{
    ClientFuzzRun &run = ClientFuzzRun::instance();
    run.prepare();
    // The message: its header and two files, packed as a server sends it.
    FUZZ_CHECK(run.write("client/In/msg.zip", HostileZipWriter::archive({
                                                  {"header.txt", FuzzScratch::bytes(data, size)},
                                                  {"a.txt", "a"},
                                                  {"kdxclient.ini", "replaced"},
                                              })));

    clsMessages messages(run.main, run.session, run.zip);
    messages.ProcessInBox();
    FUZZ_CHECK(run.settle({QStringLiteral("client/In"), QStringLiteral("client/Meteo"),
                           QStringLiteral("client/TrvInBox"), QStringLiteral("client/log")}));
    return 0;
}
