#include "tests/reliability/fuzz/ImportFuzzStore.h"

#include "core/DateTimeHelpers.h"
#include "core/Errorhandling.h"
#include "tests/fixtures/IndexRecordWriter.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

#include "platform/db/Query.h"

#include <QDir>

const double ImportFuzzStore::kNow = *EncodeDateTime(2024, 3, 10, 12, 0, 0, 0);

ImportFuzzStore &ImportFuzzStore::instance()
{
    static ImportFuzzStore store;
    return store;
}

ImportFuzzStore::ImportFuzzStore()
{
    const QString top = FuzzScratch::instance().folder();
    const QString data = top + QStringLiteral("/data");
    m_inbox = top + QStringLiteral("/TmpData/");
    FUZZ_CHECK(QDir().mkpath(data) && QDir().mkpath(m_inbox));
    SetErrorSink([](const QString &, const QString &) {});
    m_module = std::make_unique<TNimbarDbModule>(data, top, QStringLiteral("NimbdAkt"));
    FUZZ_CHECK(m_module->CreateDatabase(data).ok());
    m_module->OpenDatabase(data, QStringLiteral("NimbdAkt"));
    m_module->SetSysInfo(&m_sysInfo);
    m_shared = std::make_unique<TNbDbShareMod>(top, top, QStringLiteral("NimbdShare"));
    m_shared->OpenOrCreateTable(m_shared->TableEpsInfo, true);
    m_shared->CloseTable(m_shared->TableEpsInfo);
}

QString ImportFuzzStore::put(const QString &indexName, const QByteArray &data, char separator) const
{
    IndexRecordWriter::Record record =
        IndexRecordWriter::at(kNow - 0.25, 1, QLatin1String(kDataFile), QStringLiteral("fuzz"));
    record.kindWord = static_cast<unsigned char>(separator);
    const FuzzScratch &scratch = FuzzScratch::instance();
    FUZZ_CHECK(
        scratch.write(QStringLiteral("TmpData/") + indexName, IndexRecordWriter::encode(record)));
    FUZZ_CHECK(scratch.write(QStringLiteral("TmpData/") + QLatin1String(kDataFile), data));
    return m_inbox + indexName;
}

qint64 ImportFuzzStore::count(db::Database &database, const QString &table)
{
    db::Query query(database);
    query.setSql(QStringLiteral("select count(*) from ") + table);
    FUZZ_CHECK(query.open().ok());
    return query.value(0).toLongLong();
}

void ImportFuzzStore::empty(db::Database &database, const QString &table)
{
    FUZZ_CHECK(database.execute(QStringLiteral("delete from ") + table).ok());
}
