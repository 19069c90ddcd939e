// "NlStat.dat": whole 76-byte records are the table; a remainder is ignored.
#include "core/Errorhandling.h"
#include "core/TStations.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

FUZZ_TARGET(nlstat_dat)
{
    const FuzzScratch &scratch = FuzzScratch::instance();
    SetErrorSink([](const QString &, const QString &) {});
    const QByteArray bytes = FuzzScratch::bytes(data, size);
    FUZZ_CHECK(scratch.write(TStations::kFileName, bytes));
    const TStations stations(scratch.folder());
    // Integer division drops the remainder: 200 bytes must give 2 stations, the last 48 bytes
    // none.
    FUZZ_CHECK(stations.Count() == bytes.size() / StationRecord::kSize);
    if (stations.Count() > 0) {
        const StationRecord first = StationRecord::FromBytes(bytes);
        // Several records may carry the same number. The lookup must then still give the name of
        // the first one, so a later duplicate must not replace it.
        const std::optional<TStations::Station> found = stations.Lookup(first.Number);
        FUZZ_CHECK(found && found->Name == first.Name);
        FUZZ_CHECK(first.Name.size() <= StationRecord::kNameSize);
    }
    return 0;
}
