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

// The radar film of one country as a child window: the radar-film window without the NL map's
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
    void ApplyMapSettings(int reload) override;
    void SetMenuCaptions() override;

    Controller *GetController() const { return m_controller.get(); }

    QAction *ShowWeersymbolen = nullptr;

protected:
    void PrintScale(QPainter &painter, const MapPrintLayout &layout) override;
    MapPrintLayout PrintLayout(int pageWidth, int pageHeight, int clientWidth,
                               int clientHeight) const override;
    bool PrintTitledByTime() const override { return true; }
    void FreeController() override { m_controller.reset(); }
    void layoutChildren() override;
    void AddOwnEntries(MenuPlace place) override;
    void ShowOwnOverlays() override;
    QWidget *Legend() const override;
    void ApplyOwnSettings(const MapSettings &record, const MapSettings::Block &block,
                          int reload) override;

private:
    void FormCreate();

    CountryWindowValues m_values;
    std::unique_ptr<Controller> m_controller;
    // The layout of the print under way, for its legend.
    mutable ClassPrintLayout m_print;
};

extern template class TCountryMapWindow<TKaartDlController>;
extern template class TCountryMapWindow<TKaartGbController>;
