/*
 * Shows a data set in a table and keeps the table's current row and the data set's record number
 * in step, in both directions. Columns live in m_columns, numbered as data columns; the headers
 * and the model use their own numbers, converted by DataColumnOf and ModelColumnOf. Column 0 can
 * be frozen, and the row headers then draw it. m_applying and m_syncing mark changes the grid
 * makes itself, so that its own slots do not take them for the user's. Work that moves the record
 * is bracketed by SaveCursorPosition and RestoreCursorPosition.
 */
#include "presentations/components/TDDBGrid.h"

#include "core/Errorhandling.h"
#include "platform/colour/ColorRef.h"
#include "platform/files/AtomicFile.h"
#include "presentations/components/DataSetModel.h"
#include "presentations/components/GridCellDelegate.h"
#include "presentations/components/GridFixedColumn.h"
#include "presentations/components/GridTitleHeader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringEncoder>
#include <QTableWidget>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int kRowLines = 3; // extra pixels of a row with its grid lines

// Returns the cell with its trailing comma: a"b becomes "a""b", so a row built from these ends in
// a comma too.
QString quoted(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1String("\",");
}

// Text longer than the width is kept whole, so it pushes the rest of its line to the right.
QString padded(const QString &text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '));
}

} // namespace

TDDBGrid::TDDBGrid(QWidget *owner, const QFont *font)
    : QTableView(owner), CurrentRowColor(colorref::sysColor(colorref::Highlight)),
      m_titleFont(font ? *font : QTableView::font()), m_gridFont(m_titleFont),
      m_model(new DataSetModel(this)), m_titles(new GridTitleHeader(this)),
      m_fixedColumn(new GridFixedColumn(this))
{
    setFont(m_gridFont);
    setHorizontalHeader(m_titles);
    setVerticalHeader(m_fixedColumn);
    setModel(m_model);
    setItemDelegate(new GridCellDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Stays hidden until SetFixedColumns finds a column to freeze.
    m_fixedColumn->hide();
    // The corner above the frozen column is that column's title cell.
    for (auto *button : findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
        // Qt's corner button has no public class, so it is recognised by its class name; the event
        // filter then paints it.
        if (qstrcmp(button->metaObject()->className(), "QTableCornerButton") == 0) {
            m_corner = button;
            button->installEventFilter(this);
        }
    }
    connect(m_titles, &QHeaderView::sectionMoved, this, &TDDBGrid::sectionMoved);
    connect(m_titles, &QHeaderView::sectionResized, this, &TDDBGrid::sectionResized);
    SetHeight();
}

TDDBGrid::~TDDBGrid()
{
    // The listener captures this, so it must not stay behind in a data set that outlives the grid.
    if (m_dataSet)
        m_dataSet->RemoveListener(m_listener);
}

// Null detaches the grid. The old listener is removed before the pointer changes, as m_listener
// holds a single registration.
void TDDBGrid::SetDataSet(DataSet *dataSet)
{
    if (m_dataSet)
        m_dataSet->RemoveListener(m_listener);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_listener = m_dataSet->AddListener([this](DataSet::Event e) { dataSetEvent(e); });
    SetFixedColumns();
    applyLayout();
}

void TDDBGrid::dataSetEvent(DataSet::Event event)
{
    switch (event) {
    case DataSet::Event::Destroyed:
        // The data set is going away, so the pointer is just dropped, without RemoveListener,
        // before the layout is applied without data.
        m_dataSet = nullptr;
        applyLayout();
        break;
    case DataSet::Event::DataSetChange:
        // As the base grid does when its link becomes active: the columns may have come first.
        SetFixedColumns();
        m_fixedColumn->setVisible(m_frozen > 0);
        m_model->refresh();
        applyWidths();
        syncCurrent();
        viewport()->update();
        m_fixedColumn->viewport()->update();
        break;
    case DataSet::Event::RecordChange:
        // The data are the same, so moving the cursor and repainting the row colours is enough.
        syncCurrent();
        viewport()->update();
        break;
    }
}

void TDDBGrid::AddColumn(const QString &caption, const QString &fieldName, int width)
{
    m_columns.push_back(GridColumn{caption, fieldName, width, true});
    SetFixedColumns();
    applyLayout();
}

void TDDBGrid::ClearColumns()
{
    m_columns.clear();
    applyLayout();
}

// Outside the list this returns a shared empty column, so callers need no range check. The
// reference is good until the column list changes.
const GridColumn &TDDBGrid::Column(int column) const
{
    static const GridColumn none;
    if (column < 0 || column >= ColumnCount())
        return none;
    return m_columns[size_t(column)];
}

void TDDBGrid::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= ColumnCount())
        return;
    // The stored width is the one that counts; applyWidths carries it to the headers.
    m_columns[size_t(column)].Width = width;
    applyWidths();
}

void TDDBGrid::SetColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= ColumnCount())
        return;
    m_columns[size_t(column)].Visible = visible;
    applyWidths();
}

// Null without a data set or for a column outside the list, and FindField's answer otherwise; the
// callers test for null.
DataSetField *TDDBGrid::ColumnField(int column) const
{
    if (!m_dataSet || column < 0 || column >= ColumnCount())
        return nullptr;
    return m_dataSet->FindField(m_columns[size_t(column)].FieldName);
}

QString TDDBGrid::CellText(int column, int record) const
{
    const DataSetField *field = ColumnField(column);
    return field ? field->DisplayTextAt(record) : QString();
}

void TDDBGrid::SetFixedCols(int fixedCols)
{
    m_fixedCols = fixedCols;
    SetFixedColumns();
    applyLayout();
}

// Freezes a column only with an active data set and at least two columns that have a field. Until
// then m_frozen keeps its former value, which is why this runs again when columns are added or the
// data set changes.
void TDDBGrid::SetFixedColumns()
{
    if (!m_dataSet || !m_dataSet->Active())
        return;
    int linked = 0;
    for (int c = 0; c < ColumnCount(); ++c)
        linked += ColumnField(c) ? 1 : 0;
    if (linked < 2)
        return;
    // The row headers hold one column.
    m_frozen = std::clamp(m_fixedCols, 0, 1);
}

// The model goes first, because the widths are set on its sections and the cursor needs its new
// column count.
void TDDBGrid::applyLayout()
{
    m_model->relayout();
    m_fixedColumn->setVisible(m_frozen > 0);
    applyWidths();
    syncCurrent();
}

void TDDBGrid::applyWidths()
{
    // Resizing and hiding sections report back to sectionResized; hiding reports a width of 0,
    // which would overwrite the stored one without this flag.
    m_applying = true;
    // A frozen column is drawn by the row headers, so the table's sections start after it and
    // column 0 gets its width separately.
    for (int c = m_frozen; c < ColumnCount(); ++c) {
        const GridColumn &column = m_columns[size_t(c)];
        m_titles->resizeSection(ModelColumnOf(c), column.Width);
        setColumnHidden(ModelColumnOf(c), !column.Visible);
    }
    if (m_frozen > 0 && !m_columns.empty())
        m_fixedColumn->setFixedWidth(m_columns[0].Width);
    m_applying = false;
}

// Stores a width the user has dragged, so that the next applyWidths does not undo it.
void TDDBGrid::sectionResized(int logical, int, int newSize)
{
    if (m_applying)
        return;
    const int column = DataColumnOf(logical);
    if (column >= 0 && column < ColumnCount())
        m_columns[size_t(column)].Width = newSize;
}

void TDDBGrid::sectionMoved(int, int oldVisual, int newVisual)
{
    // The columns keep their order in the list, so the header goes back and the list moves.
    {
        // Moving the section back would emit sectionMoved again and call this slot anew. With the
        // header back in place, visual and logical positions agree again.
        const QSignalBlocker blocker(m_titles);
        m_titles->moveSection(newVisual, oldVisual);
    }
    const int from = DataColumnOf(oldVisual);
    const int to = DataColumnOf(newVisual);
    // Fixed columns neither move nor give up their place; the header has already been put back by
    // now.
    if (from < m_fixedCols || to < m_fixedCols || from == to)
        return;
    const GridColumn moved = m_columns[size_t(from)];
    m_columns.erase(m_columns.begin() + from);
    // The target is the position in the list after the removal. Moving 1 to 3 in A B C D leaves A
    // C D and then gives A C D B.
    m_columns.insert(m_columns.begin() + to, moved);
    const int selected = SelectedIndex();
    applyLayout();
    // If the moved column was the selected one, the selection follows it to its new place.
    SetSelectedIndex(selected == from ? to : selected);
    if (OnColumnMoved)
        OnColumnMoved(from, to);
    SetDefaultRowHeight();
    SetTitlesHeight();
}

// Brings the table's current cell to the data set's record and keeps the column where possible:
// column 5 becomes 3 when just four are left. It does nothing without rows or columns.
void TDDBGrid::syncCurrent()
{
    if (!m_dataSet || m_model->rowCount() == 0 || m_model->columnCount() == 0)
        return;
    const QModelIndex current = currentIndex();
    int modelColumn = current.isValid() ? current.column() : 0;
    modelColumn = std::min(modelColumn, m_model->columnCount() - 1);
    const QModelIndex target = m_model->index(m_dataSet->RecNo(), modelColumn);
    if (target == current)
        return;
    // setCurrentIndex calls currentChanged, which without this flag would take the change for the
    // user's and move the data set.
    m_syncing = true;
    setCurrentIndex(target);
    m_syncing = false;
}

void TDDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // A cell change made by the user or by SetSelectedIndex moves the data set if the row differs.
    // When the data set then reports its new record, syncCurrent finds the cell already right and
    // stops there.
    if (!m_syncing && m_dataSet && current.isValid() && current.row() != m_dataSet->RecNo())
        m_dataSet->MoveTo(current.row());
    // The row colour depends on the current record, so the old and the new row both need painting
    // in full.
    if (current.row() != previous.row())
        viewport()->update();
}

// Counted in data columns. Without a current cell it answers the first column that is not frozen.
int TDDBGrid::SelectedIndex() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? DataColumnOf(current.column()) : m_frozen;
}

void TDDBGrid::SetSelectedIndex(int dataColumn)
{
    const int modelColumn = ModelColumnOf(dataColumn);
    if (!m_dataSet || modelColumn < 0 || modelColumn >= m_model->columnCount() ||
        m_model->rowCount() == 0)
        return;
    // The row comes from the data set, so selecting a column does not change the record.
    setCurrentIndex(m_model->index(m_dataSet->RecNo(), modelColumn));
}

// Row 0 is the title row; the data rows share one height.
int TDDBGrid::RowHeights(int row) const
{
    return row == 0 ? m_titleHeight : m_rowHeight;
}

void TDDBGrid::SetHeight()
{
    SetDefaultRowHeight();
    SetTitlesHeight();
}

void TDDBGrid::SetDefaultRowHeight()
{
    // "Aj" reaches both above and below the line. A box 16 pixels high gives rows of 16 + 3 + 4 =
    // 23.
    const int h = QFontMetrics(m_gridFont).boundingRect(QStringLiteral("Aj")).height();
    m_rowHeight = h + kRowLines + 4;
    m_fixedColumn->setDefaultSectionSize(m_rowHeight);
}

// Measures each title within its column's present width, so it has to run after the widths are
// set. The tallest decides, hidden columns included: 32 pixels gives 39, and without columns 4
// remain.
void TDDBGrid::SetTitlesHeight()
{
    const QFontMetrics metrics(m_titleFont);
    int h = 0;
    for (int c = 0; c < ColumnCount(); ++c) {
        const QRect room(0, 0, m_columns[size_t(c)].Width, 0);
        h = std::max(h, metrics.boundingRect(room, TitleFormat, Column(c).TitleCaption).height());
    }
    if (h > 0)
        h += kRowLines;
    m_titleHeight = h + 4;
    m_titles->setFixedHeight(m_titleHeight);
}

// Measures word by word, splitting at blanks: "Max temperature" counts as wide as the wider of its
// two words, not as the whole title.
int TDDBGrid::CalculateTitleWidth(const QString &caption) const
{
    const QFontMetrics metrics(m_titleFont);
    int widest = 0;
    for (const QString &word : caption.split(QLatin1Char(' ')))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

// Each visible column becomes as wide as its widest title word or value plus one "W". With a "W"
// of 12, a word of 48 and a value of 55, that is 67. Hidden columns keep their width, and without
// an active data set just the heights are set again.
void TDDBGrid::AutoSizeColumnWidth(bool keepPosition)
{
    if (keepPosition)
        SaveCursorPosition(true);
    const int extra = QFontMetrics(m_gridFont).horizontalAdvance(QLatin1Char('W'));
    if (m_dataSet && m_dataSet->Active()) {
        QFont bold = m_gridFont;
        // Measuring in bold leaves room for cells drawn in bold.
        bold.setBold(true);
        const QFontMetrics data(bold);
        m_dataSet->DisableControls();
        for (int c = 0; c < ColumnCount(); ++c) {
            GridColumn &column = m_columns[size_t(c)];
            if (!column.Visible)
                continue;
            int best = CalculateTitleWidth(column.TitleCaption) + extra;
            if (const DataSetField *field = ColumnField(c)) {
                for (int record = m_dataSet->RecordCount() - 1; record >= 0; --record) {
                    // ValueAt reads a record by number, so the loop does not move the data set.
                    const QVariant value = field->ValueAt(record);
                    if (!value.isNull())
                        best = std::max(best, data.horizontalAdvance(field->Format(value)) + extra);
                }
            }
            column.Width = best;
        }
        m_dataSet->EnableControls();
        applyWidths();
    }
    // Comes after the new widths, because the titles' height depends on them.
    SetHeight();
    if (keepPosition)
        RestoreCursorPosition(true);
}

// Titles and cells get the same font. The heights follow it but the column widths stay;
// AutoSizeColumnWidth is there for those.
void TDDBGrid::ChangeGridFont(const QFont &font)
{
    SaveCursorPosition(true);
    m_gridFont = font;
    m_titleFont = font;
    setFont(m_gridFont);
    SetHeight();
    RestoreCursorPosition(true);
}

// There is one saved position, so a second save before the restore replaces the first. With
// lockRedraw and AutoRedraw on, drawing stays off until RestoreCursorPosition is called with
// unlockRedraw.
void TDDBGrid::SaveCursorPosition(bool lockRedraw)
{
    SavedBookmark.reset();
    if (m_dataSet && m_dataSet->Active())
        SavedBookmark = m_dataSet->GetBookmark();
    SavedColumn = SelectedIndex();
    if (lockRedraw && AutoRedraw) {
        setUpdatesEnabled(false);
        // Pending events run here, so other code may act on the grid before this returns.
        QCoreApplication::processEvents();
    }
}

void TDDBGrid::RestoreCursorPosition(bool unlockRedraw)
{
    // The record has to be restored before the column, since SetSelectedIndex takes its row from
    // the data set.
    if (SavedBookmark && m_dataSet)
        m_dataSet->GotoBookmark(*SavedBookmark);
    SavedBookmark.reset();
    SetSelectedIndex(SavedColumn);
    if (unlockRedraw && AutoRedraw) {
        setUpdatesEnabled(true);
        viewport()->update();
        QCoreApplication::processEvents();
    }
}

// Breaks a title into header lines, one word per line, and places a unit in brackets. "Max temp
// (C)" gives "Max" and "temp(C)". Words left over when the lines run out stay together on the last
// one.
void TDDBGrid::MakeTabelHeader(int column, const QString &caption)
{
    if (column < 0 || column >= kHeaderColumns)
        return;
    auto &lines = TabelHeader[size_t(column)];
    for (QString &line : lines)
        line.clear();
    QString text = caption;
    QString unit;
    const qsizetype open = text.indexOf(QLatin1Char('('));
    if (open >= 0) {
        unit = text.mid(open);
        // Leaves out the blank before the bracket, which a title with a unit is expected to have;
        // the max covers a title that begins with the bracket.
        text = text.left(std::max<qsizetype>(0, open - 1));
    }
    int k = 0;
    while (k < kHeaderLines - 1) {
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        if (blank < 0)
            break;
        lines[size_t(k++)] = text.left(blank);
        text = text.mid(blank + 1);
    }
    lines[size_t(k)] = text;
    if (unit.isEmpty())
        return;
    // The unit joins the last word if both fit in 12 characters, otherwise it takes the next line.
    // With no line left it goes behind the word after all.
    if (lines[size_t(k)].size() + unit.size() <= 12)
        lines[size_t(k)] += unit;
    else if (k + 1 < kHeaderLines)
        lines[size_t(k + 1)] = unit;
    else
        lines[size_t(k)] += QLatin1Char(' ') + unit;
}

// Kind 1 gives padded text, another kind quoted values with commas. It walks the data set and
// leaves it on the first record, so the caller saves and restores the position. Without an active
// data set just the title and the column headers come back.
QString TDDBGrid::exportText(int kind, const QString &title)
{
    const bool text = kind == 1;
    const int last = ColumnCount() - 1;
    QString out = title + QLatin1String("\n\n");
    for (int c = 0; c <= last; ++c)
        MakeTabelHeader(c, Column(c).TitleCaption);
    const auto headerWidth = [this](int c) {
        return Column(c).TitleCaption == QLatin1String("Weertype") ? 40 : c == 0 ? 25 : 20;
    };
    if (text) {
        for (int l = 0; l < kHeaderLines; ++l) {
            for (int c = 0; c <= last; ++c) {
                // Columns beyond the header table get a blank title, which keeps the later ones in
                // place.
                out += padded(c < kHeaderColumns ? TabelHeader[size_t(c)][size_t(l)] : QString(),
                              headerWidth(c));
            }
            out += QLatin1Char('\n');
        }
    } else {
        for (int c = 0; c <= last; ++c)
            out += quoted(Column(c).TitleCaption);
    }
    // Leaves a blank line under the text titles; in the quoted kind it ends the title row.
    out += QLatin1Char('\n');
    if (!m_dataSet || !m_dataSet->Active())
        return out;
    // Listeners are held off during the walk. Each DisableControls needs its EnableControls on the
    // way out.
    m_dataSet->DisableControls();
    for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next()) {
        for (int c = 0; c <= last; ++c) {
            const DataSetField *field = ColumnField(c);
            // A column without a field, or of a kind that is not written, keeps its place
            // with an empty cell: the later values stay under their own headers.
            QString value;
            int width = headerWidth(c);
            if (field) {
                switch (field->DataType()) {
                case db::FieldType::String:
                    value = field->AsString();
                    // The same widths as in headerWidth, which goes by the title "Weertype" where
                    // this goes by the field name; change both together.
                    width = field->FieldName() == QLatin1String("cEl16") ? 40 : c == 0 ? 25 : 20;
                    break;
                case db::FieldType::Smallint:
                case db::FieldType::Integer:
                case db::FieldType::Float:
                    value = field->DisplayText();
                    width = 20;
                    break;
                case db::FieldType::DateTime:
                    value = field->DisplayText();
                    width = 25;
                    break;
                case db::FieldType::Boolean:
                    break;
                }
            }
            out += text ? padded(value, width) : quoted(value);
        }
        out += QLatin1Char('\n');
    }
    m_dataSet->First();
    m_dataSet->EnableControls();
    return out;
}

// Replaces a .txt or .csv ending, in upper or lower case, by the one that fits the kind:
// "data.CSV" with kind 1 becomes "data.txt". The position is restored whether or not the file
// could be saved.
bool TDDBGrid::Grid2File(const QString &fileName, int kind, const QString &title)
{
    SaveCursorPosition(true);
    QString name = fileName;
    for (const QLatin1String extension : {QLatin1String(".txt"), QLatin1String(".csv")}) {
        if (name.endsWith(extension, Qt::CaseInsensitive))
            name.chop(extension.size());
    }
    const QString path = name + (kind == 1 ? QLatin1String(".txt") : QLatin1String(".csv"));
    QString text = exportText(kind, title);
    // exportText ends its lines with \n alone; the conversion happens once, here.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // An export is read on this system, so it is written in the system's own encoding.
    QStringEncoder encoder(QStringConverter::System);
    const bool saved = files::saveAtomically(path, encoder.encode(text));
    if (!saved)
        ShowLastError(QStringLiteral("Kan het bestand niet opslaan"), path);
    RestoreCursorPosition(true);
    return saved;
}

// Copies titles and records into the target and throws away what it held. The target keeps two
// rows even without records: the titles and an empty one.
void TDDBGrid::Grid2StringGrid(QTableWidget *target)
{
    if (!target)
        return;
    SaveCursorPosition(true);
    const int columns = ColumnCount();
    target->clear();
    target->setColumnCount(columns);
    target->setRowCount(2);
    target->setFont(m_gridFont);
    const QColor fixed = colorref::toQColor(FixedColor());
    const auto setCell = [&](int c, int r, const QString &text) {
        auto *item = new QTableWidgetItem(text);
        if (r == 0 || c < m_fixedCols)
            item->setBackground(fixed);
        // The table takes ownership of the item, and its clear above deletes the earlier ones.
        target->setItem(r, c, item);
    };
    for (int c = 0; c < columns; ++c) {
        target->setColumnWidth(c, Column(c).Width);
        setCell(c, 0, Column(c).TitleCaption);
    }
    if (m_dataSet && m_dataSet->Active()) {
        m_dataSet->DisableControls();
        int r = 1;
        for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next(), ++r) {
            target->setRowCount(std::max(target->rowCount(), r + 1));
            for (int c = 0; c < columns; ++c) {
                const DataSetField *field = ColumnField(c);
                // Cells are left blank for a missing field, a null, a number equal to 0 and the
                // text "0".
                const bool zero =
                    !field || field->IsNull() ||
                    (field->DataType() != db::FieldType::String && field->AsFloat() == 0.0) ||
                    (field->DataType() == db::FieldType::String &&
                     field->AsString() == QLatin1String("0"));
                setCell(c, r, zero ? QString() : field->DisplayText());
            }
        }
        m_dataSet->First();
        m_dataSet->EnableControls();
    }
    RestoreCursorPosition(true);
}

// Draws a raised cell: light lines at the top and left, then dark ones at the bottom and right,
// which win at the corners they share. The title header and the corner button both use it.
void TDDBGrid::DrawCustomTitles(QPainter &painter, int column, const QRect &rect) const
{
    painter.fillRect(rect, colorref::toQColor(FixedColor()));
    const QRect frame = rect.adjusted(0, 0, -1, -1);
    painter.setPen(colorref::systemColour(colorref::ButtonHighlight));
    painter.drawLine(frame.topLeft(), frame.topRight());
    painter.drawLine(frame.topLeft(), frame.bottomLeft());
    painter.setPen(colorref::systemColour(colorref::ButtonShadow));
    painter.drawLine(frame.bottomLeft(), frame.bottomRight());
    painter.drawLine(frame.topRight(), frame.bottomRight());
    painter.setFont(m_titleFont);
    painter.setPen(colorref::toQColor(TitleTextColor));
    painter.drawText(rect.adjusted(1, 1, -1, -1), TitleFormat, Column(column).TitleCaption);
}

bool TDDBGrid::eventFilter(QObject *watched, QEvent *event)
{
    // The scroll area watches its scroll bars' frames here too.
    if (watched == m_corner && event->type() == QEvent::Paint && m_frozen > 0) {
        auto *corner = qobject_cast<QWidget *>(watched);
        QPainter painter(corner);
        DrawCustomTitles(painter, 0, corner->rect());
        // Returning true keeps the button from painting itself over the title.
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

bool TDDBGrid::event(QEvent *event)
{
    // Tab steps through the columns instead of leaving the grid.
    if (event->type() == QEvent::KeyPress && OverrideControls) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Qt turns Tab into a change of focus in event, before keyPressEvent would see it, so it
        // has to be caught here.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            KeyDown(key->key(), key->modifiers());
            event->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

void TDDBGrid::keyPressEvent(QKeyEvent *event)
{
    if (!OverrideControls) {
        QTableView::keyPressEvent(event);
        return;
    }
    // Keys that KeyDown does not know are accepted as well, so they do nothing here and do not
    // reach the parent.
    KeyDown(event->key(), event->modifiers());
    event->accept();
}

// Tab counts as Right and Shift+Tab as Left. At the first or last column the table scrolls a step
// instead, while Up and Down wrap around: with 10 records, Down on record 9 goes to 0 and Up on 0
// goes to 9.
void TDDBGrid::KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && (modifiers & Qt::ShiftModifier)))
        key = Qt::Key_Left;
    else if (key == Qt::Key_Tab)
        key = Qt::Key_Right;
    switch (key) {
    case Qt::Key_Left:
        if (SelectedIndex() > m_fixedCols)
            SetSelectedIndex(SelectedIndex() - 1);
        else
            horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case Qt::Key_Right:
        if (SelectedIndex() < ColumnCount() - 1)
            SetSelectedIndex(SelectedIndex() + 1);
        else
            horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case Qt::Key_Up:
        if (m_dataSet && m_dataSet->Active()) {
            if (m_dataSet->RecNo() == 0)
                m_dataSet->Last();
            else
                m_dataSet->Prior();
        }
        break;
    case Qt::Key_Down:
        if (m_dataSet && m_dataSet->Active()) {
            // Record numbers start at 0, so the last one is RecordCount - 1.
            if (m_dataSet->RecNo() >= m_dataSet->RecordCount() - 1)
                m_dataSet->First();
            else
                m_dataSet->Next();
        }
        break;
    default:
        break;
    }
}

void TDDBGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Column 0 is among the table's own cells when it is not frozen; a click there then does the
    // same as a click on the frozen column.
    if (OverrideControls && index.isValid() && DataColumnOf(index.column()) == 0) {
        ColumnZeroClicked(index.row());
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

// Scrolls fully to the left and selects column 1 of the clicked row, so column 0 itself does not
// become current. Setting the cell also moves the data set, through currentChanged.
void TDDBGrid::ColumnZeroClicked(int row)
{
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    const int modelColumn = ModelColumnOf(1);
    if (row < 0 || row >= m_model->rowCount() || modelColumn < 0 ||
        modelColumn >= m_model->columnCount())
        return;
    setCurrentIndex(m_model->index(row, modelColumn));
}

void TDDBGrid::wheelEvent(QWheelEvent *event)
{
    // Bypasses the base view's scrolling, so the cells and the frozen column react alike.
    Wheel(event->angleDelta().y());
    event->accept();
}

void TDDBGrid::Wheel(int angleDelta)
{
    // A touchpad sends many small steps: lines are scrolled per whole notch of 120.
    m_wheelRest += angleDelta;
    const int lines = std::max(1, QApplication::wheelScrollLines());
    // The remainder waits for the next call: three steps of 50 make 150, which scrolls one notch
    // and keeps 30. A negative sum scrolls down.
    while (m_wheelRest <= -120 || m_wheelRest >= 120) {
        const bool down = m_wheelRest < 0;
        m_wheelRest += down ? 120 : -120;
        for (int i = 0; i < lines; ++i)
            verticalScrollBar()->triggerAction(down ? QAbstractSlider::SliderSingleStepAdd
                                                    : QAbstractSlider::SliderSingleStepSub);
    }
}
