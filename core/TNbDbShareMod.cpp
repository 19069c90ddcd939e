/*
 * Ties the shared database to its one table, connects it to a folder, and passes table handling to
 * TNimbarDbModule and the import to WepsInfoReader.
 */
#include "core/TNbDbShareMod.h"

#include "core/TNimbarDbModule.h"
#include "core/WeatherSchema.h"
#include "core/WepsInfoReader.h"

TNbDbShareMod::TNbDbShareMod(const QString &folder, const QString &sharedFolder,
                             const QString &databaseName)
    : TableEpsInfo(WeatherSchema::EpsInfo()), m_sharedFolder(sharedFolder)
{
    // FixTRVdb makes only the weather database: this one names the damaged file alone.
    TNimbarDbModule::TellDamageOf(DbShare, QStringLiteral("Database beschadigd"));
    // The name comes first, because OpenDatabase sets only the folder before it connects.
    SetTableDatabaseName(databaseName);
    if (!folder.isEmpty())
        OpenDatabase(folder);
}

TNbDbShareMod::~TNbDbShareMod()
{
    TableEpsInfo.close();
    DbShare.disconnect();
}

bool TNbDbShareMod::OpenDatabase(const QString &folder)
{
    m_folder = folder;
    DbShare.disconnect();
    TableEpsInfo.close();
    DbShare.setFolder(folder);
    return DbShare.connect().ok();
}

bool TNbDbShareMod::OpenOrCreateTable(db::Table &table, bool quiet)
{
    return TNimbarDbModule::OpenOrCreateTable(table, quiet);
}

db::Result TNbDbShareMod::FlushTable(db::Table *table)
{
    return TNimbarDbModule::FlushTable(table);
}

void TNbDbShareMod::SetTableDatabaseName(const QString &name)
{
    DbShare.setName(name);
    TableEpsInfo.setDatabase(&DbShare);
}

db::Query &TNbDbShareMod::ImportQuery(int which)
{
    // The first use of a number makes its query, and later calls return the same one. The map is
    // declared after DbShare, so the queries are destroyed before the database they refer to.
    std::unique_ptr<db::Query> &query = m_importQueries[which];
    if (!query)
        query = std::make_unique<db::Query>(DbShare);
    return *query;
}

db::Result TNbDbShareMod::ImportEpsInfo(const QString &path, char separator)
{
    // The reader lives for this one call; the prepared queries outlast it in m_importQueries.
    return WepsInfoReader(*this).ImportEpsInfo(path, separator);
}
