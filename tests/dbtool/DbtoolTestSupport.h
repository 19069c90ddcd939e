#pragma once

#include "core/Errorhandling.h"
#include "core/TNimbarDbModule.h"
#include "dbtool/MakeEmptyDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/faults/FaultPoint.h"
#include "tests/support/RefusingVfs.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <vector>

// Readable failure messages for the texts the tests compare.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Reads a folder's database on a connection of its own.
class FolderDb
{
public:
    explicit FolderDb(const QString &folder)
    {
        m_database.setFolder(folder);
        m_database.connect();
    }

    QVariant scalar(const QString &sql)
    {
        db::Query query(m_database);
        query.setSql(sql);
        if (!query.open().ok())
            ADD_FAILURE() << query.lastError().toStdString();
        return query.value(0);
    }
    int count(const QString &table) { return scalar("select count(*) from " + table).toInt(); }
    bool execute(const QString &sql) { return m_database.execute(sql).ok(); }

    // Every entry of sqlite_master, sorted, to compare two schemas.
    QStringList schema()
    {
        db::Query query(m_database);
        query.setSql("select type, name, tbl_name, sql from sqlite_master order by type, name");
        QStringList out;
        if (!query.open().ok())
            ADD_FAILURE() << query.lastError().toStdString();
        for (query.first(); !query.eof(); query.next())
            out << QStringList{query.value(0).toString(), query.value(1).toString(),
                               query.value(2).toString(), query.value(3).toString()}
                       .join('|');
        return out;
    }

    db::Database m_database;
};

// Makes the tables named in folder, each with one row of its own.
inline void MakeTablesWithOneRow(const QString &folder, const QStringList &names)
{
    if (names.isEmpty())
        return;
    TNimbarDbModule module(folder, folder, "NimbdAkt");
    for (db::Table *table : module.TablesInCreationOrder()) {
        if (!names.contains(table->sqlName()))
            continue;
        ASSERT_FALSE(module.OpenOrCreateTable(*table, true));
        table->append();
        table->setValue(table->definition().fields[0].name, 1);
        ASSERT_TRUE(table->post().ok());
        table->close();
    }
    module.NimbarDatabase.disconnect();
}

// Where a new database's creation puts the writes of its normals, which all go in with one
// commit: an undisturbed run, the rows counted each time it lets pending events through, which
// it does after every row of Elements and Normalen, and the writes counted when each commit
// begins and ends. The writes of a run come in the same order each time.
namespace normalswrites {

// An event that counts the writes made so far each time it is delivered, and comes again.
class WriteCounter : public QObject
{
public:
    WriteCounter() { post(); }
    bool event(QEvent *event) override
    {
        if (event->type() != kType)
            return QObject::event(event);
        counts << refusingvfs::RefusingVfs::made(refusingvfs::Call::Write);
        post();
        return true;
    }
    QList<int> counts;

private:
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 64);
    void post() { QCoreApplication::postEvent(this, new QEvent(kType)); }
};

// The writes of one commit: those from first (the writes made before it) up to end (the
// writes made once it returned).
struct CommitWrites
{
    int first = 0;
    int end = 0;
};

// While it lives, the writes at every commit of the calling thread, with the rows stored
// before it.
class CommitWatch
{
public:
    explicit CommitWatch(const WriteCounter &counter) : m_counter(counter)
    {
        s_watch = this;
        faults::installFaultHook(&hook);
    }
    ~CommitWatch()
    {
        faults::installFaultHook(nullptr);
        s_watch = nullptr;
    }
    CommitWatch(const CommitWatch &) = delete;
    CommitWatch &operator=(const CommitWatch &) = delete;

    // The first commit that began once that many rows were stored.
    CommitWrites after(qsizetype rows) const
    {
        for (const Seen &seen : m_seen) {
            if (seen.rows == rows)
                return seen.writes;
        }
        ADD_FAILURE() << "no commit after " << rows << " rows";
        return {};
    }

private:
    struct Seen
    {
        qsizetype rows;
        CommitWrites writes;
    };
    static void hook(faults::FaultKind kind)
    {
        const int writes = refusingvfs::RefusingVfs::made(refusingvfs::Call::Write);
        if (kind == faults::FaultKind::Commit)
            s_watch->m_seen.push_back({s_watch->m_counter.counts.size(), {writes, writes}});
        else if (kind == faults::FaultKind::Committed && !s_watch->m_seen.empty())
            s_watch->m_seen.back().writes.end = writes;
    }
    static inline CommitWatch *s_watch = nullptr;
    const WriteCounter &m_counter;
    std::vector<Seen> m_seen;
};

// The writes of the commit that puts the normals in, in an undisturbed run into target, which
// makes Elements and the given number of Normalen rows; target then holds that run's database.
inline CommitWrites normalsCommit(refusingvfs::RefusingVfs &vfs, const QString &target,
                                  const QString &program, int normals)
{
    TNimbarDbModule module(" ", program, "NimbdAkt");
    WriteCounter counter;
    CommitWatch commits(counter);
    vfs.refuse(refusingvfs::Call::Write, SQLITE_FULL, std::numeric_limits<int>::max());
    const db::Result made = MakeEmptyDatabase(module, target, program);
    vfs.allow();
    EXPECT_TRUE(made.ok()) << made.error.toStdString();
    EXPECT_EQ(counter.counts.size(), 62 + normals);
    const CommitWrites writes = commits.after(62 + normals);
    EXPECT_LT(writes.first, writes.end);
    return writes;
}

} // namespace normalswrites
