#pragma once

#include "maps/TKaartDlController.h"
#include "maps/TKaartGbController.h"
#include "maps/TRadarFilmWindow.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <array>
#include <memory>

class TCity;

// Where the Germany and Great Britain print puts the map, the six class boxes and their labels:
// the map over the printable width at a whole scale (a fraction of one when the client area is
// wider than the page), the boxes a row below it.
struct ClassPrintLayout
{
    MapPrintLayout Map;
    std::array<QRect, 6> Boxes;
    // The top left of each box's label.
    std::array<QPoint, 6> Labels;
};
ClassPrintLayout ClassPrintLayoutOf(int pageWidth, int clientWidth, int clientHeight);

// What sets the Germany and Great Britain windows apart.
struct CountryWindowValues
{
    // "KaartDl" or "KaartGb".
    QString Prefix;
    QSize PaintBoxSize;
    MapSettings::Map Block = MapSettings::Dl;
    ChildWindowClass WindowClass = ChildWindowClass::MapDl;
    QStringList ClassLabels;
    // The country's intensity legend; may answer null.
    QWidget *(*Legend)() = nullptr;
};

// The radar film of one country as a child window: the NL radar-film window without its
// element choice, observation tree, calendar and settings-changed reload, with an overlay entry
// for the observation layer and a printed legend of the six radar classes.
template <typename Controller> class TCountryMapWindow : public TRadarFilmWindow
{
public:
    TCountryMapWindow(TMainFrame &frame, const CountryWindowValues &values, bool autoStartFilm,
                      int kind, const QString &caption, TNimbarDbModule *module,
                      const MapWindowServices &services, QWidget *parent);
    ~TCountryMapWindow() override;

    ChildWindowClass WindowClass() const override { return m_values.WindowClass; }
    void ControlFilm(FilmCommand command) override;
    void UpdateCaption(int mode) override;
    void ApplyMapSettings(int reload) override;

    void FormActivate() override;
    void LoadAndStart();
    void GotoPlace(int index);
    void FitWindowToMap();
    void EnableZoomMenu(bool enable);
    void SetMenuCaptions();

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

    Controller *GetController() const { return m_controller.get(); }

    QWidget *TreePanel = nullptr;

    QAction *Tijdinstellingen = nullptr;
    QAction *ZoekPlaats = nullptr;
    QAction *IntensiteitInformatie = nullptr;
    QMenu *OverlaysMenu = nullptr;
    QAction *Overlays = nullptr;
    QAction *ShowGrid10km = nullptr;
    QAction *ShowGrid25km = nullptr;
    QAction *ShowWeersymbolen = nullptr;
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

    int Element = 16;
    int PlaceIndex = 0;
    float ZoomStep = 1.2f;
    QString ElementSuffix;

protected:
    QString SuffixOf(double time, bool forecast) const override;
    void PrintScale(QPainter &painter, const MapPrintLayout &layout) override;
    MapPrintLayout PrintLayout(int pageWidth, int pageHeight, int clientWidth,
                               int clientHeight) const override;
    bool PrintTitledByTime() const override { return true; }
    void FreeController() override { m_controller.reset(); }
    void FormResize() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildMenu();
    void FormCreate();
    void layoutChildren();

    CountryWindowValues m_values;
    std::unique_ptr<Controller> m_controller;
    // The layout of the print under way, for its legend.
    mutable ClassPrintLayout m_print;
};

extern template class TCountryMapWindow<TKaartDlController>;
extern template class TCountryMapWindow<TKaartGbController>;
