// "user.ini": whatever the file holds, the record written from it is clean of passwords and reads
// back as itself.
#include "core/UserSettings.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

FUZZ_TARGET(user_ini)
{
    const QByteArray bytes = FuzzScratch::bytes(data, size);
    if (bytes.size() < UserSettings::kSize)
        return 0;
    QStringList resets;
    const UserSettings settings = UserSettings::FromBytes(bytes, &resets);
    FUZZ_CHECK(settings.RegionCount >= 0 && settings.RegionCount <= UserSettings::kMaxRegions);
    const QByteArray written = settings.ToBytes();
    FUZZ_CHECK(written.size() == UserSettings::kSize);
    const UserSettings again = UserSettings::FromBytes(written);
    FUZZ_CHECK(!again.HadPlainPasswords());
    FUZZ_CHECK(again.ToBytes() == written);
    return 0;
}
