#pragma once

#include "platform/db/Result.h"
#include "platform/db/TableDef.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace db {

class Database;
class Query;

// A table with its stored definition and a cursor over its rows in the order they were added:
// open, create, append/edit/post/delete, locate, ranges and empty (null) fields. The cursor
// reads its first row when it is first asked for (a table opened only to be written through
// queries never reads one); a failure of that read leaves it at the end, with lastError(). Its name
// is the designed file name inside its database's folder, or a full path (a folder and the file
// name), which gives the table a connection of its own to that folder. A table serves one
// thread at a time; its database may be shared.
class Table
{
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum class Outcome { Opened, Created, Failed };

    explicit Table(TableDef definition, Database *database = nullptr);
    ~Table();
    Table(const Table &) = delete;
    Table &operator=(const Table &) = delete;

    const TableDef &definition() const { return m_definition; }

    // Both close the table first.
    void setDatabase(Database *database);
    void setTableName(const QString &name);
    Database *database() const { return m_database; }
    // The database its rows are in: its own one for a table named by a full path.
    Database *activeDatabase() const;
    const QString &tableName() const { return m_tableName; }
    // The table inside the database ("Elements" for "Elements.DB").
    const QString &sqlName() const { return m_sqlName; }
    // The folder and the file name, as shown to the user.
    QString displayPath() const;

    // Nothing when that cannot be told (the database cannot be read).
    std::optional<bool> exists();
    // Fails when the table is missing or its columns are not those of its definition.
    Result open();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    // Creates the table and its indexes; fails when it exists.
    Result create();
    // Removes the table with its rows; a missing table is no error.
    Result deleteTable();
    // Opens the table; creates it only when it is known to be missing, so a table that exists
    // but cannot be opened is left as it is (lastError() tells why).
    Outcome openOrCreate();

    State state() const { return m_state; }
    Result first();
    Result next();
    bool eof() const
    {
        settle();
        return m_eof;
    }
    std::optional<qint64> recordCount();
    // Moves to the first row (within the range) whose fields hold the values; a null value
    // matches an empty field.
    bool locate(const QStringList &fields, const QVariantList &values);
    // Limits the cursor to rows whose fields lie between low and high, both included.
    Result setRange(const QStringList &fields, const QVariantList &low, const QVariantList &high);
    void cancelRange();

    Result append();
    Result edit();
    Result post();
    void cancel();
    // Deletes the current row and moves to the one after it.
    Result deleteRecord();

    Result setValue(const QString &field, const QVariant &value);
    Result clearValue(const QString &field) { return setValue(field, QVariant()); }
    QVariant value(const QString &field) const;
    bool isNull(const QString &field) const { return value(field).isNull(); }

    // Every write outside a write transaction has been committed when it returned; kept for
    // the callers that flush.
    Result flush();

    const QString &lastError() const { return m_lastError; }

private:
    Result failed(const QString &error);
    Result requireOpen();
    Result fetch(const QString &condition, const QVariantList &values);
    // Reads the first row that open() left to be read, keeping a row being inserted.
    void settle() const
    {
        if (m_firstPending)
            const_cast<Table *>(this)->readFirst();
    }
    void readFirst();
    void prepareQuery(std::unique_ptr<Query> &query, const QString &sql);

    TableDef m_definition;
    QString m_columns; // quoted and separated, as the statements list them
    Database *m_database = nullptr;
    std::unique_ptr<Database> m_ownDatabase;
    QString m_tableName;
    QString m_sqlName;              // m_tableName without its extension
    QString m_checkSql;             // names the columns; made at the first open
    std::unique_ptr<Query> m_check; // runs it, kept from one open to the next
    QStringList m_checkedColumns;   // the names it gave that were found those of the definition
    State m_state = State::Inactive;
    QVariantList m_buffer;
    std::optional<qint64> m_rowid;
    bool m_eof = true;
    bool m_firstPending = false;
    QString m_rangeCondition;
    QVariantList m_rangeValues;
    std::unique_ptr<Query> m_fetch;
    std::unique_ptr<Query> m_insert;
    std::unique_ptr<Query> m_update;
    std::unique_ptr<Query> m_delete;
    QString m_lastError;
};

} // namespace db
