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
    const QString index =
        store.put(supplement ? QStringLiteral("ObfzZZ.INF") : QStringLiteral("Obfz.inf"), records);
    db::Table *table = store.module().TableOfKind(kind);
    FUZZ_CHECK(table);
    db::Database &database = store.module().NimbarDatabase;
    ImportFuzzStore::empty(database, table->sqlName());
    StationDataImporter importer(store.module(), store.sysInfo());
    importer.ImportStationData(index, store.inbox(), kind);
    const qint64 stored = ImportFuzzStore::count(database, table->sqlName());
    FUZZ_CHECK(stored <= records.size() / StationDataRecord::kSize);
    return 0;
}
