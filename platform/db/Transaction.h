#pragma once

#include "platform/db/Result.h"

namespace db {

class Database;

// A write transaction of a database on the calling thread: everything the thread's queries
// and tables write from here to commit() becomes visible to other connections at once, or
// never. A failure to begin (the database is locked by another connection or thread for
// longer than its busy time-out, or cannot be reached) is kept in begun(). One that goes
// uncommitted is rolled back. It belongs to one thread and must go before its database.
class Transaction
{
public:
    explicit Transaction(Database &database);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    const Result &begun() const { return m_begun; }
    bool isOpen() const { return m_open; }
    Result commit();
    Result rollback();

private:
    Database &m_database;
    Result m_begun;
    bool m_open = false;
};

} // namespace db
