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
// the sunrise and sunset map (33) and the base of the region-selection map (22). The window
// keeps the menu, the film timer, the caption, scrolling, zoom, dialogs, printing and the
// close; the controller keeps the frames, the view arithmetic and the places.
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
    void ControlFilm(FilmCommand command) override;
    void UpdateCaption(int mode) override;
    void SettingsChanged() override { WMSettingsChanged(); }
    void ApplyMapSettings(int reload) override;

    void FormActivate() override;
    void LoadAndStart();
    void GotoPlace(int index);
    void FitWindowToMap();
    void EnableZoomMenu(bool enable);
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
    // The days the calendar holds, from 1 January 1996 to 31 December 2025.
    static bool SunDayAllowed(double day);

    void InzoomenClick();
    void UitzoomenClick();
    void HerstellenClick();
    void NotStretchedClick();
    void ChangeZoomFactor(QAction *sender);
    void ShowOverlay(QAction *sender);
    void ZoekPlaatsClick();
    void IntensiteitInformatieClick();
    void TijdinstellingenClick();
    void PaintBoxMouseDown(QPoint point, Qt::MouseButton button);

    TKaartNlController *Controller() const { return m_controller.get(); }

    QWidget *TreePanel = nullptr;
    QWidget *RadioPanel = nullptr;
    QRadioButton *RadioZonOp = nullptr;
    QRadioButton *RadioZonOnder = nullptr;
    QCalendarWidget *Calendar = nullptr;
    QTreeWidget *TreeView = nullptr;
    // The observation tree's marks: 1 an element not chosen, 2 the chosen one.
    QList<QIcon> ElementCheckedImage;

    QAction *Tijdinstellingen = nullptr;
    QAction *Datum = nullptr;
    QAction *ZoekPlaats = nullptr;
    QAction *IntensiteitInformatie = nullptr;
    QMenu *OverlaysMenu = nullptr;
    QAction *Overlays = nullptr;
    QAction *ShowGrid10km = nullptr;
    QAction *ShowGrid25km = nullptr;
    QAction *ShowWegen = nullptr;
    QAction *ShowSpoor = nullptr;
    QAction *ZonOp = nullptr;
    QAction *ZonOnder = nullptr;
    QMenu *ElementkeuzeMenu = nullptr;
    QAction *Elementkeuze = nullptr;
    QAction *N6 = nullptr;
    QAction *ReloadImages = nullptr;
    QAction *N5 = nullptr;
    QAction *Afdrukken = nullptr;
    QAction *N3 = nullptr;
    QAction *Inzoomen = nullptr;
    QAction *Uitzoomen = nullptr;
    QAction *Herstellen = nullptr;
    QMenu *ZoomFactorMenu = nullptr;
    QAction *ZoomFactor = nullptr;
    QAction *Zoomfact[5] = {};
    QAction *N1 = nullptr;
    QAction *NotStretched = nullptr;
    QAction *N2 = nullptr;

    int Element = 0;
    int PlaceIndex = 0;
    float ZoomStep = 1.2f;
    QString ElementSuffix;

protected:
    QString SuffixOf(double time, bool forecast) const override;
    void PrintScale(QPainter &painter, const MapPrintLayout &layout) override;
    void FirstLoadMessage() override;
    void FreeController() override { m_controller.reset(); }
    void FormResize() override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildMenu();
    void SetMenuCaptions();
    void FormCreate();
    void layoutChildren();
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
