#pragma once

#include <QAbstractTableModel>

class TDDBGrid;

// The rows of a grid's data set by the grid's columns, read-only. With a frozen first column
// that column is shown by the row headers and the model's columns start at the second.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DataSetModel(TDDBGrid *grid);

    // The data set's rows or values changed: a reset only when the shape did.
    void refresh();
    // The columns or the frozen column changed.
    void relayout();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    int currentRows() const;
    int currentColumns() const;

    TDDBGrid *m_grid;
    int m_rows = 0;
    int m_columns = 0;
};
