#include "tests/reliability/fuzz/ImportFuzzStore.h"

#include "core/DateTimeHelpers.h"
#include "core/Errorhandling.h"
#include "tests/fixtures/IndexRecordWriter.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

#include "platform/db/Query.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    m_inboxFd = ::open(QFile::encodeName(m_inbox).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    FUZZ_CHECK(m_inboxFd >= 0);
    SetErrorSink([](const QString &, const QString &) {});
    // The boxes go nowhere, and so does the log line that comes with each: most inputs are
    // files the importer refuses, and the log would cost each a write to stderr.
    QLoggingCategory::setFilterRules(QStringLiteral("tarvola.import.warning=false"));
    m_module = std::make_unique<TNimbarDbModule>(data, top, QStringLiteral("NimbdAkt"));
    FUZZ_CHECK(m_module->CreateDatabase(data).ok());
    m_module->OpenDatabase(data, QStringLiteral("NimbdAkt"));
    m_module->SetSysInfo(&m_sysInfo);
    m_shared = std::make_unique<TNbDbShareMod>(top, top, QStringLiteral("NimbdShare"));
    m_shared->OpenOrCreateTable(m_shared->TableEpsInfo, true);
    m_shared->CloseTable(m_shared->TableEpsInfo);
}

ImportFuzzStore::Placed &ImportFuzzStore::placed(const QString &name)
{
    Placed &file = m_placed[name];
    if (file.fd < 0) {
        file.path = m_inbox + name;
        file.fd = ::openat(m_inboxFd, QFile::encodeName(name).constData(),
                           O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        FUZZ_CHECK(file.fd >= 0);
    }
    return file;
}

// The importers read their files by name and leave them, so each stays open for the inputs
// that follow: one system call writes the bytes from the start, a second one cuts off what a
// longer file before had beyond them.
void ImportFuzzStore::write(Placed &file, const QByteArray &bytes)
{
    // An importer that came to remove its file would leave the next inputs nothing to read.
    struct stat info
    {
    };
    FUZZ_CHECK(::fstat(file.fd, &info) == 0 && info.st_nlink > 0);
    if (file.sized && bytes == file.bytes)
        return;
    if (!bytes.isEmpty()) {
        FUZZ_CHECK(::pwrite(file.fd, bytes.constData(), std::size_t(bytes.size()), 0) ==
                   bytes.size());
    }
    if (!file.sized || bytes.size() < file.bytes.size())
        FUZZ_CHECK(::ftruncate(file.fd, bytes.size()) == 0);
    file.bytes = bytes;
    file.sized = true;
}

const QString &ImportFuzzStore::put(const QString &indexName, const QByteArray &data,
                                    char separator)
{
    QByteArray &record = m_records[separator];
    if (record.isEmpty()) {
        IndexRecordWriter::Record fields =
            IndexRecordWriter::at(kNow - 0.25, 1, QLatin1String(kDataFile), QStringLiteral("fuzz"));
        fields.kindWord = static_cast<unsigned char>(separator);
        record = IndexRecordWriter::encode(fields);
    }
    Placed &index = placed(indexName);
    write(index, record);
    static const QString dataName = QLatin1String(kDataFile);
    write(placed(dataName), data);
    return index.path;
}

const QString &ImportFuzzStore::place(const QString &name, const QByteArray &bytes)
{
    Placed &file = placed(name);
    write(file, bytes);
    return file.path;
}

ImportFuzzStore::Kept &ImportFuzzStore::kept(db::Database &database, const QString &table)
{
    Kept &statements = m_kept[{&database, table}];
    if (!statements.remove) {
        statements.remove = std::make_unique<db::Query>(database);
        statements.remove->setSql(QStringLiteral("delete from ") + table);
        statements.count = std::make_unique<db::Query>(database);
        statements.count->setSql(QStringLiteral("select count(*) from ") + table);
    }
    return statements;
}

qint64 ImportFuzzStore::count(db::Database &database, const QString &table)
{
    Kept &statements = kept(database, table);
    FUZZ_CHECK(statements.count->open().ok());
    const qint64 rows = statements.count->value(0).toLongLong();
    statements.count->close();
    statements.rows = rows;
    return rows;
}

// A table that held no rows when counted after the last input holds none now.
void ImportFuzzStore::empty(db::Database &database, const QString &table)
{
    Kept &statements = kept(database, table);
    if (statements.rows == 0)
        return;
    FUZZ_CHECK(statements.remove->exec().ok());
    statements.rows = 0;
}
