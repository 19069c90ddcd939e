#include "core/ImportSession.h"

#include "core/Errorhandling.h"
#include "core/TNimbarDbModule.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcImport, "tarvola.import")

const QString ImportSession::kReadError = QStringLiteral("Algemene leesfout  ");

ImportSession::ImportSession(db::Table &table) : m_table(table)
{
    TNimbarDbModule::OpenOrCreateTable(table, false);
    if (!table.isOpen()) {
        m_opened = db::Result::failure(
            QStringLiteral("%1: %2").arg(table.displayPath(), table.lastError()));
    }
}

ImportSession::~ImportSession()
{
    m_table.close();
}

void ImportSession::ReadError(const QString &path, const QString &reason)
{
    qCWarning(lcImport).noquote() << path << reason;
    ShowLastError(kReadError, path);
}

db::Result ImportSession::Write(db::Query &query, db::Table &table)
{
    if (db::Result done = query.exec(); !done.ok())
        return done;
    const db::Result flushed = TNimbarDbModule::FlushTable(&table);
    TNimbarDbModule::PassMessages();
    return flushed;
}

void ImportSession::UseSql(db::Query &query, const QString &sql)
{
    if (query.sql() != sql)
        query.setSql(sql);
}

void ImportSession::StoreIndexed(const QString &indexPath, const QString &folder,
                                 const TSysInfo &sysInfo, const Store &store)
{
    const auto record = ImportInfoRecord::Read(indexPath);
    if (!record)
        return;
    QString error;
    const auto located = record->Locate(sysInfo, folder, &error);
    const db::Result stored = located ? store(*record, *located) : db::Result::failure(error);
    if (!stored.ok())
        ReadError(indexPath, stored.error);
}
