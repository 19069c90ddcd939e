#pragma once

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Result.h"

#include <QString>

#include <optional>
#include <vector>

// What the station importer knows of one station table between the files it imports: the row
// id, issue time, station and valid time of every row. The tables have no index on those
// columns, so without it every file would read the whole table to find the rows it replaces.
// It is read anew from the table whenever the database's write stamp of the table is not the
// one it was left with, so that a change by any other statement or process is seen; what a
// file deletes by it is still tested row by row by the delete statement.
class StationTableRows
{
public:
    struct Row
    {
        qint64 rowid = 0;
        // The values of the columns that are numbers: a null, text or blob equals no number and
        // is less than none.
        std::optional<double> fileTime;
        std::optional<double> station;
        std::optional<double> dtg;
    };

    // At the start of a file, inside its write transaction; false when the rows cannot be
    // known (no stamp, or the table cannot be read), and the file goes without them.
    bool Prepare(db::Query &query, const QString &table, const db::Database::WriteStamp &stamp);

    // The ids of the rows not deleted in this file for which test holds.
    template <typename Test> std::vector<qint64> Matching(const Test &test) const
    {
        std::vector<qint64> ids;
        for (const Held &held : m_rows) {
            if (!held.deleted && test(held.row))
                ids.push_back(held.row.rowid);
        }
        return ids;
    }
    // What the file did, kept until it commits.
    void Deleted(const std::vector<qint64> &ids);
    void Inserted(const Row &row);
    // After the file's commit, with the stamp taken after its last write.
    void Committed(const db::Database::WriteStamp &stamp);
    // After a rollback, or when a delete found other rows than these.
    void Forget();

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
