/*
 * Declares the graph window, which ties an element tree, a drop-down list of file times and a tab
 * control with station pages to a single chart. Print and Activated, which the base class
 * declares, pass straight on to the window's own handlers, so both routes run the same code. The
 * tree, the series layout, the pages and the period are state of the window; the const accessors
 * let others read them but not change them.
 */
#pragma once

#include "core/widgets/TChildWindow.h"
#include "presentations/GraphElementTree.h"
#include "presentations/GraphSeriesLayout.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class DropDownCombo;
class GraphSeriesBuilder;
class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TNimbarDbModule;
class TimeChart;

// The graph presentation of the forecasts (types 5, 6 and 7) and the hourly observations
// (type 18): a tree of elements to draw, the forecast times, and one tab page per station
// with one chart that moves to the page shown.
class TfrmGrafiekPresentatie : public TChildWindow
{
    Q_OBJECT

public:
    static const QString kLayoutFileName;

    // The window shows itself.
    TfrmGrafiekPresentatie(TMainFrame &frame, int presentationType, TNimbarDbModule *module,
                           QWidget *parent = nullptr);
    // Declared here and defined elsewhere, because m_builder holds a type that is only forward
    // declared: deleting it needs the complete GraphSeriesBuilder.
    ~TfrmGrafiekPresentatie() override;

    ChildWindowClass WindowClass() const override { return ChildWindowClass::Graph; }
    int PresentationType() const override { return m_type; }
    void Print() override { frmGrafiekPresentatieAfdrukkenClick(); }
    void Activated() override { FormActivate(); }

    void FormActivate();
    void frmGrafiekPresentatieFiletimeListDropDown();
    void frmGrafiekPresentatieFiletimeListChange();
    void frmGrafiekPresentatiePageControlChange();
    void frmGrafiekPresentatieTijdinstellingenClick();
    void frmGrafiekPresentatieAfdrukkenClick();
    void frmGrafiekPresentatieSaveGraphicPositionsClick();
    // The press and release on a tree node by its absolute index.
    void frmGrafiekPresentatieListMouseDown(int index);
    void frmGrafiekPresentatieListMouseUp(int index);
    void FillSeries(int pageIndex, int pageCount);
    void ApplyShownFlags();
    void BuildSeriesLayout();

    struct PageInfoControlStruct
    {
        // A new entry has station 0, no caption and a null Page, so Page must be set before use.
        int Station = 0;
        QString Caption;
        QWidget *Page = nullptr;
    };

    // The accessors that return a reference give the window's own object, not a copy. It must not
    // be used after the window is gone, and iterators into the vectors do not survive a refill.
    const GraphElementTree &Tree() const { return m_tree; }
    const GraphSeriesLayout &Layout() const { return m_layout; }
    const std::vector<PageInfoControlStruct> &Pages() const { return m_pages; }
    int CurrentPage() const { return m_currentPage; }
    int HoursStep() const { return m_hoursStep; }
    double MinDtg() const { return m_minDtg; }
    double MaxDtg() const { return m_maxDtg; }
    // Both period bounds start at 0, so their values alone do not tell whether a period was set.
    bool PeriodSet() const { return m_periodSet; }
    const std::vector<double> &FileTimes() const { return m_fileTimes; }
    TimeChart *Chart() const { return m_chart; }
    // The absolute index of a tree item, -1 for none.
    int IndexOf(QTreeWidgetItem *item) const;
    QTreeWidgetItem *ItemAt(int index) const;
    // The item when the point (viewport coordinates) is on its picture or text.
    QTreeWidgetItem *HitItem(const QPoint &point) const;

    DropDownCombo *frmGrafiekPresentatieFiletimeList = nullptr;
    QLabel *frmGrafiekPresentatieL1 = nullptr;
    QLabel *frmGrafiekPresentatieL2 = nullptr;
    QTreeWidget *frmGrafiekPresentatieList = nullptr;
    QTabWidget *frmGrafiekPresentatiePageControl = nullptr;
    QMenu *frmGrafiekPresentatiePopupMenu = nullptr;
    QAction *frmGrafiekPresentatieTijdinstellingen = nullptr;
    QAction *frmGrafiekPresentatieAfdrukken = nullptr;

protected:
    // Gets events only from objects on which this window is installed as filter; returning true
    // keeps the event from its target.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void SetCaptions();
    void FormCreate();
    void FormClose();
    void BuildElementTree();
    void FillFileTimeList();
    void BuildStationPages();
    void ClearStationPages();
    void showNoData();
    void refreshTreeStates();
    // An empty result stays distinct from a time of 0, which a plain double could not show.
    std::optional<double> selectedFileTime() const;

    int m_type;
    TNimbarDbModule *m_module;
    GraphElementTree m_tree;
    GraphSeriesLayout m_layout;
    std::unique_ptr<GraphSeriesBuilder> m_builder;
    std::vector<double> m_fileTimes;
    std::vector<PageInfoControlStruct> m_pages;
    int m_currentPage = 0;
    double m_minDtg = 0;
    double m_maxDtg = 0;
    bool m_periodSet = false;
    int m_hoursStep = 1;
    TimeChart *m_chart = nullptr;
    QWidget *m_clientArea = nullptr;
    // Starts at -1, the value IndexOf gives for no item.
    int m_pressed = -1;
};
