/*
 * Ties a write transaction to the life of an object; m_open is true only from a successful begin
 * to the first commit() or rollback().
 */
#include "platform/db/Transaction.h"

#include "platform/db/Database.h"

namespace db {

Transaction::Transaction(Database &database) : m_database(database)
{
    m_begun = m_database.beginWrite();
    m_open = m_begun.ok();
}

Transaction::~Transaction()
{
    rollback();
}

Result Transaction::commit()
{
    if (!m_open)
        return m_begun.ok() ? Result::failure(QStringLiteral("the transaction has ended"))
                            : m_begun;
    // Cleared first, so the destructor does not roll back after a commit, even a failed one.
    m_open = false;
    return m_database.commitWrite();
}

Result Transaction::rollback()
{
    if (!m_open)
        return {};
    m_open = false;
    return m_database.rollbackWrite();
}

} // namespace db
