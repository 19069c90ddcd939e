/*
 * Runs a map film in a child window: playing, stepping, zooming, overlays, printing and closing.
 * Menu entries, frame commands, the timer and the mouse change the state of m_film, and
 * DrawCurrentFrame then draws it and puts the frame's time in the caption, either at once or
 * queued through RedrawLater. Drawing lets events run, so handlers can be entered in the middle of
 * other work; the flags Drawing, Loading, Closing and ClosePending decide whether a request is
 * done, postponed or dropped. A derived window must call BuildMenu before anything that sets
 * captions, check marks or settings. Closing releases the film, after which the handlers find no
 * film and do nothing with it.
 */
#include "maps/TRadarFilmWindow.h"

#include "core/FormatDateTime.h"
#include "core/Standard.h"
#include "core/TCity.h"
#include "core/TInit.h"
#include "core/TMemBitMap.h"
#include "core/widgets/TMainFrame.h"
#include "core/widgets/TfrmChooseCity.h"
#include "core/widgets/TfrmPeriodeInstellingen.h"
#include "platform/messages/PostedMessage.h"
#include "platform/report/PrintJob.h"
#include "platform/report/PrintTarget.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

// The index is shared with Zoomfact and with the captions in SetMenuCaptions, so the three lists
// must change together.
const float kZoomSteps[5] = {1.2f, 1.6f, 2.0f, 2.4f, 3.0f};

} // namespace

// ---- print layout

MapPrintLayout MapPrintLayoutOf(int pageWidth, int pageHeight, int clientWidth, int clientHeight)
{
    MapPrintLayout layout;
    if (clientWidth <= 0 || clientHeight <= 0)
        return layout;
    // The tighter direction decides. A page of 4800 by 4500 with a client area of 550 by 550 gives
    // min(4400 / 550, 3300 / 550) = min(8, 6) = 6.
    const int whole =
        std::min((pageWidth - 2 * 200) / clientWidth, (pageHeight - 3 * 400) / clientHeight);
    // A client area larger than the page would print nothing at a whole scale.
    layout.Scale = whole >= 1 ? double(whole)
                              : std::min(double(pageWidth - 2 * 200) / clientWidth,
                                         double(pageHeight - 3 * 400) / clientHeight);
    const int width = int(clientWidth * layout.Scale);
    const int height = int(clientHeight * layout.Scale);
    // Centres the map between the page edges. In the same example the map is 3300 wide, so it runs
    // from (1500 + 1) / 2 = 750 to 4050 and ends at 400 + 3300 = 3700.
    layout.Left = (pageWidth - width + 1) / 2;
    layout.Top = 400;
    layout.Right = layout.Left + width;
    layout.Bottom = 400 + height;
    const int cell = width / 12;
    const int half = cell / 2;
    // Sizes below the map follow the map and not the page. For the 3300 wide map half a cell is
    // 137, so the strip starts at 3837 and is 1650 wide and 411 high; the unit text stands 50 to
    // the right of it.
    layout.ColourScale = QRect(layout.Left, layout.Bottom + half, height / 2, 3 * half);
    layout.UnitText = QPoint(layout.Left + height / 2 + 50, layout.Bottom + 2 * half);
    layout.TextTop = layout.Bottom + 2 * half;
    return layout;
}

// ---- window

TRadarFilmWindow::TRadarFilmWindow(TMainFrame &frame, const QString &prefix, bool autoStartFilm,
                                   int kind, const QString &caption, TNimbarDbModule *module,
                                   const MapWindowServices &services, QWidget *parent)
    : TChildWindow(frame, parent), AutoStartFilm(autoStartFilm), m_prefix(prefix),
      m_presentationType(kind), m_module(module), m_services(services)
{
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(prefix + QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    PaintBox = new MapPaintBox(*ScrollBox, true);
    PaintBox->setObjectName(prefix + QStringLiteral("PaintBox"));
    PaintBox->resize(550, 550);
    ScrollBox->setWidget(PaintBox);
    // Queued, so that the redraw starts only after the code that emitted the signal has returned.
    connect(PaintBox, &MapPaintBox::exposedUncomposed, this, &TRadarFilmWindow::RedrawLater,
            Qt::QueuedConnection);
    // Scrolling shows a part that was not composed.
    for (QScrollBar *bar : {ScrollBox->horizontalScrollBar(), ScrollBox->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, &TRadarFilmWindow::RedrawLater);

    Timer = new QTimer(this);
    Timer->setObjectName(prefix + QStringLiteral("Timer"));
    // A starting value in milliseconds. The timer is not started here; SpeelfilmClick does that.
    Timer->setInterval(4000);
    connect(Timer, &QTimer::timeout, this, &TRadarFilmWindow::TimerTimer);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(prefix + QStringLiteral("PopupMenu"));

    setWindowTitle(caption);
    TitleText = caption;

    TreePanel = new QWidget(this);
    TreePanel->setObjectName(prefix + QStringLiteral("TreePanel"));
    connect(PaintBox, &MapPaintBox::pressed, this, &TRadarFilmWindow::PaintBoxMouseDown);
}

TRadarFilmWindow::~TRadarFilmWindow()
{
    // Set first, so that handlers which still get called return at once.
    Closing = true;
    Timer->stop();
}

// Creates an entry without text; SetMenuCaptions fills that in. A null handler leaves the entry
// unconnected, for callers that need to do something before the handler runs.
QAction *TRadarFilmWindow::MenuItem(const char *name, void (TRadarFilmWindow::*handler)())
{
    QAction *action = PopupMenu->addAction(QString());
    action->setObjectName(m_prefix + QLatin1String(name));
    if (handler)
        connect(action, &QAction::triggered, this, handler);
    return action;
}

QAction *TRadarFilmWindow::Separator(const char *name)
{
    QAction *action = PopupMenu->addSeparator();
    action->setObjectName(QLatin1String(name));
    return action;
}

// Hands back two objects: the submenu through the reference, to which entries are added, and its
// action as the result, which carries the caption and the enabled state.
QAction *TRadarFilmWindow::Submenu(const char *name, QMenu *&menu)
{
    menu = PopupMenu->addMenu(QString());
    menu->setObjectName(m_prefix + QLatin1String(name) + QStringLiteral("Menu"));
    QAction *action = menu->menuAction();
    action->setObjectName(m_prefix + QLatin1String(name));
    return action;
}

QAction *TRadarFilmWindow::OverlayItem(const char *name)
{
    QAction *action = OverlaysMenu->addAction(QString());
    action->setObjectName(m_prefix + QLatin1String(name));
    action->setCheckable(true);
    // The handler inverts the check mark itself.
    connect(action, &QAction::triggered, this, [this, action] {
        // Qt has already flipped the mark when the signal arrives. For an entry that was off it is
        // now on; this turns it off and ShowOverlay turns it on, so that ShowOverlay starts from
        // the state before the click.
        action->setChecked(!action->isChecked());
        ShowOverlay(action);
    });
    return action;
}

// The order of the calls is the order in the menu. Derived windows insert their entries at three
// points through AddOwnEntries; the one inside the overlays comes after the submenu has been made,
// because OverlayItem adds to it.
void TRadarFilmWindow::BuildMenu()
{
    using W = TRadarFilmWindow;
    Tijdinstellingen = MenuItem("Tijdinstellingen", &W::TijdinstellingenClick);
    AddOwnEntries(MenuPlace::AfterPeriod);
    ZoekPlaats = MenuItem("ZoekPlaats", &W::ZoekPlaatsClick);
    IntensiteitInformatie = MenuItem("IntensiteitInformatie", &W::IntensiteitInformatieClick);
    Overlays = Submenu("Overlays", OverlaysMenu);
    ShowGrid10km = OverlayItem("ShowGrid10km");
    ShowGrid25km = OverlayItem("ShowGrid25km");
    AddOwnEntries(MenuPlace::InOverlays);
    ShowWegen = OverlayItem("ShowWegen");
    ShowSpoor = OverlayItem("ShowSpoor");
    AddOwnEntries(MenuPlace::AfterOverlays);
    N6 = Separator("N6");
    ReloadImages = MenuItem("ReloadImages", &W::ReloadDataClick);
    N5 = Separator("N5");
    Afdrukken = MenuItem("Afdrukken", &W::AfdrukkenClick);
    N3 = Separator("N3");
    Inzoomen = MenuItem("Inzoomen", &W::InzoomenClick);
    Uitzoomen = MenuItem("Uitzoomen", &W::UitzoomenClick);
    Herstellen = MenuItem("Herstellen", &W::HerstellenClick);
    ZoomFactor = Submenu("ZoomFactor", ZoomFactorMenu);
    for (int i = 0; i < 5; ++i) {
        QAction *factor = ZoomFactorMenu->addAction(QString());
        // The names run from PresentatieZoomfact2 to PresentatieZoomfact6, without the window's
        // prefix.
        factor->setObjectName(QStringLiteral("PresentatieZoomfact%1").arg(i + 2));
        factor->setCheckable(true);
        connect(factor, &QAction::triggered, this, [this, factor] { ChangeZoomFactor(factor); });
        Zoomfact[i] = factor;
    }
    N1 = Separator("N1");
    // NotStretchedClick is also reached from ControlFilm, where no menu has toggled the mark. The
    // entry therefore gets its own connection, which first restores the mark so that both routes
    // start alike.
    NotStretched = MenuItem("NotStretched", nullptr);
    NotStretched->setCheckable(true);
    connect(NotStretched, &QAction::triggered, this, [this] {
        // The menu toggled the mark already; the handler inverts it itself.
        NotStretched->setChecked(!NotStretched->isChecked());
        NotStretchedClick();
    });
    N2 = Separator("N2");
    Afspelenfilm = MenuItem("Afspelenfilm", &W::SpeelfilmClick);
    Stoppenfilm = MenuItem("Stoppenfilm", &W::StopfilmClick);
    Nieuwstebeeld = MenuItem("Nieuwstebeeld", &W::NieuwstebeeldClick);
    Volgendebeeld = MenuItem("Volgendebeeld", &W::VolgendbeeldClick);
    Vorigebeeld = MenuItem("Vorigebeeld", &W::VorigbeeldClick);
    Oudstebeeld = MenuItem("Oudstebeeld", &W::OudstebeeldClick);
}

// Touches the actions without testing them, so it may run only after BuildMenu. An ampersand marks
// the letter that selects the entry by keyboard.
void TRadarFilmWindow::SetMenuCaptions()
{
    Tijdinstellingen->setText(QStringLiteral("&Periode"));
    ZoekPlaats->setText(QStringLiteral("Zoek &plaats"));
    IntensiteitInformatie->setText(QStringLiteral("In&tensiteit legenda"));
    Overlays->setText(QStringLiteral("&Overlays"));
    ShowGrid10km->setText(QStringLiteral("10 km grid"));
    ShowGrid25km->setText(QStringLiteral("25 km grid"));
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

// Brings the window to its starting state before a film is attached. It sets marks on menu
// entries, so the menu must exist; setChecked does not emit triggered, so no click handler runs
// from here.
void TRadarFilmWindow::ResetForCreate(const QSize &paintBoxSize)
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
    PaintBox->SetSize(paintBoxSize);
}

// Routes commands from outside the menu to the same handlers the menu uses, so both behave alike.
// Commands without a case are ignored.
void TRadarFilmWindow::ControlFilm(FilmCommand command)
{
    switch (command) {
    case FilmCommand::Speelfilm:
        SpeelfilmClick();
        break;
    case FilmCommand::Stopfilm:
        StopfilmClick();
        break;
    case FilmCommand::Volgendbeeld:
        VolgendbeeldClick();
        break;
    case FilmCommand::Vorigbeeld:
        VorigbeeldClick();
        break;
    case FilmCommand::Nieuwstebeeld:
        NieuwstebeeldClick();
        break;
    case FilmCommand::Oudstebeeld:
        OudstebeeldClick();
        break;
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
        break;
    }
}

bool TRadarFilmWindow::BusyDrawing() const
{
    return Drawing || Loading || (m_film && m_film->Busy());
}

void TRadarFilmWindow::SetCaption(const QString &caption)
{
    TitleText = caption;
    RefreshCaption();
}

// Builds the title in stages. Mode 0 clears the suffix, mode 1 takes the present title as the
// base, and mode 2 adds the window number: base "Radar" in window 3 becomes "Radar (3) ". Mode 2
// starts from the base again, so repeating it does not pile up numbers. Mode 1 after mode 2 would
// make the number part of the base. Other modes change nothing and answer false.
bool TRadarFilmWindow::SetTitleParts(int mode)
{
    switch (mode) {
    case 0:
        ElementSuffix.clear();
        return true;
    case 1:
        BaseTitle = TitleText;
        TitleText = BaseTitle + ElementSuffix;
        return true;
    case 2:
        TitleText = BaseTitle + ElementSuffix + QStringLiteral(" (") +
                    QString::number(WindowNumber()) + QStringLiteral(") ");
        return true;
    default:
        return false;
    }
}

void TRadarFilmWindow::UpdateCaption(int mode)
{
    if (SetTitleParts(mode))
        RefreshCaption();
}

QString TRadarFilmWindow::SuffixOf(double time, bool forecast) const
{
    const QString text = FormatDateTime(QStringLiteral("hh:nn dddd d mmm yyyy"), time);
    return QStringLiteral(" (") + text +
           (forecast ? QStringLiteral(" verwacht) ") : QStringLiteral(") "));
}

void TRadarFilmWindow::RefreshCaption()
{
    if (Closing)
        return;
    // Also while minimised: its bar shows the caption, and so the window number it was given.
    // A maximised sub-window's title reaches the frame's caption through the MDI area itself.
    setWindowTitle(TitleText + FrameSuffix);
}

// The viewport leaves out the scroll bars, so this is the part of the map that can be seen.
QSize TRadarFilmWindow::ClientSize() const
{
    return ScrollBox->viewport()->size();
}

void TRadarFilmWindow::ScrollToCentre(int x, int y)
{
    centreOn(x, y);
    // A scroll bar that appears with the new size narrows the client area afterwards.
    QMetaObject::invokeMethod(
        this, [this, x, y] { centreOn(x, y); }, Qt::QueuedConnection);
}

void TRadarFilmWindow::centreOn(int x, int y)
{
    const QSize client = ClientSize();
    const QSize box = PaintBox->Size();
    // A direction in which the whole box fits has nothing to scroll. Otherwise x lands in the
    // middle: x 400 in a client width of 301 gives 400 - 151 = 249. The scroll bar itself limits
    // values beyond its range, so points near an edge need no check.
    if (client.width() < box.width())
        ScrollBox->horizontalScrollBar()->setValue(x - (client.width() + 1) / 2);
    if (client.height() < box.height())
        ScrollBox->verticalScrollBar()->setValue(y - (client.height() + 1) / 2);
}

// ---- drawing

void TRadarFilmWindow::DrawCurrentFrame()
{
    if (Closing || !m_film || m_film->CloseRequested())
        return;
    // A list half loaded is not drawn; the load's caller draws when it is done.
    if (m_film->Busy())
        return;
    // A redraw asked for while the events run inside a drawing follows that drawing.
    if (Drawing) {
        // One flag is enough: however many requests arrive during a drawing, a single redraw
        // follows.
        m_redrawWanted = true;
        return;
    }
    Drawing = true;
    double time = 0;
    bool forecast = false;
    const QSize client = ClientSize();
    const int r = m_film->Draw(client.width(), client.height(), time, forecast);
    // Only a positive result stands for a drawn frame. Otherwise the time is dropped from the
    // caption and ShownFrameTime keeps its previous value.
    if (r > 0) {
        FrameSuffix = SuffixOf(time, forecast);
        ShownFrameTime = time;
    } else {
        FrameSuffix = QStringLiteral(" ");
    }
    if (!Closing)
        RefreshCaption();
    // Drawing is still set here, so a timer tick is skipped, a redraw is only noted and a close
    // request becomes pending while these events run.
    QCoreApplication::processEvents();
    // FormCloseQuery refused a close during this drawing and left the mark; the close is now asked
    // for again.
    if (ClosePending) {
        ClosePending = false;
        PostClose();
    }
    Drawing = false;
    if (m_redrawWanted) {
        m_redrawWanted = false;
        RedrawLater();
    }
}

void TRadarFilmWindow::RedrawLater()
{
    if (Drawing) {
        m_redrawWanted = true;
        return;
    }
    // Runs from the event loop, when the film may already be gone; DrawCurrentFrame makes its
    // checks at that moment.
    QMetaObject::invokeMethod(
        this, [this] { DrawCurrentFrame(); }, Qt::QueuedConnection);
}

// ---- film

void TRadarFilmWindow::TimerTimer()
{
    // A tick that falls in a drawing is dropped and not made up for, so a slow drawing slows the
    // film down instead of letting frames queue.
    if (Drawing || Closing || !m_film)
        return;
    m_film->StepNewer();
    // The newest frame stays three intervals.
    Timer->setInterval(m_film->FrameIndex() == 0 ? 3 * BaseFilmInterval : BaseFilmInterval);
    DrawCurrentFrame();
}

void TRadarFilmWindow::SpeelfilmClick()
{
    if (Closing)
        return;
    Timer->start();
    UpdateFilmMenu();
}

void TRadarFilmWindow::StopfilmClick()
{
    Timer->stop();
    UpdateFilmMenu();
}

// Stepping by hand stops the film first, or the next tick would move on from the chosen frame. The
// three handlers below follow the same pattern: stop, move, draw, and bring the menu up to date.
void TRadarFilmWindow::VolgendbeeldClick()
{
    Timer->stop();
    if (m_film)
        m_film->StepNewer();
    DrawCurrentFrame();
    UpdateFilmMenu();
}

void TRadarFilmWindow::VorigbeeldClick()
{
    Timer->stop();
    if (m_film)
        m_film->StepOlder();
    DrawCurrentFrame();
    UpdateFilmMenu();
}

void TRadarFilmWindow::NieuwstebeeldClick()
{
    Timer->stop();
    if (m_film)
        m_film->ShowNewest();
    DrawCurrentFrame();
    UpdateFilmMenu();
}

void TRadarFilmWindow::OudstebeeldClick()
{
    Timer->stop();
    if (m_film)
        m_film->ShowOldest();
    DrawCurrentFrame();
    UpdateFilmMenu();
}

// The running timer is the only record of whether the film plays. Menu and frame are both set from
// it, so this has to follow a start or stop made by a command.
void TRadarFilmWindow::UpdateFilmMenu()
{
    if (Closing)
        return;
    const bool playing = Timer->isActive();
    if (Afspelenfilm)
        Afspelenfilm->setEnabled(!playing);
    if (Stoppenfilm)
        Stoppenfilm->setEnabled(playing);
    for (QAction *step : {Nieuwstebeeld, Volgendebeeld, Vorigebeeld, Oudstebeeld}) {
        if (step)
            step->setEnabled(!playing);
    }
    Frame().SetFilmPlaying(playing);
}

void TRadarFilmWindow::ReloadDataClick()
{
    // While this is set, FormCloseQuery refuses to close and ApplySettingsBlock refuses new
    // settings, so neither comes in between during the reload.
    Loading = true;
    if (m_film) {
        const bool running = Timer->isActive();
        Timer->stop();
        m_film->Reload();
        // The film resumes only if it was playing before, and not if the window began to close
        // during the reload.
        if (running && !Closing)
            Timer->start();
    }
    Loading = false;
}

void TRadarFilmWindow::MinuteTick()
{
    Loading = true;
    if (AutoUpdate) {
        ++MinuteCount;
        // Counts calls and looks for images when both conditions hold. With a first check at 3 and
        // an interval of 2, counting from 0, the calls 4, 6 and 8 check; a find sets the count
        // back to 0. The interval must not be 0, because it is a divisor. The check stands last,
        // so it runs only when it is due.
        if (m_film && MinuteCount >= FirstCheckMinute && MinuteCount % CheckInterval == 0 &&
            m_film->CheckNewImages())
            MinuteCount = 0;
    }
    Loading = false;
}

// ---- activation, loading and settings

void TRadarFilmWindow::FormActivate()
{
    TMainFrame &frame = Frame();
    frame.EnableFilmCommands(false);
    frame.EnableZoomCommands(true);
    frame.EnableNotStretched(true);
    frame.EnablePrintCommands(true);
    frame.CheckNotStretched(NotStretched->isChecked());
    // The mark is set only when there is a film, so an activation that comes too early does not
    // use up the first one.
    if (!FirstActivated && m_film) {
        FirstActivated = true;
        FirstActivation();
    }
    if (!Closing)
        UpdateFilmMenu();
}

void TRadarFilmWindow::LoadAndStart()
{
    Loading = true;
    if (m_film) {
        FrameSuffix = QStringLiteral(" ");
        RefreshCaption();
        m_film->LoadList();
        // Cleared before the first frame is drawn: a close during that drawing then becomes
        // pending in FormCloseQuery, where under Loading it would simply be refused.
        Loading = false;
        if (AutoStartFilm && !Closing)
            SpeelfilmClick();
        else
            NieuwstebeeldClick();
    }
    Loading = false;
}

// Answers whether the settings were applied; it does nothing without a film or a settings record,
// or while a load is going on. The marks and the derived window's own settings are set before the
// film takes over its settings, and the move to the chosen place comes last because it also draws.
// Without a place list nothing is drawn here.
bool TRadarFilmWindow::ApplySettingsBlock(MapSettings::Map map, int reload)
{
    if (!m_film || m_film->Busy() || Loading)
        return false;
    TInit *settings = m_services.Context.Settings;
    const MapSettings *record = settings ? settings->GetMapSettings(TInit::Current) : nullptr;
    if (!record)
        return false;
    const MapSettings::Block &block = record->Blocks[std::size_t(map)];
    QPalette colours = palette();
    const std::uint32_t land = block.Colours[MapSettings::Land];
    // The stored colour has red in its low byte: 0x0000C0FF gives red 255, green 192, blue 0.
    colours.setColor(QPalette::Window,
                     QColor(land & 0xFF, (land >> 8) & 0xFF, (land >> 16) & 0xFF));
    setPalette(colours);
    ShowWegen->setChecked(block.DrawRoads);
    ShowSpoor->setChecked(block.DrawRailways);
    ShowGrid10km->setChecked(block.DrawGrid10km);
    ShowGrid25km->setChecked(block.DrawGrid25km);
    ApplyOwnSettings(*record, block, reload);
    m_film->ApplyMapSettings();
    if (m_services.Context.Places)
        GotoPlace(block.PlaceIndex);
    return true;
}

void TRadarFilmWindow::GotoPlace(int index)
{
    // Kept even if the film cannot locate the place, in which case the centre stays where it was.
    // HerstellenClick later resets the zoom with this index.
    PlaceIndex = index;
    int x = 0, y = 0;
    if (m_film && m_film->LocatePlace(index, x, y)) {
        m_film->SetCentre(x, y);
        ScrollToCentre(x, y);
    }
    DrawCurrentFrame();
}

// ---- zoom, stretch and scrolling

void TRadarFilmWindow::scrollToFilmCentre()
{
    // The callers have checked that there is a film.
    const QPoint centre = m_film->Centre();
    ScrollToCentre(centre.x(), centre.y());
}

// Makes the five entries behave as a choice of one. The mark is set again on the sender because
// clicking a ticked entry clears it. Only the step changes; the map keeps its size until the next
// zoom command. The third entry, for example, sets the step to 2.0.
void TRadarFilmWindow::ChangeZoomFactor(QAction *sender)
{
    for (int i = 0; i < 5; ++i) {
        Zoomfact[i]->setChecked(Zoomfact[i] == sender);
        if (Zoomfact[i] == sender)
            ZoomStep = kZoomSteps[i];
    }
}

void TRadarFilmWindow::InzoomenClick()
{
    if (Closing || !m_film)
        return;
    m_film->ZoomIn(ZoomStep);
    // Comes after the zoom, so that it uses the centre the film has at the new size.
    scrollToFilmCentre();
    RedrawLater();
}

void TRadarFilmWindow::UitzoomenClick()
{
    if (Closing || !m_film)
        return;
    m_film->ZoomOut(ZoomStep);
    scrollToFilmCentre();
    RedrawLater();
}

void TRadarFilmWindow::HerstellenClick()
{
    if (Closing || !m_film)
        return;
    RestoreNormal();
    m_film->ResetZoom(PlaceIndex);
    FitWindowToMap();
    scrollToFilmCentre();
    RedrawLater();
}

void TRadarFilmWindow::FitWindowToMap()
{
    if (Closing || !m_film)
        return;
    m_film->SetStretched(true);
    m_film->SetStretched(false);
    // The paint box is measured only after the film has been set back to unstretched, and the tree
    // panel's width is added because it stands beside the map.
    SetClientSize(QSize(PaintBox->width() + TreePanel->width(), PaintBox->height()));
}

void TRadarFilmWindow::NotStretchedClick()
{
    if (Closing || !m_film)
        return;
    // The new state is the opposite of the present mark; unticked becomes true, which means the
    // proportions are kept. Zooming is available only in that state, so the menu and the frame are
    // switched along with it.
    const bool keep = !NotStretched->isChecked();
    NotStretched->setChecked(keep);
    EnableZoomMenu(keep);
    Frame().CheckNotStretched(keep);
    if (!keep) {
        m_film->SetStretched(true);
    } else {
        m_film->SetStretched(false);
        RestoreNormal();
        scrollToFilmCentre();
    }
    RedrawLater();
}

void TRadarFilmWindow::EnableZoomMenu(bool enable)
{
    for (QAction *entry : {Inzoomen, Uitzoomen, Herstellen, ZoomFactor})
        entry->setEnabled(enable);
    Frame().EnableZoomCommands(enable);
}

void TRadarFilmWindow::FormResize()
{
    if (!m_film || Closing)
        return;
    // With the proportions kept the map keeps its size and only the visible part moves. When
    // stretched, the scale follows the paint box.
    if (NotStretched->isChecked())
        scrollToFilmCentre();
    else
        m_film->SetScale(PaintBox->width(), PaintBox->height());
    RedrawLater();
}

void TRadarFilmWindow::resizeEvent(QResizeEvent *event)
{
    TChildWindow::resizeEvent(event);
    // The order matters: the children are laid out first, which gives the viewport its new size,
    // the paint box then takes that size, and FormResize passes it to the film.
    layoutChildren();
    if (PaintBox->FillsParent())
        PaintBox->resize(ScrollBox->viewport()->size());
    FormResize();
}

// ---- mouse and overlays

void TRadarFilmWindow::PaintBoxMouseDown(QPoint point, Qt::MouseButton button)
{
    if (button != Qt::LeftButton || Closing || !m_film)
        return;
    int x = point.x();
    int y = point.y();
    int index = -1;
    // A click that finds no place still moves the centre, but leaves the chosen place as it was.
    if (m_film->FindPlaceAt(x, y, index))
        PlaceIndex = index;
    m_film->SetCentre(x, y);
    ScrollToCentre(x, y);
    DrawCurrentFrame();
}

void TRadarFilmWindow::ShowOverlay(QAction *sender)
{
    sender->setChecked(!sender->isChecked());
    // The two grids exclude each other: switching to one clears the other. Switching a grid off
    // leaves both off.
    if (sender == ShowGrid10km)
        ShowGrid25km->setChecked(false);
    else if (sender == ShowGrid25km)
        ShowGrid10km->setChecked(false);
    if (m_film) {
        m_film->SetOverlays(ShowWegen->isChecked(), ShowSpoor->isChecked(),
                            ShowGrid10km->isChecked(), ShowGrid25km->isChecked());
        // The derived window passes on its extra overlays here, before the redraw that shows them.
        ShowOwnOverlays();
    }
    DrawCurrentFrame();
}

// ---- dialogs

void TRadarFilmWindow::ZoekPlaatsClick()
{
    if (!frmChooseCity || !m_services.Context.Places)
        return;
    bool ok = false;
    // The dialog is given the address of ok before it is shown, so the variable has to live until
    // exec() returns. The chosen index is used only when it has become true.
    if (frmChooseCity->FillList(m_services.Context.Places, PlaceIndex, &ok)) {
        frmChooseCity->exec();
        if (ok)
            GotoPlace(frmChooseCity->ChosenIndex());
    }
}

void TRadarFilmWindow::IntensiteitInformatieClick()
{
    // A window without a legend answers null, and the command then does nothing.
    if (QWidget *legend = Legend())
        legend->show();
}

void TRadarFilmWindow::TijdinstellingenClick()
{
    if (m_film) {
        FilmPeriod period = m_film->Period();
        TInit *settings = m_services.Context.Settings;
        const auto step = settings ? std::uint16_t(settings->GetRadarInterval()) : std::uint16_t(5);
        // The film is tested again because events run while the dialog is open and the window may
        // have closed in the meantime. Without settings the step falls back to 5.
        if (TfrmPeriodeInstellingen::Ask(this, true, step, period) && m_film)
            m_film->SetPeriod(period);
    }
    DrawCurrentFrame();
}

// ---- printing

void TRadarFilmWindow::AfdrukkenClick()
{
    if (Closing || !m_film || !m_services.MemBitMap)
        return;
    PrintJob job(PrintTarget::application(), windowTitle());
    const std::optional<PrintOptions> options = job.askOptions(this, 1, 1);
    if (!options)
        return;
    SetBusyCursor(true);
    // The bitmap is as large as the shared one, but only the client area's part of it is copied to
    // the page.
    QImage bitmap(m_services.MemBitMap->Bitmap().size(), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    const QSize client = ClientSize();
    double time = 0;
    QString text;
    const auto drawFrame = [&] {
        m_film->DrawToBitmap(&bitmap, client.width(), client.height(), time);
        // Without a frame the time stays at day 0, which is no time to print.
        text =
            time != 0 ? FormatDateTime(QStringLiteral("hh:nn dddd d mmm yyyy"), time) : QString();
    };
    const bool titled = PrintTitledByTime();
    // The job's title has to be known before it begins, so a window titled by time draws its frame
    // first. The others draw only once the job has really begun.
    if (titled) {
        drawFrame();
        if (!text.isEmpty())
            job.setTitle(text);
    }
    if (job.begin()) {
        if (!titled)
            drawFrame();
        QPainter &painter = job.painter();
        const MapPrintLayout layout =
            PrintLayout(job.pageWidth(), job.pageHeight(), client.width(), client.height());
        for (int copy = 0; copy < options->copies; ++copy) {
            // Beginning the job already provides the first page, so a new one is needed only
            // between copies. The bitmap is drawn once and used for all of them.
            if (copy > 0)
                job.newPage();
            painter.setFont(font());
            painter.drawImage(QRect(layout.Left, layout.Top, layout.Right - layout.Left,
                                    layout.Bottom - layout.Top),
                              bitmap, QRect(0, 0, client.width(), client.height()));
            PrintScale(painter, layout);
            // PrintScale may leave another font or pen behind, so both are set again for the time.
            painter.setFont(font());
            painter.setPen(Qt::black);
            const QFontMetrics metrics(painter.font(), &job.printer());
            // Right-aligned with the map: a right edge of 4050 and a text 900 wide start at 3150.
            // The ascent turns the top of the line into the baseline that drawText expects.
            painter.drawText(layout.Right - metrics.horizontalAdvance(text),
                             layout.TextTop + metrics.ascent(), text);
        }
        job.end();
    }
    SetBusyCursor(false);
}

// ---- messages, activation and closing

bool TRadarFilmWindow::event(QEvent *event)
{
    // The type is tested first, because the cast is valid only for a posted message. The message
    // counts as handled even when the window is closing.
    if (event->type() == PostedMessage::eventType() &&
        static_cast<PostedMessage *>(event)->msg() == WM_FIRST_LOAD) {
        if (!Closing)
            FirstLoadMessage();
        return true;
    }
    return TChildWindow::event(event);
}

void TRadarFilmWindow::showEvent(QShowEvent *event)
{
    TChildWindow::showEvent(event);
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    // A window can be shown many times; the property on the sub-window makes sure the signal is
    // connected once for it.
    if (!sub || sub->property("mapPlaced").toBool())
        return;
    sub->setProperty("mapPlaced", true);
    connect(sub, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates, Qt::WindowStates) { RefreshCaption(); });
}

void TRadarFilmWindow::contextMenuEvent(QContextMenuEvent *event)
{
    if (!Closing)
        PopupMenu->popup(event->globalPos());
}

bool TRadarFilmWindow::FormCloseQuery()
{
    bool canClose = true;
    if (Closing || InCloseQuery || !m_film) {
        canClose = false;
    } else {
        InCloseQuery = true;
        // With the request set, DrawCurrentFrame starts no new drawing. It stays set when the
        // close may go ahead and is taken back when it is refused.
        m_film->SetCloseRequested(true);
        if (m_film->Busy())
            m_film->SetAbortDrawing(true);
        if (Loading || m_film->Busy()) {
            canClose = false;
            m_film->SetCloseRequested(false);
        } else if (Drawing) {
            canClose = false;
            // A close refused for a drawing comes back by itself, through DrawCurrentFrame. One
            // refused for a load does not.
            ClosePending = true;
            m_film->SetCloseRequested(false);
        }
        InCloseQuery = false;
    }
    QCoreApplication::processEvents();
    return canClose;
}

bool TRadarFilmWindow::FormClose()
{
    if (Closing)
        return false;
    Closing = true;
    // FormCloseQuery let events run after its own check, so the film can have become busy since;
    // the window then goes back to being open.
    if (m_film && m_film->Busy()) {
        Closing = false;
        m_film->SetCloseRequested(false);
        return false;
    }
    Timer->stop();
    Frame().DisableViewCommands();
    // The film goes first and the controller after it, with the timer already stopped so that no
    // tick comes in between.
    m_film.reset();
    FreeController();
    return true;
}

void TRadarFilmWindow::closeEvent(QCloseEvent *event)
{
    // FormClose releases the film, so it must run only when the query has agreed; the short
    // circuit sees to that.
    if (FormCloseQuery() && FormClose())
        event->accept();
    else
        event->ignore();
}
