#pragma once

#include "core/ImportInfoRecord.h"
#include "platform/db/Query.h"
#include "platform/db/Result.h"
#include "platform/db/Table.h"

#include <QString>

#include <functional>

class TSysInfo;

// The table one import writes: opened (or created after its "Tabel niet aanwezig " box) when
// the import begins and closed when it ends, also when the import ends early.
class ImportSession
{
public:
    explicit ImportSession(db::Table &table);
    ~ImportSession();
    ImportSession(const ImportSession &) = delete;
    ImportSession &operator=(const ImportSession &) = delete;

    // Why the table cannot be written, for the caller; ok when it is open.
    const db::Result &opened() const { return m_opened; }

    // Runs a statement that writes to table, then flushes the table and lets the calling
    // thread's pending events run once, as every write of the importers does.
    static db::Result Write(db::Query &query, db::Table &table);
    // Sets the statement only when it differs, so that a statement run once per record stays
    // prepared.
    static void UseSql(db::Query &query, const QString &sql);

    // Reads the index record and hands it with its time and data file to store. An index
    // file shorter than its record ends the import quietly; a record that cannot be used, or a
    // store that fails, shows the read error with the index path.
    using Store =
        std::function<db::Result(const ImportInfoRecord &, const ImportInfoRecord::Located &)>;
    static void StoreIndexed(const QString &indexPath, const QString &folder,
                             const TSysInfo &sysInfo, const Store &store);

    // The box "Algemene leesfout  " with the path of the file; the reason goes to the log.
    static void ReadError(const QString &path, const QString &reason);

    static const QString kReadError;

private:
    db::Table &m_table;
    db::Result m_opened;
};
