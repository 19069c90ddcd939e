/*
 * Imports forecast texts listed in an index file into the table for their range. The steps share
 * one session and one query: left-overs are removed first, then texts past their age, and only
 * then are the new records stored. An error in either clean-up step ends the import before
 * anything new is stored.
 */
#include "core/TextImporter.h"

#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/FileRowTable.h"
#include "core/ImportInfoRecord.h"
#include "core/ImportSession.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"

namespace {

constexpr int kKeepDays = 7;

} // namespace

TextImporter::TextImporter(TNimbarDbModule &module, const TSysInfo &sysInfo)
    : m_module(module), m_sysInfo(sysInfo)
{
}

db::Result TextImporter::ImportText(const QString &indexPath, const QString &folder, int dataKind)
{
    // Folds any other value into the long-range kind, so the table and folder lookups below see
    // just these two kinds.
    const int kind = dataKind == DataKind::ShortTexts ? DataKind::ShortTexts : DataKind::LongTexts;
    db::Table &table = *m_module.TableOfKind(kind);
    ImportSession session(table);
    if (!session.opened().ok())
        return session.opened();
    std::unique_ptr<db::Query> query = m_module.CreateQuery();
    const QString &textFolder = m_module.FetchFileDefOf(kind)->Folder;
    FileRowTable rows(session, m_module.FolderIndexOf(textFolder), m_module.FileRowsOf(table));
    if (db::Result cleaned = rows.RemoveLeftOvers(*query); !cleaned.ok())
        return cleaned;
    // The cutoff is the local clock minus seven days, so it moves with the time of day, not at
    // midnight.
    if (db::Result removed = rows.DeleteOlderThan(*query, AddDays(m_sysInfo.Now(), -kKeepDays));
        !removed.ok())
        return removed;

    const db::Result stored = session.StoreIndexed(
        indexPath, folder, m_sysInfo,
        [&](const ImportInfoRecord &record, const ImportInfoRecord::Located &text) {
            // The record's single file time is passed for both leading time values.
            return rows.Store(*query, text.dataPath, record.FileName,
                              {text.fileTime, text.fileTime, record.KindWord, record.VersionNo,
                               record.FileName, record.InfoString},
                              {});
        });
    m_module.FreeQuery(std::move(query));
    return stored;
}
