#pragma once

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QString>

#include <map>
#include <memory>

// The shared database in the common folder with its one table EpsInfo, the names of the
// ensemble identifiers; the same in every situation.
class TNbDbShareMod
{
public:
    // Connects only when folder is not empty; a failed connect is swallowed (and logged).
    TNbDbShareMod(const QString &folder, const QString &sharedFolder, const QString &databaseName);
    ~TNbDbShareMod();
    TNbDbShareMod(const TNbDbShareMod &) = delete;
    TNbDbShareMod &operator=(const TNbDbShareMod &) = delete;

    db::Database DbShare;
    db::Table TableEpsInfo;

    const QString &Folder() const { return m_folder; }
    const QString &SharedFolder() const { return m_sharedFolder; }

    // False when the connection cannot be made; nothing is shown.
    bool OpenDatabase(const QString &folder);
    // As the weather database's tables.
    bool OpenOrCreateTable(db::Table &table, bool quiet);
    void CloseTable(db::Table &table) { table.close(); }
    void CloseAllTables() { TableEpsInfo.close(); }
    db::Result FlushTable(db::Table *table);
    void SetTableDatabaseName(const QString &name);

    // Stores "wepsinfo.dat" (fields ended by separator; the fetch code passes '|') in one
    // transaction. Returns the errors of opening EpsInfo (also a lock another connection holds
    // past the busy time-out) and of the commit; a file that cannot be read is shown as
    // "Algemene leesfout  " and changes nothing.
    db::Result ImportEpsInfo(const QString &path, char separator);
    // A query on DbShare that the import runs its statements of one kind in (which, a number of
    // the importer's), kept for the module's life so that they stay prepared from one file to
    // the next; for the thread that imports. Its parameters keep their values.
    db::Query &ImportQuery(int which);

private:
    QString m_folder;
    QString m_sharedFolder;
    std::map<int, std::unique_ptr<db::Query>> m_importQueries;
};
