/*
 * Runs one map window in several modes chosen by a kind number: a radar film with a menu of
 * weather elements, an observation map with a tree of elements, and a sunrise and sunset map
 * driven by a date. The constructor builds the widgets and menu, then FormCreate adopts the
 * controller, applies the settings, lays out the panel for the kind and posts the message for the
 * first load. Element choices run through SelectElement, which hands the element to the controller
 * and reloads through WMSettingsChanged. Sun map input changes SunDate or SunMode on the
 * controller and ends in RefreshSunMap, which brings the controls into line and redraws. Handlers
 * check m_controller, and several also check Closing, because events can arrive while either rules
 * out work.
 */
#include "maps/TfrmKaartNlPresentatie.h"

#include "core/DateTimeHelpers.h"
#include "core/FormatDateTime.h"
#include "core/MapSettings.h"
#include "core/TElementsInfo.h"
#include "core/TInit.h"
#include "core/TSysInfo.h"
#include "core/widgets/FitToText.h"
#include "core/widgets/TMainFrame.h"
#include "core/widgets/TfrmDatumInstelling.h"
#include "maps/TframeRadarNlSelectColor.h"
#include "maps/TfrmRadarNlColors.h"
#include "platform/messages/PostedMessage.h"

#include <QActionGroup>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTreeWidth = 200;
// Each tree item carries its state under the first role and its element number under the second.
// The root gets a state only, so an element number must never be read from it.
constexpr int kStateRole = Qt::UserRole;
constexpr int kElementRole = Qt::UserRole + 1;
// The characters before an element entry's number.
constexpr int kElementPrefix = 29;

// The tree's state marks: an empty box for an element not chosen, a ticked box for the chosen.
QIcon stateMark(bool ticked)
{
    QPixmap mark(16, 16);
    // A new QPixmap has undefined contents, so it is cleared before anything is drawn on it.
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(Qt::white);
    painter.drawRect(2, 2, 11, 11);
    if (ticked) {
        // Smoothing is switched on after the box is drawn, so that only the slanted tick is
        // antialiased and the box keeps its sharp edges.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 110, 0), 2));
        painter.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 4.5)}));
    }
    return QIcon(mark);
}

// A date that cannot be encoded gives day 0 instead of an error.
double dayOf(const QDate &date)
{
    return EncodeDate(date.year(), date.month(), date.day()).value_or(0.0);
}

// Drops the time of day: a value at 12:01 and one at midnight of the same day give the same date.
QDate dateOf(double day)
{
    const DateTimeParts parts = DecodeDateTime(day);
    return QDate(parts.year, parts.month, parts.day);
}

// The 21st of the given month at 12:01, or 0 when the date cannot be encoded. The callers pass
// month 6 or 12.
double solsticeNoon(int year, int month)
{
    return EncodeDateTime(year, month, 21, 12, 1, 0, 0).value_or(0.0);
}

} // namespace

// The order matters. The menu actions must exist before SetMenuCaptions and the setVisible calls
// use them, and FormCreate comes last because it applies settings that can tick entries in the
// element menu.
TfrmKaartNlPresentatie::TfrmKaartNlPresentatie(TMainFrame &frame, bool autoStartFilm, int kind,
                                               const QString &caption, TNimbarDbModule *module,
                                               const MapWindowServices &services, QWidget *parent)
    : TRadarFilmWindow(frame, QStringLiteral("KaartNlPresentatie"), autoStartFilm, kind, caption,
                       module, services, parent)
{
    setObjectName(QStringLiteral("frmKaartNlPresentatie"));

    RadioPanel = new QWidget(TreePanel);
    RadioPanel->setObjectName(QStringLiteral("KaartNlPresentatieRadioPanel"));
    RadioZonOp = new QRadioButton(QStringLiteral("Zon op"), RadioPanel);
    RadioZonOp->setObjectName(QStringLiteral("KaartNlPresentatieRadioZonOp"));
    RadioZonOnder = new QRadioButton(QStringLiteral("Zon Onder"), RadioPanel);
    RadioZonOnder->setObjectName(QStringLiteral("KaartNlPresentatieRadioZonOnder"));
    RadioZonOp->setGeometry(8, 6, 90, 20);
    RadioZonOnder->setGeometry(100, 6, 95, 20);
    Calendar = new QCalendarWidget(TreePanel);
    Calendar->setObjectName(QStringLiteral("KaartNlPresentatieCalendar"));
    // The same limits as SunDayAllowed, so a day picked in the calendar needs no further range
    // check.
    Calendar->setDateRange(dateOf(FirstSunDay()), dateOf(LastSunDay()));
    // Dutch month and day names whatever the system's language, and no week numbers, so that
    // a month fits the panel's 200 pixels.
    Calendar->setLocale(QLocale(QLocale::Dutch, QLocale::Netherlands));
    Calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The position in the list is the node state: 0 has no mark, 1 the empty box, 2 the ticked
    // box.
    ElementCheckedImage = {QIcon(), stateMark(false), stateMark(true)};

    // Connected to clicked, which setChecked does not emit. RefreshSunMap can therefore set the
    // buttons without coming back here.
    for (QRadioButton *button : {RadioZonOp, RadioZonOnder})
        connect(button, &QRadioButton::clicked, this,
                [this, button] { KaartNlPresentatieZonClick(button); });
    connect(Calendar, &QCalendarWidget::clicked, this,
            &TfrmKaartNlPresentatie::KaartNlCalendarClick);

    BuildMenu();
    SetMenuCaptions();
    FrameSuffix = QStringLiteral(" ");
    // The starting element: 45 for the observation map, 16 for the radar film, and 0, meaning
    // none, for the other kinds. The settings applied in FormCreate may replace it.
    Element = kind == 19 ? 45 : kind == 21 ? 16 : 0;
    const auto only = [kind](std::initializer_list<int> kinds) {
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    };
    Tijdinstellingen->setVisible(only({21}));
    Datum->setVisible(only({33}));
    IntensiteitInformatie->setVisible(only({21}));
    ZonOp->setVisible(only({33}));
    ZonOnder->setVisible(only({33}));
    Elementkeuze->setVisible(only({21}));
    N6->setVisible(only({21}));
    ReloadImages->setVisible(only({21}));
    N2->setVisible(only({21}));
    Afspelenfilm->setVisible(only({21}));
    Stoppenfilm->setVisible(only({21}));
    // The sun map keeps the four step entries because its click handlers give them another
    // meaning: a day forward or back, and the next or previous 21 June or 21 December.
    for (QAction *step : {Nieuwstebeeld, Volgendebeeld, Vorigebeeld, Oudstebeeld})
        step->setVisible(only({21, 33}));
    if (kind == 21) {
        const TElementsInfo *elements = services.Context.Elements;
        for (const int number : TInit::RadarMapElements) {
            // Numbers of 0 or less get no entry. The element index in the settings still counts
            // them, so it is a position in this list and not in the menu.
            if (number <= 0)
                continue;
            QAction *entry = ElementkeuzeMenu->addAction(
                elements ? elements->GetCaption(number, number == 69 || number == 70)
                         : QString::number(number));
            // The object name is where the element number is stored: the handlers cut off the
            // first 29 characters and read the rest, so "KaartNlPresentatieShowElement16" gives
            // 16. Changing this text means changing kElementPrefix too.
            entry->setObjectName(QStringLiteral("KaartNlPresentatieShowElement%1").arg(number));
            entry->setCheckable(true);
            connect(entry, &QAction::triggered, this, [this, entry] {
                // The menu toggled the mark; the handler sets the marks itself.
                entry->setChecked(!entry->isChecked());
                KaartNlPresentatieShowWaargenomenWeerClick(entry);
            });
        }
        // Element is already 16 here, so this only ticks the matching entry.
        SelectElement(16, false);
    }
    FormCreate();
}

TfrmKaartNlPresentatie::~TfrmKaartNlPresentatie()
{
    // Set before the rest is taken down, so that handlers testing Closing return at once if they
    // are reached meanwhile. The controller goes last, after the timer has stopped and the film
    // has been let go.
    Closing = true;
    Timer->stop();
    SetFilm(nullptr);
    m_controller.reset();
}

// Creates this window's own menu entries at the places the base class offers. Datum, ZonOp,
// ZonOnder and ElementkeuzeMenu are null until this has run for their place. The entries are made
// for every kind, and the constructor hides those that do not apply.
void TfrmKaartNlPresentatie::AddOwnEntries(MenuPlace place)
{
    switch (place) {
    case MenuPlace::AfterPeriod:
        Datum = MenuItem("Datum", nullptr);
        connect(Datum, &QAction::triggered, this,
                &TfrmKaartNlPresentatie::KaartNlPresentatieDatumClick);
        break;
    case MenuPlace::InOverlays:
        break;
    case MenuPlace::AfterOverlays:
        ZonOp = MenuItem("ZonOp", nullptr);
        ZonOnder = MenuItem("ZonOnder", nullptr);
        for (QAction *entry : {ZonOp, ZonOnder}) {
            entry->setCheckable(true);
            connect(entry, &QAction::triggered, this,
                    [this, entry] { KaartNlPresentatieZonClick(entry); });
        }
        Elementkeuze = Submenu("Elementkeuze", ElementkeuzeMenu);
        break;
    }
}

void TfrmKaartNlPresentatie::SetMenuCaptions()
{
    TRadarFilmWindow::SetMenuCaptions();
    Datum->setText(QStringLiteral("Datum"));
    ZonOp->setText(QStringLiteral("Zon op"));
    ZonOnder->setText(QStringLiteral("Zon onder"));
    Elementkeuze->setText(QStringLiteral("&Weerselementen"));
}

// Brings the window to its starting state for its kind. The controller must be adopted before
// anything else here, since the later steps use it without a check.
void TfrmKaartNlPresentatie::FormCreate()
{
    ResetForCreate(QSize(550, 550));

    AdoptController(m_controller);
    if (m_presentationType == 33) {
        m_controller->SunMode = 0;
        // The sun map opens on the present day at sunrise, taking the time from the context's
        // clock if there is one and otherwise from the system.
        m_controller->SunDate =
            m_services.Context.Clock ? m_services.Context.Clock->Now() : TSysInfo::SystemNow();
    }

    // Applied without a reload, and before the tree is filled, so that the tick in the tree lands
    // on the element the settings chose. The controller receives that element further down.
    ApplyMapSettings(false);

    const int kind = m_presentationType;
    if (kind == 33) {
        TreePanel->setFixedWidth(kTreeWidth);
        TreePanel->show();
        RadioPanel->show();
        Calendar->show();
        installSunKeys();
        UpdateCaption(3);
    } else if (kind == 19) {
        TreePanel->setFixedWidth(kTreeWidth);
        TreePanel->show();
        RadioPanel->hide();
        Calendar->hide();
        TreeView = new QTreeWidget(TreePanel);
        TreeView->setObjectName(QStringLiteral("TreeView"));
        TreeView->setHeaderHidden(true);
        TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The root must stay open: a double click would otherwise fold the list of elements away.
        TreeView->setExpandsOnDoubleClick(false);
        TreeView->installEventFilter(this);
        // Mouse events of an item view arrive at its viewport and key events at the view itself,
        // so both are watched.
        TreeView->viewport()->installEventFilter(this);
        TreeView->show();
        FillObservationTree();
        // The names of the elements whole, in the font in use.
        TreePanel->setFixedWidth(std::max(kTreeWidth, fittotext::TreeWidth(TreeView)));
        UpdateCaption(0);
        UpdateCaption(1);
    } else {
        TreePanel->setFixedWidth(0);
        TreePanel->hide();
        UpdateCaption(0);
        UpdateCaption(1);
    }
    layoutChildren();

    m_controller->ResetScale();
    SetClientSize(QSize(PaintBox->width() + TreePanel->width(), PaintBox->height()));
    m_controller->InitSizes();
    m_controller->Element = Element;
    FitWindowToMap();
    // Posted and not called, so that the loading begins from the event loop, after the constructor
    // has finished.
    postMessage(this, WM_FIRST_LOAD);
}

// ---- the frame's contract

void TfrmKaartNlPresentatie::UpdateCaption(int mode)
{
    if (!SetTitleParts(mode) && mode == 3)
        BaseTitle = TitleText;
    if (mode == 0 && m_presentationType == 19 && m_services.Context.Elements)
        ElementSuffix = QStringLiteral(" -") +
                        m_services.Context.Elements->GetCaption(Element, true) +
                        QStringLiteral("-");
    RefreshCaption();
}

QString TfrmKaartNlPresentatie::SuffixOf(double time, bool forecast) const
{
    if (!forecast && m_presentationType == 19)
        return QStringLiteral(" (") + FormatDateTime(QStringLiteral("dddd d mmmm yyyy"), time) +
               QStringLiteral(") ");
    // The sun map ignores the time passed in and shows the controller's own date. The quoted parts
    // of the format are literal text that put the date in brackets.
    if (!forecast && m_presentationType == 33 && m_controller)
        return FormatDateTime(QStringLiteral("\" (\"dddd d mmmm yyyy\")\""), m_controller->SunDate);
    return TRadarFilmWindow::SuffixOf(time, forecast);
}

// ---- activation and loading

void TfrmKaartNlPresentatie::FirstActivation()
{
    const int kind = m_presentationType;
    if (kind == 19 || kind == 22 || kind == 33) {
        m_controller->ZoomIn(ZoomStep);
        m_controller->ZoomIn(ZoomStep);
        ScrollToCentre(int(m_controller->CentreX), int(m_controller->CentreY));
    }
    if (kind != 33)
        LoadAndStart();
    else
        RefreshSunMap();
}

void TfrmKaartNlPresentatie::FirstLoadMessage()
{
    FormActivate();
    // Passing the current element sets the menu marks only. SelectElement reloads solely for a
    // different element.
    SelectElement(Element, true);
}

void TfrmKaartNlPresentatie::LoadAndStart()
{
    // The sun map and the region map show no list of frames.
    if (m_presentationType != 33 && m_presentationType != 22)
        TRadarFilmWindow::LoadAndStart();
}

void TfrmKaartNlPresentatie::UpdateFilmMenu()
{
    if (Closing || m_presentationType == 22)
        return;
    // The sun map has no film to play, so play and stop are off, while the step entries stay on at
    // any date. A step beyond the calendar's days is refused later, in setSunDate.
    if (m_presentationType == 33) {
        Afspelenfilm->setEnabled(false);
        Stoppenfilm->setEnabled(false);
        for (QAction *step : {Nieuwstebeeld, Volgendebeeld, Vorigebeeld, Oudstebeeld})
            step->setEnabled(true);
        Frame().SetFilmStepOnly(false);
        return;
    }
    TRadarFilmWindow::UpdateFilmMenu();
}

// ---- element choice and settings

void TfrmKaartNlPresentatie::SelectElement(int element, bool reload)
{
    if (m_presentationType == 21 && ElementkeuzeMenu) {
        for (QAction *entry : ElementkeuzeMenu->actions())
            entry->setChecked(entry->objectName().mid(kElementPrefix).toInt() == element);
    }
    if (element != Element && element > 0) {
        Element = element;
        if (reload && m_controller) {
            // Both copies of the element are set before the reload, which takes the title and the
            // period from Element.
            m_controller->Element = element;
            WMSettingsChanged();
        }
    }
}

// Reloads the frames for the current element and settings. A period the user set is kept;
// otherwise the element's own period is used.
void TfrmKaartNlPresentatie::WMSettingsChanged()
{
    if (!m_controller || Closing)
        return;
    UpdateCaption(0);
    if (!m_controller->PeriodSetByUser && m_services.Context.Elements)
        m_controller->PeriodHours = m_services.Context.Elements->GetPeriodHours(Element);
    // The timer's state and the time on view are taken before Reload, which replaces the frames. A
    // film standing still then returns to the frame at that time; a running one is not put back.
    const bool stopped = !Timer->isActive();
    const double shown = ShownFrameTime;
    m_controller->Reload();
    UpdateCaption(2);
    if (stopped)
        m_controller->FindFrameAt(shown);
    DrawCurrentFrame();
}

// Works as a switch. A click on the ticked entry hides the symbols but keeps Element, and a click
// on another entry selects it and shows the symbols. It relies on the mark from before the click,
// which the menu connection restores first.
void TfrmKaartNlPresentatie::KaartNlPresentatieShowWaargenomenWeerClick(QAction *entry)
{
    if (m_presentationType != 21 || !entry || !m_controller)
        return;
    if (entry->isChecked()) {
        entry->setChecked(false);
        m_controller->ShowSymbols = false;
    } else {
        const int number = entry->objectName().mid(kElementPrefix).toInt();
        // The layer switched back on for the same element is read afresh as well: the choice
        // alone loads nothing for an unchanged element.
        const bool again = !m_controller->ShowSymbols && number == Element;
        SelectElement(number, true);
        m_controller->ShowSymbols = true;
        if (again)
            WMSettingsChanged();
    }
    // Needed even after a reload: SelectElement may have drawn the frame while ShowSymbols was
    // still false.
    DrawCurrentFrame();
}

// ---- the observation tree

int TfrmKaartNlPresentatie::NodeState(const QTreeWidgetItem *node)
{
    return node ? node->data(0, kStateRole).toInt() : 0;
}

// State and icon change together here, so the mark cannot differ from the stored state. A state
// outside the list gets an empty icon.
void TfrmKaartNlPresentatie::setNodeState(QTreeWidgetItem *node, int state)
{
    node->setData(0, kStateRole, state);
    node->setIcon(0, ElementCheckedImage.value(state));
}

void TfrmKaartNlPresentatie::FillObservationTree()
{
    if (!TreeView)
        return;
    TreeView->clear();
    auto *root = new QTreeWidgetItem(TreeView, {QStringLiteral("Landelijke waarnemingen")});
    // The root keeps its tick for good: TreeNodeAt never returns it, and a click clears the marks
    // of its children only.
    setNodeState(root, 2);
    const TElementsInfo *elements = m_services.Context.Elements;
    for (const int number : TInit::ObsMapElements) {
        if (number <= 0)
            continue;
        auto *node = new QTreeWidgetItem(
            root, {elements ? elements->GetCaption(number, false) : QString::number(number)});
        node->setData(0, kElementRole, number);
        setNodeState(node, number == Element ? 2 : 1);
    }
    TreeView->expandAll();
}

QTreeWidgetItem *TfrmKaartNlPresentatie::TreeNodeAt(QPoint point) const
{
    if (!TreeView)
        return nullptr;
    QTreeWidgetItem *node = TreeView->itemAt(point);
    if (!node || !node->parent())
        return nullptr;
    // The item is its mark and its label; the rest of the row is beside it.
    const QRect cell = TreeView->visualItemRect(node);
    // The margins count four times, on both sides of the icon and of the text. With a margin of 3,
    // an icon of 16 and a text of 80 pixels, the item is 16 + 12 + 80 = 108 wide, so a point 108
    // or more to the right of its left edge misses.
    const int margin =
        TreeView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, TreeView) + 1;
    const int icon =
        TreeView->iconSize().isValid()
            ? TreeView->iconSize().width()
            : TreeView->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, TreeView);
    const int width = icon + 4 * margin + TreeView->fontMetrics().horizontalAdvance(node->text(0));
    if (point.x() < cell.left() || point.x() >= cell.left() + width)
        return nullptr;
    return node;
}

// The press changes the marks only; the release then loads. Pressing an unchosen node clears its
// siblings first, so at most one element is ticked, while pressing the chosen node leaves none
// ticked.
void TfrmKaartNlPresentatie::KaartNlTreeViewMouseDown(QPoint point)
{
    if (!TreeView)
        return;
    // Repainting is held back so that clearing all marks and setting one shows as a single change.
    TreeView->setUpdatesEnabled(false);
    if (QTreeWidgetItem *node = TreeNodeAt(point)) {
        if (NodeState(node) == 1) {
            QTreeWidgetItem *root = TreeView->topLevelItem(0);
            for (int i = 0; root && i < root->childCount(); ++i)
                setNodeState(root->child(i), 1);
            setNodeState(node, 2);
        } else if (NodeState(node) == 2) {
            setNodeState(node, 1);
        }
    }
    TreeView->setUpdatesEnabled(true);
}

// Acts on the node under the pointer at release, using the state the press left behind. A ticked
// node is selected and loaded. An unticked one passes -1, which leaves the current element and the
// map as they are.
void TfrmKaartNlPresentatie::KaartNlTreeViewMouseUp(QPoint point)
{
    QTreeWidgetItem *node = TreeNodeAt(point);
    if (!node)
        return;
    if (NodeState(node) == 2)
        SelectElement(node->data(0, kElementRole).toInt(), true);
    else if (NodeState(node) == 1)
        SelectElement(-1, true);
}

void TfrmKaartNlPresentatie::ObsFormKeyDown(QKeyEvent *key)
{
    if (Closing || !m_controller)
        return;
    if (key->key() != Qt::Key_Left && key->key() != Qt::Key_Right)
        return;
    // The film is stopped before stepping, or its next tick would move away from the frame the
    // user chose. The menu is updated afterwards to match.
    Timer->stop();
    if (key->key() == Qt::Key_Left)
        m_controller->StepOlder();
    else
        m_controller->StepNewer();
    DrawCurrentFrame();
    UpdateFilmMenu();
}

// ---- the sun map

bool TfrmKaartNlPresentatie::SunDayAllowed(double day)
{
    // Whole days are compared, so any time on the last day, even 23:59, is still allowed.
    const double whole = std::floor(day);
    return whole >= FirstSunDay() && whole <= LastSunDay();
}

// A date outside the range is refused, not moved to the nearest limit. Stepping forward from the
// last day therefore leaves the map where it is.
bool TfrmKaartNlPresentatie::setSunDate(double date)
{
    if (!m_controller || !SunDayAllowed(date))
        return false;
    m_controller->SunDate = date;
    RefreshSunMap();
    return true;
}

// Brings the menu entries, radio buttons and calendar into line with the controller and redraws.
// The controller holds the true state, so callers change SunMode or SunDate there first. None of
// the setters used here emits the clicked or triggered signals the window listens to, so it does
// not call itself again.
void TfrmKaartNlPresentatie::RefreshSunMap()
{
    if (!m_controller || Closing)
        return;
    const bool rise = m_controller->SunMode == 0;
    ZonOp->setChecked(rise);
    ZonOnder->setChecked(!rise);
    // Checking one of the two buttons unchecks the other.
    (rise ? RadioZonOp : RadioZonOnder)->setChecked(true);
    Calendar->setSelectedDate(dateOf(m_controller->SunDate));
    DrawCurrentFrame();
}

void TfrmKaartNlPresentatie::KaartNlPresentatieZonClick(QObject *sender)
{
    // The two entries are visible only in the sun map, so this also keeps the other kinds out.
    if (!m_controller || !ZonOp->isVisible() || !ZonOnder->isVisible())
        return;
    if (sender == ZonOp || sender == RadioZonOp)
        m_controller->SunMode = 0;
    else if (sender == ZonOnder || sender == RadioZonOnder)
        m_controller->SunMode = 1;
    RefreshSunMap();
}

void TfrmKaartNlPresentatie::KaartNlCalendarClick(const QDate &date)
{
    if (!m_controller)
        return;
    // The calendar gives a day without a time, so the time of the old date is carried over: 12:01
    // on one day becomes 12:01 on the day clicked. Adding a day's length before the second
    // remainder keeps the result from being negative, as % keeps the sign of its left side.
    const std::int64_t ms = ToMilliseconds(m_controller->SunDate);
    const std::int64_t timeOfDay =
        ((ms % kMillisecondsPerDay) + kMillisecondsPerDay) % kMillisecondsPerDay;
    m_controller->SunDate = AddMilliseconds(dayOf(date), timeOfDay);
    RefreshSunMap();
}

void TfrmKaartNlPresentatie::KaartNlPresentatieDatumClick()
{
    if (!m_controller)
        return;
    // The shared dialog is used if it exists. Otherwise one is made for this call, and own deletes
    // it on return.
    std::unique_ptr<TfrmDatumInstelling> own;
    TfrmDatumInstelling *dialog = frmDatumInstelling;
    if (!dialog) {
        own = std::make_unique<TfrmDatumInstelling>(this);
        dialog = own.get();
    }
    dialog->SetDate(m_controller->SunDate);
    // Cleared before exec, so that an OK from an earlier use does not count when the dialog is now
    // cancelled.
    dialog->okFlag = false;
    dialog->exec();
    if (dialog->okFlag && SunDayAllowed(dialog->date))
        m_controller->SunDate = dialog->date;
    RefreshSunMap();
}

void TfrmKaartNlPresentatie::VolgendbeeldClick()
{
    if (m_presentationType != 33) {
        TRadarFilmWindow::VolgendbeeldClick();
        return;
    }
    if (m_controller)
        setSunDate(AddDays(m_controller->SunDate, 1));
}

void TfrmKaartNlPresentatie::VorigbeeldClick()
{
    if (m_presentationType != 33) {
        TRadarFilmWindow::VorigbeeldClick();
        return;
    }
    if (m_controller)
        setSunDate(AddDays(m_controller->SunDate, -1));
}

// On the sun map this goes to the next 21 June or 21 December at 12:01, always later than the
// current day. From 20 June 2024 it goes to 21 June 2024, from 21 June to 21 December 2024, and
// from 21 December to 21 June 2025.
void TfrmKaartNlPresentatie::NieuwstebeeldClick()
{
    if (m_presentationType != 33) {
        TRadarFilmWindow::NieuwstebeeldClick();
        return;
    }
    if (!m_controller)
        return;
    const DateTimeParts d = DecodeDateTime(m_controller->SunDate);
    double target = 0;
    if (d.month < 6 || (d.month == 6 && d.day < 21))
        target = solsticeNoon(d.year, 6);
    else if ((d.month > 6 && d.month < 12) || (d.month == 6 && d.day >= 21) ||
             (d.month == 12 && d.day < 21))
        target = solsticeNoon(d.year, 12);
    else
        target = solsticeNoon(d.year + 1, 6);
    // Only the upper limit can be passed by going forward; setSunDate still checks both.
    if (std::floor(target) <= LastSunDay())
        setSunDate(target);
}

// The mirror image of NieuwstebeeldClick. Here the 21st itself belongs to the period before it, so
// that the step always reaches an earlier day: 22 June 2024 goes to 21 June 2024, 21 June to 21
// December 2023, and 21 December 2024 to 21 June 2024.
void TfrmKaartNlPresentatie::OudstebeeldClick()
{
    if (m_presentationType != 33) {
        TRadarFilmWindow::OudstebeeldClick();
        return;
    }
    if (!m_controller)
        return;
    const DateTimeParts d = DecodeDateTime(m_controller->SunDate);
    double target = 0;
    if (d.month < 6 || (d.month == 6 && d.day <= 21))
        target = solsticeNoon(d.year - 1, 12);
    else if ((d.month > 6 && d.month < 12) || (d.month == 6 && d.day > 21) ||
             (d.month == 12 && d.day <= 21))
        target = solsticeNoon(d.year, 6);
    else
        target = solsticeNoon(d.year, 12);
    if (std::floor(target) >= FirstSunDay())
        setSunDate(target);
}

// Left and right move one day, up shows sunrise and down sunset. Other keys do nothing here, and
// the event filter lets every key travel on.
void TfrmKaartNlPresentatie::ZonFormKeyDown(QKeyEvent *key)
{
    if (!m_controller || Closing)
        return;
    switch (key->key()) {
    case Qt::Key_Left:
        setSunDate(AddDays(m_controller->SunDate, -1));
        break;
    case Qt::Key_Right:
        setSunDate(AddDays(m_controller->SunDate, 1));
        break;
    case Qt::Key_Up:
        m_controller->SunMode = 0;
        RefreshSunMap();
        break;
    case Qt::Key_Down:
        m_controller->SunMode = 1;
        RefreshSunMap();
        break;
    default:
        break;
    }
}

// Watches the window and the children that exist at this moment, so it must run after they are
// made. A child added later would not be watched.
void TfrmKaartNlPresentatie::installSunKeys()
{
    installEventFilter(this);
    for (QWidget *child : findChildren<QWidget *>()) {
        // Not the pop-up menus, which are windows of their own.
        if (child->window() == window())
            child->installEventFilter(this);
    }
}

// Tells a new key press from the same one being passed up to a parent. Without it, a left arrow in
// the calendar would move the date once for the control and again for each watched parent.
bool TfrmKaartNlPresentatie::firstDelivery(QObject *watched, QKeyEvent *key)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    // The stored target stays the control where the key came in, so every parent further up is
    // recognised too. The event pointer is only compared, never followed, since the event may be
    // gone. A later event at the same address still counts as new when it reaches the same
    // control.
    if (key == m_lastKey && m_lastKeyTarget && widget && widget != m_lastKeyTarget &&
        widget->isAncestorOf(m_lastKeyTarget))
        return false;
    m_lastKey = key;
    m_lastKeyTarget = widget;
    return true;
}

bool TfrmKaartNlPresentatie::eventFilter(QObject *watched, QEvent *event)
{
    if (TreeView && watched == TreeView && event->type() == QEvent::KeyPress) {
        // Only the arrows left and right act; the tree's own selection never moves by key.
        ObsFormKeyDown(static_cast<QKeyEvent *>(event));
        // Swallows every key press, so that the tree does not handle it as well.
        return true;
    }
    if (TreeView && watched == TreeView->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            KaartNlTreeViewMouseDown(static_cast<QMouseEvent *>(event)->position().toPoint());
        else if (event->type() == QEvent::MouseButtonRelease)
            KaartNlTreeViewMouseUp(static_cast<QMouseEvent *>(event)->position().toPoint());
    }
    if (m_presentationType == 33 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (firstDelivery(watched, key)) {
            ZonFormKeyDown(key);
            // The key goes on to the calendar, which moves its own selection after the map
            // moved it: it is put back on the map's day once it has.
            auto *widget = qobject_cast<QWidget *>(watched);
            if (Calendar && widget && (widget == Calendar || Calendar->isAncestorOf(widget)))
                QTimer::singleShot(0, this, [this] {
                    // Tested again because this runs later from the event loop, when the
                    // controller may already have been released.
                    if (m_controller && m_presentationType == 33)
                        Calendar->setSelectedDate(dateOf(m_controller->SunDate));
                });
        }
    }
    return TRadarFilmWindow::eventFilter(watched, event);
}

void TfrmKaartNlPresentatie::ApplyMapSettings(int reload)
{
    if (ApplySettingsBlock(MapSettings::Nl, reload))
        DrawCurrentFrame();
}

// Takes the film speed and element that belong to this kind; kinds other than 21 and 19 take
// nothing. BaseFilmInterval records the interval just set. When the radar film's observation layer
// is off, -1 clears the menu marks and keeps the current element.
void TfrmKaartNlPresentatie::ApplyOwnSettings(const MapSettings &record,
                                              const MapSettings::Block &nl, int reload)
{
    // An index outside its list takes the list's first element.
    const auto pick = [](const auto &list, int index) {
        // With a list of 10, the indexes -1 and 10 both give the first element. The list must not
        // be empty.
        return index >= 0 && index < int(list.size()) ? list[index] : list[0];
    };
    if (m_presentationType == 21) {
        Timer->setInterval(TSysInfo::FilmInterval(nl.FilmSpeed));
        if (nl.DrawObsLayer)
            SelectElement(pick(TInit::RadarMapElements, nl.ElementIndex), reload);
        else
            SelectElement(-1, false);
        BaseFilmInterval = Timer->interval();
    } else if (m_presentationType == 19) {
        Timer->setInterval(TSysInfo::FilmInterval(record.ObsFilmSpeed));
        SelectElement(pick(TInit::ObsMapElements, record.ObsElementIndex), reload);
        BaseFilmInterval = Timer->interval();
    }
}

void TfrmKaartNlPresentatie::layoutChildren()
{
    // isHidden tells whether the panel itself was hidden. isVisible would also be false while the
    // window is not yet shown, and the first layout would then leave out the tree's width.
    const int tree = TreePanel->isHidden() ? 0 : TreePanel->width();
    TreePanel->setGeometry(0, 0, tree, height());
    RadioPanel->setGeometry(0, 0, tree, 32);
    // The radio buttons take the top 32 pixels and the calendar the rest. The lower limit of 0
    // avoids a negative height in a very low window.
    Calendar->setGeometry(0, 32, tree, std::max(0, height() - 32));
    if (TreeView)
        TreeView->setGeometry(0, 0, tree, height());
    ScrollBox->setGeometry(tree, 0, std::max(0, width() - tree), height());
}

// ---- dialogs

QWidget *TfrmKaartNlPresentatie::Legend() const
{
    return frmRadarNlColors;
}

void TfrmKaartNlPresentatie::TijdinstellingenClick()
{
    if (m_presentationType == 21)
        TRadarFilmWindow::TijdinstellingenClick();
}

// ---- printing

void TfrmKaartNlPresentatie::PrintScale(QPainter &painter, const MapPrintLayout &layout)
{
    if (m_presentationType == 33 && m_controller) {
        // The sun times as text on the map, at the places the bitmap keeps for them.
        painter.save();
        // The clip is set before translate and scale, so it is in page coordinates. The texts that
        // follow are in map coordinates: with Left 100 and Scale 2, a baseline at x 30 is printed
        // at 160.
        painter.setClipRect(
            QRect(layout.Left, layout.Top, layout.Right - layout.Left, layout.Bottom - layout.Top));
        painter.translate(layout.Left, layout.Top);
        painter.scale(layout.Scale, layout.Scale);
        for (const MapPrintText &text : m_controller->PrintedSunTimes) {
            painter.setFont(text.Font);
            painter.setPen(text.Colour);
            painter.drawText(text.Baseline, text.Text);
        }
        painter.restore();
        return;
    }
    if (m_presentationType != 21 || !m_controller)
        return;
    // The colour scale is drawn by the open legend window's frame if there is one, otherwise by a
    // temporary one that lives until the end of this call.
    std::unique_ptr<TframeRadarNlSelectColor> own;
    TframeRadarNlSelectColor *scale =
        frmRadarNlColors ? frmRadarNlColors->frameRadarNlSelectColor : nullptr;
    if (!scale) {
        own = std::make_unique<TframeRadarNlSelectColor>();
        own->SetReadOnly(true);
        scale = own.get();
    }
    // The frame may be on screen in the legend, so its palette is borrowed: kept, replaced by the
    // map's palette for the printing, and put back once the painter has been detached.
    const NlRadarPalette kept = scale->Palette;
    scale->SetupScale(&painter, layout.ColourScale.width(), layout.ColourScale.height(),
                      layout.ColourScale.left(), layout.ColourScale.top());
    scale->Palette = m_controller->Palette;
    scale->Refresh();
    scale->SetupScale(nullptr, 0, 0, 0, 0);
    // The legend window goes on showing its own colours.
    scale->Palette = kept;
    painter.setFont(font());
    painter.setPen(Qt::black);
    // Measured for the painter's device, as the font's height in pixels on a printer differs from
    // that on the screen. drawText takes a baseline, so the ascent is added to the top: a top at
    // 200 with an ascent of 12 gives 212.
    const QFontMetrics metrics(painter.font(), painter.device());
    painter.drawText(layout.UnitText.x(), layout.UnitText.y() + metrics.ascent(),
                     QStringLiteral("mm/uur"));
}
