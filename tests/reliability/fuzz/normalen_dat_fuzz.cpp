// "Normalen.dat": a row for every whole 20-byte record, nothing for a remainder.
#include "core/Errorhandling.h"
#include "core/TNimbarDbModule.h"
#include "dbtool/MakeEmptyDatabase.h"
#include "platform/db/Table.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

#include <QDir>

#include <memory>

namespace {

constexpr qsizetype kRecord = 20;

struct Store
{
    Store()
        : module(FuzzScratch::instance().folder() + QStringLiteral("/data"),
                 FuzzScratch::instance().folder(), QStringLiteral("NimbdAkt")),
          table(module.TableNormalen.definition())
    {
        QDir().mkpath(FuzzScratch::instance().folder() + QStringLiteral("/data"));
        table.setTableName(FuzzScratch::instance().folder() + QStringLiteral("/data/Normalen.DB"));
        TNimbarDbModule::OpenOrCreateTable(table, true);
    }
    TNimbarDbModule module;
    db::Table table;
};

} // namespace

FUZZ_TARGET(normalen_dat)
{
    static Store store;
    SetErrorSink([](const QString &, const QString &) {});
    const QByteArray bytes = FuzzScratch::bytes(data, size);
    FUZZ_CHECK(FuzzScratch::instance().write(QStringLiteral("Normalen.dat"), bytes));
    FUZZ_CHECK(store.table.isOpen());
    const std::optional<qint64> before = store.table.recordCount();
    ImportNormalen(store.module, store.table, FuzzScratch::instance().folder());
    const std::optional<qint64> after = store.table.recordCount();
    FUZZ_CHECK(before && after && *after - *before == bytes.size() / kRecord);
    // What earlier inputs stored is cleared now and then: counting the rows costs what the
    // table holds, and a long run would make it grow without end.
    if (*after > 1000) {
        store.table.deleteTable();
        FUZZ_CHECK(store.table.create().ok() && store.table.open().ok());
    }
    return 0;
}
