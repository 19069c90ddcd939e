/*
 * Keeps the rows of a table of files in step with the files in one folder. Deletions first consult
 * the rows known in memory and fall back to reading the table when these are absent or prove
 * stale; both routes hand the names of removed rows to the session, which holds their files until
 * it has committed. Store stages a copy, moves it into place and then replaces the row, updating
 * the folder index and the known rows as it goes. RemoveLeftOvers must run before any staging,
 * since it deletes staged copies by their prefix.
 */
#include "core/FileRowTable.h"

#include "core/ImportSession.h"
#include "core/StagedFile.h"
#include "platform/files/FileHelpers.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

// As the database gives it back: the text is stored as UTF-8.
QString asStored(const QString &text)
{
    // Text that is not valid UTF-16, such as a lone surrogate, does not survive the trip
    // unchanged. Comparing the unconverted name with a stored one would then miss the row.
    return QString::fromUtf8(text.toUtf8());
}

// A number as SQLite compares it with a time: a whole number only while a double holds it.
std::optional<double> timeOf(const QVariant &value)
{
    // Up to 2^53 a double holds each whole number exactly; 2^53 + 1 would round to 2^53 and
    // compare as equal to it.
    constexpr qint64 kExact = qint64(1) << 53;
    switch (value.typeId()) {
    case QMetaType::Double:
        // A NaN is stored as an empty column.
        if (std::isnan(value.toDouble()))
            return std::nullopt;
        return value.toDouble();
    case QMetaType::Int:
    case QMetaType::LongLong:
        if (std::abs(value.toLongLong()) > kExact)
            return std::nullopt;
        return double(value.toLongLong());
    default:
        return std::nullopt;
    }
}

// Stricter than timeOf: a double is refused even when it has no fraction, as is an empty column.
std::optional<qint64> wholeOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
        return value.toLongLong();
    return std::nullopt;
}

// The row of values as they are, or nothing: at names the columns FileName, FileTime,
// VersionNo and Type (-1 for none).
std::optional<FileRow> fileRow(qint64 rowid, const QVariant &name, const QVariant &time,
                               const QVariant &version, const QVariant *type)
{
    const std::optional<double> fileTime = timeOf(time);
    const std::optional<qint64> versionNo = wholeOf(version);
    const std::optional<qint64> typeNo = type ? wholeOf(*type) : std::nullopt;
    // One value of another kind rejects the whole row. A null type pointer means the table has no
    // Type column, which is no reason to reject; a Type that is present must be a whole number.
    if (name.typeId() != QMetaType::QString || !fileTime || !versionNo || (type && !typeNo))
        return std::nullopt;
    return FileRow{rowid, asStored(name.toString()), *fileTime, *versionNo, typeNo};
}

bool hasType(const db::TableDef &table)
{
    return table.fieldIndex(QStringLiteral("Type")) >= 0;
}

} // namespace

bool FileTableRows::Prepare(db::Query &query, const db::Table &table,
                            const db::Database::WriteStamp &stamp)
{
    const bool typed = hasType(table.definition());
    // Type is selected last, so the positions 0 to 3 read below hold with or without it, and
    // position 4 is touched only when it was selected.
    const QString sql = QStringLiteral("select rowid, FileName, FileTime, VersionNo%1 from %2")
                            .arg(typed ? QStringLiteral(", Type") : QString(), table.sqlName());
    return KnownRows::Prepare(query, sql, stamp, [&](const db::Query &row) {
        const QVariant type = typed ? row.value(4) : QVariant();
        return fileRow(row.value(0).toLongLong(), row.value(1), row.value(2), row.value(3),
                       typed ? &type : nullptr);
    });
}

std::optional<FileRow> FileTableRows::Stored(const db::TableDef &table, const QVariantList &values,
                                             qint64 rowid)
{
    // A column the table lacks has index -1, for which value() gives an invalid QVariant instead
    // of failing. For Type that result is then ignored; for the other columns it makes fileRow
    // return nothing.
    const auto at = [&](const char *field) {
        return values.value(table.fieldIndex(QLatin1String(field)));
    };
    const QVariant type = at("Type");
    return fileRow(rowid, at("FileName"), at("FileTime"), at("VersionNo"),
                   hasType(table) ? &type : nullptr);
}

FileRowTable::FileRowTable(ImportSession &session, files::FolderIndex &folder,
                           std::optional<int> type)
    : m_session(session), m_table(session.table()), m_folder(folder), m_type(type)
{
    session.UseFolder(folder);
}

FileRowTable::FileRowTable(ImportSession &session, files::FolderIndex &folder, FileTableRows &known,
                           std::optional<int> type)
    : FileRowTable(session, folder, type)
{
    m_known = &known;
}

FileTableRows *FileRowTable::known(db::Query &query)
{
    // The rows are prepared at most once per object. m_prepared stays set after a failure or a
    // forget(), so later calls return null and their callers use plain statements. Without known
    // rows m_trusted never becomes true.
    if (!m_prepared && m_known) {
        m_prepared = true;
        db::Database *database = m_table.activeDatabase();
        m_trusted =
            database && m_known->Prepare(query, m_table, database->writeStamp(m_table.sqlName()));
        // Whatever the file does, what is known is its state after the commit or nothing.
        m_session.Track(*m_known);
    }
    return m_trusted ? m_known : nullptr;
}

void FileRowTable::forget()
{
    // Callers must hold known rows already, as m_known is not tested here. Clearing m_trusted
    // keeps this object off the known rows for the rest of its life.
    m_known->Forget();
    m_trusted = false;
}

// The rows the file's known rows name, by their ids, the condition deciding still: their names
// are read first, and rows other than those known leave the table to the statements that read
// it (done stays false).
db::Result FileRowTable::deleteKnown(db::Query &query, const std::vector<qint64> &ids,
                                     const QString &condition, const QVariantMap &values,
                                     QStringList *names, bool *done)
{
    // The ids travel as one JSON array in a single parameter, so the statement's text does not
    // depend on their number: 3 and 7 give "[3", then ",7", then "]". The list must not be empty,
    // or the opening bracket would be missing; both callers return early in that case.
    QString list;
    for (const qint64 id : ids)
        list += (list.isEmpty() ? QLatin1Char('[') : QLatin1Char(',')) + QString::number(id);
    list += QLatin1Char(']');
    const QString where =
        QStringLiteral(" where rowid in (select value from json_each(:RowIds)) and (") + condition +
        QLatin1Char(')') + typeCondition() + QLatin1Char(';');
    // Used for the select and again for the delete, which share the same where clause and so need
    // the same parameters.
    const auto bind = [&]() -> db::Result {
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (db::Result set = query.setParam(it.key(), it.value()); !set.ok())
                return set;
        }
        if (m_type) {
            if (db::Result set = query.setParam(QStringLiteral("Type"), *m_type); !set.ok())
                return set;
        }
        return query.setParam(QStringLiteral("RowIds"), list);
    };
    *done = false;
    query.useSql(QStringLiteral("select FileName from ") + m_table.sqlName() + where);
    if (db::Result bound = bind(); !bound.ok())
        return bound;
    if (db::Result opened = query.open(); !opened.ok())
        return opened;
    // Fewer rows than ids means that some known row is gone or no longer meets the condition. This
    // is reported as success with done still false, before any name is added or row deleted, so
    // the caller can start over with a plain statement.
    if (std::size_t(query.recordCount()) != ids.size()) {
        query.close();
        forget();
        return {};
    }
    for (query.first(); !query.eof(); query.next())
        *names << query.value(0).toString();
    query.close();
    query.useSql(QStringLiteral("delete from ") + m_table.sqlName() + where);
    if (db::Result bound = bind(); !bound.ok())
        return bound;
    if (db::Result deleted = ImportSession::Write(query, m_table); !deleted.ok())
        return deleted;
    // Inside the file's transaction the rows just read are those deleted.
    if (std::size_t(query.rowsAffected()) != ids.size())
        return db::Result::failure(
            QStringLiteral("%1: the rows read were not those deleted").arg(m_table.sqlName()));
    // The known rows change only after the statement has deleted exactly these ids; an earlier
    // update would leave them wrong if the delete failed.
    m_known->Deleted(ids);
    *done = true;
    return {};
}

db::Result FileRowTable::RemoveLeftOvers(db::Query &query)
{
    m_folder.Refresh();
    if (const auto journalPath = m_folder.Find(ImportSession::kJournal)) {
        QFile journal(*journalPath);
        if (!journal.open(QIODevice::ReadOnly))
            return db::Result::refusal(
                QStringLiteral("%1: %2").arg(*journalPath, journal.errorString()));
        // Each name ends with a NUL, so "a.png", NUL, "b.p" splits into two entries of which only
        // "a.png" is handled. An empty journal gives a single empty entry, and the loop does not
        // run.
        const QList<QByteArray> entries = journal.readAll().split('\0');
        // After the last NUL: nothing, or a name cut off before its file was moved.
        for (qsizetype i = 0; i + 1 < entries.size(); ++i) {
            const QString name = QString::fromUtf8(entries[i]);
            // An entry that is no plain name in this folder, or whose file is not there, is
            // skipped before the table is asked.
            const auto path = files::safeJoin(folder(), name);
            if (!path || !QFileInfo(*path).isFile())
                continue;
            bool named = true;
            if (db::Result checked = isNamed(query, name, &named); !checked.ok())
                return checked;
            // A file that cannot be removed is no error: it stays in the folder and in the index,
            // so the index still matches the disk.
            if (!named && QFile::remove(*path))
                m_folder.Removed(name);
        }
    }
    for (const QString &name : m_folder.StartingWith(StagedFile::kPrefix)) {
        const auto path = m_folder.Find(name);
        if (path && QFile::remove(*path))
            m_folder.Removed(name);
    }
    return {};
}

// The stored names keep the case they came with, the files the case they were found with.
db::Result FileRowTable::isNamed(db::Query &query, const QString &fileName, bool *named)
{
    // The comparison ignores ASCII case so that a file found as "A.PNG" counts as named by a row
    // that says "a.png". An exact match would delete a file still in use.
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
    // Each statement that includes this must bind :Type exactly when m_type is set.
    return m_type ? QStringLiteral(" AND Type = :Type") : QString();
}

// Names stored by an older program are not trusted either: only a plain name is removed.
void FileRowTable::supersede(const QString &fileName) const
{
    // The index supplies the path as the folder spells it; the joined path serves when the index
    // does not know the name. A name that cannot be joined safely is skipped without an error.
    if (const auto path = files::safeJoin(folder(), fileName))
        m_session.Supersede(m_folder.Find(fileName).value_or(*path));
}

db::Result FileRowTable::DeleteWhere(db::Query &query, const QString &condition,
                                     const QVariantMap &values, const Test &test)
{
    if (FileTableRows *rows = known(query)) {
        // test only picks the candidate ids; deleteKnown applies condition to them again. A test
        // narrower than condition would leave matching rows behind unnoticed, so the two must
        // agree.
        const std::vector<qint64> ids =
            rows->Matching([&](const FileRow &row) { return ofType(row) && test(row); });
        if (ids.empty())
            return {};
        QStringList names;
        bool done = false;
        if (db::Result deleted = deleteKnown(query, ids, condition, values, &names, &done);
            !deleted.ok())
            return deleted;
        // The files are handed over only once their rows are deleted. If done is false the known
        // rows are forgotten, and the statements below do the whole job.
        if (done) {
            for (const QString &name : std::as_const(names))
                supersede(name);
            return {};
        }
    }
    const QString where = QStringLiteral("where ") + condition + typeCondition() + QLatin1Char(';');
    const auto bind = [&]() -> db::Result {
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (db::Result set = query.setParam(it.key(), it.value()); !set.ok())
                return set;
        }
        return m_type ? query.setParam(QStringLiteral("Type"), *m_type) : db::Result{};
    };
    // The names are read before the delete, since afterwards nothing tells which files the rows
    // stood for.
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

// Deletes rows only and leaves the file to the caller. Store relies on this: by then the new file
// already stands under that name, and superseding it here would mark the file just stored.
db::Result FileRowTable::deleteNamed(db::Query &query, const QString &fileName)
{
    if (FileTableRows *rows = known(query)) {
        // The known names are in stored form, so the wanted name is converted before comparing;
        // the statement gets the unconverted name, which the database encodes itself.
        const QString stored = asStored(fileName);
        const std::vector<qint64> ids = rows->Matching(
            [&](const FileRow &row) { return ofType(row) && row.fileName == stored; });
        if (ids.empty())
            return {}; // no row has the name
        QStringList names;
        bool done = false;
        // An error and a finished delete both return here. Only stale known rows fall through to
        // the delete by name.
        if (db::Result deleted =
                deleteKnown(query, ids, QStringLiteral("FileName = :FileName"),
                            {{QStringLiteral("FileName"), fileName}}, &names, &done);
            !deleted.ok() || done)
            return deleted;
    }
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
    // The names are collected before anything is deleted, because deleteNamed changes the known
    // rows being walked. A row exactly at limit stays. Deletion goes by name, so a newer row with
    // the same name and Type goes too.
    QStringList names;
    const FileTableRows *rows = known(query);
    if (rows) {
        rows->ForEach([&](const FileRow &row) {
            if (ofType(row) && row.fileTime < limit && !names.contains(row.fileName))
                names << row.fileName;
        });
    } else if (db::Result read = namesOlderThan(query, limit, &names); !read.ok()) {
        return read;
    }
    for (const QString &name : std::as_const(names)) {
        if (db::Result deleted = deleteNamed(query, name); !deleted.ok())
            return deleted;
        supersede(name);
    }
    // The table was not as known: reading it finds what the known rows missed.
    if (rows && !m_trusted)
        return DeleteOlderThan(query, limit);
    return {};
}

db::Result FileRowTable::namesOlderThan(db::Query &query, double limit, QStringList *names)
{
    query.setSql(QStringLiteral("select * from ") + m_table.sqlName());
    query.addSql(QStringLiteral("where FileTime < :TestTime") + typeCondition() + QLatin1Char(';'));
    query.setParam(QStringLiteral("TestTime"), limit);
    if (m_type)
        query.setParam(QStringLiteral("Type"), *m_type);
    if (db::Result opened = query.open(); !opened.ok())
        return opened;
    for (query.first(); !query.eof(); query.next())
        *names << query.value(QStringLiteral("FileName")).toString();
    return {};
}

db::Result FileRowTable::MaxVersion(db::Query &query, std::optional<int> *run)
{
    if (FileTableRows *rows = known(query)) {
        // Starts from the first matching row instead of 0, so negative numbers work: -5 and -3
        // give -3. Without a matching row the result stays empty, like the NULL that MAX gives in
        // the statement below.
        std::optional<qint64> newest;
        rows->ForEach([&](const FileRow &row) {
            if (ofType(row))
                newest = std::max(newest.value_or(row.versionNo), row.versionNo);
        });
        // The column holds 32-bit numbers only.
        *run = newest ? std::optional<int>(int(*newest)) : std::nullopt;
        return {};
    }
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
    // Checked before anything is staged, so a name that would lead out of the folder touches
    // neither disk nor table.
    const auto target = files::safeJoin(folder(), fileName);
    if (!target)
        return db::Result::failure(QStringLiteral("not a plain file name: %1").arg(fileName));
    // The folder was listed at the start of the session and its own changes told since: its
    // index knows whether the name is taken, without asking the disk again.
    const std::optional<QString> found = m_folder.Find(fileName);
    // An existing file keeps its own spelling, so the copy replaces it instead of landing beside
    // it under another case.
    const QString path = found.value_or(*target);
    StagedFile copy(source, path);
    // A missing source stores nothing; a disk that refuses the copy fails the file.
    if (!copy.copied())
        return copy.refused() ? db::Result::refusal(copy.error()) : db::Result{};
    // The complete copy exists by now, and the old file is still in place. If this step fails, the
    // copy has not been moved.
    if (beforeReplace) {
        if (db::Result done = beforeReplace(); !done.ok())
            return done;
    }
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    // Only a name new to the folder is journaled, and before the move: if the import dies between
    // the move and the commit of the row, RemoveLeftOvers finds the name and removes the file that
    // no row names.
    if (!found) {
        if (db::Result journaled = m_session.Placing(name); !journaled.ok())
            return journaled;
    }
    if (!copy.Commit())
        return db::Result::refusal(copy.error());
    // Later calls in this session look names up in the index, so it must learn of the new file at
    // once.
    m_folder.Added(name);
    m_session.Keep(path);
    if (db::Result deleted = deleteNamed(query, fileName); !deleted.ok())
        return deleted;

    query.setSql(insertSql());
    // Parameters are bound by position and must follow the column order used by insertSql. The
    // type is appended at the end, which requires Type to be the table's last column.
    QVariantList values = row;
    if (m_type)
        values << *m_type;
    for (int i = 0; i < values.size(); ++i)
        query.setParam(i, values[i]);
    if (db::Result inserted = ImportSession::Write(query, m_table); !inserted.ok())
        return inserted;
    // deleteNamed has called known(), so m_trusted is settled here. The new row joins the known
    // rows under its fresh row id; if its values are of another kind, all of them are dropped, as
    // they would no longer describe the table.
    if (m_trusted) {
        if (const auto stored =
                FileTableRows::Stored(m_table.definition(), values, query.lastInsertId()))
            m_known->Inserted(*stored);
        else
            forget();
    }
    return {};
}

// Built in one piece: the statement is made anew for each file.
QString FileRowTable::insertSql() const
{
    // Columns A and B of table T give "insert into T( A, B)", a line break and "values(:A, :B);".
    // Both loops walk the same list, so column and parameter positions match.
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
