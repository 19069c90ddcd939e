// Station files: whatever the records hold, no more rows are stored than the file has whole
// records, and the import always ends.
#include "core/DataKind.h"
#include "core/StationDataImporter.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"
#include "tests/reliability/fuzz/ImportFuzzStore.h"

#include <array>

// [kind: its low three bits pick the table, its top bit makes the file a supplement][records]
FUZZ_TARGET(station_data)
{
    static constexpr std::array<int, 6> kinds = {DataKind::ShortForecasts, DataKind::MidForecasts,
                                                 DataKind::LongForecasts,  DataKind::ObsRo,
                                                 DataKind::ObsLo,          DataKind::ObsRk};
    if (size == 0)
        return 0;
    ImportFuzzStore &store = ImportFuzzStore::instance();
    const int kind = kinds[(data[0] & 7) % kinds.size()];
    const bool supplement = (data[0] & 0x80) != 0;
    const QByteArray records = FuzzScratch::bytes(data + 1, size - 1);
    static const QString names[] = {QStringLiteral("Obfz.inf"), QStringLiteral("ObfzZZ.INF")};
    const QString &index = store.put(names[supplement], records);
    const db::Table *kept = store.module().TableOfKind(kind);
    FUZZ_CHECK(kept);
    const QString &table = kept->sqlName();
    db::Database &database = store.module().NimbarDatabase;
    store.empty(database, table);
    StationDataImporter importer(store.module(), store.sysInfo());
    importer.ImportStationData(index, store.inbox(), kind);
    const qint64 stored = store.count(database, table);
    FUZZ_CHECK(stored <= records.size() / StationDataRecord::kSize);
    return 0;
}
