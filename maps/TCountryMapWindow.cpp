#include "maps/TCountryMapWindow.h"

#include "core/FormatDateTime.h"
#include "core/MapSettings.h"
#include "core/TCity.h"
#include "core/TInit.h"
#include "core/TSysInfo.h"
#include "core/widgets/TMainFrame.h"
#include "core/widgets/TfrmChooseCity.h"
#include "core/widgets/TfrmPeriodeInstellingen.h"
#include "platform/messages/PostedMessage.h"

#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>

namespace {

const float kZoomSteps[5] = {1.2f, 1.6f, 2.0f, 2.4f, 3.0f};

} // namespace

ClassPrintLayout ClassPrintLayoutOf(int pageWidth, int clientWidth, int clientHeight)
{
    ClassPrintLayout layout;
    if (clientWidth <= 0 || clientHeight <= 0)
        return layout;
    MapPrintLayout &map = layout.Map;
    const int whole = (pageWidth - 2 * 200) / clientWidth;
    // A client area wider than the page would print nothing at a whole scale.
    map.Scale = whole >= 1 ? double(whole) : double(pageWidth - 2 * 200) / clientWidth;
    map.Left = 200;
    map.Top = 400;
    map.Right = pageWidth - 200;
    map.Bottom = 400 + int(clientHeight * map.Scale);
    const int cell = pageWidth / 24;
    const int half = cell / 2;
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
    TreePanel = new QWidget(this);
    TreePanel->setObjectName(values.Prefix + QStringLiteral("TreePanel"));
    connect(PaintBox, &MapPaintBox::pressed, this,
            [this](QPoint point, Qt::MouseButton button) { PaintBoxMouseDown(point, button); });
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
    SetFilm(nullptr);
    m_controller.reset();
}

template <typename C> void TCountryMapWindow<C>::BuildMenu()
{
    using W = TRadarFilmWindow;
    const auto own = [this](const char *name, void (TCountryMapWindow::*handler)()) {
        QAction *action = PopupMenu->addAction(QString());
        action->setObjectName(m_prefix + QLatin1String(name));
        if (handler)
            connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return action;
    };
    const auto submenu = [this](const char *name, QMenu *&menu) {
        menu = PopupMenu->addMenu(QString());
        menu->setObjectName(m_prefix + QLatin1String(name) + QStringLiteral("Menu"));
        QAction *action = menu->menuAction();
        action->setObjectName(m_prefix + QLatin1String(name));
        return action;
    };
    Tijdinstellingen = own("Tijdinstellingen", &TCountryMapWindow::TijdinstellingenClick);
    ZoekPlaats = own("ZoekPlaats", &TCountryMapWindow::ZoekPlaatsClick);
    IntensiteitInformatie =
        own("IntensiteitInformatie", &TCountryMapWindow::IntensiteitInformatieClick);
    Overlays = submenu("Overlays", OverlaysMenu);
    const auto overlay = [this](const char *name) {
        QAction *action = OverlaysMenu->addAction(QString());
        action->setObjectName(m_prefix + QLatin1String(name));
        action->setCheckable(true);
        // The handler inverts the check mark itself.
        connect(action, &QAction::triggered, this, [this, action] {
            action->setChecked(!action->isChecked());
            ShowOverlay(action);
        });
        return action;
    };
    ShowGrid10km = overlay("ShowGrid10km");
    ShowGrid25km = overlay("ShowGrid25km");
    ShowWeersymbolen = overlay("ShowWeersymbolen");
    ShowWegen = overlay("ShowWegen");
    ShowSpoor = overlay("ShowSpoor");
    N6 = Separator("N6");
    ReloadImages = MenuItem("ReloadImages", &W::ReloadDataClick);
    N5 = Separator("N5");
    Afdrukken = MenuItem("Afdrukken", &W::AfdrukkenClick);
    N3 = Separator("N3");
    Inzoomen = own("Inzoomen", &TCountryMapWindow::InzoomenClick);
    Uitzoomen = own("Uitzoomen", &TCountryMapWindow::UitzoomenClick);
    Herstellen = own("Herstellen", &TCountryMapWindow::HerstellenClick);
    ZoomFactor = submenu("ZoomFactor", ZoomFactorMenu);
    for (int i = 0; i < 5; ++i) {
        QAction *factor = ZoomFactorMenu->addAction(QString());
        factor->setObjectName(QStringLiteral("PresentatieZoomfact%1").arg(i + 2));
        factor->setCheckable(true);
        connect(factor, &QAction::triggered, this, [this, factor] { ChangeZoomFactor(factor); });
        Zoomfact[i] = factor;
    }
    N1 = Separator("N1");
    NotStretched = own("NotStretched", nullptr);
    NotStretched->setCheckable(true);
    connect(NotStretched, &QAction::triggered, this, [this] {
        // The menu toggled the mark already; the handler inverts it itself.
        NotStretched->setChecked(!NotStretched->isChecked());
        NotStretchedClick();
    });
    N2 = Separator("N2");
    Afspelenfilm = MenuItem("Afspelenfilm", &W::SpeelfilmClick);
    Stoppenfilm = MenuItem("Stoppenfilm", &W::StopfilmClick);
    Nieuwstebeeld = own("Nieuwstebeeld", nullptr);
    Volgendebeeld = own("Volgendebeeld", nullptr);
    Vorigebeeld = own("Vorigebeeld", nullptr);
    Oudstebeeld = own("Oudstebeeld", nullptr);
    connect(Nieuwstebeeld, &QAction::triggered, this, [this] { NieuwstebeeldClick(); });
    connect(Volgendebeeld, &QAction::triggered, this, [this] { VolgendbeeldClick(); });
    connect(Vorigebeeld, &QAction::triggered, this, [this] { VorigbeeldClick(); });
    connect(Oudstebeeld, &QAction::triggered, this, [this] { OudstebeeldClick(); });
}

template <typename C> void TCountryMapWindow<C>::SetMenuCaptions()
{
    Tijdinstellingen->setText(QStringLiteral("&Periode"));
    ZoekPlaats->setText(QStringLiteral("Zoek &plaats"));
    IntensiteitInformatie->setText(QStringLiteral("In&tensiteit legenda"));
    Overlays->setText(QStringLiteral("&Overlays"));
    ShowGrid10km->setText(QStringLiteral("10 km grid"));
    ShowGrid25km->setText(QStringLiteral("25 km grid"));
    ShowWeersymbolen->setText(QStringLiteral("Waarnemingen"));
    ShowWegen->setText(QStringLiteral("Wegen"));
    ShowSpoor->setText(QStringLiteral("Spoor"));
    ReloadImages->setText(QStringLiteral("Vernieu&wen"));
    Afdrukken->setText(QStringLiteral("Af&drukken"));
    Inzoomen->setText(QStringLiteral("&Inzoomen"));
    Uitzoomen->setText(QStringLiteral("&Uitzoomen"));
    Herstellen->setText(QStringLiteral("Vo&lledig uitzoomen"));
    ZoomFactor->setText(QStringLiteral("&ZoomFactor"));
    const char *const factors[5] = {"  1.2 x", "  1.6 x", "  2.0 x", "  2.4 x", "  3.0 x"};
    for (int i = 0; i < 5; ++i)
        Zoomfact[i]->setText(QLatin1String(factors[i]));
    NotStretched->setText(QStringLiteral("Verhoudingen &behouden"));
    Afspelenfilm->setText(QStringLiteral("&Afspelen film"));
    Stoppenfilm->setText(QStringLiteral("&Stoppen film"));
    Nieuwstebeeld->setText(QStringLiteral("&Nieuwste beeld"));
    Volgendebeeld->setText(QStringLiteral("&Volgende beeld"));
    Vorigebeeld->setText(QStringLiteral("V&orige beeld"));
    Oudstebeeld->setText(QStringLiteral("Ou&dste beeld"));
}

template <typename C> void TCountryMapWindow<C>::FormCreate()
{
    Closing = false;
    InCloseQuery = false;
    ClosePending = false;
    Drawing = false;
    AutoUpdate = false;
    MinuteCount = 1;
    FirstCheckMinute = 1;
    CheckInterval = 1;
    Timer->stop();
    ChangeZoomFactor(Zoomfact[0]);
    NotStretched->setChecked(true);
    setWindowState(Qt::WindowNoState);
    PaintBox->SetSize(m_values.PaintBoxSize);

    m_controller = std::make_unique<C>(m_module, m_presentationType, Element, m_services.Context);
    m_controller->PaintBox = PaintBox;
    m_controller->MemBitMap = m_services.MemBitMap;
    m_controller->MapMaster = m_services.MapMaster;
    SetFilm(std::make_unique<RadarFilmOps<C>>(*m_controller));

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

// ---- the frame's contract

template <typename C> void TCountryMapWindow<C>::ControlFilm(FilmCommand command)
{
    switch (command) {
    case FilmCommand::Inzoomen:
        InzoomenClick();
        break;
    case FilmCommand::Uitzoomen:
        UitzoomenClick();
        break;
    case FilmCommand::Herstellen:
        HerstellenClick();
        break;
    case FilmCommand::NotStretched:
        NotStretchedClick();
        break;
    default:
        TRadarFilmWindow::ControlFilm(command);
        break;
    }
}

template <typename C> void TCountryMapWindow<C>::UpdateCaption(int mode)
{
    switch (mode) {
    case 0:
        ElementSuffix.clear();
        break;
    case 1:
        BaseTitle = TitleText;
        TitleText = BaseTitle + ElementSuffix;
        break;
    case 2:
        TitleText = BaseTitle + ElementSuffix + QStringLiteral(" (") +
                    QString::number(WindowNumber()) + QStringLiteral(") ");
        break;
    default:
        return;
    }
    RefreshCaption();
}

template <typename C> QString TCountryMapWindow<C>::SuffixOf(double time, bool forecast) const
{
    const QString text = FormatDateTime(QStringLiteral("hh:nn dddd d mmm yyyy"), time);
    return QStringLiteral(" (") + text +
           (forecast ? QStringLiteral(" verwacht) ") : QStringLiteral(") "));
}

// ---- activation and loading

template <typename C> void TCountryMapWindow<C>::FormActivate()
{
    TMainFrame &frame = Frame();
    frame.EnableFilmCommands(false);
    frame.EnableZoomCommands(true);
    frame.EnableNotStretched(true);
    frame.EnablePrintCommands(true);
    frame.CheckNotStretched(NotStretched->isChecked());
    if (!FirstActivated && m_controller) {
        FirstActivated = true;
        LoadAndStart();
    }
    if (!Closing)
        UpdateFilmMenu();
}

template <typename C> void TCountryMapWindow<C>::LoadAndStart()
{
    Loading = true;
    if (m_controller) {
        FrameSuffix = QStringLiteral(" ");
        RefreshCaption();
        m_controller->LoadList();
        Loading = false;
        if (AutoStartFilm && !Closing)
            SpeelfilmClick();
        else
            NieuwstebeeldClick();
    }
    Loading = false;
}

// ---- settings

template <typename C> void TCountryMapWindow<C>::ApplyMapSettings(int)
{
    if (!m_controller || m_controller->Busy || Loading)
        return;
    TInit *settings = m_services.Context.Settings;
    const MapSettings *record = settings ? settings->GetMapSettings(TInit::Current) : nullptr;
    if (!record)
        return;
    const MapSettings::Block &block = record->Blocks[std::size_t(m_values.Block)];
    QPalette colours = palette();
    const std::uint32_t land = block.Colours[MapSettings::Land];
    colours.setColor(QPalette::Window,
                     QColor(land & 0xFF, (land >> 8) & 0xFF, (land >> 16) & 0xFF));
    setPalette(colours);
    ShowWegen->setChecked(block.DrawRoads);
    ShowSpoor->setChecked(block.DrawRailways);
    ShowWeersymbolen->setChecked(block.DrawObsLayer);
    ShowGrid10km->setChecked(block.DrawGrid10km);
    ShowGrid25km->setChecked(block.DrawGrid25km);
    Timer->setInterval(TSysInfo::FilmInterval(block.FilmSpeed));
    BaseFilmInterval = Timer->interval();
    m_controller->ApplyMapSettings();
    if (m_services.Context.Places)
        GotoPlace(block.PlaceIndex);
}

template <typename C> void TCountryMapWindow<C>::GotoPlace(int index)
{
    PlaceIndex = index;
    int x = 0, y = 0;
    if (m_controller && m_controller->LocatePlace(index, x, y)) {
        m_controller->CentreX = float(x);
        m_controller->CentreY = float(y);
        ScrollToCentre(x, y);
    }
    DrawCurrentFrame();
}

// ---- zoom, stretch and scrolling

template <typename C> void TCountryMapWindow<C>::ChangeZoomFactor(QAction *sender)
{
    for (int i = 0; i < 5; ++i) {
        Zoomfact[i]->setChecked(Zoomfact[i] == sender);
        if (Zoomfact[i] == sender)
            ZoomStep = kZoomSteps[i];
    }
}

template <typename C> void TCountryMapWindow<C>::InzoomenClick()
{
    if (Closing || !m_controller)
        return;
    m_controller->ZoomIn(ZoomStep);
    ScrollToCentre(int(m_controller->CentreX), int(m_controller->CentreY));
    RedrawLater();
}

template <typename C> void TCountryMapWindow<C>::UitzoomenClick()
{
    if (Closing || !m_controller)
        return;
    m_controller->ZoomOut(ZoomStep);
    ScrollToCentre(int(m_controller->CentreX), int(m_controller->CentreY));
    RedrawLater();
}

template <typename C> void TCountryMapWindow<C>::HerstellenClick()
{
    if (Closing || !m_controller)
        return;
    RestoreNormal();
    m_controller->ResetZoom(PlaceIndex);
    FitWindowToMap();
    ScrollToCentre(int(m_controller->CentreX), int(m_controller->CentreY));
    RedrawLater();
}

template <typename C> void TCountryMapWindow<C>::FitWindowToMap()
{
    if (Closing || !m_controller)
        return;
    m_controller->SetStretched(true);
    m_controller->SetStretched(false);
    SetClientSize(QSize(PaintBox->width() + TreePanel->width(), PaintBox->height()));
}

template <typename C> void TCountryMapWindow<C>::NotStretchedClick()
{
    if (Closing || !m_controller)
        return;
    const bool keep = !NotStretched->isChecked();
    NotStretched->setChecked(keep);
    EnableZoomMenu(keep);
    Frame().CheckNotStretched(keep);
    if (!keep) {
        m_controller->SetStretched(true);
    } else {
        m_controller->SetStretched(false);
        RestoreNormal();
        ScrollToCentre(int(m_controller->CentreX), int(m_controller->CentreY));
    }
    RedrawLater();
}

template <typename C> void TCountryMapWindow<C>::EnableZoomMenu(bool enable)
{
    for (QAction *entry : {Inzoomen, Uitzoomen, Herstellen, ZoomFactor})
        entry->setEnabled(enable);
    Frame().EnableZoomCommands(enable);
}

template <typename C> void TCountryMapWindow<C>::FormResize()
{
    if (!m_controller || Closing)
        return;
    if (NotStretched->isChecked())
        ScrollToCentre(int(m_controller->CentreX), int(m_controller->CentreY));
    else
        m_controller->SetScale(PaintBox->width(), PaintBox->height());
    RedrawLater();
}

template <typename C> void TCountryMapWindow<C>::layoutChildren()
{
    TreePanel->setGeometry(0, 0, 0, height());
    ScrollBox->setGeometry(0, 0, width(), height());
}

template <typename C> void TCountryMapWindow<C>::resizeEvent(QResizeEvent *event)
{
    TRadarFilmWindow::resizeEvent(event);
    layoutChildren();
    if (PaintBox->FillsParent())
        PaintBox->resize(ScrollBox->viewport()->size());
    FormResize();
}

// ---- mouse and overlays

template <typename C>
void TCountryMapWindow<C>::PaintBoxMouseDown(QPoint point, Qt::MouseButton button)
{
    if (button != Qt::LeftButton || Closing || !m_controller)
        return;
    int x = point.x();
    int y = point.y();
    int index = -1;
    if (m_controller->FindPlaceAt(x, y, index))
        PlaceIndex = index;
    m_controller->CentreX = float(x);
    m_controller->CentreY = float(y);
    ScrollToCentre(x, y);
    DrawCurrentFrame();
}

template <typename C> void TCountryMapWindow<C>::ShowOverlay(QAction *sender)
{
    sender->setChecked(!sender->isChecked());
    if (sender == ShowGrid10km)
        ShowGrid25km->setChecked(false);
    else if (sender == ShowGrid25km)
        ShowGrid10km->setChecked(false);
    if (m_controller) {
        m_controller->ShowRoads = ShowWegen->isChecked();
        m_controller->ShowRails = ShowSpoor->isChecked();
        m_controller->ShowSymbols = ShowWeersymbolen->isChecked();
        m_controller->ShowGrid10km = ShowGrid10km->isChecked();
        m_controller->ShowGrid25km = ShowGrid25km->isChecked();
    }
    DrawCurrentFrame();
}

// ---- dialogs

template <typename C> void TCountryMapWindow<C>::ZoekPlaatsClick()
{
    if (!frmChooseCity || !m_services.Context.Places)
        return;
    bool ok = false;
    if (frmChooseCity->FillList(m_services.Context.Places, PlaceIndex, &ok)) {
        frmChooseCity->exec();
        if (ok)
            GotoPlace(frmChooseCity->ChosenIndex());
    }
}

template <typename C> void TCountryMapWindow<C>::IntensiteitInformatieClick()
{
    if (QWidget *legend = m_values.Legend ? m_values.Legend() : nullptr)
        legend->show();
}

template <typename C> void TCountryMapWindow<C>::TijdinstellingenClick()
{
    std::unique_ptr<TfrmPeriodeInstellingen> own;
    TfrmPeriodeInstellingen *dialog = frmPeriodeInstellingen;
    if (!dialog) {
        own = std::make_unique<TfrmPeriodeInstellingen>(this);
        dialog = own.get();
    }
    bool ok = false;
    if (dialog && m_controller && dialog->Prepare(true, &ok)) {
        dialog->endTime = m_controller->PeriodEnd;
        dialog->count = m_controller->ImageCount;
        dialog->mostRecent = m_controller->NewestMode;
        dialog->expectedPictures = m_controller->ExpectedImages;
        TInit *settings = m_services.Context.Settings;
        dialog->stepMinutes = settings ? std::uint16_t(settings->GetRadarInterval()) : 5;
        dialog->exec();
        // The shared dialog must not keep the address of this call's flag.
        dialog->Prepare(true, nullptr);
        if (ok && m_controller)
            m_controller->SetPeriod(dialog->mostRecent, dialog->endTime, dialog->count,
                                    dialog->expectedPictures);
    }
    DrawCurrentFrame();
}

// ---- printing

template <typename C>
MapPrintLayout TCountryMapWindow<C>::PrintLayout(int pageWidth, int, int clientWidth,
                                                 int clientHeight) const
{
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

template class TCountryMapWindow<TKaartDlController>;
template class TCountryMapWindow<TKaartGbController>;
