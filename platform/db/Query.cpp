/*
 * Runs one SQL statement at a time on a Database and copies its result into memory. The text is
 * prepared only when a run or a look at the parameters needs it, and the parameter values live in
 * the query, to be bound afresh at each run. A run takes the calling thread's connection, makes
 * sure the statement belongs to it, binds, steps to the end and resets, so moving through the rows
 * afterwards needs neither lock nor connection. Failures are recorded by failed(), while told()
 * lets the database report damage once the connection has been let go.
 */
#include "platform/db/Query.h"

#include "platform/db/Database.h"
#include "platform/db/SqliteError.h"
#include "platform/faults/FaultPoint.h"

#include <sqlite3.h>

#include <limits>

namespace db {

namespace {

// Drops one leading marker, so ":id", "@id" and "$id" become "id", while a numbered "?2" keeps its
// question mark. Both the statement's own names and the names callers ask for pass through here,
// which is why either spelling matches.
QString plainName(const QString &name)
{
    if (name.startsWith(QLatin1Char(':')) || name.startsWith(QLatin1Char('@')) ||
        name.startsWith(QLatin1Char('$')))
        return name.mid(1);
    return name;
}

// SQLITE_OK, or the reason the value cannot be bound.
QString bindValue(sqlite3_stmt *stmt, int position, const QVariant &value)
{
    int rc = SQLITE_OK;
    // Also true of an invalid value.
    if (value.isNull()) {
        rc = sqlite3_bind_null(stmt, position);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(stmt, position, value.toBool() ? 1 : 0);
            break;
        // The common kinds read as they are held; toLongLong() goes through a conversion.
        case QMetaType::Int:
            rc = sqlite3_bind_int64(stmt, position, *static_cast<const int *>(value.constData()));
            break;
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(stmt, position,
                                    *static_cast<const qlonglong *>(value.constData()));
            break;
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(stmt, position, value.toLongLong());
            break;
        case QMetaType::ULongLong:
            // SQLite's integers are signed 64-bit: 9223372036854775808 would come back negative,
            // so it is refused instead.
            if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                return QStringLiteral("value out of range");
            rc = sqlite3_bind_int64(stmt, position, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(stmt, position,
                                     *static_cast<const double *>(value.constData()));
            break;
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, position, value.toDouble());
            break;
        case QMetaType::QString: {
            const QByteArray text = value.toString().toUtf8();
            // The length is in bytes, not characters. SQLITE_TRANSIENT makes SQLite take its own
            // copy, which is needed because text is gone at the end of this block, before the
            // statement is stepped.
            rc = sqlite3_bind_text64(stmt, position, text.constData(), quint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(stmt, position, bytes.constData(), quint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default:
            return QStringLiteral("a value of type %1 cannot be stored")
                .arg(QString::fromLatin1(value.typeName()));
        }
    }
    // An empty string means success; run() tests for just that.
    return rc == SQLITE_OK ? QString() : QStringLiteral("cannot bind (code %1)").arg(rc);
}

// Copies the value out, as SQLite's text and blob pointers do not outlast the next step or reset.
// The kind follows what is stored in this row, not the column's declaration, so a Boolean stored
// as 1 comes back as the qlonglong 1.
QVariant columnValue(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT:
        return QVariant(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                              sqlite3_column_bytes(stmt, column)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, column)),
                                   sqlite3_column_bytes(stmt, column)));
    default:
        return QVariant();
    }
}

} // namespace

Query::Query(Database &database) : m_database(&database)
{
    database.attach(this);
}

Query::~Query()
{
    if (!m_database)
        return;
    // The shared connection's lock will do even for a statement of the writing connection, since
    // handing it back does not touch the statement itself.
    auto guard = m_database->lock();
    releaseStatement();
    m_database->detach(this);
}

// Hands the statement to the database for reuse under m_text, the exact bytes it was prepared
// from. The parameter names and their index go along only when they were made for this text, so
// callers must release before they reset those fields.
void Query::releaseStatement()
{
    if (m_stmt && m_database)
        m_database->keepStatement(
            m_connection, m_text, m_stmt, m_columnNames, m_prepared ? m_paramNames : QStringList(),
            m_prepared && m_paramIndexMade ? m_paramIndex : QHash<QString, int>());
    else if (m_stmt)
        sqlite3_finalize(m_stmt);
    // From here on another query may be given the statement or the database may finalize it, so
    // this query must forget it.
    m_stmt = nullptr;
    // Not clear(), which gives a shared list new room of the same size.
    m_columnNames = QStringList();
    m_columnIndex.clear();
}

Result Query::failed(const QString &error)
{
    return failed(Result::failure(error));
}

Result Query::failed(const Result &result)
{
    // Only records: the caller may still hold the connection here, and the damage handler may show
    // a box. Telling is left to told().
    m_lastError = result.error;
    if (m_database)
        m_database->noteDamage(result);
    return result;
}

// After the statement has let go of the database.
Result Query::told(const Result &result)
{
    if (!result.ok() && m_database)
        m_database->tellDamage();
    return result;
}

void Query::setSql(const QString &sql)
{
    // Changing the text drops the rows and, further down, the parameter values too, so values must
    // be set after the text.
    close();
    if (m_database) {
        auto guard = m_database->statementLock();
        releaseStatement();
    }
    m_sql = sql;
    m_prepared = false;
    m_paramNames = QStringList();
    m_paramIndex.clear();
    m_paramIndexMade = false;
    m_params.clear();
}

void Query::addSql(const QString &line)
{
    // Goes through setSql(), so each added line also discards parameter values set so far. "select
    // *" followed by "from t" gives two lines of one statement.
    setSql(m_sql.isEmpty() ? line : m_sql + QLatin1Char('\n') + line);
}

Result Query::ensureStatement(sqlite3 *handle, quint64 connection)
{
    // Compares the id of the opening, not the handle. When the thread enters or leaves a write
    // transaction, or the database reconnects, the id differs and the statement is exchanged for
    // one of the right connection.
    if (m_stmt && m_connection == connection)
        return {};
    releaseStatement();
    m_text = m_sql.toUtf8();
    QStringList keptParams;
    QHash<QString, int> keptIndex;
    m_stmt = m_database->takeStatement(connection, m_text, &m_columnNames, &keptParams, &keptIndex);
    if (!m_stmt) {
        const char *tail = nullptr;
        if (const int rc = sqlite3_prepare_v3(handle, m_text.constData(), int(m_text.size()),
                                              SQLITE_PREPARE_PERSISTENT, &m_stmt, &tail);
            rc != SQLITE_OK) {
            const Result error = sqliteFailure(handle, rc);
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            return failed(error);
        }
        // SQLite reports success with a null statement when the text is empty or holds only
        // comments.
        if (!m_stmt)
            return failed(QStringLiteral("the query holds no statement"));
        // The tail is what follows the first statement. White space or a single ";" passes;
        // "select 1; select 2" is refused, and so is a comment after the semicolon.
        if (tail && QByteArray(tail).trimmed().size() > 0 && QByteArray(tail).trimmed() != ";") {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            return failed(QStringLiteral("the query holds more than one statement"));
        }
    }
    m_connection = connection;
    // Done once per text. A later change of connection skips this, so values set before a write
    // transaction began are still there inside it.
    if (!m_prepared) {
        const int count = sqlite3_bind_parameter_count(m_stmt);
        m_paramNames = keptParams.size() == count ? keptParams : QStringList();
        if (m_paramNames.size() == count && !keptIndex.isEmpty()) {
            m_paramIndex = keptIndex;
            m_paramIndexMade = true;
        }
        // SQLite counts parameters from 1, the list from 0. With three parameters and three kept
        // names the loop starts at 4 and does nothing; with none kept it reads 1 to 3. A parameter
        // without a name gets an empty string.
        for (int i = int(m_paramNames.size()) + 1; i <= count; ++i) {
            const char *name = sqlite3_bind_parameter_name(m_stmt, i);
            const QString plain = name ? plainName(QString::fromUtf8(name)) : QString();
            m_paramNames << plain;
        }
        // Parameters that are never set stay invalid values and are bound as NULL.
        m_params.assign(size_t(count), QVariant());
        m_prepared = true;
    }
    m_lastError.clear();
    return {};
}

Result Query::prepare()
{
    if (!m_database)
        return failed(QStringLiteral("the query's database has gone"));
    Result ready;
    {
        Database::Link link;
        ready = m_database->link(link);
        // ensureStatement() has already recorded its own failure, so only that of the link passes
        // through failed(). The block ends before told() so that the lock is released first.
        ready = ready.ok() ? ensureStatement(link.handle, link.id) : failed(ready);
    }
    return told(ready);
}

int Query::paramCount()
{
    if (!m_prepared)
        prepare();
    // After a failed prepare this is 0, with the reason in the last error.
    return int(m_params.size());
}

QString Query::paramName(int index)
{
    if (!m_prepared)
        prepare();
    return m_paramNames.value(index);
}

int Query::indexOf(const QString &name) const
{
    // Made at the first look-up by name, as many statements are only set by position.
    if (!m_paramIndexMade && m_prepared) {
        // Each name goes in as written and in lower case. A parameter ":CustNo" is thus found as
        // "CustNo", ":custno" or "CUSTNO", the last through the second look-up.
        for (int i = 0; i < int(m_paramNames.size()); ++i) {
            const QString &plain = m_paramNames[i];
            if (!plain.isEmpty()) {
                m_paramIndex.insert(plain, i);
                m_paramIndex.insert(plain.toLower(), i);
            }
        }
        m_paramIndexMade = true;
    }
    const QString plain = plainName(name);
    auto it = m_paramIndex.constFind(plain);
    if (it == m_paramIndex.constEnd())
        it = m_paramIndex.constFind(plain.toLower());
    return it == m_paramIndex.constEnd() ? -1 : it.value();
}

Result Query::setParam(const QString &name, const QVariant &value)
{
    if (!m_prepared) {
        if (Result prepared = prepare(); !prepared.ok())
            return prepared;
    }
    const int index = indexOf(name);
    if (index < 0)
        return failed(QStringLiteral("the query has no parameter %1").arg(name));
    // The value is only held here; the next run binds it.
    m_params[size_t(index)] = value;
    return {};
}

Result Query::setParam(int index, QVariant value)
{
    if (!m_prepared) {
        if (Result prepared = prepare(); !prepared.ok())
            return prepared;
    }
    if (index < 0 || index >= int(m_params.size()))
        return failed(QStringLiteral("the query has no parameter %1").arg(index));
    // The value held before goes with the argument.
    m_params[size_t(index)].swap(value);
    return {};
}

QVariant Query::param(const QString &name) const
{
    const int index = indexOf(name);
    return index < 0 || size_t(index) >= m_params.size() ? QVariant() : m_params[size_t(index)];
}

void Query::clearParams()
{
    // The number of parameters and the prepared statement stay; a run after this binds NULL
    // throughout.
    for (QVariant &value : m_params)
        value = QVariant();
}

Result Query::run(bool keepRows)
{
    // Comes before anything that can fail, so a failed run never leaves the rows of an earlier
    // one.
    close();
    if (!m_database)
        return failed(QStringLiteral("the query's database has gone"));
    Database::Link link;
    if (Result linked = m_database->link(link); !linked.ok())
        return failed(linked);
    sqlite3 *handle = link.handle;
    // After an error that ended it, a statement in the transaction would commit on its own.
    if (link.writing && sqlite3_get_autocommit(handle))
        return failed(
            Result::refusal(QStringLiteral("the write transaction has been rolled back")));
    if (Result ready = ensureStatement(handle, link.id); !ready.ok())
        return ready;
    // All parameters are bound at each run, so nothing remains from an earlier one. Index i is
    // position i + 1 in SQLite.
    for (int i = 0; i < int(m_params.size()); ++i) {
        const QString error = bindValue(m_stmt, i + 1, m_params[size_t(i)]);
        if (!error.isEmpty()) {
            sqlite3_clear_bindings(m_stmt);
            const QString name = m_paramNames[i].isEmpty() ? QString::number(i) : m_paramNames[i];
            return failed(QStringLiteral("parameter %1: %2").arg(name, error));
        }
    }
    const int columns = sqlite3_column_count(m_stmt);
    if (keepRows) {
        // Made once per statement: a table's check opens its wide statements for every file.
        if (m_columnNames.size() != columns) {
            m_columnNames = QStringList();
            m_columnIndex.clear();
            for (int c = 0; c < columns; ++c)
                m_columnNames << QString::fromUtf8(sqlite3_column_name(m_stmt, c));
        }
        m_fieldNames = m_columnNames;
        m_fieldIndex = m_columnIndex;
    }
    // A write outside a transaction commits on its own.
    const bool commits = !sqlite3_stmt_readonly(m_stmt) && sqlite3_get_autocommit(handle);
    if (commits)
        faults::faultPoint(faults::FaultKind::Commit);
    int rc;
    // Without keepRows the rows are stepped over and dropped, as the statement is complete only at
    // SQLITE_DONE.
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
        if (!keepRows)
            continue;
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << columnValue(m_stmt, c);
        m_rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        // The error is taken from the handle before the reset and before the lock goes, while it
        // still belongs to this statement. Rows read so far are discarded, so a result is whole or
        // absent.
        const Result error = sqliteFailure(handle, rc);
        sqlite3_reset(m_stmt);
        close();
        return failed(error);
    }
    // Both numbers belong to the connection, so they are read while its lock is held. A select
    // does not change them: after one they still tell of an earlier write on that connection.
    m_rowsAffected = sqlite3_changes(handle);
    m_lastInsertId = sqlite3_last_insert_rowid(handle);
    sqlite3_reset(m_stmt);
    if (commits)
        faults::faultPoint(faults::FaultKind::Committed);
    // After exec() the query stays closed.
    m_open = keepRows;
    m_current = 0;
    m_lastError.clear();
    return {};
}

Result Query::exec()
{
    return told(run(false));
}

Result Query::open()
{
    return told(run(true));
}

void Query::close()
{
    // The text, the statement and the parameter values stay, so a new open() repeats the query
    // with the same values.
    m_open = false;
    m_rows.clear();
    m_fieldNames = QStringList(); // shares m_columnNames: not clear(), as above
    m_fieldIndex.clear();
    m_current = 0;
}

void Query::next()
{
    // The position may reach recordCount(), one past the last row: with 3 rows it goes 0, 1, 2, 3
    // and stays at 3.
    if (m_current < recordCount())
        ++m_current;
}

void Query::prior()
{
    if (m_current > 0)
        --m_current;
}

void Query::last()
{
    // An empty result gives 0, which is then also the position past the end.
    m_current = recordCount() > 0 ? recordCount() - 1 : 0;
}

int Query::fieldIndex(const QString &name) const
{
    // Made at the first look-up, as most callers read the columns by position.
    if (m_fieldIndex.isEmpty()) {
        // Names compare without regard to case. When two columns share a name, the later one
        // replaces the earlier in the index.
        for (int c = 0; c < int(m_fieldNames.size()); ++c)
            m_fieldIndex.insert(m_fieldNames[c].toLower(), c);
        // Kept for the next run of the same statement, which then needs no new index; skipped when
        // the statement has been released since.
        if (m_fieldNames == m_columnNames)
            m_columnIndex = m_fieldIndex;
    }
    return m_fieldIndex.value(name.toLower(), -1);
}

QVariant Query::valueAt(int row, int column) const
{
    // Takes the -1 of fieldIndex() and a position past the end without harm, but the invalid value
    // returned is the same as for an SQL NULL.
    if (row < 0 || row >= recordCount() || column < 0 || column >= m_rows[row].size())
        return QVariant();
    return m_rows[row][column];
}

} // namespace db
