// "header.txt" of an incoming message: whatever it lists, the message's files land only in the
// owners' folders or the inbox, and nothing else changes.
#include "client/session/clsMessages.h"
#include "tests/reliability/fuzz/ClientFuzzRun.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

FUZZ_TARGET(header_txt)
{
    ClientFuzzRun &run = ClientFuzzRun::instance();
    run.prepare();
    // The message as its archive unpacks: its header and two files. Packing and unpacking it
    // would be the same work for every input; the zip engine has targets of its own.
    FUZZ_CHECK(run.write("client/In/temp/header.txt", FuzzScratch::bytes(data, size)) &&
               run.write("client/In/temp/a.txt", "a") &&
               run.write("client/In/temp/kdxclient.ini", "replaced"));

    clsMessages messages(run.main, run.session, run.zip);
    messages.DeliverUnpacked(QStringLiteral("In/msg.zip"),
                             run.settings.InDir + QStringLiteral("temp"), {});
    FUZZ_CHECK(run.settle({QStringLiteral("client/In"), QStringLiteral("client/Meteo"),
                           QStringLiteral("client/TrvInBox"), QStringLiteral("client/log")}));
    return 0;
}
