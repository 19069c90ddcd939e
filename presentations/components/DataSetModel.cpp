/*
 * Presents the grid's cells and headers to Qt's item views, fetching each text from the grid when
 * asked. Its only state is the row and column count last announced to the views. These change
 * inside a model reset, so after the data set or the columns change, refresh or relayout has to be
 * called before the views see the new shape.
 */
#include "presentations/components/DataSetModel.h"

#include "presentations/components/DataSet.h"
#include "presentations/components/TDDBGrid.h"

DataSetModel::DataSetModel(TDDBGrid *grid) : QAbstractTableModel(grid), m_grid(grid) {}

int DataSetModel::currentRows() const
{
    const DataSet *dataSet = m_grid->GetDataSet();
    return dataSet && dataSet->Active() ? dataSet->RecordCount() : 0;
}

int DataSetModel::currentColumns() const
{
    // Held at 0 for a grid whose columns are not defined yet but whose frozen column is set.
    return std::max(0, m_grid->ColumnCount() - m_grid->FrozenColumns());
}

void DataSetModel::refresh()
{
    // A reset makes views drop their selection and current index, so with equal counts only the
    // contents are reported as changed.
    if (currentRows() != m_rows || currentColumns() != m_columns) {
        relayout();
        return;
    }
    // Without rows or columns there is no valid index to report.
    if (m_rows > 0 && m_columns > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
    if (m_rows > 0)
        emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
}

void DataSetModel::relayout()
{
    beginResetModel();
    m_rows = currentRows();
    m_columns = currentColumns();
    endResetModel();
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_grid->CellText(m_grid->DataColumnOf(index.column()), index.row());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return m_grid->Column(m_grid->DataColumnOf(section)).TitleCaption;
    return m_grid->FrozenColumns() > 0 ? m_grid->CellText(0, section) : QString();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
