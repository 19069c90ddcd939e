#include "core/ImportSession.h"

#include "core/Errorhandling.h"
#include "core/TNimbarDbModule.h"

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcImport, "tarvola.import")

const QString ImportSession::kReadError = QStringLiteral("Algemene leesfout  ");

ImportSession::ImportSession(db::Table &table) : m_table(table)
{
    if (db::Database *database = table.activeDatabase()) {
        m_transaction.emplace(*database);
        if (!m_transaction->begun().ok()) {
            m_opened = db::Result::failure(
                QStringLiteral("%1: %2").arg(table.displayPath(), m_transaction->begun().error));
            return;
        }
    }
    TNimbarDbModule::OpenOrCreateTable(table, false);
    if (!table.isOpen()) {
        m_opened = db::Result::failure(
            QStringLiteral("%1: %2").arg(table.displayPath(), table.lastError()));
    }
}

ImportSession::~ImportSession()
{
    m_table.close();
    Rollback();
}

db::Result ImportSession::Commit()
{
    if (!m_opened.ok())
        return m_opened;
    if (!m_transaction)
        return db::Result::failure(QStringLiteral("%1: no database").arg(m_table.displayPath()));
    if (db::Result committed = m_transaction->commit(); !committed.ok()) {
        for (const QString &path : std::as_const(m_placed))
            QFile::remove(path);
        m_superseded.clear();
        m_placed.clear();
        return db::Result::failure(
            QStringLiteral("%1: %2").arg(m_table.displayPath(), committed.error));
    }
    for (const QString &path : std::as_const(m_superseded))
        QFile::remove(path);
    m_superseded.clear();
    m_placed.clear();
    return {};
}

void ImportSession::Rollback()
{
    if (m_transaction && m_transaction->isOpen()) {
        m_transaction->rollback();
        for (const QString &path : std::as_const(m_placed))
            QFile::remove(path);
    }
    m_superseded.clear();
    m_placed.clear();
}

void ImportSession::Placed(const QString &path)
{
    m_placed << path;
}

void ImportSession::Supersede(const QString &path)
{
    if (!m_superseded.contains(path))
        m_superseded << path;
}

void ImportSession::Keep(const QString &path)
{
    m_superseded.removeAll(path);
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

db::Result ImportSession::StoreIndexed(const QString &indexPath, const QString &folder,
                                       const TSysInfo &sysInfo, const Store &store)
{
    const auto record = ImportInfoRecord::Read(indexPath);
    if (!record)
        return Commit();
    QString error;
    const auto located = record->Locate(sysInfo, folder, &error);
    return Finish(indexPath, located ? store(*record, *located) : db::Result::failure(error));
}

db::Result ImportSession::Finish(const QString &path, const db::Result &stored)
{
    if (stored.ok())
        return Commit();
    // The box comes after the rollback, so that no one waits for the file while it shows.
    Rollback();
    ReadError(path, stored.error);
    return {};
}
