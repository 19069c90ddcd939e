#pragma once

#include "core/TPaintBoxView.h"
#include "core/widgets/TChildWindow.h"
#include "core/widgets/TScrollPaintBox.h"
#include "core/widgets/TfrmPeriodeInstellingen.h"
#include "maps/RadarFilm.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class QScrollArea;
class QTimer;
class TMapMaster;
class TMemBitMap;

// The paint box of a map window: an opaque widget in the window's scroll area. The controller
// composes the visible part and copies it here; the paint only shows that copy.
using MapPaintBox = TScrollPaintBox;

// Where a printed map goes on the page, in printer pixels: the map at a whole scale (or a
// fraction of one when the client area is larger than the page), the NL colour scale below
// it, "mm/uur" beside the scale and the time text right-aligned to the map.
struct MapPrintLayout
{
    double Scale = 1;
    // The map's edges; Right and Bottom lie just outside it.
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    QRect ColourScale;
    QPoint UnitText;
    // The top of the time text, which ends at Right.
    int TextTop = 0;
};
MapPrintLayout MapPrintLayoutOf(int pageWidth, int pageHeight, int clientWidth, int clientHeight);

// The period a film shows, as the period dialog edits it.
// What the window base asks of its film; RadarFilmOps adapts the three radar films.
class FilmOps
{
public:
    virtual ~FilmOps() = default;
    virtual bool Busy() const = 0;
    virtual void SetCloseRequested(bool on) = 0;
    virtual bool CloseRequested() const = 0;
    virtual void SetAbortDrawing(bool on) = 0;
    virtual int FrameIndex() const = 0;
    virtual void StepNewer() = 0;
    virtual void StepOlder() = 0;
    virtual void ShowNewest() = 0;
    virtual void ShowOldest() = 0;
    virtual int Draw(int width, int height, double &time, bool &forecast) = 0;
    virtual void DrawToBitmap(QImage *bitmap, int width, int height, double &time) = 0;
    virtual void Reload() = 0;
    virtual bool CheckNewImages() = 0;
    virtual void FindFrameAt(double time) = 0;
    virtual void LoadList() = 0;
    virtual void ApplyMapSettings() = 0;
    virtual FilmPeriod Period() const = 0;
    virtual void SetPeriod(const FilmPeriod &period) = 0;

    // The view and the places.
    virtual void ZoomIn(float factor) = 0;
    virtual void ZoomOut(float factor) = 0;
    virtual void ResetZoom(int place) = 0;
    virtual void SetStretched(bool on) = 0;
    virtual void SetScale(int width, int height) = 0;
    virtual QPoint Centre() const = 0;
    virtual void SetCentre(int x, int y) = 0;
    virtual bool FindPlaceAt(int &x, int &y, int &index) = 0;
    virtual bool LocatePlace(int index, int &x, int &y) = 0;
    virtual void SetOverlays(bool roads, bool rails, bool grid10km, bool grid25km) = 0;
};

template <typename Film> class RadarFilmOps : public FilmOps
{
public:
    explicit RadarFilmOps(Film &film) : m_film(film) {}
    bool Busy() const override { return m_film.Busy; }
    void SetCloseRequested(bool on) override { m_film.CloseRequested = on; }
    bool CloseRequested() const override { return m_film.CloseRequested; }
    void SetAbortDrawing(bool on) override { m_film.AbortDrawing = on; }
    int FrameIndex() const override { return m_film.FrameIndex; }
    void StepNewer() override { m_film.StepNewer(); }
    void StepOlder() override { m_film.StepOlder(); }
    void ShowNewest() override { m_film.ShowNewest(); }
    void ShowOldest() override { m_film.ShowOldest(); }
    int Draw(int width, int height, double &time, bool &forecast) override
    {
        return m_film.Draw(width, height, time, forecast);
    }
    void DrawToBitmap(QImage *bitmap, int width, int height, double &time) override
    {
        m_film.DrawToBitmap(bitmap, width, height, time);
    }
    void Reload() override { m_film.Reload(); }
    bool CheckNewImages() override { return m_film.CheckNewImages(); }
    void FindFrameAt(double time) override { m_film.FindFrameAt(time); }
    void LoadList() override { m_film.LoadList(); }
    void ApplyMapSettings() override { m_film.ApplyMapSettings(); }
    FilmPeriod Period() const override
    {
        return {m_film.PeriodEnd, m_film.ImageCount, m_film.NewestMode, m_film.ExpectedImages};
    }
    void SetPeriod(const FilmPeriod &period) override
    {
        m_film.SetPeriod(period.Newest, period.End, period.Count, period.Expected);
    }
    void ZoomIn(float factor) override { m_film.ZoomIn(factor); }
    void ZoomOut(float factor) override { m_film.ZoomOut(factor); }
    void ResetZoom(int place) override { m_film.ResetZoom(place); }
    void SetStretched(bool on) override { m_film.SetStretched(on); }
    void SetScale(int width, int height) override { m_film.SetScale(width, height); }
    QPoint Centre() const override { return QPoint(int(m_film.CentreX), int(m_film.CentreY)); }
    void SetCentre(int x, int y) override
    {
        m_film.CentreX = float(x);
        m_film.CentreY = float(y);
    }
    bool FindPlaceAt(int &x, int &y, int &index) override
    {
        return m_film.FindPlaceAt(x, y, index);
    }
    bool LocatePlace(int index, int &x, int &y) override { return m_film.LocatePlace(index, x, y); }
    void SetOverlays(bool roads, bool rails, bool grid10km, bool grid25km) override
    {
        m_film.ShowRoads = roads;
        m_film.ShowRails = rails;
        m_film.ShowGrid10km = grid10km;
        m_film.ShowGrid25km = grid25km;
    }

private:
    Film &m_film;
};

// What a map window draws with besides its database: the frame's shared bitmap and overlays,
// and the film's settings and places. All may be null in tests of a part.
struct MapWindowServices
{
    TMemBitMap *MemBitMap = nullptr;
    TMapMaster *MapMaster = nullptr;
    RadarFilmContext Context;
};

// The radar-film window behaviour the NL, Germany and Great Britain map windows share: the
// paint box in its scroll area, the pop-up menu with its zoom, overlay, period and place
// commands, the film timer with its pause on the newest frame, the four steps, the caption of
// title and frame suffix, the drawing guard, reload, the minute check, the print skeleton and
// the two-step close. The derived window makes the controller in its FormCreate and hands it
// over through SetFilm.
class TRadarFilmWindow : public TChildWindow
{
    Q_OBJECT

public:
    // The message FormCreate posts to the window for its first load.
    static constexpr int WM_FIRST_LOAD = 0x0400 + 1;

    TRadarFilmWindow(TMainFrame &frame, const QString &prefix, bool autoStartFilm, int kind,
                     const QString &caption, TNimbarDbModule *module,
                     const MapWindowServices &services, QWidget *parent = nullptr);
    ~TRadarFilmWindow() override;

    int PresentationType() const override { return m_presentationType; }
    void Print() override { AfdrukkenClick(); }
    void ControlFilm(FilmCommand command) override;
    void UpdateCaption(int mode) override;
    void MinuteTick() override;
    bool BusyDrawing() const override;
    void Activated() override
    {
        Active = true;
        FormActivate();
    }
    void SetRadarLayer(bool on) override { AutoUpdate = on; }
    void SetCaption(const QString &caption) override;

    // Film and steps.
    void TimerTimer();
    void SpeelfilmClick();
    void StopfilmClick();
    virtual void VolgendbeeldClick();
    virtual void VorigbeeldClick();
    virtual void NieuwstebeeldClick();
    virtual void OudstebeeldClick();
    virtual void UpdateFilmMenu();
    void ReloadDataClick();
    void AfdrukkenClick();

    virtual void DrawCurrentFrame();
    // The caption: TitleText + FrameSuffix.
    void RefreshCaption();
    void ScrollToCentre(int x, int y);
    // The scroll area's client size.
    QSize ClientSize() const;

    virtual void FormActivate();
    virtual void LoadAndStart();
    virtual void SetMenuCaptions();
    void GotoPlace(int index);
    void FitWindowToMap();
    void EnableZoomMenu(bool enable);

    void InzoomenClick();
    void UitzoomenClick();
    void HerstellenClick();
    void NotStretchedClick();
    void ChangeZoomFactor(QAction *sender);
    void ShowOverlay(QAction *sender);
    void ZoekPlaatsClick();
    void IntensiteitInformatieClick();
    virtual void TijdinstellingenClick();
    void PaintBoxMouseDown(QPoint point, Qt::MouseButton button);

    // Components.
    QScrollArea *ScrollBox = nullptr;
    MapPaintBox *PaintBox = nullptr;
    QTimer *Timer = nullptr;
    QMenu *PopupMenu = nullptr;
    QWidget *TreePanel = nullptr;

    QAction *Tijdinstellingen = nullptr;
    QAction *ZoekPlaats = nullptr;
    QAction *IntensiteitInformatie = nullptr;
    QMenu *OverlaysMenu = nullptr;
    QAction *Overlays = nullptr;
    QAction *ShowGrid10km = nullptr;
    QAction *ShowGrid25km = nullptr;
    QAction *ShowWegen = nullptr;
    QAction *ShowSpoor = nullptr;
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
    QAction *Afspelenfilm = nullptr;
    QAction *Stoppenfilm = nullptr;
    QAction *Nieuwstebeeld = nullptr;
    QAction *Volgendebeeld = nullptr;
    QAction *Vorigebeeld = nullptr;
    QAction *Oudstebeeld = nullptr;

    // State.
    bool AutoStartFilm;
    bool AutoUpdate = false;
    int BaseFilmInterval = 4000;
    int MinuteCount = 1;
    int FirstCheckMinute = 1;
    int CheckInterval = 1;
    int Element = 0;
    int PlaceIndex = 0;
    float ZoomStep = 1.2f;
    QString BaseTitle;
    QString TitleText;
    QString ElementSuffix;
    QString FrameSuffix = QStringLiteral(" ");
    double ShownFrameTime = 0;
    bool Active = false;
    bool FirstActivated = false;
    bool Loading = false;
    bool Drawing = false;
    bool InCloseQuery = false;
    bool ClosePending = false;
    bool Closing = false;

protected:
    // Where a window's own entries go in the shared pop-up menu.
    enum class MenuPlace { AfterPeriod, InOverlays, AfterOverlays };

    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // The frame suffix of a drawn frame: its time, marked when it is a forecast.
    virtual QString SuffixOf(double time, bool forecast) const;
    // The print's extras below the map: the NL radar film's colour scale and "mm/uur".
    virtual void PrintScale(QPainter &, const MapPrintLayout &) {}
    virtual MapPrintLayout PrintLayout(int pageWidth, int pageHeight, int clientWidth,
                                       int clientHeight) const
    {
        return MapPrintLayoutOf(pageWidth, pageHeight, clientWidth, clientHeight);
    }
    // The job is titled with the frame's time text rather than the caption.
    virtual bool PrintTitledByTime() const { return false; }
    virtual void FirstLoadMessage() { FormActivate(); }
    // What the first activation shows.
    virtual void FirstActivation() { LoadAndStart(); }
    // Let go of the controller as the close is accepted.
    virtual void FreeController() = 0;
    virtual void FormResize();
    // Places the tree panel and the scroll area in the window.
    virtual void layoutChildren() = 0;
    virtual void AddOwnEntries(MenuPlace) {}
    // The overlays the shared entries do not cover.
    virtual void ShowOwnOverlays() {}
    // What "In&tensiteit legenda" shows; may be null.
    virtual QWidget *Legend() const { return nullptr; }
    // The map's settings block besides its land colour, overlays and place.
    virtual void ApplyOwnSettings(const MapSettings &, const MapSettings::Block &, int) {}

    void SetFilm(std::unique_ptr<FilmOps> film) { m_film = std::move(film); }
    FilmOps *Film() const { return m_film.get(); }
    // Makes the controller on the window's paint box and services and hands it to the base.
    template <typename Controller> void AdoptController(std::unique_ptr<Controller> &controller)
    {
        controller =
            std::make_unique<Controller>(m_module, m_presentationType, Element, m_services.Context);
        controller->PaintBox = PaintBox;
        controller->MemBitMap = m_services.MemBitMap;
        controller->MapMaster = m_services.MapMaster;
        SetFilm(std::make_unique<RadarFilmOps<Controller>>(*controller));
    }
    // The state FormCreate starts from: no film running, the first zoom factor, proportions kept.
    void ResetForCreate(const QSize &paintBoxSize);
    // Answers false, changing nothing, while there is no film or it is busy or loading.
    bool ApplySettingsBlock(MapSettings::Map map, int reload);
    // Modes 0 to 2 of UpdateCaption, without the refresh; false for any other mode.
    bool SetTitleParts(int mode);
    void BuildMenu();
    bool FormCloseQuery();
    bool FormClose();
    void RedrawLater();
    // The menu entry with the prefix's name.
    QAction *MenuItem(const char *name, void (TRadarFilmWindow::*handler)());
    QAction *Separator(const char *name);
    QAction *Submenu(const char *name, QMenu *&menu);
    // A checkable entry of the Overlays menu.
    QAction *OverlayItem(const char *name);

    QString m_prefix;
    int m_presentationType;
    TNimbarDbModule *m_module;
    MapWindowServices m_services;

private:
    void centreOn(int x, int y);
    void scrollToFilmCentre();

    std::unique_ptr<FilmOps> m_film;
    bool m_redrawWanted = false;
};
