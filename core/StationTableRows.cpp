#include "core/StationTableRows.h"

#include <unordered_set>

namespace {

std::optional<double> number(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

} // namespace

bool StationTableRows::Prepare(db::Query &query, const QString &table,
                               const db::Database::WriteStamp &stamp)
{
    // A file that neither committed nor rolled back leaves nothing to trust.
    if (m_changed || !m_inserted.empty())
        Forget();
    if (stamp.connection == 0) {
        Forget();
        return false;
    }
    if (m_stamp && *m_stamp == stamp)
        return true;
    Forget();
    query.setSql(QStringLiteral("select rowid, FileTime, Station, Dtg from %1").arg(table));
    if (!query.open().ok()) {
        query.close();
        return false;
    }
    for (query.first(); !query.eof(); query.next()) {
        m_rows.push_back({{query.value(0).toLongLong(), number(query.value(1)),
                           number(query.value(2)), number(query.value(3))},
                          false});
    }
    query.close();
    m_stamp = stamp;
    return true;
}

void StationTableRows::Deleted(const std::vector<qint64> &ids)
{
    if (ids.empty())
        return;
    const std::unordered_set<qint64> gone(ids.begin(), ids.end());
    for (Held &held : m_rows) {
        if (gone.contains(held.row.rowid))
            held.deleted = true;
    }
    m_changed = true;
}

void StationTableRows::Inserted(const Row &row)
{
    m_inserted.push_back(row);
}

void StationTableRows::Committed(const db::Database::WriteStamp &stamp)
{
    if (!m_stamp || stamp.connection == 0) {
        Forget();
        return;
    }
    if (m_changed)
        std::erase_if(m_rows, [](const Held &held) { return held.deleted; });
    for (const Row &row : m_inserted)
        m_rows.push_back({row, false});
    m_inserted.clear();
    m_changed = false;
    m_stamp = stamp;
}

void StationTableRows::Forget()
{
    m_rows.clear();
    m_inserted.clear();
    m_changed = false;
    m_stamp.reset();
}
