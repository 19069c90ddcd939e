#pragma once

#include "core/PresentationSets.h"
#include "core/widgets/TChildWindow.h"
#include "presentations/TableQueries.h"
#include "presentations/components/RedrawLock.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct CellCanvas;
class DataSet;
class DropDownCombo;
class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QTabWidget;
class TDDBGrid;
class TNimbarDbModule;
class FontRecord;

namespace db {
class Query;
}

// The table presentation: one tab per station (type 20: per date) of the chosen forecast time
// or the observation period, one row per time, one column per chosen element, cells coloured
// by the element rules. One grid moves to the tab shown. Its elements, rules and font are the
// window's own copies until "Instellingen opslaan".
class TfrmTabelPresentatie : public TChildWindow
{
    Q_OBJECT

public:
    // Types 2, 3, 4, 17, 20 and 21; module may be null. The window shows itself.
    TfrmTabelPresentatie(TMainFrame &frame, int presentationType, TNimbarDbModule *module,
                         QWidget *parent = nullptr);
    ~TfrmTabelPresentatie() override;

    ChildWindowClass WindowClass() const override { return ChildWindowClass::Table; }
    int PresentationType() const override { return m_type; }
    void Print() override { frmTabelPresentatieAfdrukkenClick(mnuPrint); }
    void Activated() override { FormActivate(); }
    void SettingsChanged() override { WMSettingsChanged(); }
    // The frame's table settings command: its count is the number of entries above 0.
    void ApplyTableSettings(const PresentationSets::ElementList &elements, bool) override;

    void FormActivate();
    void WMSettingsChanged();
    void ApplyTableSettings(const PresentationSets::ElementList &elements, int count);

    void FillFileTimeList();
    void BuildTabs();
    void ClearTabs();
    void cmbxFileTimeListChange();
    void cmbxFileTimeListDropDown();
    void frmTabelPresentatiePageControlChanging();
    void frmTabelPresentatiePageControlChange(QObject *sender = nullptr);

    void DefineFields();
    void BuildColumns();
    void QueryCalcFields(DataSet &dataSet);
    void ApplyElementRules(int element, DataSet &dataSet, CellCanvas &canvas);
    std::optional<float> GetRuleValue(int element, const DataSet &dataSet) const;
    void ColumnMoved(int from, int to);
    void ReadColumnOrder();

    void mnuTableSettingsClick();
    void mnuSaveTableSettingsClick();
    // Export for frmTabelPresentatieExporteren, print for any other sender.
    void frmTabelPresentatieAfdrukkenClick(QObject *sender);
    void SetGridFont(const QFont &font, bool redraw);
    void SetPrintColumnWidths();

    const PresentationSets::ElementList &TableElementList() const { return m_elements; }
    int ElementCount() const { return m_elementCount; }
    const PresentationSets::RuleList &RuleList() const { return m_rules; }
    const QList<double> &FileTimes() const { return m_fileTimes; }
    double CurrentFileTime() const { return m_currentFileTime; }
    const TableQueries::Period &ObservationPeriod() const { return m_period; }
    TDDBGrid *Grid() const { return m_grid; }
    DataSet *RowDataSet() const { return m_dataSet.get(); }
    const FontRecord *TableFont() const { return m_tableFont; }

    QWidget *frmTabelPresentatieP1;
    QWidget *frmTabelPresentatieP2;
    QLabel *frmTabelPresentatieL1;
    DropDownCombo *cmbxFileTimeList;
    QTabWidget *frmTabelPresentatiePageControl;
    QLabel *frmTabelPresentatieL2;
    QMenu *frmTabelPresentatiePopupMenu;
    QAction *mnuTableSettings;
    QAction *mnuSaveTableSettings;
    QAction *mnuPrint;
    QAction *frmTabelPresentatieExporteren;
    // Made by the first export.
    QFileDialog *ReportSaveDialog = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void SetCaptions();
    void BuildRowQuery(int tab);
    void Print(const QString &title);
    void Export(const QString &fileName, const QString &title);
    QFileDialog *ExportDialog();
    QString ActiveTabCaption() const;

    int m_type;
    TNimbarDbModule *m_module;
    PresentationSets::ElementList m_elements{};
    int m_elementCount = 0;
    PresentationSets::ElementList m_available{};
    PresentationSets::RuleList m_rules;
    PresentationSets::RuleList *m_storedRules = nullptr;
    PresentationSets::TableSet *m_tableSet = nullptr;
    FontRecord *m_tableFont = nullptr;
    QList<double> m_fileTimes;
    double m_currentFileTime = 0;
    QList<int> m_tabStations;
    QList<double> m_tabDates;
    int m_savedTabIndex = 0;
    int m_savedStation = 0;
    double m_savedDate = 0;
    TableQueries::Period m_period;
    std::unique_ptr<db::Query> m_lastTimeQuery;
    std::unique_ptr<db::Query> m_rowQuery;
    std::unique_ptr<DataSet> m_dataSet;
    TDDBGrid *m_grid = nullptr;
    bool m_building = false;
    bool m_tabsFound = false;
    RedrawLock m_redrawLock{this};
};
