#pragma once

#include "maps/TKaartNlController.h"
#include "maps/TRadarFilmWindow.h"

#include <QIcon>
#include <QList>
#include <QPointer>

#include <memory>

class QCalendarWidget;
class QDate;
class QKeyEvent;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// A map of the Netherlands as a child window: the radar film (21), the observation map (19),
// the sunrise and sunset map (33) and the base of the region-selection map (22). Besides the
// radar-film window's menu, film, zoom, dialogs, printing and close, the window keeps the element
// entries, the observation tree, the sun map and the NL colour scale; the controller keeps the
// frames, the view arithmetic and the places.
class TfrmKaartNlPresentatie : public TRadarFilmWindow
{
    Q_OBJECT

public:
    // Does not show itself: the frame's opener adds it.
    TfrmKaartNlPresentatie(TMainFrame &frame, bool autoStartFilm, int kind, const QString &caption,
                           TNimbarDbModule *module, const MapWindowServices &services,
                           QWidget *parent = nullptr);
    ~TfrmKaartNlPresentatie() override;

    ChildWindowClass WindowClass() const override { return ChildWindowClass::MapNl; }
    void UpdateCaption(int mode) override;
    void SettingsChanged() override { WMSettingsChanged(); }
    void ApplyMapSettings(int reload) override;

    void LoadAndStart() override;
    void UpdateFilmMenu() override;
    void SelectElement(int element, bool reload);
    void WMSettingsChanged();

    // The radar film's element entries.
    void KaartNlPresentatieShowWaargenomenWeerClick(QAction *entry);

    // The observation tree.
    void FillObservationTree();
    void KaartNlTreeViewMouseDown(QPoint point);
    void KaartNlTreeViewMouseUp(QPoint point);
    void ObsFormKeyDown(QKeyEvent *key);
    // The node whose item (label or mark) lies under a point of the tree's viewport, never the
    // root.
    QTreeWidgetItem *TreeNodeAt(QPoint point) const;
    // 1 not chosen, 2 chosen.
    static int NodeState(const QTreeWidgetItem *node);

    // The sun map.
    void RefreshSunMap();
    void KaartNlPresentatieZonClick(QObject *sender);
    void KaartNlPresentatieDatumClick();
    void KaartNlCalendarClick(const QDate &date);
    void ZonFormKeyDown(QKeyEvent *key);
    void VolgendbeeldClick() override;
    void VorigbeeldClick() override;
    void NieuwstebeeldClick() override;
    void OudstebeeldClick() override;
    // The days the calendar holds, FirstSunDay() to LastSunDay().
    static bool SunDayAllowed(double day);

    // Only the radar film has a period.
    void TijdinstellingenClick() override;

    TKaartNlController *Controller() const { return m_controller.get(); }

    QWidget *RadioPanel = nullptr;
    QRadioButton *RadioZonOp = nullptr;
    QRadioButton *RadioZonOnder = nullptr;
    QCalendarWidget *Calendar = nullptr;
    QTreeWidget *TreeView = nullptr;
    // The observation tree's marks: 1 an element not chosen, 2 the chosen one.
    QList<QIcon> ElementCheckedImage;

    QAction *Datum = nullptr;
    QAction *ZonOp = nullptr;
    QAction *ZonOnder = nullptr;
    QMenu *ElementkeuzeMenu = nullptr;
    QAction *Elementkeuze = nullptr;

protected:
    QString SuffixOf(double time, bool forecast) const override;
    void PrintScale(QPainter &painter, const MapPrintLayout &layout) override;
    void FirstLoadMessage() override;
    void FirstActivation() override;
    void FreeController() override { m_controller.reset(); }
    void layoutChildren() override;
    void AddOwnEntries(MenuPlace place) override;
    QWidget *Legend() const override;
    void ApplyOwnSettings(const MapSettings &record, const MapSettings::Block &nl,
                          int reload) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetMenuCaptions() override;
    void FormCreate();
    void setNodeState(QTreeWidgetItem *node, int state);
    // The sun map sees keys before the control they are for.
    void installSunKeys();
    bool firstDelivery(QObject *watched, QKeyEvent *key);
    // Refused, changing nothing, outside the calendar's days.
    bool setSunDate(double date);

    std::unique_ptr<TKaartNlController> m_controller;
    // The key event last handled and where it came in: Qt hands a key a control left alone on
    // to the control's parents, which the sun map's filter watches too.
    const QKeyEvent *m_lastKey = nullptr;
    QPointer<QWidget> m_lastKeyTarget;
};
