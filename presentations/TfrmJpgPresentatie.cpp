/*
 * Shows a series of pictures in a child window, as a still or as a film, with zooming, printing
 * and a popup menu. The TJpgController holds the list, the current index, the scale and the
 * centre, and composes the picture; the window adds the timer, the menu, the caption and the state
 * flags. A step command stops the timer, moves the controller, calls DrawPicture and then brings
 * the menu up to date with UpdateFilmItems. FormCreate makes the controller, and the first
 * FormActivate loads the list. DrawPicture lets waiting events run, so m_drawing, m_busy and
 * m_closing keep ticks, redraws and closing from cutting into work in progress.
 */
#include "presentations/TfrmJpgPresentatie.h"

#include "core/Standard.h"
#include "core/TInit.h"
#include "core/TJpgController.h"
#include "core/TSysInfo.h"
#include "core/widgets/TMainFrame.h"
#include "core/widgets/TfrmPeriodeInstellingen.h"
#include "platform/report/PrintJob.h"
#include "platform/report/PrintTarget.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

// Start size of the paint box at scale 1. FormCreate divides it by the controller's scale, so a
// ScaleX of 2 gives a width of 360.
constexpr int kStartWidth = 720;
constexpr int kStartHeight = 576;

const char *const kLoading = "Bezig met het laden van de beelden...";
const char *const kNoPictures = "Geen aktuele beelden aanwezig...";

} // namespace

// ---- window

TfrmJpgPresentatie::TfrmJpgPresentatie(TMainFrame &frame, TNimbarDbModule *module,
                                       int presentationType, const QString &caption,
                                       bool satelliteMode, const TSysInfo &sysInfo, TInit *settings,
                                       QWidget *parent)
    : TChildWindow(frame, parent), m_sysInfo(sysInfo), m_settings(settings), m_module(module),
      m_type(presentationType), m_satelliteMode(satelliteMode)
{
    // The order matters: the widgets and the timer come first, BuildMenu makes the actions that
    // SetCaptions fills with text, and FormCreate comes last because it uses all of them.
    setObjectName(QStringLiteral("frmJpgPresentatie"));

    JpgPresentatieScrollArea = new QScrollArea(this);
    JpgPresentatieScrollArea->setObjectName(QStringLiteral("JpgPresentatieScrollArea"));
    JpgPresentatieScrollArea->setFrameShape(QFrame::NoFrame);
    // The first load may compose before the window is laid out, when nothing of the paint box
    // shows yet: its first paint then asks for the picture again.
    JpgPresentatiePaintBox = new JpgPaintBox(*JpgPresentatieScrollArea, true);
    JpgPresentatiePaintBox->setObjectName(QStringLiteral("JpgPresentatiePaintBox"));
    JpgPresentatiePaintBox->resize(217, 185);
    JpgPresentatieScrollArea->setWidget(JpgPresentatiePaintBox);
    // Queued, so the slot runs from the event loop after the code that emitted the signal has
    // returned, not in the middle of a paint.
    connect(JpgPresentatiePaintBox, &JpgPaintBox::exposedUncomposed, this,
            &TfrmJpgPresentatie::RedrawLater, Qt::QueuedConnection);
    connect(JpgPresentatiePaintBox, &JpgPaintBox::pressed, this,
            &TfrmJpgPresentatie::JpgPresentatiePaintBoxMouseDown);

    BackgroundLabel = new QLabel(this);
    BackgroundLabel->setObjectName(QStringLiteral("BackgroundLabel"));
    BackgroundLabel->setAlignment(Qt::AlignCenter);
    // The label lies over the scroll area with the same geometry, so it needs a filled background
    // to hide what is under it.
    BackgroundLabel->setAutoFillBackground(true);
    QFont labelFont = BackgroundLabel->font();
    labelFont.setPixelSize(17);
    BackgroundLabel->setFont(labelFont);

    // The timer is only made here. ApplyFilmSpeed sets its interval, and FirstLoad (in satellite
    // mode) or the play command starts it.
    JpgPresentatieTimer = new QTimer(this);
    JpgPresentatieTimer->setObjectName(QStringLiteral("JpgPresentatieTimer"));
    connect(JpgPresentatieTimer, &QTimer::timeout, this,
            &TfrmJpgPresentatie::JpgPresentatieTimerTimer);

    BuildMenu();
    SetCaptions();

    // Charts never get a new period from the period dialog, so its menu item and the separator
    // after it are hidden.
    if (JpgFilm::IsChart(m_type)) {
        m_chartCaption = true;
        m_chartTimesToLocal = true;
        JpgPresentatieTijdinstellingen->setVisible(false);
        N3->setVisible(false);
    }
    // This title holds until RedrawCaption builds one from the prefix given to SetCaption and the
    // suffix of the picture.
    setWindowTitle(caption);
    FormCreate();
}

// Sets m_closing first, so that handlers still called during the teardown return early. The
// controller goes here, while the paint box it points to still exists; the child widgets are
// deleted later by the base class.
TfrmJpgPresentatie::~TfrmJpgPresentatie()
{
    m_closing = true;
    JpgPresentatieTimer->stop();
    m_controller.reset();
}

// Makes the actions in the order in which the menu shows them, without texts; SetCaptions adds
// those. Each action gets an object name by which it can be found.
void TfrmJpgPresentatie::BuildMenu()
{
    JpgPresentatiePopupMenu = new QMenu(this);
    JpgPresentatiePopupMenu->setObjectName(QStringLiteral("JpgPresentatiePopupMenu"));
    QMenu *menu = JpgPresentatiePopupMenu;
    const auto item = [this, menu](const char *name, void (TfrmJpgPresentatie::*handler)()) {
        QAction *action = menu->addAction(QString());
        action->setObjectName(QLatin1String(name));
        // A null handler leaves the action unconnected, for an item that is connected separately.
        if (handler)
            connect(action, &QAction::triggered, this, handler);
        return action;
    };
    const auto separator = [menu](const char *name) {
        QAction *action = menu->addSeparator();
        action->setObjectName(QLatin1String(name));
        return action;
    };
    using W = TfrmJpgPresentatie;
    JpgPresentatieTijdinstellingen =
        item("JpgPresentatieTijdinstellingen", &W::JpgPresentatieTijdinstellingenClick);
    N3 = separator("N3");
    JpgPresentatieReloadImages =
        item("JpgPresentatieReloadImages", &W::JpgPresentatieReloadImagesClick);
    N6 = separator("N6");
    JpgPresentatieAfdrukken = item("JpgPresentatieAfdrukken", &W::JpgPresentatieAfdrukkenClick);
    N5 = separator("N5");
    JpgPresentatieInzoomen = item("JpgPresentatieInzoomen", &W::JpgPresentatieInzoomenClick);
    JpgPresentatieUitzoomen = item("JpgPresentatieUitzoomen", &W::JpgPresentatieUitzoomenClick);
    JpgPresentatieHerstellen = item("JpgPresentatieHerstellen", &W::JpgPresentatieHerstellenClick);
    JpgPresentatieZoomFactorMenu = menu->addMenu(QString());
    JpgPresentatieZoomFactorMenu->setObjectName(QStringLiteral("JpgPresentatieZoomFactorMenu"));
    // The action that stands for the submenu in the popup menu; EnableZoomItems uses it to switch
    // the whole submenu on or off.
    JpgPresentatieZoomFactor = JpgPresentatieZoomFactorMenu->menuAction();
    JpgPresentatieZoomFactor->setObjectName(QStringLiteral("JpgPresentatieZoomFactor"));
    auto *group = new QActionGroup(this);
    group->setExclusive(true);
    // Index i stands for choice i + 2: index 0 is the item for 2 and index 4 the item for 6.
    // SetCaptions and JpgPresentatieChangeZoomFactor count the same way.
    for (int i = 0; i < 5; ++i) {
        QAction *factor = JpgPresentatieZoomFactorMenu->addAction(QString());
        factor->setObjectName(QStringLiteral("JpgPresentatieZoomfact%1").arg(i + 2));
        factor->setCheckable(true);
        group->addAction(factor);
        // Uses triggered and not toggled, because the handler calls setChecked itself and would
        // otherwise be called again by its own change.
        connect(factor, &QAction::triggered, this,
                [this, factor] { JpgPresentatieChangeZoomFactor(factor); });
        JpgPresentatieZoomfact[i] = factor;
    }
    N1 = separator("N1");
    JpgPresentatieNotStretched = item("JpgPresentatieNotStretched", nullptr);
    JpgPresentatieNotStretched->setCheckable(true);
    // The menu toggles the check mark itself; the frame's command goes through the handler.
    connect(JpgPresentatieNotStretched, &QAction::triggered, this,
            &TfrmJpgPresentatie::ApplyNotStretched);
    N2 = separator("N2");
    JpgPresentatieAfspelenfilm =
        item("JpgPresentatieAfspelenfilm", &W::JpgPresentatieSpeelfilmClick);
    JpgPresentatieStoppenfilm = item("JpgPresentatieStoppenfilm", &W::JpgPresentatieStopfilmClick);
    JpgPresentatieNieuwstebeeld =
        item("JpgPresentatieNieuwstebeeld", &W::JpgPresentatieNieuwstebeeldClick);
    JpgPresentatieVolgendebeeld =
        item("JpgPresentatieVolgendebeeld", &W::JpgPresentatieVolgendbeeldClick);
    JpgPresentatieVorigebeeld =
        item("JpgPresentatieVorigebeeld", &W::JpgPresentatieVorigbeeldClick);
    JpgPresentatieOudstebeeld =
        item("JpgPresentatieOudstebeeld", &W::JpgPresentatieOudstebeeldClick);
}

// Needs the actions from BuildMenu. The ampersand marks the letter that picks the item from the
// keyboard.
void TfrmJpgPresentatie::SetCaptions()
{
    JpgPresentatieTijdinstellingen->setText(QStringLiteral("&Periode"));
    JpgPresentatieReloadImages->setText(QStringLiteral("Vernieu&wen"));
    JpgPresentatieAfdrukken->setText(QStringLiteral("Af&drukken"));
    JpgPresentatieInzoomen->setText(QStringLiteral("&Inzoomen"));
    JpgPresentatieUitzoomen->setText(QStringLiteral("&Uitzoomen"));
    JpgPresentatieHerstellen->setText(QStringLiteral("Vo&lledig uitzoomen"));
    JpgPresentatieZoomFactor->setText(QStringLiteral("&ZoomFactor"));
    for (int i = 0; i < 5; ++i)
        JpgPresentatieZoomfact[i]->setText(QStringLiteral("  %1 x").arg(i + 2));
    JpgPresentatieNotStretched->setText(QStringLiteral("Verhoudingen &behouden"));
    JpgPresentatieAfspelenfilm->setText(QStringLiteral("&Afspelen film"));
    JpgPresentatieStoppenfilm->setText(QStringLiteral("&Stoppen film"));
    JpgPresentatieNieuwstebeeld->setText(QStringLiteral("&Nieuwste beeld"));
    JpgPresentatieVolgendebeeld->setText(QStringLiteral("&Volgende beeld"));
    JpgPresentatieVorigebeeld->setText(QStringLiteral("V&orige beeld"));
    JpgPresentatieOudstebeeld->setText(QStringLiteral("Ou&dste beeld"));
}

// Puts the state flags at their start values, makes the controller and gives the paint box and the
// window their start size.
void TfrmJpgPresentatie::FormCreate()
{
    m_closing = false;
    m_closePending = false;
    m_inCloseQuery = false;
    m_zoomFactor = 1.2f;
    m_minutes = JpgFilm::MinuteSchedule{};
    m_minuteTickOn = false;
    m_drawing = false;
    JpgPresentatieTimer->stop();
    BackgroundLabel->setText(QString::fromUtf8(kLoading));
    BackgroundLabel->show();
    BackgroundLabel->raise();
    // Checks the first choice, 2 x, and by that replaces the factor set above with the one
    // JpgFilm::ZoomFactorOf gives for 2.
    JpgPresentatieChangeZoomFactor(JpgPresentatieZoomfact[0]);
    // setChecked does not emit triggered, so ApplyNotStretched does not run here, where there is
    // no controller yet.
    JpgPresentatieNotStretched->setChecked(true);
    setWindowState(Qt::WindowNoState);
    m_controller = std::make_unique<TJpgController>(m_module, m_type, m_sysInfo, m_settings);
    // Set before ApplyFilmSpeed, which may go on to draw.
    m_controller->PaintBox = JpgPresentatiePaintBox;
    ApplyFilmSpeed();
    JpgPresentatiePaintBox->SetSize(
        QSize(int(kStartWidth / m_controller->ScaleX), int(kStartHeight / m_controller->ScaleY)));
    resize(JpgPresentatiePaintBox->Size());
    // Comes last, when the paint box and the window have their start size.
    m_controller->StoreInitialView();
}

// ---- contract

void TfrmJpgPresentatie::ControlFilm(FilmCommand command)
{
    // Sends each command to the click handler that also serves the menu, so the same checks apply
    // on both routes. There is no default case: a new FilmCommand does nothing until it gets its
    // own case.
    switch (command) {
    case FilmCommand::Speelfilm:
        JpgPresentatieSpeelfilmClick();
        break;
    case FilmCommand::Stopfilm:
        JpgPresentatieStopfilmClick();
        break;
    case FilmCommand::Volgendbeeld:
        JpgPresentatieVolgendbeeldClick();
        break;
    case FilmCommand::Vorigbeeld:
        JpgPresentatieVorigbeeldClick();
        break;
    case FilmCommand::Nieuwstebeeld:
        JpgPresentatieNieuwstebeeldClick();
        break;
    case FilmCommand::Oudstebeeld:
        JpgPresentatieOudstebeeldClick();
        break;
    case FilmCommand::Inzoomen:
        JpgPresentatieInzoomenClick();
        break;
    case FilmCommand::Uitzoomen:
        JpgPresentatieUitzoomenClick();
        break;
    case FilmCommand::Herstellen:
        JpgPresentatieHerstellenClick();
        break;
    case FilmCommand::NotStretched:
        JpgPresentatieNotStretchedClick();
        break;
    }
}

// The prefix is kept apart from the suffix, so that DrawPicture can change the picture's part of
// the title without losing the window's part.
void TfrmJpgPresentatie::SetCaption(const QString &caption)
{
    m_captionPrefix = caption;
    RedrawCaption();
}

void TfrmJpgPresentatie::RedrawCaption()
{
    if (m_closing)
        return;
    // Also while minimised: its bar shows the caption, and so the window number it was given.
    // A maximised sub-window's title reaches the frame's caption through the MDI area itself.
    setWindowTitle(m_captionPrefix + m_captionSuffix);
    // True only when there is an outer window other than this one and it is maximised.
    m_maximisedFrame = Outer() != this && Outer()->isMaximized();
}

// Measures the viewport and not the window, so the room taken by visible scroll bars is left out.
QSize TfrmJpgPresentatie::ClientSize() const
{
    return JpgPresentatieScrollArea->viewport()->size();
}

// ---- drawing

void TfrmJpgPresentatie::DrawPicture()
{
    if (!m_controller || m_controller->Count() == 0 || m_closing)
        return;
    // Stays set through the event processing below. Until it is cleared, the timer skips its
    // steps, RedrawLater only notes a request and FormCloseQuery refuses to close.
    m_drawing = true;
    double fileTime = 0;
    std::int32_t versionNo = 0;
    const bool painted = m_controller->Paint(fileTime, versionNo);
    // The suffix is made even when nothing was painted; the painted flag tells JpgFilm which case
    // it has.
    m_captionSuffix =
        JpgFilm::CaptionSuffix(m_sysInfo, captionType(), painted, fileTime, versionNo);
    if (!m_closing)
        RedrawCaption();
    // The paint box shows the composed image from here, with whatever else is waiting.
    QCoreApplication::processEvents();
    // FormCloseQuery turned down a close while this picture was being drawn; it is asked for again
    // now.
    if (m_closePending) {
        m_closePending = false;
        PostClose();
    }
    m_drawing = false;
    // Several requests during one drawing lead to one more drawing: three calls of RedrawLater set
    // the same flag. This must follow the clearing of m_drawing, or RedrawLater would only set the
    // flag again.
    if (m_redrawWanted) {
        m_redrawWanted = false;
        RedrawLater();
    }
}

void TfrmJpgPresentatie::RedrawLater()
{
    // Before the first load there is nothing to compose.
    if (!m_loaded)
        return;
    if (m_drawing) {
        m_redrawWanted = true;
        return;
    }
    // With this window as context, Qt drops the call if the window is destroyed before it runs.
    // DrawPicture tests m_closing again at that moment.
    QMetaObject::invokeMethod(
        this, [this] { DrawPicture(); }, Qt::QueuedConnection);
}

// ---- activation and loading

void TfrmJpgPresentatie::FormActivate()
{
    // Sets the frame's commands for this window. Film commands start disabled and UpdateFilmItems
    // gives the real state at the end; if there are no pictures, that call also takes back the
    // zoom commands enabled here.
    TMainFrame &frame = Frame();
    frame.EnableZoomCommands(true);
    frame.EnableNotStretched(true);
    frame.EnableFilmCommands(false);
    frame.EnablePrintCommands(true);
    frame.CheckNotStretched(JpgPresentatieNotStretched->isChecked());
    if (m_closing)
        return;
    m_active = true;
    RedrawCaption();
    if (!m_loaded) {
        // Set before the load, because FirstLoad lets events run: a second activation in that time
        // would otherwise load again. DrawPicture requests through RedrawLater are also accepted
        // from here on.
        m_loaded = true;
        FirstLoad();
    }
    UpdateFilmItems();
}

// Loads the list, shows the first picture or the text that there are none, and starts the film by
// itself only in satellite mode. While m_busy is set, FormCloseQuery refuses to close and
// ApplyFilmSpeed does nothing.
void TfrmJpgPresentatie::FirstLoad()
{
    m_busy = true;
    if (m_controller) {
        m_captionSuffix = QStringLiteral(" ");
        RedrawCaption();
        SetBusyCursor(true);
        m_controller->LoadList();
        if (m_controller->Count() < 1) {
            BackgroundLabel->setText(QString::fromUtf8(kNoPictures));
            BackgroundLabel->show();
        } else {
            BackgroundLabel->hide();
        }
        DrawPicture();
        SetBusyCursor(false);
        // Tests m_closing again, because DrawPicture has let other events run. The timer starts
        // after the first picture is drawn, so that one is shown for a full interval.
        if (m_satelliteMode && !m_closing)
            JpgPresentatieTimer->start();
        JpgPresentatiePaintBox->update();
    }
    m_busy = false;
}

// Looks for new pictures when the minute schedule says so, and clears the message label once there
// are pictures to show.
void TfrmJpgPresentatie::MinuteTick()
{
    m_busy = true;
    if (m_minuteTickOn) {
        // Tick is called even without a controller, so the schedule keeps counting. The test below
        // reaches GetNewImages only in a minute in which Tick asks for a look.
        const bool look = m_minutes.Tick();
        if (m_controller && look && m_controller->GetNewImages())
            m_minutes.NewPicturesCame();
    }
    if (m_controller && !m_closing && m_controller->Count() >= 1) {
        // A visible label means that there were no pictures until now. UpdateFilmItems does not
        // switch zooming back on when the list has filled, so that is done separately.
        if (BackgroundLabel->isVisible()) {
            UpdateFilmItems();
            EnableZoomItems(true);
        }
        BackgroundLabel->hide();
    }
    m_busy = false;
}

// Sets the interval and redraws, which must not happen during a load; a call at such a time
// changes nothing. Charts have a fixed interval and leave before the settings are read.
void TfrmJpgPresentatie::ApplyFilmSpeed()
{
    if (!m_controller || m_controller->Busy || m_busy)
        return;
    if (JpgFilm::IsChart(m_type)) {
        JpgPresentatieTimer->setInterval(JpgFilm::kChartInterval);
        m_filmInterval = JpgPresentatieTimer->interval();
        return;
    }
    const MapSettings *settings = m_settings ? m_settings->GetMapSettings(TInit::Current) : nullptr;
    if (!settings)
        return;
    JpgPresentatieTimer->setInterval(TSysInfo::FilmInterval(settings->SatFilmSpeed));
    // Keeps the basic interval apart, because the timer's own interval is changed again at each
    // film step.
    m_filmInterval = JpgPresentatieTimer->interval();
    m_controller->ApplyImageCountSetting();
    DrawPicture();
}

// ---- film

void TfrmJpgPresentatie::JpgPresentatieTimerTimer()
{
    // A tick that arrives while a picture is still being drawn is dropped, so slow drawing makes
    // the film slower and does not pile up steps.
    if (m_drawing || m_closing || !m_controller)
        return;
    m_controller->NextImage();
    // Worked out after the step, so it belongs to the picture drawn next. It starts from
    // m_filmInterval and not from the timer's present interval, or one step's change would carry
    // over into the next.
    JpgPresentatieTimer->setInterval(JpgFilm::StepInterval(m_controller->Index, m_filmInterval));
    DrawPicture();
}

// The current picture stays until the first timeout. The timer must be started before
// UpdateFilmItems, which reads from it whether the film plays.
void TfrmJpgPresentatie::JpgPresentatieSpeelfilmClick()
{
    if (m_closing)
        return;
    JpgPresentatieTimer->start();
    UpdateFilmItems();
}

void TfrmJpgPresentatie::JpgPresentatieStopfilmClick()
{
    JpgPresentatieTimer->stop();
    UpdateFilmItems();
}

// Stops the film first, so that it does not run on past the picture chosen; UpdateFilmItems then
// finds the timer idle. The three handlers below follow the same steps with another move.
void TfrmJpgPresentatie::JpgPresentatieVolgendbeeldClick()
{
    JpgPresentatieTimer->stop();
    if (m_controller)
        m_controller->NextImage();
    DrawPicture();
    UpdateFilmItems();
}

void TfrmJpgPresentatie::JpgPresentatieVorigbeeldClick()
{
    JpgPresentatieTimer->stop();
    if (m_controller)
        m_controller->PreviousImage();
    DrawPicture();
    UpdateFilmItems();
}

void TfrmJpgPresentatie::JpgPresentatieNieuwstebeeldClick()
{
    JpgPresentatieTimer->stop();
    if (m_controller)
        m_controller->NewestImage();
    DrawPicture();
    UpdateFilmItems();
}

void TfrmJpgPresentatie::JpgPresentatieOudstebeeldClick()
{
    JpgPresentatieTimer->stop();
    if (m_controller)
        m_controller->OldestImage();
    DrawPicture();
    UpdateFilmItems();
}

// Derives the menu state from the timer and the picture count. While the film plays, only the stop
// item of the six is enabled; when it stands still, the other five are. With no pictures all six
// are off, and zooming with them.
void TfrmJpgPresentatie::UpdateFilmItems()
{
    if (m_closing || !m_controller)
        return;
    if (m_controller->Count() == 0) {
        EnableFilmItems(false);
        return;
    }
    const bool playing = JpgPresentatieTimer->isActive();
    JpgPresentatieAfspelenfilm->setEnabled(!playing);
    JpgPresentatieStoppenfilm->setEnabled(playing);
    JpgPresentatieNieuwstebeeld->setEnabled(!playing);
    JpgPresentatieVolgendebeeld->setEnabled(!playing);
    JpgPresentatieVorigebeeld->setEnabled(!playing);
    JpgPresentatieOudstebeeld->setEnabled(!playing);
    Frame().SetFilmPlaying(playing);
}

// Gives the items one common state, in the menu and in the frame, and passes it on to the zoom
// items. The states that differ between playing and standing still are set by UpdateFilmItems.
void TfrmJpgPresentatie::EnableFilmItems(bool enabled)
{
    for (QAction *item :
         {JpgPresentatieAfspelenfilm, JpgPresentatieStoppenfilm, JpgPresentatieNieuwstebeeld,
          JpgPresentatieVolgendebeeld, JpgPresentatieVorigebeeld, JpgPresentatieOudstebeeld})
        item->setEnabled(enabled);
    Frame().EnableFilmCommands(enabled);
    EnableZoomItems(enabled);
}

// Keeps the menu and the frame's zoom commands in step. ApplyNotStretched switches them off while
// the picture is stretched to the window.
void TfrmJpgPresentatie::EnableZoomItems(bool enabled)
{
    for (QAction *item : {JpgPresentatieInzoomen, JpgPresentatieUitzoomen, JpgPresentatieHerstellen,
                          JpgPresentatieZoomFactor})
        item->setEnabled(enabled);
    Frame().EnableZoomCommands(enabled);
}

// ---- zoom and scrolling

void TfrmJpgPresentatie::JpgPresentatieInzoomenClick()
{
    if (m_closing || !m_controller)
        return;
    // Scrolling comes last, because ScrollToCentre works with the paint box size and the centre as
    // they are after the zoom.
    m_controller->ZoomIn(m_zoomFactor);
    RefreshSizeLimits();
    ScrollToCentre(m_controller->CenterX, m_controller->CenterY);
}

void TfrmJpgPresentatie::JpgPresentatieUitzoomenClick()
{
    if (m_closing || !m_controller)
        return;
    m_controller->ZoomOut(m_zoomFactor);
    RefreshSizeLimits();
    const QSize box = JpgPresentatiePaintBox->Size();
    const QSize client = ClientSize();
    // Shrinks the window when the picture has become smaller than the view in either direction.
    // boundedTo takes the lesser value for each direction: a view of 800 by 400 and a box of 600
    // by 500 give 600 by 400.
    if (client.width() > box.width() || client.height() > box.height())
        SetClientSize(client.boundedTo(box));
    ScrollToCentre(m_controller->CenterX, m_controller->CenterY);
}

void TfrmJpgPresentatie::JpgPresentatieHerstellenClick()
{
    if (m_closing || !m_controller)
        return;
    // Leaves the maximised or minimised state before a size is set. The zoom is reset before the
    // next line reads the paint box size, so the window fits the restored picture.
    RestoreNormal();
    m_controller->ResetZoom();
    SetClientSize(JpgPresentatiePaintBox->Size());
    ScrollToCentre(m_controller->CenterX, m_controller->CenterY);
    DrawPicture();
}

void TfrmJpgPresentatie::JpgPresentatieNotStretchedClick()
{
    // Flips the check mark by hand, as no menu click has done so on this route. This emits no
    // triggered signal, so ApplyNotStretched runs once.
    JpgPresentatieNotStretched->setChecked(!JpgPresentatieNotStretched->isChecked());
    ApplyNotStretched();
}

// A checked item means that the proportions are kept: zooming is allowed and the window takes the
// size of the paint box. Unchecked, the picture follows the window and zooming is off.
void TfrmJpgPresentatie::ApplyNotStretched()
{
    if (m_closing || !m_controller)
        return;
    const bool keep = JpgPresentatieNotStretched->isChecked();
    EnableZoomItems(keep);
    Frame().CheckNotStretched(keep);
    if (keep) {
        m_controller->SetStretched(false);
        RestoreNormal();
        SetClientSize(JpgPresentatiePaintBox->Size());
    } else {
        m_controller->SetStretched(true);
    }
    // Comes after the mode and the sizes are set, since the limit depends on both.
    RefreshSizeLimits();
    DrawPicture();
}

// Checks the given item, unchecks the others and takes the factor from its place: index 1 asks for
// ZoomFactorOf(3). An item that is not in the list leaves m_zoomFactor as it was.
void TfrmJpgPresentatie::JpgPresentatieChangeZoomFactor(QAction *item)
{
    for (int i = 0; i < 5; ++i) {
        const bool chosen = JpgPresentatieZoomfact[i] == item;
        JpgPresentatieZoomfact[i]->setChecked(chosen);
        if (chosen)
            m_zoomFactor = JpgFilm::ZoomFactorOf(i + 2);
    }
}

void TfrmJpgPresentatie::ScrollToCentre(int x, int y)
{
    // Each direction is handled on its own. When ScrollPosition gives no value, that scroll bar
    // stays where it is.
    const QSize client = ClientSize();
    const QSize box = JpgPresentatiePaintBox->Size();
    if (const auto h = JpgFilm::ScrollPosition(x, client.width(), box.width()))
        JpgPresentatieScrollArea->horizontalScrollBar()->setValue(*h);
    if (const auto v = JpgFilm::ScrollPosition(y, client.height(), box.height()))
        JpgPresentatieScrollArea->verticalScrollBar()->setValue(*v);
}

void TfrmJpgPresentatie::JpgPresentatiePaintBoxMouseDown(QPoint point, Qt::MouseButton button)
{
    if (button != Qt::LeftButton || m_closing || !m_controller)
        return;
    // The clicked point is stored in the controller, so that later zooming and FormResize keep to
    // the same centre.
    m_controller->CenterX = point.x();
    m_controller->CenterY = point.y();
    ScrollToCentre(point.x(), point.y());
    JpgPresentatiePaintBox->update();
    DrawPicture();
}

void TfrmJpgPresentatie::RefreshSizeLimits()
{
    if (m_closing)
        return;
    // While proportions are kept, the window may not grow beyond the picture. Before the first
    // load and in stretched mode the limit is lifted by setting Qt's own maximum.
    if (m_loaded && m_controller && JpgPresentatieNotStretched->isChecked())
        setMaximumSize(JpgPresentatiePaintBox->Size());
    else
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void TfrmJpgPresentatie::FormResize()
{
    if (!m_controller || m_closing)
        return;
    // With proportions kept, the scale stays and only the scroll position follows the new size.
    // Otherwise the scale is worked out again from the paint box size.
    if (JpgPresentatieNotStretched->isChecked())
        ScrollToCentre(m_controller->CenterX, m_controller->CenterY);
    else
        m_controller->SetScaleFromSize(JpgPresentatiePaintBox->Width(),
                                       JpgPresentatiePaintBox->Height());
    RefreshSizeLimits();
    RedrawCaption();
}

// The scroll area and the label are placed by hand to fill the window. This comes before
// FormResize, which reads the size of the view.
void TfrmJpgPresentatie::resizeEvent(QResizeEvent *event)
{
    TChildWindow::resizeEvent(event);
    JpgPresentatieScrollArea->setGeometry(rect());
    BackgroundLabel->setGeometry(rect());
    FormResize();
}

void TfrmJpgPresentatie::showEvent(QShowEvent *event)
{
    TChildWindow::showEvent(event);
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    // The property marks the sub-window as handled, so a later show does not move it back to the
    // corner or connect the signal a second time. Without an MDI sub-window there is nothing to
    // do.
    if (!sub || sub->property("jpgPlaced").toBool())
        return;
    sub->setProperty("jpgPlaced", true);
    sub->move(0, 0);
    connect(sub, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates, Qt::WindowStates now) {
                // Losing the active state clears m_active; FormActivate sets it again.
                if (!(now & Qt::WindowActive))
                    m_active = false;
                RedrawCaption();
            });
}

// popup returns at once and leaves the choice to the connected actions.
void TfrmJpgPresentatie::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_closing)
        JpgPresentatiePopupMenu->popup(event->globalPos());
}

// ---- reload, period, print

void TfrmJpgPresentatie::JpgPresentatieReloadImagesClick()
{
    if (m_closing || !m_controller)
        return;
    m_busy = true;
    // Remembers whether the film ran, so it goes on only if it did. The timer is stopped so that
    // no step is taken while the list is being reloaded.
    const bool running = JpgPresentatieTimer->isActive();
    JpgPresentatieTimer->stop();
    m_controller->Reload();
    if (running && !m_closing)
        JpgPresentatieTimer->start();
    DrawPicture();
    m_busy = false;
}

void TfrmJpgPresentatie::JpgPresentatieTijdinstellingenClick()
{
    if (m_closing || !m_controller)
        return;
    // The dialog starts from the controller's present values and leaves the user's choice in
    // period.
    FilmPeriod period{m_controller->PeriodTime, m_controller->MaxImages, m_controller->NewestMode,
                      false};
    // Events run while the dialog is open, so the controller is tested again after it. For a chart
    // the answer is not used.
    if (TfrmPeriodeInstellingen::Ask(this, false, 60, period) && m_controller &&
        !JpgFilm::IsChart(m_type))
        m_controller->SetPeriod(period.Newest, period.End, period.Count);
    DrawPicture();
}

void TfrmJpgPresentatie::JpgPresentatieAfdrukkenClick()
{
    if (m_closing || !m_controller)
        return;
    PrintJob job(PrintTarget::application(), windowTitle());
    // No options means that the user gave up; this returns before the busy cursor is set.
    const std::optional<PrintOptions> options = job.askOptions(this, 1, 1);
    if (!options)
        return;
    SetBusyCursor(true);
    if (job.begin()) {
        QPainter &painter = job.painter();
        const QSize client = ClientSize();
        // The view's width and height go into the print area, so the print can follow the shape of
        // the window.
        const QRect rect = JpgFilm::PrintRect(job.pageWidth(), client.width(), client.height());
        for (int copy = 0; copy < options->copies; ++copy) {
            // A new page comes before each copy but the first: three copies need two page breaks.
            if (copy > 0)
                job.newPage();
            painter.setFont(font());
            double fileTime = 0;
            std::int32_t versionNo = 0;
            // Composes straight onto the printer's painter, within rect, and gives back the time
            // and version for the line below it.
            const bool painted = m_controller->PaintTo(painter, rect, fileTime, versionNo);
            // The time the caption tells, which for a chart is local time.
            const QString line = JpgFilm::PrintCaption(
                windowTitle(), painted,
                JpgFilm::ShownTime(m_sysInfo, captionType(), fileTime, versionNo));
            // Measured for the printer, because text has another width there than on the screen.
            const QFontMetrics metrics(painter.font(), &job.printer());
            const int right = job.pageWidth() - 200;
            painter.setPen(Qt::black);
            // Right-aligns the line: with a page width of 2000 and a text width of 500 it starts
            // at 1800 - 500 = 1300. drawText takes the baseline, so the ascent is added to put the
            // top of the text 20 units below the picture.
            painter.drawText(right - metrics.horizontalAdvance(line),
                             rect.y() + rect.height() + 20 + metrics.ascent(), line);
        }
        job.end();
    }
    // Reached whether or not the job could begin, so the busy cursor is taken away in both cases.
    SetBusyCursor(false);
}

// ---- closing

bool TfrmJpgPresentatie::FormCloseQuery()
{
    // Answers whether the window may close now. A running load is asked to stop and the close is
    // refused; a close during drawing is also refused, but noted for DrawPicture to repeat.
    bool canClose = true;
    if (m_closing || !m_controller || m_inCloseQuery) {
        canClose = false;
    } else {
        m_inCloseQuery = true;
        if (m_controller->Busy)
            m_controller->AbortLoad = true;
        if (m_busy || m_controller->Busy)
            canClose = false;
        if (m_drawing) {
            canClose = false;
            m_closePending = true;
        }
        m_inCloseQuery = false;
    }
    QCoreApplication::processEvents();
    return canClose;
}

// Does the actual closing and tells whether it went through. After success m_closing stays set, so
// handlers that test it do nothing more without the controller.
bool TfrmJpgPresentatie::FormClose()
{
    if (m_closing)
        return false;
    m_closing = true;
    // Tested again, because FormCloseQuery let events run after its own test. m_closing is put
    // back, so the window goes on working after the refusal.
    if (m_controller && m_controller->Busy) {
        m_closing = false;
        return false;
    }
    JpgPresentatieTimer->stop();
    Frame().DisableViewCommands();
    m_controller.reset();
    return true;
}

void TfrmJpgPresentatie::closeEvent(QCloseEvent *event)
{
    // FormClose runs only if FormCloseQuery agrees. Ignoring the event keeps the window open.
    if (FormCloseQuery() && FormClose())
        event->accept();
    else
        event->ignore();
}
