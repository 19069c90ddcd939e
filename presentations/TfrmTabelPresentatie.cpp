/*
 * Shows weather values in tabs, each tab holding a table with a column per element, and prints or
 * exports the active one. For type 20 a tab is a date and the rows name stations; for the other
 * types a tab is a station. BuildTabs queries the tabs, then a tab change moves the single grid
 * into the active page and runs the row query for it. The fields of the data set must be defined
 * before the columns that refer to them, and both before the rows are loaded. Element order, rules
 * and font come from the shared presentation settings, and go back there on an explicit save.
 */
#include "presentations/TfrmTabelPresentatie.h"

#include "core/FontRecord.h"
#include "core/FormatDateTime.h"
#include "core/ProgramSettings.h"
#include "core/Standard.h"
#include "core/TElementsInfo.h"
#include "core/TInit.h"
#include "core/TNimbarDbModule.h"
#include "core/TStations.h"
#include "core/TSysInfo.h"
#include "core/WeatherQueries.h"
#include "core/widgets/FitToText.h"
#include "core/widgets/TMainFrame.h"
#include "platform/db/Query.h"
#include "platform/report/PrintTarget.h"
#include "presentations/EditTableSettings.h"
#include "presentations/ElementRuleEvaluator.h"
#include "presentations/TabPages.h"
#include "presentations/TableCellTexts.h"
#include "presentations/TableColumnLayout.h"
#include "presentations/TfrmTableSettings.h"
#include "presentations/components/DataSet.h"
#include "presentations/components/DropDownCombo.h"
#include "presentations/components/TDBGridReport.h"
#include "presentations/components/TDDBGrid.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The list of file times and the print title share this format. Here mmm is the month and nn the
// minutes, so two times within one minute give the same text.
const QString kFileTimeFormat = QStringLiteral("dddd d mmm yyyy hh:nn");
// The order matters: Export turns the position of the chosen filter into the file kind, 1 for text
// and 2 for comma separated.
const QStringList kExportFilters = {QStringLiteral("Tekst (*.txt)"),
                                    QStringLiteral("Komma gescheiden tekst (*.csv)")};
// Pixels added to a measured text width when the columns are laid out for printing.
constexpr int kPrintMargin = 2;

// Returns a reference that stays valid without settings: with no IniT, or no current settings in
// it, the caller gets the one static default object.
const ProgramSettings &displayUnits()
{
    static const ProgramSettings none;
    const ProgramSettings *current = IniT ? IniT->GetProgramSettings(TInit::Current) : nullptr;
    return current ? *current : none;
}

// Counts the positive element numbers, so {11, 12, 0} gives 2. BuildColumns and QueryCalcFields
// take that many entries from the front of the list, so the shown elements have to come first.
int countShown(const PresentationSets::ElementList &elements)
{
    return int(std::count_if(elements.begin(), elements.end(), [](int e) { return e > 0; }));
}

// A station that is unknown or has an empty name is shown by its number, so a tab caption or a
// station cell still identifies it.
QString stationName(int station)
{
    const auto known = Stations ? Stations->Lookup(station) : std::nullopt;
    return known && !known->Name.isEmpty() ? known->Name : QString::number(station);
}

} // namespace

// Builds the widgets first, then reads the settings, then makes the data set and the grid, and
// only then fills the tabs. BuildTabs relies on all of it: the selected file time, the elements,
// the fields and the columns. Without a module there is no grid, and the window shows the notice
// that there is no data.
TfrmTabelPresentatie::TfrmTabelPresentatie(TMainFrame &frame, int presentationType,
                                           TNimbarDbModule *module, QWidget *parent)
    : TChildWindow(frame, parent), m_type(presentationType), m_module(module)
{
    setObjectName(QStringLiteral("frmTabelPresentatie"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    frmTabelPresentatieP1 = new QWidget(this);
    frmTabelPresentatieP1->setObjectName(QStringLiteral("frmTabelPresentatieP1"));
    frmTabelPresentatieP1->setFixedHeight(41);
    auto *top = new QHBoxLayout(frmTabelPresentatieP1);
    top->setContentsMargins(0, 0, 0, 0);
    top->addStretch();
    frmTabelPresentatieP2 = new QWidget(frmTabelPresentatieP1);
    frmTabelPresentatieP2->setObjectName(QStringLiteral("frmTabelPresentatieP2"));
    top->addWidget(frmTabelPresentatieP2);
    auto *right = new QHBoxLayout(frmTabelPresentatieP2);
    // The label and the list share the panel's 323 pixels, or what their texts need.
    right->setContentsMargins(0, 0, 6, 0);
    right->setSpacing(6);
    frmTabelPresentatieL1 = new QLabel(frmTabelPresentatieP2);
    frmTabelPresentatieL1->setObjectName(QStringLiteral("frmTabelPresentatieL1"));
    frmTabelPresentatieL1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(frmTabelPresentatieL1);
    cmbxFileTimeList = new DropDownCombo(frmTabelPresentatieP2);
    cmbxFileTimeList->setObjectName(QStringLiteral("cmbxFileTimeList"));
    fittotext::FitComboBox(cmbxFileTimeList, 180);
    right->addWidget(cmbxFileTimeList);
    fittotext::FitPanel(frmTabelPresentatieP2, 323);
    layout->addWidget(frmTabelPresentatieP1);

    // The tabs and the notice below them both have stretch 1 and take the same place; BuildTabs
    // shows one and hides the other.
    frmTabelPresentatiePageControl = new QTabWidget(this);
    frmTabelPresentatiePageControl->setObjectName(QStringLiteral("frmTabelPresentatiePageControl"));
    frmTabelPresentatiePageControl->hide();
    layout->addWidget(frmTabelPresentatiePageControl, 1);

    frmTabelPresentatieL2 = new QLabel(this);
    frmTabelPresentatieL2->setObjectName(QStringLiteral("frmTabelPresentatieL2"));
    frmTabelPresentatieL2->setAlignment(Qt::AlignCenter);
    QFont notice = frmTabelPresentatieL2->font();
    notice.setPixelSize(16);
    frmTabelPresentatieL2->setFont(notice);
    QPalette red = frmTabelPresentatieL2->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    frmTabelPresentatieL2->setPalette(red);
    frmTabelPresentatieL2->hide();
    layout->addWidget(frmTabelPresentatieL2, 1);

    frmTabelPresentatiePopupMenu = new QMenu(this);
    frmTabelPresentatiePopupMenu->setObjectName(QStringLiteral("frmTabelPresentatiePopupMenu"));
    mnuTableSettings = frmTabelPresentatiePopupMenu->addAction(QString());
    mnuTableSettings->setObjectName(QStringLiteral("mnuTableSettings"));
    mnuSaveTableSettings = frmTabelPresentatiePopupMenu->addAction(QString());
    mnuSaveTableSettings->setObjectName(QStringLiteral("mnuSaveTableSettings"));
    frmTabelPresentatiePopupMenu->addSeparator();
    mnuPrint = frmTabelPresentatiePopupMenu->addAction(QString());
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    frmTabelPresentatieExporteren = frmTabelPresentatiePopupMenu->addAction(QString());
    frmTabelPresentatieExporteren->setObjectName(QStringLiteral("frmTabelPresentatieExporteren"));

    connect(mnuTableSettings, &QAction::triggered, this, [this] { mnuTableSettingsClick(); });
    connect(mnuSaveTableSettings, &QAction::triggered, this,
            [this] { mnuSaveTableSettingsClick(); });
    connect(mnuPrint, &QAction::triggered, this,
            [this] { frmTabelPresentatieAfdrukkenClick(mnuPrint); });
    connect(frmTabelPresentatieExporteren, &QAction::triggered, this,
            [this] { frmTabelPresentatieAfdrukkenClick(frmTabelPresentatieExporteren); });
    connect(cmbxFileTimeList, &DropDownCombo::DropDown, this,
            [this] { cmbxFileTimeListDropDown(); });
    connect(cmbxFileTimeList, &DropDownCombo::Change, this, [this] { cmbxFileTimeListChange(); });
    // While BuildTabs runs it calls the change handler itself, so the signal is ignored then. An
    // index of -1 comes when the last tab is gone, and there is no page to fill.
    connect(frmTabelPresentatiePageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_building || index < 0)
            return;
        frmTabelPresentatiePageControlChanging();
        frmTabelPresentatiePageControlChange(frmTabelPresentatiePageControl);
    });

    SetCaptions();
    if (m_module)
        m_lastTimeQuery = m_module->CreateQuery();

    // These are pointers into the shared settings, not copies, and each stays null without IniT.
    // The methods that use them test for that.
    if (PresentationSets *sets = IniT ? &IniT->GetPresentationSets() : nullptr) {
        m_tableFont = sets->TableFont(m_type);
        m_storedRules = sets->GetRuleList(m_type);
        m_tableSet = sets->GetTableSet(m_type);
    }
    // The available elements are those the type can offer; the elements in m_elements are the ones
    // the user chose, in column order. Fields are made for the first list, columns for the second.
    m_available = PresentationSets::BuiltInElements(m_type);
    if (m_tableSet)
        m_elements = m_tableSet->Elements;
    // The panel holds only the choice of a forecast's file time, which observation types do not
    // have.
    if (!TableQueries::IsForecast(m_type))
        frmTabelPresentatieP1->hide();
    // The window edits its own copy of the rules; the stored list changes only when the user saves
    // the settings.
    m_rules.Clear();
    if (m_storedRules)
        m_rules.CopyFrom(m_storedRules);
    m_elementCount = countShown(m_elements);

    resize(Frame().ChildAreaWidth(), Frame().ChildAreaHeight());
    move(0, 0);
    // Has to come before BuildTabs, which takes the forecast time from the selected entry of this
    // list.
    FillFileTimeList();

    if (m_module) {
        m_rowQuery = m_module->CreateQuery();
        if (m_rowQuery) {
            // The data set reads from the row query, which BuildRowQuery runs again for each tab;
            // the query object itself stays the same.
            m_dataSet = std::make_unique<DataSet>(*m_rowQuery);
            m_dataSet->OnCalcFields = [this](DataSet &dataSet) { QueryCalcFields(dataSet); };
            // The fields have to exist before BuildColumns, which looks them up to set their
            // display formats.
            DefineFields();
            const QFont font = m_tableFont ? FontFromRecord(*m_tableFont) : QFont();
            m_grid = new TDDBGrid(frmTabelPresentatiePageControl, &font);
            // The window's own redraw lock covers the grid.
            m_grid->AutoRedraw = false;
            m_grid->setObjectName(QStringLiteral("frmTabelPresentatieDataGrid"));
            m_grid->OnColumnMoved = [this](int from, int to) { ColumnMoved(from, to); };
            m_grid->OnDrawElementCell = [this](int element, DataSet &dataSet, CellCanvas &canvas,
                                               bool) {
                ApplyElementRules(element, dataSet, canvas);
            };
            m_grid->setFrameShape(QFrame::Box);
            m_grid->SetDataSet(m_dataSet.get());
            BuildColumns();
            m_grid->hide();
        }
    }
    BuildTabs();
    show();
}

// Members are destroyed before the QWidget base deletes its children. Left to its parent, the grid
// would outlive m_dataSet and still point at it.
TfrmTabelPresentatie::~TfrmTabelPresentatie()
{
    // The grid goes before the data set it shows.
    delete m_grid;
    m_grid = nullptr;
}

// The actions and labels are made without text and get it here, so this must run after they all
// exist. The & marks the shortcut letter of a menu item.
void TfrmTabelPresentatie::SetCaptions()
{
    frmTabelPresentatieL1->setText(QStringLiteral("Verwachting gemaakt op:"));
    mnuTableSettings->setText(QStringLiteral("&Instellingen"));
    mnuSaveTableSettings->setText(QStringLiteral("Instellingen opslaan"));
    mnuPrint->setText(QStringLiteral("&Afdrukken"));
    frmTabelPresentatieL2->setText(QStringLiteral("Geen data aanwezig"));
    frmTabelPresentatieExporteren->setText(QStringLiteral("E&xporteren"));
}

QFileDialog *TfrmTabelPresentatie::ExportDialog()
{
    // Made at the first export: a file dialog's model reads and watches the folder it starts
    // in, the program's working folder, for as long as the dialog lives.
    if (!ReportSaveDialog) {
        ReportSaveDialog = new QFileDialog(this);
        ReportSaveDialog->setObjectName(QStringLiteral("ReportSaveDialog"));
        ReportSaveDialog->setOption(QFileDialog::DontUseNativeDialog);
        ReportSaveDialog->setAcceptMode(QFileDialog::AcceptSave);
        ReportSaveDialog->setWindowTitle(QStringLiteral("Opslaan Als..."));
        ReportSaveDialog->setNameFilters(kExportFilters);
    }
    return ReportSaveDialog;
}

// Fills the list and m_fileTimes in step, so an index in the one is valid in the other. An empty
// result or a failed query leaves no entry selected (-1), which BuildTabs takes as nothing to
// show.
void TfrmTabelPresentatie::FillFileTimeList()
{
    if (!TableQueries::IsForecast(m_type) || !m_module)
        return;
    const std::unique_ptr<db::Query> query = m_module->CreateQuery();
    if (!query)
        return;
    // Clearing, filling and selecting would otherwise signal a change for each step and could
    // rebuild the tabs from a half-filled list.
    const QSignalBlocker blocker(cmbxFileTimeList);
    cmbxFileTimeList->clear();
    m_fileTimes.clear();
    if (TableQueries::Open(*query, {{TableQueries::FileTimeSql(m_type)}, {}})) {
        for (query->first(); !query->eof(); query->next()) {
            const double t = query->value(0).toDouble();
            m_fileTimes << t;
            cmbxFileTimeList->addItem(FormatDateTime(kFileTimeFormat, t));
        }
    }
    cmbxFileTimeList->setCurrentIndex(m_fileTimes.isEmpty() ? -1 : 0);
}

// Reads the file times again when the list opens, so new forecasts appear in it. The old tabs go
// first, as they belong to the earlier choice. The earlier choice is found back by its text,
// because new entries can shift its index; if it has gone, the first entry stays selected.
void TfrmTabelPresentatie::cmbxFileTimeListDropDown()
{
    const QString kept = cmbxFileTimeList->currentText();
    frmTabelPresentatiePageControl->hide();
    ClearTabs();
    FillFileTimeList();
    const int index = cmbxFileTimeList->findText(kept);
    if (index >= 0) {
        const QSignalBlocker blocker(cmbxFileTimeList);
        cmbxFileTimeList->setCurrentIndex(index);
    }
}

// The list is disabled during the rebuild so that no second choice can be made while the queries
// run.
void TfrmTabelPresentatie::cmbxFileTimeListChange()
{
    cmbxFileTimeList->setEnabled(false);
    BuildTabs();
    cmbxFileTimeList->setEnabled(true);
}

// The grid is hidden and moved from its page to the tab widget before the pages are cleared. A
// deleted page takes its child widgets with it, and the grid has to survive for the next set of
// tabs.
void TfrmTabelPresentatie::ClearTabs()
{
    const QSignalBlocker blocker(frmTabelPresentatiePageControl);
    if (m_grid) {
        m_grid->hide();
        m_grid->setParent(frmTabelPresentatiePageControl);
    }
    ClearTabPages(frmTabelPresentatiePageControl);
}

// Queries the tabs again and shows either the tabs or the notice. With no module, no valid file
// time, a failed query or an empty result, m_tabsFound stays false and the notice appears.
void TfrmTabelPresentatie::BuildTabs()
{
    // Guards against a second run inside the first; the same flag keeps the tab signal from
    // loading rows meanwhile.
    if (m_building)
        return;
    m_building = true;
    m_tabsFound = false;
    SetBusyCursor(true);
    frmTabelPresentatiePageControl->hide();
    frmTabelPresentatieL2->hide();
    const std::unique_ptr<db::Query> query = m_module ? m_module->CreateQuery() : nullptr;
    if (query) {
        ClearTabs();
        bool ready = true;
        if (TableQueries::IsForecast(m_type)) {
            const int index = cmbxFileTimeList->currentIndex();
            // An empty list has index -1, so no query is run for a forecast without a file time.
            ready = index >= 0 && index < m_fileTimes.size();
            if (ready)
                m_currentFileTime = m_fileTimes[index];
        } else {
            // For observations the period is worked out again at each build from the newest
            // observation time, so it moves along with new data.
            const double newest =
                WeatherQueries::GetLastObservationTime(m_lastTimeQuery.get(), m_type, SysInfo);
            m_period = TableQueries::ObservationPeriod(m_type, newest, SysInfo);
        }
        // One of these two lists is filled, by type, and runs parallel to the tabs: entry i
        // belongs to tab i.
        m_tabStations.clear();
        m_tabDates.clear();
        if (ready && TableQueries::Open(
                         *query, TableQueries::TabQuery(m_type, m_currentFileTime, m_period))) {
            // Adding the first page to an empty tab widget makes it current and signals that; the
            // rows are to be loaded once, after all the tabs are there.
            const QSignalBlocker blocker(frmTabelPresentatiePageControl);
            int k = 1;
            for (query->first(); !query->eof(); query->next(), ++k) {
                QString caption;
                if (m_type == 20) {
                    const double date = query->value(0).toDouble();
                    m_tabDates << date;
                    caption = FormatDateTime(QStringLiteral("ddd d mmm yyyy"), date);
                } else {
                    const int station = query->value(0).toInt();
                    m_tabStations << station;
                    caption = QStringLiteral("  ") + stationName(station) + QStringLiteral("  ");
                }
                auto *page = new QWidget;
                page->setObjectName(QStringLiteral("frmTabelPresentatiePc") + QString::number(k));
                // The page needs a layout even while empty: the change handler puts the grid into
                // it.
                auto *pageLayout = new QVBoxLayout(page);
                pageLayout->setContentsMargins(0, 0, 0, 0);
                frmTabelPresentatiePageControl->addTab(page, caption);
                m_tabsFound = true;
            }
        }
    }
    if (!m_tabsFound) {
        frmTabelPresentatiePageControl->hide();
        frmTabelPresentatieL2->show();
    } else {
        const int tabs = frmTabelPresentatiePageControl->count();
        // The earlier tab is chosen again only if the same date or station still stands at the
        // same position. With tab 2 saved for station 260, a rebuild that puts station 270 at
        // index 2 opens tab 0.
        const bool same = m_savedTabIndex >= 0 && m_savedTabIndex < tabs &&
                          (m_type == 20 ? m_tabDates[m_savedTabIndex] == m_savedDate
                                        : m_tabStations[m_savedTabIndex] == m_savedStation);
        {
            const QSignalBlocker blocker(frmTabelPresentatiePageControl);
            frmTabelPresentatiePageControl->setCurrentIndex(same ? m_savedTabIndex : 0);
        }
        // The selection above is made with signals blocked, and index 0 may have been current
        // already, so the rows are loaded by a direct call. Passing this as the sender leaves the
        // focus to the code below, after the tabs are shown.
        frmTabelPresentatiePageControlChange(this);
        frmTabelPresentatiePageControl->show();
        frmTabelPresentatieL2->hide();
        if (m_grid)
            m_grid->setFocus();
    }
    SetBusyCursor(false);
    m_building = false;
}

// Takes the redraw lock before the grid moves; the change handler releases it at its end, so the
// move and the reload are not drawn step by step.
void TfrmTabelPresentatie::frmTabelPresentatiePageControlChanging()
{
    m_redrawLock.Lock();
}

// Remembers the tab for the next BuildTabs, moves the one grid into the page and loads its rows.
// The sender only decides on the focus: a change by the tab widget itself gives it to the grid.
void TfrmTabelPresentatie::frmTabelPresentatiePageControlChange(QObject *sender)
{
    const int i = frmTabelPresentatiePageControl->currentIndex();
    if (i < 0 || !m_grid)
        return;
    m_savedTabIndex = i;
    if (m_type == 20)
        m_savedDate = m_tabDates.value(i);
    else
        m_savedStation = m_tabStations.value(i);
    m_grid->hide();
    QWidget *page = frmTabelPresentatiePageControl->widget(i);
    // A widget is hidden when its parent changes, so the grid needs the show() below even if it
    // was visible before. The columns are sized after the rows are loaded and before the grid
    // appears.
    m_grid->setParent(page);
    page->layout()->addWidget(m_grid);
    BuildRowQuery(i);
    m_grid->AutoSizeColumnWidth(true);
    m_grid->show();
    if (sender == frmTabelPresentatiePageControl)
        m_grid->setFocus();
    m_redrawLock.Unlock();
}

// Closes the data set before the shared row query is run with another statement. If the query or
// the opening fails, the fixed columns are left as they were.
void TfrmTabelPresentatie::BuildRowQuery(int tab)
{
    if (!m_dataSet)
        return;
    m_dataSet->Close();
    // For each type one of the two tab lists is empty; value() then gives 0 for it instead of
    // reading out of range.
    const TableQueries::Statement statement = TableQueries::RowQuery(
        m_type, m_tabStations.value(tab), m_tabDates.value(tab), m_currentFileTime, m_period);
    if (TableQueries::Open(*m_rowQuery, statement) && m_dataSet->Open().ok()) {
        // The grid freezes its first column only once its data set is open, and lays that out
        // only when asked.
        m_grid->SetFixedCols(m_grid->GetFixedCols());
    }
}

// DefineFields closes the data set, so the tab handler must follow to load the rows again. The
// columns are rebuilt as well, since their titles depend on the units.
void TfrmTabelPresentatie::WMSettingsChanged()
{
    m_redrawLock.Lock();
    DefineFields();
    BuildColumns();
    frmTabelPresentatiePageControlChange(this);
    m_redrawLock.Unlock();
}

// Makes the fields for all available elements, not just the shown ones, so that a rule can look up
// the value of an element that has no column. The data set is closed by this and stays so until
// BuildRowQuery.
void TfrmTabelPresentatie::DefineFields()
{
    if (!m_dataSet)
        return;
    m_dataSet->Close();
    m_dataSet->ClearFields();
    m_dataSet->AddField(QStringLiteral("FileTime"), db::FieldType::DateTime);
    m_dataSet->AddField(QStringLiteral("Station"), db::FieldType::Integer);
    m_dataSet->AddField(QStringLiteral("Dtg"), db::FieldType::DateTime);
    if (m_type == 20)
        m_dataSet->AddCalculatedField(QStringLiteral("cStation"), db::FieldType::String, 38);
    if (!ElementsInfo)
        return;
    ElementInfo info;
    for (int element : m_available) {
        if (element <= 0 || !ElementsInfo->GetElement(element, info))
            continue;
        const std::optional<db::FieldType> type = DataFieldType(info);
        DataSetField *data =
            type ? &m_dataSet->AddField(QStringLiteral("El") + QString::number(element), *type)
                 : nullptr;
        // Such an element is shown as text made from its value and gets a second field: element 7
        // has El7 for the value and cEl7 for the text. Rules keep reading El7, the column shows
        // cEl7.
        if (info.FlagA)
            m_dataSet->AddCalculatedField(QStringLiteral("cEl") + QString::number(element),
                                          db::FieldType::String, 60, data);
    }
}

// Starts with the column of the date or station and adds the shown elements in the order of
// m_elements. Without ElementsInfo that first column is all there is.
void TfrmTabelPresentatie::BuildColumns()
{
    if (!m_grid)
        return;
    m_grid->ClearColumns();
    const TableQueries::FirstColumn first = TableQueries::FirstColumnOf(m_type);
    m_grid->AddColumn(first.title, first.field);
    if (m_dataSet) {
        if (DataSetField *field = m_dataSet->FindField(first.field))
            field->DisplayFormat = first.format;
    }
    if (!ElementsInfo)
        return;
    const ProgramSettings &units = displayUnits();
    ElementInfo info;
    // The count can be smaller than the list: {11, 12, 13} with a count of 2 gives columns for 11
    // and 12. The second test covers a list shorter than the count.
    for (int i = 0; i < m_elementCount && i < int(m_elements.size()); ++i) {
        const int element = m_elements[std::size_t(i)];
        if (!ElementsInfo->GetElement(element, info))
            continue;
        const QString name =
            (info.FlagA ? QStringLiteral("cEl") : QStringLiteral("El")) + QString::number(element);
        DataSetField *field = m_dataSet ? m_dataSet->FindField(name) : nullptr;
        // Plain numbers get one decimal; calculated fields already hold finished text.
        if (field && !field->Calculated() && field->DataType() == db::FieldType::Float)
            field->DisplayFormat = QStringLiteral("0.0");
        m_grid->AddColumn(TableCellTexts::ColumnTitle(info, units), name);
    }
}

// Fills the calculated fields of a row from its data fields; the data set calls it through
// OnCalcFields. The loop has the same bounds as BuildColumns, so text is made just for the
// elements that have a column.
void TfrmTabelPresentatie::QueryCalcFields(DataSet &dataSet)
{
    if (m_type == 20) {
        DataSetField *station = dataSet.FindField(QStringLiteral("Station"));
        DataSetField *name = dataSet.FindField(QStringLiteral("cStation"));
        if (station && name && !station->IsNull())
            name->SetValue(stationName(station->AsInteger()));
    }
    if (!ElementsInfo)
        return;
    const ProgramSettings &units = displayUnits();
    ElementInfo info;
    for (int i = 0; i < m_elementCount && i < int(m_elements.size()); ++i) {
        const int element = m_elements[std::size_t(i)];
        if (!ElementsInfo->GetElement(element, info) || !info.FlagA)
            continue;
        DataSetField *value = dataSet.FindField(QStringLiteral("El") + QString::number(element));
        DataSetField *text = dataSet.FindField(QStringLiteral("cEl") + QString::number(element));
        if (!value || !text)
            continue;
        const QString shown = TableCellTexts::CalculatedText(element, value->Value(), units);
        // An empty text is stored as null, so the cell counts as having no value.
        text->SetValue(shown.isEmpty() ? QVariant() : QVariant(shown));
    }
}

// Reads the value from the El field, never the text from cEl, and converts it with the units now
// in use. An element without a field gives no value.
std::optional<float> TfrmTabelPresentatie::GetRuleValue(int element, const DataSet &dataSet) const
{
    const DataSetField *field = dataSet.FindField(QStringLiteral("El") + QString::number(element));
    if (!field)
        return std::nullopt;
    return TableCellTexts::RuleValue(element, field->Value(), displayUnits());
}

// Runs for a cell as the grid draws it. The evaluator gets a function instead of one value, so it
// can ask for any element in the same row.
void TfrmTabelPresentatie::ApplyElementRules(int element, DataSet &dataSet, CellCanvas &canvas)
{
    if (m_rules.Count() == 0)
        return;
    ElementRuleEvaluator::Apply(
        m_rules, element, [this, &dataSet](int e) { return GetRuleValue(e, dataSet); }, canvas);
}

// The two positions are not needed, because the order is read back from the grid as a whole.
void TfrmTabelPresentatie::ColumnMoved(int, int)
{
    ReadColumnOrder();
}

// Makes the order on screen the order in m_elements, so that a later rebuild of the columns or a
// save keeps what the user dragged.
void TfrmTabelPresentatie::ReadColumnOrder()
{
    if (!m_grid)
        return;
    QStringList fields;
    for (int c = 0; c < m_grid->ColumnCount(); ++c)
        fields << m_grid->Column(c).FieldName;
    m_elements = TableColumnLayout::ReadColumnOrder(fields);
}

void TfrmTabelPresentatie::mnuTableSettingsClick()
{
    if (!frmTableSettings || !ElementsInfo || !m_grid)
        return;
    // The count and the font are local copies, taken over only when the dialog is accepted.
    int count = m_elementCount;
    QFont font = m_grid->GridFont();
    if (!EditTableSettings(*frmTableSettings, *ElementsInfo,
                           QStringLiteral("Instellingen tabelpresentaties"), m_available,
                           m_elements, count, m_type, &m_rules, &font))
        return;
    // The new font comes last, once the columns and rows it applies to are there again.
    m_redrawLock.Lock();
    m_elementCount = count;
    DefineFields();
    BuildColumns();
    frmTabelPresentatiePageControlChange(this);
    m_grid->ChangeGridFont(font);
    m_redrawLock.Unlock();
}

// Leaves the count to the positive numbers in the list; the flag is not used.
void TfrmTabelPresentatie::ApplyTableSettings(const PresentationSets::ElementList &elements, bool)
{
    ApplyTableSettings(elements, countShown(elements));
}

// Puts the window back on the stored rules and font, together with the given elements. Rule
// changes that were not saved are dropped here.
void TfrmTabelPresentatie::ApplyTableSettings(const PresentationSets::ElementList &elements,
                                              int count)
{
    m_redrawLock.Lock();
    m_rules.Clear();
    if (m_storedRules)
        m_rules.CopyFrom(m_storedRules);
    m_elements = elements;
    m_elementCount = count;
    DefineFields();
    BuildColumns();
    frmTabelPresentatiePageControlChange(this);
    if (m_grid && m_tableFont)
        m_grid->ChangeGridFont(FontFromRecord(*m_tableFont));
    m_redrawLock.Unlock();
}

// Copies the window's elements, font and rules into the shared settings the constructor took them
// from. All the targets are checked first, so a save is never half done for want of one of them.
void TfrmTabelPresentatie::mnuSaveTableSettingsClick()
{
    if (!m_tableSet || !m_tableFont || !m_storedRules || !m_grid)
        return;
    // The count is not stored with the list: a window opened later counts the positive numbers in
    // it.
    m_tableSet->Elements = m_elements;
    FontToRecord(m_grid->GridFont(), m_tableFont);
    m_storedRules->Clear();
    m_storedRules->CopyFrom(&m_rules);
}

QString TfrmTabelPresentatie::ActiveTabCaption() const
{
    return frmTabelPresentatiePageControl->tabText(frmTabelPresentatiePageControl->currentIndex());
}

// Serves both printing and exporting: the title is made the same way, and the sender decides
// between them. Nothing happens without an active tab.
void TfrmTabelPresentatie::frmTabelPresentatieAfdrukkenClick(QObject *sender)
{
    if (frmTabelPresentatiePageControl->currentIndex() < 0 || !m_grid)
        return;
    const QString caption = ActiveTabCaption();
    // Station captions have two spaces on either side for the look of the tab; they must not end
    // up in the suggested file name.
    const QString fileName = caption.trimmed();
    QString title;
    if (TableQueries::IsForecast(m_type))
        title = PrintTitle() + QStringLiteral(": (") + caption + QStringLiteral(") ") +
                FormatDateTime(kFileTimeFormat, m_currentFileTime);
    else
        title = PrintTitle() + QStringLiteral(": ") + caption;
    if (sender == frmTabelPresentatieExporteren)
        Export(fileName, title);
    else
        Print(title);
}

// Starts each time from the text filter and the tab's name. A cancelled dialog writes nothing.
void TfrmTabelPresentatie::Export(const QString &fileName, const QString &title)
{
    QFileDialog *files = ExportDialog();
    files->selectNameFilter(kExportFilters.first());
    files->selectFile(fileName);
    if (files->exec() != QDialog::Accepted || files->selectedFiles().isEmpty())
        return;
    const int kind = int(kExportFilters.indexOf(files->selectedNameFilter())) + 1;
    m_grid->Grid2File(files->selectedFiles().first(), kind, title);
}

// Prints from the grid on screen: it gets the print font and print widths, is printed, and then
// goes back to the table font and its own widths. The tabs are hidden meanwhile so the changed
// layout does not show.
void TfrmTabelPresentatie::Print(const QString &title)
{
    TDBGridReport report(PrintTarget::application(), this);
    frmTabelPresentatiePageControl->hide();
    const FontRecord printFont =
        IniT ? IniT->GetPresentationSets().TablePrintFont : FontRecord::Default();
    SetGridFont(FontFromRecord(printFont), false);
    // Must follow the change of font, since the widths are measured with the font the grid then
    // has.
    SetPrintColumnWidths();
    report.PrintGrid(*m_grid, title);
    SetGridFont(m_tableFont ? FontFromRecord(*m_tableFont) : m_grid->font(), false);
    m_grid->AutoSizeColumnWidth(true);
    frmTabelPresentatiePageControl->show();
}

// With redraw set, updates are off during the change and the grid is painted once afterwards.
// Print passes false, as its tabs are hidden.
void TfrmTabelPresentatie::SetGridFont(const QFont &font, bool redraw)
{
    if (!m_grid)
        return;
    if (redraw)
        m_grid->setUpdatesEnabled(false);
    m_grid->ChangeGridFont(font);
    if (redraw) {
        m_grid->setUpdatesEnabled(true);
        m_grid->repaint();
    }
}

// Each column starts at the width of its title. Dates and station names take the width of a sample
// text instead, which saves measuring each row.
void TfrmTabelPresentatie::SetPrintColumnWidths()
{
    if (!m_grid)
        return;
    const QFontMetrics metrics(m_grid->GridFont());
    const int cloudUnit = displayUnits().CloudUnit;
    for (int c = 0; c < m_grid->ColumnCount(); ++c) {
        const GridColumn &column = m_grid->Column(c);
        const QString &field = column.FieldName;
        int width = TableColumnLayout::TitleWidth(column.TitleCaption, metrics, kPrintMargin);
        if (field == QLatin1String("Dtg")) {
            width = metrics.horizontalAdvance(TableQueries::DateSample(m_type)) + kPrintMargin;
        } else if (field == QLatin1String("cStation")) {
            width = metrics.horizontalAdvance(QStringLiteral("MaximaleStationsnaamWW")) + 5;
        } else if (TableColumnLayout::MeasuresTexts(field, cloudUnit)) {
            if (const DataSetField *data = m_grid->ColumnField(c)) {
                // The widest text wins, but never below the title: from a title of 44 and texts of
                // 35 and 52, the width goes 44, 44, 54.
                for (int record = 0; record < m_dataSet->RecordCount(); ++record)
                    width = std::max(width, metrics.horizontalAdvance(data->DisplayTextAt(record)) +
                                                kPrintMargin);
            }
        }
        m_grid->SetColumnWidth(c, width);
    }
    // Comes after the loop because the row height has to suit the font as well as the new widths.
    m_grid->SetHeight();
}

void TfrmTabelPresentatie::FormActivate()
{
    EnablePrintOnlyCommands();
}

void TfrmTabelPresentatie::contextMenuEvent(QContextMenuEvent *event)
{
    frmTabelPresentatiePopupMenu->popup(event->globalPos());
}

// Nothing is released until the close is accepted; after a refusal the window goes on with its
// data and queries intact.
void TfrmTabelPresentatie::closeEvent(QCloseEvent *event)
{
    if (!AcceptClose(event))
        return;
    m_fileTimes.clear();
    if (m_dataSet)
        m_dataSet->Close();
    if (m_lastTimeQuery)
        m_lastTimeQuery->close();
}
