#include "core/FileRowTable.h"

#include "core/ImportSession.h"
#include "core/StagedFile.h"
#include "platform/files/FileHelpers.h"

#include <QFile>
#include <QFileInfo>

FileRowTable::FileRowTable(ImportSession &session, files::FolderIndex &folder,
                           std::optional<int> type)
    : m_session(session), m_table(session.table()), m_folder(folder), m_type(type)
{
    session.UseFolder(folder);
}

db::Result FileRowTable::RemoveLeftOvers(db::Query &query)
{
    m_folder.Refresh();
    if (const auto journalPath = m_folder.Find(ImportSession::kJournal)) {
        QFile journal(*journalPath);
        if (!journal.open(QIODevice::ReadOnly))
            return db::Result::failure(
                QStringLiteral("%1: %2").arg(*journalPath, journal.errorString()));
        const QList<QByteArray> entries = journal.readAll().split('\0');
        // After the last NUL: nothing, or a name cut off before its file was moved.
        for (qsizetype i = 0; i + 1 < entries.size(); ++i) {
            const QString name = QString::fromUtf8(entries[i]);
            const auto path = files::safeJoin(folder(), name);
            if (!path || !QFileInfo(*path).isFile())
                continue;
            bool named = true;
            if (db::Result checked = isNamed(query, name, &named); !checked.ok())
                return checked;
            if (!named && QFile::remove(*path))
                m_folder.Removed(name);
        }
    }
    for (const QString &name : m_folder.StartingWith(StagedFile::kPrefix)) {
        if (QFile::remove(*files::safeJoin(folder(), name)))
            m_folder.Removed(name);
    }
    return {};
}

// The stored names keep the case they came with, the files the case they were found with.
db::Result FileRowTable::isNamed(db::Query &query, const QString &fileName, bool *named)
{
    query.setSql(QStringLiteral("select count(*) AS Cnt from ") + m_table.sqlName() +
                 QStringLiteral(" where FileName = :FileName COLLATE NOCASE;"));
    query.setParam(QStringLiteral("FileName"), fileName);
    if (db::Result opened = query.open(); !opened.ok())
        return opened;
    *named = query.value(QStringLiteral("Cnt")).toInt() > 0;
    query.close();
    return {};
}

QString FileRowTable::typeCondition() const
{
    return m_type ? QStringLiteral(" AND Type = :Type") : QString();
}

// Names stored by an older program are not trusted either: only a plain name is removed.
void FileRowTable::supersede(const QString &fileName) const
{
    if (const auto path = files::safeJoin(folder(), fileName))
        m_session.Supersede(m_folder.Find(fileName).value_or(*path));
}

db::Result FileRowTable::DeleteWhere(db::Query &query, const QString &condition,
                                     const QVariantMap &values)
{
    const QString where = QStringLiteral("where ") + condition + typeCondition() + QLatin1Char(';');
    const auto bind = [&]() -> db::Result {
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (db::Result set = query.setParam(it.key(), it.value()); !set.ok())
                return set;
        }
        return m_type ? query.setParam(QStringLiteral("Type"), *m_type) : db::Result{};
    };
    query.setSql(QStringLiteral("select * from ") + m_table.sqlName());
    query.addSql(where);
    if (db::Result bound = bind(); !bound.ok())
        return bound;
    if (db::Result opened = query.open(); !opened.ok())
        return opened;
    QStringList names;
    for (query.first(); !query.eof(); query.next())
        names << query.value(QStringLiteral("FileName")).toString();
    // Inside the file's transaction no other writer comes between: no row read, none to delete.
    if (names.isEmpty())
        return {};
    query.setSql(QStringLiteral("delete from ") + m_table.sqlName());
    query.addSql(where);
    if (db::Result bound = bind(); !bound.ok())
        return bound;
    if (db::Result deleted = ImportSession::Write(query, m_table); !deleted.ok())
        return deleted;
    for (const QString &name : names)
        supersede(name);
    return {};
}

db::Result FileRowTable::deleteNamed(db::Query &query, const QString &fileName)
{
    query.setSql(QStringLiteral("delete from ") + m_table.sqlName() +
                 QStringLiteral("\nwhere FileName = :FileName") + typeCondition() +
                 QLatin1Char(';'));
    query.setParam(QStringLiteral("FileName"), fileName);
    if (m_type)
        query.setParam(QStringLiteral("Type"), *m_type);
    return ImportSession::Write(query, m_table);
}

db::Result FileRowTable::DeleteOlderThan(db::Query &query, double limit)
{
    query.setSql(QStringLiteral("select * from ") + m_table.sqlName());
    query.addSql(QStringLiteral("where FileTime < :TestTime") + typeCondition() + QLatin1Char(';'));
    query.setParam(QStringLiteral("TestTime"), limit);
    if (m_type)
        query.setParam(QStringLiteral("Type"), *m_type);
    if (db::Result opened = query.open(); !opened.ok())
        return opened;
    QStringList names;
    for (query.first(); !query.eof(); query.next())
        names << query.value(QStringLiteral("FileName")).toString();
    for (const QString &name : names) {
        if (db::Result deleted = deleteNamed(query, name); !deleted.ok())
            return deleted;
        supersede(name);
    }
    return {};
}

db::Result FileRowTable::MaxVersion(db::Query &query, std::optional<int> *run)
{
    query.setSql(QStringLiteral("Select MAX(VersionNo) AS MaxRunTime from ") + m_table.sqlName() +
                 (m_type ? QStringLiteral(" where Type = :Type;") : QStringLiteral(";")));
    if (m_type)
        query.setParam(QStringLiteral("Type"), *m_type);
    if (db::Result opened = query.open(); !opened.ok())
        return opened;
    const QVariant value = query.value(QStringLiteral("MaxRunTime"));
    *run = value.isNull() ? std::nullopt : std::optional<int>(value.toInt());
    return {};
}

db::Result FileRowTable::Store(db::Query &query, const QString &source, const QString &fileName,
                               const QVariantList &row, const Step &beforeReplace)
{
    const auto target = files::safeJoin(folder(), fileName);
    if (!target)
        return db::Result::failure(QStringLiteral("not a plain file name: %1").arg(fileName));
    // The folder was listed at the start of the session and its own changes told since: its
    // index knows whether the name is taken, without asking the disk again.
    const std::optional<QString> found = m_folder.Find(fileName);
    const QString path = found.value_or(*target);
    StagedFile copy(source, path);
    if (!copy.copied())
        return {};
    if (beforeReplace) {
        if (db::Result done = beforeReplace(); !done.ok())
            return done;
    }
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    if (!found) {
        if (db::Result journaled = m_session.Placing(name); !journaled.ok())
            return journaled;
    }
    if (!copy.Commit())
        return {};
    m_folder.Added(name);
    m_session.Keep(path);
    if (db::Result deleted = deleteNamed(query, fileName); !deleted.ok())
        return deleted;

    query.setSql(insertSql());
    QVariantList values = row;
    if (m_type)
        values << *m_type;
    for (int i = 0; i < values.size(); ++i)
        query.setParam(i, values[i]);
    if (db::Result inserted = ImportSession::Write(query, m_table); !inserted.ok())
        return inserted;
    return {};
}

// Built in one piece: the statement is made anew for each file.
QString FileRowTable::insertSql() const
{
    const QList<db::FieldDef> &fields = m_table.definition().fields;
    QString sql;
    sql.reserve(256);
    sql += QLatin1String("insert into ");
    sql += m_table.sqlName();
    sql += QLatin1String("( ");
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            sql += QLatin1String(", ");
        sql += fields[i].name;
    }
    sql += QLatin1String(")\nvalues(");
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            sql += QLatin1String(", ");
        sql += QLatin1Char(':');
        sql += fields[i].name;
    }
    sql += QLatin1String(");");
    return sql;
}
