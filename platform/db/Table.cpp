/*
 * Keeps one row of a table in m_buffer and its rowid in m_rowid, and moves by running a new
 * one-row SELECT each time. fetch() does this for first(), next(), locate(), cancel() and
 * deleteRecord(), adding the range in force to their condition. append() and edit() set m_state,
 * setValue() then fills the buffer, and post() writes it as an INSERT or UPDATE. open() puts off
 * the first read, so methods that depend on the current row call settle() beforehand.
 */
#include "platform/db/Table.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/files/FileHelpers.h"

namespace db {

namespace {

// The order of the definition fixes the order of the SELECT and INSERT columns, so m_buffer[i]
// belongs to fields[i] throughout.
QString columnList(const TableDef &definition)
{
    QStringList names;
    for (const FieldDef &field : definition.fields)
        names << quoteIdentifier(field.name);
    return names.join(QStringLiteral(", "));
}

// "Elements" for "Elements.DB".
QString withoutExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

} // namespace

// Members are initialized in the order the header declares them: m_columns is made from
// m_definition and m_sqlName from m_tableName, so each source must stay declared first.
Table::Table(TableDef definition, Database *database)
    : m_definition(std::move(definition)), m_columns(columnList(m_definition)),
      m_database(database), m_tableName(m_definition.fileName),
      m_sqlName(withoutExtension(m_tableName))
{
}

Table::~Table()
{
    close();
}

void Table::setDatabase(Database *database)
{
    // The queries are bound to the old database and must go before the pointer changes. A table
    // with its own database goes on using that one, since activeDatabase() prefers it.
    close();
    m_check.reset();
    m_checkedColumns.clear();
    m_database = database;
}

void Table::setTableName(const QString &name)
{
    // Queries on the table's own database are released before that database is replaced below;
    // m_checkSql holds the old name and is made anew by open().
    close();
    m_checkSql.clear();
    m_check.reset();
    m_checkedColumns.clear();
    const QString path = files::toSlashes(name);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        m_ownDatabase.reset();
        m_tableName = path;
    } else {
        m_ownDatabase = std::make_unique<Database>();
        // "data/Elements.DB" gives the folder "data"; for "/Elements.DB" the slash is at 0 and
        // left(0) would be empty, so the root is named outright.
        m_ownDatabase->setFolder(slash == 0 ? QStringLiteral("/") : path.left(slash));
        m_tableName = path.mid(slash + 1);
    }
    m_sqlName = withoutExtension(m_tableName);
}

Database *Table::activeDatabase() const
{
    return m_ownDatabase ? m_ownDatabase.get() : m_database;
}

QString Table::displayPath() const
{
    const Database *database = activeDatabase();
    const QString folder = database ? database->folder() : QString();
    if (folder.isEmpty())
        return m_tableName;
    return folder.endsWith(QLatin1Char('/')) ? folder + m_tableName
                                             : folder + QLatin1Char('/') + m_tableName;
}

Result Table::failed(const QString &error)
{
    m_lastError = error;
    return Result::failure(error);
}

Result Table::requireOpen()
{
    if (!isOpen())
        return failed(QStringLiteral("table %1 is not open").arg(m_tableName));
    return {};
}

void Table::prepareQuery(std::unique_ptr<Query> &query, const QString &sql)
{
    if (!query)
        query = std::make_unique<Query>(*activeDatabase());
    query->useSql(sql);
}

std::optional<bool> Table::exists()
{
    Database *database = activeDatabase();
    if (!database) {
        failed(QStringLiteral("table %1 has no database").arg(m_tableName));
        return std::nullopt;
    }
    QString error;
    const auto present = database->hasTable(sqlName(), &error);
    if (!present)
        failed(error);
    return present;
}

Result Table::open()
{
    if (isOpen())
        return {};
    Database *database = activeDatabase();
    if (!database)
        return failed(QStringLiteral("table %1 has no database").arg(m_tableName));
    // A statement that returns no row names the columns; the table keeps it prepared for the
    // next open (a PRAGMA is prepared anew at every run), as an import opens its table for
    // every file.
    if (m_checkSql.isEmpty())
        m_checkSql = QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(quoteIdentifier(sqlName()));
    if (!m_check || m_check->database() != database) {
        m_check = std::make_unique<Query>(*database);
        m_checkedColumns.clear();
    }
    Query &info = *m_check;
    info.useSql(m_checkSql);
    if (Result read = info.open(); !read.ok()) {
        // The SELECT fails alike for a missing table and an unreadable one, so exists() decides
        // the message; when it cannot tell, the error of the read stands.
        if (const std::optional<bool> present = exists(); present && !*present)
            return failed(QStringLiteral("table %1 does not exist").arg(displayPath()));
        return failed(read.error);
    }
    // The names the statement gave at the last open that found them those of the definition
    // are still those.
    const QStringList columns = info.fieldNames();
    info.close();
    // An empty list must go through the check, as it would equal the m_checkedColumns of a first
    // open. Names must match in number and order, with case ignored: a definition of A, B accepts
    // a, b but not B, A.
    if (columns.isEmpty() || columns != m_checkedColumns) {
        const QList<FieldDef> &fields = m_definition.fields;
        bool same = columns.size() == fields.size();
        for (int i = 0; same && i < columns.size(); ++i)
            same = columns[i].compare(fields[i].name, Qt::CaseInsensitive) == 0;
        if (!same)
            return failed(QStringLiteral("table %1 does not have the fields of its definition")
                              .arg(displayPath()));
        m_checkedColumns = columns;
    }
    m_state = State::Browse;
    // Empty and closed, it keeps its room for the next open.
    m_buffer.clear();
    m_buffer.resize(m_definition.fields.size());
    m_rowid.reset();
    m_eof = true;
    m_firstPending = true;
    m_lastError.clear();
    return {};
}

void Table::readFirst()
{
    m_firstPending = false;
    if (m_state == State::Browse) {
        fetch(QStringLiteral("1"), {});
        return;
    }
    // The state here is Insert, since edit() settles before it changes the state. fetch()
    // overwrites the buffer, so the values of the new row are put aside and restored.
    const QVariantList inserting = m_buffer;
    fetch(QStringLiteral("1"), {});
    m_buffer = inserting;
}

void Table::close()
{
    // m_check is left alone, so the next open can reuse its prepared statement; the range is kept
    // too and applies again then.
    m_fetch.reset();
    m_insert.reset();
    m_update.reset();
    m_delete.reset();
    m_state = State::Inactive;
    m_buffer.clear();
    m_rowid.reset();
    m_eof = true;
    m_firstPending = false;
}

Result Table::create()
{
    close();
    Database *database = activeDatabase();
    if (!database)
        return failed(QStringLiteral("table %1 has no database").arg(m_tableName));
    // A table renamed by setTableName() is created under that name, while m_definition keeps the
    // designed one.
    TableDef definition = m_definition;
    definition.fileName = m_tableName;
    if (Result made = database->executeTogether(definition.createStatements()); !made.ok())
        return failed(QStringLiteral("cannot create table %1: %2").arg(displayPath(), made.error));
    return {};
}

Result Table::deleteTable()
{
    close();
    Database *database = activeDatabase();
    if (!database)
        return failed(QStringLiteral("table %1 has no database").arg(m_tableName));
    const Result dropped = database->execute(
        QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteIdentifier(sqlName())));
    if (!dropped.ok())
        return failed(dropped.error);
    return {};
}

Table::Outcome Table::openOrCreate()
{
    if (open().ok())
        return Outcome::Opened;
    const QString openError = m_lastError;
    const auto present = exists();
    if (!present)
        return Outcome::Failed;
    if (*present) {
        m_lastError = openError;
        return Outcome::Failed;
    }
    if (!create().ok() || !open().ok())
        return Outcome::Failed;
    return Outcome::Created;
}

// Takes the lowest rowid that meets both the condition and the range. When no row does, only m_eof
// changes: m_rowid and m_buffer keep the last row, so next() at the end looks again for rows added
// since.
Result Table::fetch(const QString &condition, const QVariantList &values)
{
    QString where = condition;
    if (!m_rangeCondition.isEmpty())
        where += QStringLiteral(" AND ") + m_rangeCondition;
    prepareQuery(m_fetch, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %3 ORDER BY rowid LIMIT 1")
                              .arg(m_columns, quoteIdentifier(sqlName()), where));
    // Values are bound by position, in the order of the "?" in the text: the condition first, then
    // the range. next() from rowid 7 within a range of 1 to 5 binds 7, 1, 5.
    const QVariantList all = values + m_rangeValues;
    for (int i = 0; i < all.size(); ++i)
        m_fetch->setParam(i, all[i]);
    if (Result read = m_fetch->open(); !read.ok())
        return failed(read.error);
    if (m_fetch->recordCount() == 0) {
        m_eof = true;
        return {};
    }
    m_rowid = m_fetch->value(0).toLongLong();
    for (int i = 0; i < m_buffer.size(); ++i)
        m_buffer[i] = m_fetch->value(i + 1);
    m_eof = false;
    m_fetch->close();
    return {};
}

Result Table::first()
{
    if (Result open = requireOpen(); !open.ok())
        return open;
    // This read takes the place of the pending one. An unposted edit or insert is dropped
    // unwritten.
    m_firstPending = false;
    m_rowid.reset();
    m_buffer = QVariantList(m_definition.fields.size());
    m_state = State::Browse;
    return fetch(QStringLiteral("1"), {});
}

Result Table::next()
{
    if (Result open = requireOpen(); !open.ok())
        return open;
    // On a table just opened this reads the first row, and the call then moves to the second. Gaps
    // in the rowids do not matter: with rows 3, 7 and 9, "rowid > 3" finds 7.
    settle();
    if (!m_rowid)
        return first();
    m_state = State::Browse;
    return fetch(QStringLiteral("rowid > ?"), {*m_rowid});
}

std::optional<qint64> Table::recordCount()
{
    if (!requireOpen().ok())
        return std::nullopt;
    Query count(*activeDatabase());
    count.setSql(QStringLiteral("SELECT count(*) FROM %1 WHERE %2")
                     .arg(quoteIdentifier(sqlName()),
                          m_rangeCondition.isEmpty() ? QStringLiteral("1") : m_rangeCondition));
    for (int i = 0; i < m_rangeValues.size(); ++i)
        count.setParam(i, m_rangeValues[i]);
    if (Result read = count.open(); !read.ok()) {
        failed(read.error);
        return std::nullopt;
    }
    return count.value(0).toLongLong();
}

bool Table::locate(const QStringList &fields, const QVariantList &values)
{
    if (!requireOpen().ok() || fields.isEmpty() || fields.size() != values.size())
        return false;
    QStringList terms;
    for (const QString &field : fields) {
        if (m_definition.fieldIndex(field) < 0) {
            failed(QStringLiteral("table %1 has no field %2").arg(m_tableName, field));
            return false;
        }
        // IS treats two nulls as equal, where = would match no row for a null value.
        terms << quoteIdentifier(field) + QStringLiteral(" IS ?");
    }
    settle();
    // A failed search puts the row and the buffer back and leaves m_state alone, so an edit or
    // insert under way goes on.
    const std::optional<qint64> before = m_rowid;
    const QVariantList buffer = m_buffer;
    if (!fetch(terms.join(QStringLiteral(" AND ")), values).ok() || m_eof) {
        m_rowid = before;
        m_buffer = buffer;
        m_eof = !before.has_value();
        return false;
    }
    m_state = State::Browse;
    return true;
}

Result Table::setRange(const QStringList &fields, const QVariantList &low, const QVariantList &high)
{
    if (Result open = requireOpen(); !open.ok())
        return open;
    if (fields.isEmpty() || fields.size() != low.size() || fields.size() != high.size())
        return failed(QStringLiteral("a range needs a low and a high value for every field"));
    QStringList terms;
    QVariantList values;
    for (int i = 0; i < fields.size(); ++i) {
        if (m_definition.fieldIndex(fields[i]) < 0)
            return failed(QStringLiteral("table %1 has no field %2").arg(m_tableName, fields[i]));
        const QString name = quoteIdentifier(fields[i]);
        terms << QStringLiteral("(%1 >= ? AND %1 <= ?)").arg(name);
        // Each field is bounded on its own, and the values alternate to match the terms: low (1,
        // 10) and high (5, 20) bind as 1, 5, 10, 20. A null field falls outside, as a comparison
        // with null is not true.
        values << low[i] << high[i];
    }
    // Set only after every field has passed, so a refused range leaves the former one in force.
    m_rangeCondition = terms.join(QStringLiteral(" AND "));
    m_rangeValues = values;
    return first();
}

void Table::cancelRange()
{
    m_rangeCondition.clear();
    m_rangeValues.clear();
    if (isOpen())
        first();
}

Result Table::append()
{
    if (Result open = requireOpen(); !open.ok())
        return open;
    // A row still being edited or inserted is written first; if that fails, it stays in the buffer
    // and no new row is begun.
    if (m_state != State::Browse) {
        if (Result posted = post(); !posted.ok())
            return posted;
    }
    m_buffer = QVariantList(m_definition.fields.size());
    m_state = State::Insert;
    return {};
}

Result Table::edit()
{
    if (Result open = requireOpen(); !open.ok())
        return open;
    if (m_state == State::Edit || m_state == State::Insert)
        return {};
    settle();
    // At the end m_rowid may still name the last row read, so m_eof has to be tested as well.
    if (!m_rowid || m_eof)
        return failed(QStringLiteral("table %1 has no current record").arg(m_tableName));
    m_state = State::Edit;
    return {};
}

Result Table::post()
{
    if (Result open = requireOpen(); !open.ok())
        return open;
    if (m_state == State::Insert) {
        prepareQuery(
            m_insert,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(quoteIdentifier(sqlName()), m_columns,
                     QStringList(m_buffer.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
        for (int i = 0; i < m_buffer.size(); ++i)
            m_insert->setParam(i, m_buffer[i]);
        // On failure m_state and the buffer stay as they were, so the caller can correct a value
        // and post again.
        if (Result done = m_insert->exec(); !done.ok())
            return failed(QStringLiteral("%1: %2").arg(m_tableName, done.error));
        // The cursor now stands on the new row; a first read still pending would move it away.
        m_rowid = m_insert->lastInsertId();
        m_firstPending = false;
    } else if (m_state == State::Edit) {
        QStringList sets;
        // All fields are set, changed or not, so the text is the same at every post and the
        // statement stays prepared.
        for (const FieldDef &field : m_definition.fields)
            sets << quoteIdentifier(field.name) + QStringLiteral(" = ?");
        prepareQuery(m_update,
                     QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                         .arg(quoteIdentifier(sqlName()), sets.join(QStringLiteral(", "))));
        for (int i = 0; i < m_buffer.size(); ++i)
            m_update->setParam(i, m_buffer[i]);
        m_update->setParam(int(m_buffer.size()), *m_rowid);
        if (Result done = m_update->exec(); !done.ok())
            return failed(QStringLiteral("%1: %2").arg(m_tableName, done.error));
    }
    m_state = State::Browse;
    m_eof = false;
    return {};
}

void Table::cancel()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    // Set before the reads: readFirst() would otherwise take the insert as still under way and put
    // its buffer back over the row it read.
    m_state = State::Browse;
    if (m_rowid && !m_firstPending) {
        fetch(QStringLiteral("rowid = ?"), {*m_rowid});
        return;
    }
    m_buffer = QVariantList(m_definition.fields.size());
    settle();
}

Result Table::deleteRecord()
{
    if (Result open = requireOpen(); !open.ok())
        return open;
    if (m_state == State::Insert) {
        cancel();
        return {};
    }
    settle();
    if (!m_rowid || m_eof)
        return failed(QStringLiteral("table %1 has no current record").arg(m_tableName));
    prepareQuery(m_delete,
                 QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdentifier(sqlName())));
    m_delete->setParam(0, *m_rowid);
    if (Result done = m_delete->exec(); !done.ok())
        return failed(done.error);
    m_state = State::Browse;
    // The search for the following row needs the old rowid. The cursor is put at the end first, so
    // a failed read does not leave it on a row that is gone. With rows 3, 7 and 9, deleting 7
    // lands on 9.
    const qint64 deleted = *m_rowid;
    m_buffer = QVariantList(m_definition.fields.size());
    m_rowid.reset();
    m_eof = true;
    const Result moved = fetch(QStringLiteral("rowid > ?"), {deleted});
    if (m_eof)
        m_rowid.reset();
    return moved;
}

Result Table::setValue(const QString &field, const QVariant &value)
{
    if (m_state != State::Edit && m_state != State::Insert)
        return failed(QStringLiteral("table %1 is not being edited").arg(m_tableName));
    const int index = m_definition.fieldIndex(field);
    if (index < 0)
        return failed(QStringLiteral("table %1 has no field %2").arg(m_tableName, field));
    m_buffer[index] = value;
    return {};
}

QVariant Table::value(const QString &field) const
{
    // During an edit or insert the buffer is the row being made, so no read is due. An unknown
    // field has a negative index, for which the list gives a null value.
    if (m_state == State::Browse)
        settle();
    return m_buffer.value(m_definition.fieldIndex(field));
}

Result Table::flush()
{
    return requireOpen();
}

} // namespace db
