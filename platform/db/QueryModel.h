#pragma once

#include <QAbstractTableModel>

namespace db {

class Query;

// The rows of a query as a read-only table model, for a data-aware grid. The query stays the
// caller's; refresh() runs it again.
class QueryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit QueryModel(Query *query, QObject *parent = nullptr);

    // Runs the query again; false (and an empty model) when that fails.
    bool refresh();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    Query *m_query;
};

} // namespace db
