#pragma once

#include "core/KnownRows.h"
#include "platform/db/Query.h"
#include "platform/db/Result.h"
#include "platform/db/Table.h"
#include "platform/files/FolderIndex.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

class ImportSession;

// The row id, FileName, FileTime, VersionNo and Type (when the table has one) of a row of a
// table of files, for FileRowTable: these tables have no index.
struct FileRow
{
    qint64 rowid = 0;
    QString fileName;
    double fileTime = 0;
    qint64 versionNo = 0;
    std::optional<qint64> type;
};

// Holds a table only while every row has the kinds of values the importers write (a text name,
// a number time, whole-number version and Type), so that a test on a row decides as the
// statement would.
class FileTableRows final : public KnownRows<FileRow>
{
public:
    using Row = FileRow;

    // At the start of a file, inside its write transaction.
    bool Prepare(db::Query &query, const db::Table &table, const db::Database::WriteStamp &stamp);
    // The row that an insert of values (the table's columns in order) stores as rowid, or
    // nothing when a value is not of such a kind.
    static std::optional<Row> Stored(const db::TableDef &table, const QVariantList &values,
                                     qint64 rowid);
};

// The rows of a table that each name a file in one folder: a radar table, one Type of Sat or
// Charts, a text table, written in the session's transaction. Rows leave together with their
// files, the files once the session has committed; a file comes in under a temporary name and
// replaces the old one only once it is complete, before the session commits its row.
class FileRowTable
{
public:
    // The session's table and the index of its folder (which ends in "/"); with a type, only
    // the rows of that Type are touched. With known, what is known of the table's rows (kept
    // for the table between files) spares reading the table.
    FileRowTable(ImportSession &session, files::FolderIndex &folder, std::optional<int> type = {});
    FileRowTable(ImportSession &session, files::FolderIndex &folder, FileTableRows &known,
                 std::optional<int> type = {});

    db::Table &table() const { return m_table; }
    const QString &folder() const { return m_folder.folder(); }

    // What an import that died left in the folder: the files its journal names that no row of
    // the table (of any Type) names, then its staged copies and the journal. An import calls
    // this before it stages anything, as only one import runs at a time.
    db::Result RemoveLeftOvers(db::Query &query);

    // The rows that match condition (with this Type), with the files they name; the values are
    // bound by name. test says of a known row what condition says of it.
    using Test = std::function<bool(const FileRow &)>;
    db::Result DeleteWhere(db::Query &query, const QString &condition, const QVariantMap &values,
                           const Test &test);
    // The rows whose FileTime is older than limit: their names first, then name by name the
    // rows and the file.
    db::Result DeleteOlderThan(db::Query &query, double limit);
    // The newest run stored (the largest VersionNo of this Type), or nothing.
    db::Result MaxVersion(db::Query &query, std::optional<int> *run);

    // Puts source into the folder as fileName and records row (the table's columns in order,
    // without Type): the copy is made first and a failed copy changes nothing; beforeReplace
    // then removes what the new file supersedes; the copy is moved over the old file and the
    // rows of the same name give way to the new one.
    using Step = std::function<db::Result()>;
    db::Result Store(db::Query &query, const QString &source, const QString &fileName,
                     const QVariantList &row, const Step &beforeReplace);

private:
    // What is known of the table, read at the first call of the file; null when it cannot be
    // trusted.
    FileTableRows *known(db::Query &query);
    void forget();
    bool ofType(const FileRow &row) const { return !m_type || row.type == *m_type; }
    db::Result deleteKnown(db::Query &query, const std::vector<qint64> &ids,
                           const QString &condition, const QVariantMap &values, QStringList *names,
                           bool *done);
    db::Result namesOlderThan(db::Query &query, double limit, QStringList *names);
    QString typeCondition() const;
    QString insertSql() const;
    db::Result deleteNamed(db::Query &query, const QString &fileName);
    void supersede(const QString &fileName) const;
    db::Result isNamed(db::Query &query, const QString &fileName, bool *named);

    ImportSession &m_session;
    db::Table &m_table;
    files::FolderIndex &m_folder;
    std::optional<int> m_type;
    FileTableRows *m_known = nullptr;
    bool m_prepared = false;
    bool m_trusted = false;
};
