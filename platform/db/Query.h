#pragma once

#include "platform/db/Result.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Database;

// One SQL statement on a database, prepared once and run many times. Parameters are named
// (":FileTime") or positional ("?"), addressed by name or by position in order of their first
// appearance; their values stay until set again. A null QVariant binds an empty column.
// open() runs a statement and keeps the rows it returns, so no read stays open on the
// connection between calls; exec() runs one that returns none. A query serves one thread at a
// time; the database it runs on may be shared.
class Query
{
public:
    explicit Query(Database &database);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    // Null once the database has gone.
    Database *database() const { return m_database; }

    // Changing the text drops the prepared statement and the parameter values.
    void setSql(const QString &sql);
    // Sets the text only where it differs, so that a statement run again and again stays
    // prepared and keeps its parameter values.
    void useSql(const QString &sql)
    {
        if (m_sql != sql)
            setSql(sql);
    }
    void clearSql() { setSql(QString()); }
    // Appends one line of text.
    void addSql(const QString &line);
    const QString &sql() const { return m_sql; }

    Result prepare();
    bool isPrepared() const { return m_prepared; }

    // These prepare the statement when needed.
    int paramCount();
    QString paramName(int index);
    // The name with or without its ":", compared without regard to case.
    Result setParam(const QString &name, const QVariant &value);
    // Taken by value, so that a value made for the call is moved in.
    Result setParam(int index, QVariant value);
    QVariant param(const QString &name) const;
    void clearParams();

    Result exec();
    Result open();
    // Drops the rows; the statement stays prepared and the parameters keep their values.
    void close();
    bool isOpen() const { return m_open; }

    int recordCount() const { return int(m_rows.size()); }
    bool eof() const { return m_current >= recordCount(); }
    bool bof() const { return m_current <= 0; }
    void first() { m_current = 0; }
    void next();
    void prior();
    void last();
    int recordNo() const { return m_current; }

    int fieldCount() const { return int(m_fieldNames.size()); }
    QString fieldName(int column) const { return m_fieldNames.value(column); }
    const QStringList &fieldNames() const { return m_fieldNames; }
    // Compared without regard to case; -1 when the result has no such column.
    int fieldIndex(const QString &name) const;
    // Of the current row; null past the end or for an unknown column.
    QVariant value(int column) const { return valueAt(m_current, column); }
    QVariant value(const QString &name) const { return value(fieldIndex(name)); }
    bool isNull(const QString &name) const { return value(name).isNull(); }
    QVariant valueAt(int row, int column) const;

    int rowsAffected() const { return m_rowsAffected; }
    qint64 lastInsertId() const { return m_lastInsertId; }
    const QString &lastError() const { return m_lastError; }

private:
    friend class Database;

    void releaseStatement();
    Result failed(const QString &error);
    Result failed(const Result &result);
    Result told(const Result &result);
    // With the link's lock held.
    Result ensureStatement(sqlite3 *handle, quint64 connection);
    Result run(bool keepRows);
    int indexOf(const QString &name) const;

    Database *m_database;
    QString m_sql;
    QByteArray m_text; // of the prepared statement
    sqlite3_stmt *m_stmt = nullptr;
    quint64 m_connection = 0; // the connection the statement was prepared on
    bool m_prepared = false;
    QStringList m_paramNames;
    mutable QHash<QString, int> m_paramIndex; // by name as written and lower-case
    mutable bool m_paramIndexMade = false;
    std::vector<QVariant> m_params;
    QStringList m_fieldNames;
    mutable QHash<QString, int> m_fieldIndex; // by lower-case name, made when first asked
    // Those of the prepared statement, kept from one run to the next.
    QStringList m_columnNames;
    mutable QHash<QString, int> m_columnIndex;
    std::vector<QVariantList> m_rows;
    int m_current = 0;
    bool m_open = false;
    int m_rowsAffected = 0;
    qint64 m_lastInsertId = 0;
    QString m_lastError;
};

} // namespace db
