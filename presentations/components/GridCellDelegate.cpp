/*
 * Paints one grid cell in three steps: pick the default font and colours, let the grid's element
 * call-back alter them, then draw the text right-aligned. The settings travel between the steps in
 * a CellCanvas, which starts from the grid's own values. The model's row number serves as the
 * record number throughout.
 */
#include "presentations/components/GridCellDelegate.h"

#include "platform/colour/ColorRef.h"
#include "presentations/components/TDDBGrid.h"

#include <QPainter>

#include <optional>

GridCellDelegate::GridCellDelegate(TDDBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

// "cEl16" gives 16. "El" alone, "El3x" and a number too large for int give none, and the search is
// case-sensitive, so "el3" gives none as well.
std::optional<int> GridCellDelegate::ElementNumber(const QString &fieldName)
{
    const qsizetype at = fieldName.indexOf(QLatin1String("El"));
    if (at < 0)
        return std::nullopt;
    const QString digits = fieldName.mid(at + 2);
    for (QChar c : digits) {
        if (!c.isDigit())
            return std::nullopt;
    }
    bool ok = false;
    const int number = digits.toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

void GridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    const int column = m_grid->DataColumnOf(index.column());
    const int record = index.row();
    DataSet *dataSet = m_grid->GetDataSet();
    CellCanvas canvas{m_grid->GridFont(), m_grid->DataTextColor, m_grid->DataCellColor};
    // Column 0 gets the title colours and does not go to the call-back, whichever row is current.
    if (column == 0) {
        canvas.BrushColor = m_grid->FixedColor();
        canvas.FontColor = m_grid->TitleTextColor;
    } else {
        const bool current = dataSet && dataSet->RecNo() == record;
        if (current) {
            canvas.BrushColor = m_grid->CurrentRowColor;
            canvas.FontColor = m_grid->CurrentRowTextColor;
        }
        if (option.state & QStyle::State_Selected) {
            canvas.BrushColor = m_grid->CurrentRowColor;
            canvas.FontColor = m_grid->CurrentRowTextColor;
        }
        DataSetField *field = m_grid->ColumnField(column);
        if (m_grid->OnDrawElementCell && field && dataSet) {
            // A failing call-back leaves the cell as the canvas stands.
            try {
                const std::optional<int> element = ElementNumber(field->FieldName());
                // A calculated field hands over to the field in its Tag; without one the call-back
                // is skipped.
                DataSetField *source = field->Calculated() ? field->Tag() : field;
                if (element && source) {
                    // The scope has to live through the call-back, which is given the data set but
                    // no record number.
                    const DataSet::RecordScope scope(source->Owner(), record);
                    m_grid->OnDrawElementCell(*element, source->Owner(), canvas, current);
                }
            } catch (...) {
            }
        }
    }
    painter->save();
    painter->fillRect(option.rect, colorref::toQColor(canvas.BrushColor));
    painter->setFont(canvas.Font);
    painter->setPen(colorref::toQColor(canvas.FontColor));
    painter->setClipRect(option.rect);
    painter->drawText(option.rect.adjusted(2, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}
