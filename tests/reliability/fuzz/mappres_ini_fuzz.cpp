// "mappres.ini": every byte belongs to a field, so a record read from a file writes back byte for
// byte.
#include "core/MapSettings.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

FUZZ_TARGET(mappres_ini)
{
    const QByteArray bytes = FuzzScratch::bytes(data, size);
    if (bytes.size() < MapSettings::kSize)
        return 0;
    MapSettings settings = MapSettings::FromBytes(bytes);
    FUZZ_CHECK(settings.ToBytes() == bytes.left(MapSettings::kSize));
    settings.SetStandardIntervals(settings.Blocks[0].Interval, settings.Blocks[1].Interval);
    FUZZ_CHECK(settings.ToBytes().size() == MapSettings::kSize);
    return 0;
}
