// Ensemble files: at most one row a line is stored, and the import always ends.
#include "core/EpsImporter.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"
#include "tests/reliability/fuzz/ImportFuzzStore.h"

// [separator][lines]
FUZZ_TARGET(ensemble)
{
    if (size == 0)
        return 0;
    ImportFuzzStore &store = ImportFuzzStore::instance();
    const char separator = static_cast<char>(data[0]);
    const QByteArray lines = FuzzScratch::bytes(data + 1, size - 1);
    // Tried on its own with the first 16 bytes, or all of them when there are fewer, since first()
    // may not be asked for more than the view holds. The result is dropped.
    EpsImporter::ParseEpsDateTime(QByteArrayView(lines).first(qMin<qsizetype>(16, lines.size())));
    static const QString name = QStringLiteral("Epfz.inf");
    static const QString table = QStringLiteral("Eps");
    const QString &index = store.put(name, lines, separator);
    db::Database &database = store.module().NimbarDatabase;
    store.empty(database, table);
    EpsImporter(store.module(), store.sysInfo()).ImportEps(index, store.inbox());
    const qint64 stored = store.count(database, table);
    // The last line may lack its line end, hence the one added: "a\nb" holds one '\n' and may
    // store two rows.
    FUZZ_CHECK(stored <= lines.count('\n') + 1);
    return 0;
}
