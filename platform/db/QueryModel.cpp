/*
 * Hands a view the rows that an opened query keeps in memory: refresh() runs the query between the
 * reset signals, and the other methods then read its stored result without running it again.
 */
#include "platform/db/QueryModel.h"

#include "platform/db/Query.h"

namespace db {

QueryModel::QueryModel(Query *query, QObject *parent) : QAbstractTableModel(parent), m_query(query)
{
}

bool QueryModel::refresh()
{
    beginResetModel();
    const bool ok = m_query->open().ok();
    endResetModel();
    return ok;
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets 0, as does a query that is not open.
    return parent.isValid() || !m_query->isOpen() ? 0 : m_query->recordCount();
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_query->isOpen() ? 0 : m_query->fieldCount();
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return m_query->valueAt(index.row(), index.column());
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return m_query->fieldName(section);
    return section + 1;
}

} // namespace db
