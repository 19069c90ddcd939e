// "wepsinfo.dat": at most one row a line is stored, and the import always ends.
#include "core/WepsInfoReader.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"
#include "tests/reliability/fuzz/ImportFuzzStore.h"

// [separator][lines]
FUZZ_TARGET(wepsinfo_dat)
{
    if (size == 0)
        return 0;
    ImportFuzzStore &store = ImportFuzzStore::instance();
    const char separator = static_cast<char>(data[0]);
    const QByteArray lines = FuzzScratch::bytes(data + 1, size - 1);
    static const QString name = QStringLiteral("wepsinfo.dat");
    static const QString table = QStringLiteral("EpsInfo");
    const QString &path = store.place(name, lines);
    db::Database &database = store.shared().DbShare;
    // The store is kept from one input to the next, so the table is emptied first; otherwise the
    // count below would include rows of earlier inputs.
    store.empty(database, table);
    store.shared().ImportEpsInfo(path, separator);
    const qint64 stored = store.count(database, table);
    // The last line may lack its newline, hence the one added: "a\nb" has one newline but two
    // lines, so up to two rows may be stored.
    FUZZ_CHECK(stored <= lines.count('\n') + 1);
    return 0;
}
