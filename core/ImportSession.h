#pragma once

#include "core/ImportInfoRecord.h"
#include "core/KnownRows.h"
#include "platform/db/Query.h"
#include "platform/db/Result.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/files/FolderIndex.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TSysInfo;

// The import of one index file into one table: a write transaction of the table's database is
// begun and the table opened (or created after its "Tabel niet aanwezig " box) when the import
// begins; the transaction commits once at its end, so that other connections see the table as
// it was before the file or after it, never in between; an import that ends early rolls back
// and closes the table. Files the import supersedes are removed only after its commit, so
// that every committed row keeps its file.
class ImportSession
{
public:
    explicit ImportSession(db::Table &table);
    ~ImportSession();
    ImportSession(const ImportSession &) = delete;
    ImportSession &operator=(const ImportSession &) = delete;

    // Why the table cannot be written (it cannot be opened, or the database stays locked for
    // longer than its busy time-out), for the caller; ok when it is open.
    const db::Result &opened() const { return m_opened; }
    db::Table &table() const { return m_table; }

    // Journals the superseded files, commits, then removes them.
    db::Result Commit();
    // Undoes every write; the superseded files stay with their rows, the files placed go.
    void Rollback();

    // The folder of the files the session places and supersedes, told of their removal.
    void UseFolder(files::FolderIndex &folder);
    // Told how the session ends: the stamp of the table after its last write once it has
    // committed, otherwise to forget.
    void Track(TableKnowledge &known) { m_known = &known; }

    // path goes once the commit has removed its rows; Keep takes it back when a new file has
    // been put in its place before the commit.
    void Supersede(const QString &path);
    void Keep(const QString &path);
    // Before a file is put under a name of the folder that had none: the name goes into the
    // folder's journal (kJournal), on the disk when this returns, so that the clean-up after a
    // crash before the commit can remove it; a rollback removes it at once. Fails when the journal
    // cannot be written, and then the file must not be put there.
    db::Result Placing(const QString &name);

    // In the folder while a session that places or supersedes files is open: the names placed
    // and, just before the commit, the names superseded, each ended by a NUL, as no file name
    // holds one. A file it names that no row names has no use; the journal goes once the
    // session has removed every such file.
    static const QString kJournal;

    // Runs a statement that writes to table, then flushes the table and lets the calling
    // thread's pending events run once, as every write of the importers does.
    static db::Result Write(db::Query &query, db::Table &table);

    // Reads the index record and hands it with its time and data file to store, then commits.
    // An index file shorter than its record ends the import quietly, committing what came
    // before; a record that cannot be used, or a store that fails, rolls the whole file back
    // and shows the read error with the index path, unless the disk or the database refused
    // the store: that refusal comes back with the index path, as does the error of the commit.
    using Store =
        std::function<db::Result(const ImportInfoRecord &, const ImportInfoRecord::Located &)>;
    db::Result StoreIndexed(const QString &indexPath, const QString &folder,
                            const TSysInfo &sysInfo, const Store &store);
    // Rolls back for a file that failed, showing the read error or returning the refusal; else
    // commits. A data file that could not be read (Unreadable) is shown by its own path and
    // comes back as the failure.
    db::Result Finish(const QString &path, const db::Result &stored);
    // For the store of a data file that could not be read to its end: the failure with the
    // file's path and the system's reason, which Finish shows by that path and hands back, as
    // the file may be read whole when it is fetched again.
    db::Result Unreadable(const QString &dataPath, const QString &reason);

    // The bytes of a fetched data file as QFile::readAll gives them after QFile::open(ReadOnly),
    // read through a bare descriptor (QFile looks at the file again before it reads); nothing
    // when that open would fail. A read that fails ends the bytes and puts QFile's reason in
    // *error.
    static std::optional<QByteArray> ReadDataFile(const QString &path, QString *error = nullptr);

    // The box "Algemene leesfout  " with the path of the file; the reason goes to the log.
    static void ReadError(const QString &path, const QString &reason);

    static const QString kReadError;

private:
    db::Table &m_table;
    std::optional<db::Transaction> m_transaction;
    db::Result journal(const QString &name);
    db::Result syncJournal();
    void removeFile(const QString &path);
    void endJournal();
    void releaseFolder();
    void forgetKnown();

    db::Result m_opened;
    TableKnowledge *m_known = nullptr;
    QStringList m_superseded;
    QStringList m_placed;
    files::FolderIndex *m_folder = nullptr;
    bool m_holding = false;    // the folder's changes, until the session ends
    int m_journal = -1;        // its descriptor, while it is open
    bool m_journalNew = false; // its name not yet on the disk
    QString m_journalPath;
    QString m_unreadable; // the data file that could not be read, and why
    QString m_unreadableReason;
};
