// "comm.ini": values that would do harm go back to their defaults, and what is written then reads
// back as itself.
#include "core/FetchSettings.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

FUZZ_TARGET(comm_ini)
{
    const QByteArray bytes = FuzzScratch::bytes(data, size);
    if (bytes.size() < FetchSettings::kSize)
        return 0;
    // 2024-03-05 12:00
    const double now = 45356.5;
    QStringList resets;
    const FetchSettings settings = FetchSettings::FromBytes(bytes, now, &resets);
    FUZZ_CHECK(settings.OphPerMinuten > 0);
    FUZZ_CHECK(settings.OphNslInterval > 0);
    const QByteArray written = settings.ToBytes();
    QStringList secondResets;
    FUZZ_CHECK(FetchSettings::FromBytes(written, now, &secondResets).ToBytes() == written);
    FUZZ_CHECK(secondResets.isEmpty());
    return 0;
}
