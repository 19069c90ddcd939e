#pragma once

#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QString>

#include <optional>
#include <unordered_set>
#include <vector>

// What an importer keeps of its table between the files it imports, told how each file ended.
class TableKnowledge
{
public:
    // After the file's commit, with the stamp taken after its last write.
    virtual void Committed(const db::Database::WriteStamp &stamp) = 0;
    // After a rollback, or when the table proved to be other than it was known.
    virtual void Forget() = 0;

protected:
    ~TableKnowledge() = default;
};

// Some columns of every row of one table, by row id, for a table without an index on them, so
// that a file need not read the whole table to find the rows it replaces. It is read anew
// whenever the database's write stamp of the table is not the one it was left with, so that a
// change by any other statement or process is seen; what a file deletes by it is still tested
// row by row by the delete statement. Row has a member rowid.
template <typename Row> class KnownRows : public TableKnowledge
{
public:
    // At the start of a file, inside its write transaction: sql selects the rows and read makes
    // one of the current row of query, or nothing for a row it cannot hold. False when the rows
    // cannot be known (no stamp, the table cannot be read, a row read makes nothing), and the
    // file goes without them.
    template <typename Read>
    bool Prepare(db::Query &query, const QString &sql, const db::Database::WriteStamp &stamp,
                 const Read &read)
    {
        // A file that neither committed nor rolled back leaves nothing to trust.
        if (m_changed || !m_inserted.empty())
            Forget();
        if (stamp.connection == 0) {
            Forget();
            return false;
        }
        if (m_stamp && *m_stamp == stamp)
            return true;
        Forget();
        // The statement stays prepared when the query ran it before.
        query.useSql(sql);
        bool whole = query.open().ok();
        for (query.first(); whole && !query.eof(); query.next()) {
            std::optional<Row> row = read(query);
            if (row)
                m_rows.push_back({std::move(*row), false});
            whole = row.has_value();
        }
        query.close();
        if (!whole) {
            Forget();
            return false;
        }
        m_stamp = stamp;
        return true;
    }

    // Each row the table holds now: those not deleted in this file and the file's own.
    template <typename Visit> void ForEach(const Visit &visit) const
    {
        for (const Held &held : m_rows) {
            if (!held.deleted)
                visit(held.row);
        }
        for (const Row &row : m_inserted)
            visit(row);
    }
    // The ids of those for which test holds.
    template <typename Test> std::vector<qint64> Matching(const Test &test) const
    {
        std::vector<qint64> ids;
        ForEach([&](const Row &row) {
            if (test(row))
                ids.push_back(row.rowid);
        });
        return ids;
    }

    // What the file did, kept until it commits.
    void Deleted(const std::vector<qint64> &ids)
    {
        if (ids.empty())
            return;
        const std::unordered_set<qint64> gone(ids.begin(), ids.end());
        for (Held &held : m_rows) {
            if (gone.contains(held.row.rowid))
                held.deleted = true;
        }
        std::erase_if(m_inserted, [&](const Row &row) { return gone.contains(row.rowid); });
        m_changed = true;
    }
    void Inserted(const Row &row) { m_inserted.push_back(row); }

    void Committed(const db::Database::WriteStamp &stamp) override
    {
        if (!m_stamp || stamp.connection == 0) {
            Forget();
            return;
        }
        if (m_changed)
            std::erase_if(m_rows, [](const Held &held) { return held.deleted; });
        for (const Row &row : m_inserted)
            m_rows.push_back({row, false});
        m_inserted.clear();
        m_changed = false;
        m_stamp = stamp;
    }
    void Forget() override
    {
        m_rows.clear();
        m_inserted.clear();
        m_changed = false;
        m_stamp.reset();
    }

private:
    struct Held
    {
        Row row;
        bool deleted = false;
    };
    std::vector<Held> m_rows;
    std::vector<Row> m_inserted;
    bool m_changed = false;
    std::optional<db::Database::WriteStamp> m_stamp;
};
