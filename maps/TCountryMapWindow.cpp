/*
 * Builds the Germany and Great Britain film windows from one template, one instantiation per
 * controller type. The constructor builds the menu and then runs FormCreate, which adopts the
 * controller, applies the map settings, sizes the window and posts WM_FIRST_LOAD, so that loading
 * waits for the event loop. After that the base window drives everything and comes back here
 * through virtual hooks for the extra overlay entry, the film speed, the legend and the print.
 * Printing is a pair of calls: PrintLayout computes and keeps the class boxes, PrintScale draws
 * them.
 */
#include "maps/TCountryMapWindow.h"

#include "core/MapSettings.h"
#include "core/TSysInfo.h"
#include "platform/messages/PostedMessage.h"

#include <QAction>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>

ClassPrintLayout ClassPrintLayoutOf(int pageWidth, int clientWidth, int clientHeight)
{
    ClassPrintLayout layout;
    if (clientWidth <= 0 || clientHeight <= 0)
        return layout;
    MapPrintLayout &map = layout.Map;
    // With a page 4800 wide and a client area of 550 by 550 this gives 4400 / 550 = 8, so the map
    // ends at 400 + 4400 = 4800. A client width of 5000 gives 0 here and falls back to a scale of
    // 0.88.
    const int whole = (pageWidth - 2 * 200) / clientWidth;
    // A client area wider than the page would print nothing at a whole scale.
    map.Scale = whole >= 1 ? double(whole) : double(pageWidth - 2 * 200) / clientWidth;
    map.Left = 200;
    map.Top = 400;
    map.Right = pageWidth - 200;
    map.Bottom = 400 + int(clientHeight * map.Scale);
    const int cell = pageWidth / 24;
    const int half = cell / 2;
    // Boxes start two cells apart and are one and a half cells wide, leaving half a cell between
    // them. On the 4800 page a cell is 200: the lefts run 200, 600, up to 2200, and the boxes are
    // 300 by 100.
    for (int i = 0; i < 6; ++i) {
        const int left = 200 + 2 * i * cell;
        layout.Boxes[std::size_t(i)] = QRect(left, map.Bottom + half, (3 * cell + 1) / 2, half);
        layout.Labels[std::size_t(i)] = QPoint(left, map.Bottom + 2 * half);
    }
    map.TextTop = map.Bottom + 2 * half;
    return layout;
}

template <typename C>
TCountryMapWindow<C>::TCountryMapWindow(TMainFrame &frame, const CountryWindowValues &values,
                                        bool autoStartFilm, int kind, const QString &caption,
                                        TNimbarDbModule *module, const MapWindowServices &services,
                                        QWidget *parent)
    : TRadarFilmWindow(frame, values.Prefix + QStringLiteral("Presentatie"), autoStartFilm, kind,
                       caption, module, services, parent),
      m_values(values)
{
    setObjectName(QStringLiteral("frm") + values.Prefix + QStringLiteral("Presentatie"));
    // The panel is named for the country alone.
    TreePanel->setObjectName(values.Prefix + QStringLiteral("TreePanel"));
    // BuildMenu calls the virtual AddOwnEntries, which reaches this class only from its own
    // constructor onwards. The captions come after it because they are set on the actions it
    // creates.
    BuildMenu();
    SetMenuCaptions();
    FrameSuffix = QStringLiteral(" ");
    Element = 16;
    FormCreate();
}

template <typename C> TCountryMapWindow<C>::~TCountryMapWindow()
{
    Closing = true;
    Timer->stop();
    // The film goes before the controller, the same order as in FormClose.
    SetFilm(nullptr);
    m_controller.reset();
}

template <typename C> void TCountryMapWindow<C>::AddOwnEntries(MenuPlace place)
{
    if (place == MenuPlace::InOverlays)
        ShowWeersymbolen = OverlayItem("ShowWeersymbolen");
}

template <typename C> void TCountryMapWindow<C>::SetMenuCaptions()
{
    TRadarFilmWindow::SetMenuCaptions();
    ShowWeersymbolen->setText(QStringLiteral("Waarnemingen"));
}

template <typename C> void TCountryMapWindow<C>::FormCreate()
{
    ResetForCreate(m_values.PaintBoxSize);
    // The controller has to be there before the settings are applied: ApplySettingsBlock returns
    // early without a film, and InitSizes below is called through the controller.
    AdoptController(m_controller);

    ApplyMapSettings(false);
    TreePanel->setFixedWidth(0);
    TreePanel->hide();
    UpdateCaption(0);
    UpdateCaption(1);
    layoutChildren();

    SetClientSize(QSize(PaintBox->width() + TreePanel->width(), PaintBox->height()));
    m_controller->InitSizes();
    FitWindowToMap();
    postMessage(this, WM_FIRST_LOAD);
}

// ---- settings

template <typename C> void TCountryMapWindow<C>::ApplyMapSettings(int reload)
{
    ApplySettingsBlock(m_values.Block, reload);
}

template <typename C>
void TCountryMapWindow<C>::ApplyOwnSettings(const MapSettings &, const MapSettings::Block &block,
                                            int)
{
    ShowWeersymbolen->setChecked(block.DrawObsLayer);
    Timer->setInterval(TSysInfo::FilmInterval(block.FilmSpeed));
    // TimerTimer derives its intervals from this base, so it must follow a change of film speed.
    BaseFilmInterval = Timer->interval();
}

template <typename C> void TCountryMapWindow<C>::layoutChildren()
{
    TreePanel->setGeometry(0, 0, 0, height());
    ScrollBox->setGeometry(0, 0, width(), height());
}

template <typename C> void TCountryMapWindow<C>::ShowOwnOverlays()
{
    m_controller->ShowSymbols = ShowWeersymbolen->isChecked();
}

template <typename C> QWidget *TCountryMapWindow<C>::Legend() const
{
    return m_values.Legend ? m_values.Legend() : nullptr;
}

// ---- printing

template <typename C>
MapPrintLayout TCountryMapWindow<C>::PrintLayout(int pageWidth, int, int clientWidth,
                                                 int clientHeight) const
{
    // Kept whole because the map part returned here has no room for the boxes; PrintScale reads
    // them for each copy.
    m_print = ClassPrintLayoutOf(pageWidth, clientWidth, clientHeight);
    return m_print.Map;
}

template <typename C>
void TCountryMapWindow<C>::PrintScale(QPainter &painter, const MapPrintLayout &)
{
    if (!m_controller)
        return;
    painter.setFont(font());
    const QFontMetrics metrics(painter.font(), painter.device());
    for (std::size_t i = 0; i < 6; ++i) {
        // Entry 0 of the palette is skipped, so the six boxes show entries 1 to 6. The low byte is
        // red: 0x00FF8000 becomes red 0, green 128, blue 255.
        const std::uint32_t c = m_controller->Palette[i + 1];
        painter.fillRect(m_print.Boxes[i], QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        QString label =
            i < std::size_t(m_values.ClassLabels.size()) ? m_values.ClassLabels[i] : QString();
        if (i == 5)
            label += QString(12, QLatin1Char(' ')) + QStringLiteral("mm/uur");
        painter.setPen(Qt::black);
        painter.drawText(m_print.Labels[i].x(), m_print.Labels[i].y() + metrics.ascent(), label);
    }
}

// The member definitions live in this source file and the header declares these instantiations
// extern, so a further controller type needs a line in both places.
template class TCountryMapWindow<TKaartDlController>;
template class TCountryMapWindow<TKaartGbController>;
