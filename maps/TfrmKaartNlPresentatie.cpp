#include "maps/TfrmKaartNlPresentatie.h"

#include "core/FormatDateTime.h"
#include "core/MapSettings.h"
#include "core/TCity.h"
#include "core/TElementsInfo.h"
#include "core/TInit.h"
#include "core/TSysInfo.h"
#include "core/widgets/TMainFrame.h"
#include "core/widgets/TfrmChooseCity.h"
#include "core/widgets/TfrmPeriodeInstellingen.h"
#include "maps/TframeRadarNlSelectColor.h"
#include "maps/TfrmRadarNlColors.h"
#include "platform/messages/PostedMessage.h"

#include <QActionGroup>
#include <QCalendarWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kTreeWidth = 200;
const float kZoomSteps[5] = {1.2f, 1.6f, 2.0f, 2.4f, 3.0f};

} // namespace

TfrmKaartNlPresentatie::TfrmKaartNlPresentatie(TMainFrame &frame, bool autoStartFilm, int kind,
                                               const QString &caption, TNimbarDbModule *module,
                                               const MapWindowServices &services, QWidget *parent)
    : TRadarFilmWindow(frame, QStringLiteral("KaartNlPresentatie"), autoStartFilm, kind, caption,
                       module, services, parent)
{
    setObjectName(QStringLiteral("frmKaartNlPresentatie"));

    TreePanel = new QWidget(this);
    TreePanel->setObjectName(QStringLiteral("KaartNlPresentatieTreePanel"));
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
    Calendar->setDateRange(QDate(1996, 1, 1), QDate(2025, 12, 31));

    connect(PaintBox, &MapPaintBox::pressed, this, &TfrmKaartNlPresentatie::PaintBoxMouseDown);

    BuildMenu();
    SetMenuCaptions();
    FrameSuffix = QStringLiteral(" ");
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
    for (QAction *step : {Nieuwstebeeld, Volgendebeeld, Vorigebeeld, Oudstebeeld})
        step->setVisible(only({21, 33}));
    if (kind == 21) {
        const TElementsInfo *elements = services.Context.Elements;
        for (const int number : TInit::RadarMapElements) {
            if (number <= 0)
                continue;
            QAction *entry = ElementkeuzeMenu->addAction(
                elements ? elements->GetCaption(number, number == 69 || number == 70)
                         : QString::number(number));
            entry->setObjectName(QStringLiteral("KaartNlPresentatieShowElement%1").arg(number));
            entry->setCheckable(true);
        }
        SelectElement(16, false);
    }
    FormCreate();
}

TfrmKaartNlPresentatie::~TfrmKaartNlPresentatie()
{
    Closing = true;
    Timer->stop();
    SetFilm(nullptr);
    m_controller.reset();
}

void TfrmKaartNlPresentatie::BuildMenu()
{
    using W = TRadarFilmWindow;
    const auto own = [this](const char *name, void (TfrmKaartNlPresentatie::*handler)()) {
        QAction *action = PopupMenu->addAction(QString());
        action->setObjectName(QStringLiteral("KaartNlPresentatie") + QLatin1String(name));
        if (handler)
            connect(action, &QAction::triggered, this, handler);
        return action;
    };
    const auto submenu = [this](const char *name, QMenu *&menu) {
        menu = PopupMenu->addMenu(QString());
        menu->setObjectName(QStringLiteral("KaartNlPresentatie%1Menu").arg(QLatin1String(name)));
        QAction *action = menu->menuAction();
        action->setObjectName(QStringLiteral("KaartNlPresentatie") + QLatin1String(name));
        return action;
    };
    Tijdinstellingen = own("Tijdinstellingen", &TfrmKaartNlPresentatie::TijdinstellingenClick);
    // The date dialog comes with the sun map.
    Datum = own("Datum", nullptr);
    ZoekPlaats = own("ZoekPlaats", &TfrmKaartNlPresentatie::ZoekPlaatsClick);
    IntensiteitInformatie =
        own("IntensiteitInformatie", &TfrmKaartNlPresentatie::IntensiteitInformatieClick);
    Overlays = submenu("Overlays", OverlaysMenu);
    const auto overlay = [this](const char *name) {
        QAction *action = OverlaysMenu->addAction(QString());
        action->setObjectName(QStringLiteral("KaartNlPresentatie") + QLatin1String(name));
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
    ShowWegen = overlay("ShowWegen");
    ShowSpoor = overlay("ShowSpoor");
    ZonOp = own("ZonOp", nullptr);
    ZonOnder = own("ZonOnder", nullptr);
    Elementkeuze = submenu("Elementkeuze", ElementkeuzeMenu);
    connect(ElementkeuzeMenu, &QMenu::triggered, this, [this](QAction *entry) {
        // The menu toggled the mark; the choice sets the marks itself.
        const int number = entry->objectName().mid(29).toInt();
        if (!entry->isChecked()) {
            entry->setChecked(false);
            if (m_controller)
                m_controller->ShowSymbols = false;
        } else {
            SelectElement(number, true);
            if (m_controller)
                m_controller->ShowSymbols = true;
        }
        DrawCurrentFrame();
    });
    N6 = Separator("N6");
    ReloadImages = MenuItem("ReloadImages", &W::ReloadDataClick);
    N5 = Separator("N5");
    Afdrukken = MenuItem("Afdrukken", &W::AfdrukkenClick);
    N3 = Separator("N3");
    Inzoomen = own("Inzoomen", &TfrmKaartNlPresentatie::InzoomenClick);
    Uitzoomen = own("Uitzoomen", &TfrmKaartNlPresentatie::UitzoomenClick);
    Herstellen = own("Herstellen", &TfrmKaartNlPresentatie::HerstellenClick);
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

void TfrmKaartNlPresentatie::SetMenuCaptions()
{
    Tijdinstellingen->setText(QStringLiteral("&Periode"));
    Datum->setText(QStringLiteral("Datum"));
    ZoekPlaats->setText(QStringLiteral("Zoek &plaats"));
    IntensiteitInformatie->setText(QStringLiteral("In&tensiteit legenda"));
    Overlays->setText(QStringLiteral("&Overlays"));
    ShowGrid10km->setText(QStringLiteral("10 km grid"));
    ShowGrid25km->setText(QStringLiteral("25 km grid"));
    ShowWegen->setText(QStringLiteral("Wegen"));
    ShowSpoor->setText(QStringLiteral("Spoor"));
    ZonOp->setText(QStringLiteral("Zon op"));
    ZonOnder->setText(QStringLiteral("Zon onder"));
    Elementkeuze->setText(QStringLiteral("&Weerselementen"));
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

void TfrmKaartNlPresentatie::FormCreate()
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
    PaintBox->SetSize(QSize(550, 550));

    m_controller = std::make_unique<TKaartNlController>(m_module, m_presentationType, Element,
                                                        m_services.Context);
    m_controller->PaintBox = PaintBox;
    m_controller->MemBitMap = m_services.MemBitMap;
    m_controller->MapMaster = m_services.MapMaster;
    SetFilm(std::make_unique<RadarFilmOps<TKaartNlController>>(*m_controller));

    ApplyMapSettings(false);

    const int kind = m_presentationType;
    if (kind == 33) {
        TreePanel->setFixedWidth(kTreeWidth);
        TreePanel->show();
        RadioPanel->show();
        Calendar->show();
        UpdateCaption(3);
    } else if (kind == 19) {
        TreePanel->setFixedWidth(kTreeWidth);
        TreePanel->show();
        RadioPanel->hide();
        Calendar->hide();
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
    postMessage(this, WM_FIRST_LOAD);
}

// ---- the frame's contract

void TfrmKaartNlPresentatie::ControlFilm(FilmCommand command)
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

void TfrmKaartNlPresentatie::UpdateCaption(int mode)
{
    switch (mode) {
    case 0:
        ElementSuffix.clear();
        if (m_presentationType == 19 && m_services.Context.Elements)
            ElementSuffix = QStringLiteral(" -") +
                            m_services.Context.Elements->GetCaption(Element, true) +
                            QStringLiteral("-");
        break;
    case 1:
        BaseTitle = TitleText;
        TitleText = BaseTitle + ElementSuffix;
        break;
    case 2:
        TitleText = BaseTitle + ElementSuffix + QStringLiteral(" (") +
                    QString::number(WindowNumber()) + QStringLiteral(") ");
        break;
    case 3:
        BaseTitle = TitleText;
        break;
    default:
        break;
    }
    RefreshCaption();
}

QString TfrmKaartNlPresentatie::SuffixOf(double time, bool forecast) const
{
    if (forecast)
        return QStringLiteral(" (") +
               FormatDateTime(QStringLiteral("hh:nn dddd d mmm yyyy"), time) +
               QStringLiteral(" verwacht) ");
    if (m_presentationType == 19)
        return QStringLiteral(" (") + FormatDateTime(QStringLiteral("dddd d mmmm yyyy"), time) +
               QStringLiteral(") ");
    if (m_presentationType == 33 && m_controller)
        return FormatDateTime(QStringLiteral("\" (\"dddd d mmmm yyyy\")\""), m_controller->SunDate);
    return QStringLiteral(" (") + FormatDateTime(QStringLiteral("hh:nn dddd d mmm yyyy"), time) +
           QStringLiteral(") ");
}

// ---- activation and loading

void TfrmKaartNlPresentatie::FormActivate()
{
    TMainFrame &frame = Frame();
    frame.EnableFilmCommands(false);
    frame.EnableZoomCommands(true);
    frame.EnableNotStretched(true);
    frame.EnablePrintCommands(true);
    frame.CheckNotStretched(NotStretched->isChecked());
    if (!FirstActivated && m_controller) {
        FirstActivated = true;
        const int kind = m_presentationType;
        if (kind == 19 || kind == 22 || kind == 33) {
            m_controller->ZoomIn(ZoomStep);
            m_controller->ZoomIn(ZoomStep);
            ScrollToCentre(int(m_controller->CentreX), int(m_controller->CentreY));
        }
        if (kind != 33)
            LoadAndStart();
        else
            DrawCurrentFrame();
    }
    if (!Closing)
        UpdateFilmMenu();
}

void TfrmKaartNlPresentatie::FirstLoadMessage()
{
    FormActivate();
    SelectElement(Element, true);
}

void TfrmKaartNlPresentatie::LoadAndStart()
{
    Loading = true;
    if (m_controller && m_presentationType != 33 && m_presentationType != 22) {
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

void TfrmKaartNlPresentatie::UpdateFilmMenu()
{
    if (Closing || m_presentationType == 22)
        return;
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
            entry->setChecked(entry->objectName().mid(29).toInt() == element);
    }
    if (element != Element && element > 0) {
        Element = element;
        if (reload && m_controller) {
            m_controller->Element = element;
            WMSettingsChanged();
        }
    }
}

void TfrmKaartNlPresentatie::WMSettingsChanged()
{
    if (!m_controller || Closing)
        return;
    UpdateCaption(0);
    if (!m_controller->PeriodSetByUser && m_services.Context.Elements)
        m_controller->PeriodHours = m_services.Context.Elements->GetPeriodHours(Element);
    const bool stopped = !Timer->isActive();
    const double shown = ShownFrameTime;
    m_controller->Reload();
    UpdateCaption(2);
    if (stopped)
        m_controller->FindFrameAt(shown);
    DrawCurrentFrame();
}

void TfrmKaartNlPresentatie::ApplyMapSettings(int reload)
{
    if (!m_controller || m_controller->Busy || Loading)
        return;
    TInit *settings = m_services.Context.Settings;
    const MapSettings *record = settings ? settings->GetMapSettings(TInit::Current) : nullptr;
    if (!record)
        return;
    const MapSettings::Block &nl = record->Blocks[MapSettings::Nl];
    QPalette colours = palette();
    const std::uint32_t land = nl.Colours[MapSettings::Land];
    colours.setColor(QPalette::Window,
                     QColor(land & 0xFF, (land >> 8) & 0xFF, (land >> 16) & 0xFF));
    setPalette(colours);
    ShowWegen->setChecked(nl.DrawRoads);
    ShowSpoor->setChecked(nl.DrawRailways);
    ShowGrid10km->setChecked(nl.DrawGrid10km);
    ShowGrid25km->setChecked(nl.DrawGrid25km);
    // An index outside its list takes the list's first element.
    const auto pick = [](const auto &list, int index) {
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
        Timer->setInterval(TSysInfo::FilmInterval(record->ObsFilmSpeed));
        SelectElement(pick(TInit::ObsMapElements, record->ObsElementIndex), reload);
        BaseFilmInterval = Timer->interval();
    }
    m_controller->ApplyMapSettings();
    if (m_services.Context.Places)
        GotoPlace(nl.PlaceIndex);
    DrawCurrentFrame();
}

void TfrmKaartNlPresentatie::GotoPlace(int index)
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

void TfrmKaartNlPresentatie::ChangeZoomFactor(QAction *sender)
{
    for (int i = 0; i < 5; ++i) {
        Zoomfact[i]->setChecked(Zoomfact[i] == sender);
        if (Zoomfact[i] == sender)
            ZoomStep = kZoomSteps[i];
    }
}

void TfrmKaartNlPresentatie::InzoomenClick()
{
    if (Closing || !m_controller)
        return;
    m_controller->ZoomIn(ZoomStep);
    ScrollToCentre(int(m_controller->CentreX), int(m_controller->CentreY));
    RedrawLater();
}

void TfrmKaartNlPresentatie::UitzoomenClick()
{
    if (Closing || !m_controller)
        return;
    m_controller->ZoomOut(ZoomStep);
    ScrollToCentre(int(m_controller->CentreX), int(m_controller->CentreY));
    RedrawLater();
}

void TfrmKaartNlPresentatie::HerstellenClick()
{
    if (Closing || !m_controller)
        return;
    RestoreNormal();
    m_controller->ResetZoom(PlaceIndex);
    FitWindowToMap();
    ScrollToCentre(int(m_controller->CentreX), int(m_controller->CentreY));
    RedrawLater();
}

void TfrmKaartNlPresentatie::FitWindowToMap()
{
    if (Closing || !m_controller)
        return;
    m_controller->SetStretched(true);
    m_controller->SetStretched(false);
    SetClientSize(QSize(PaintBox->width() + TreePanel->width(), PaintBox->height()));
}

void TfrmKaartNlPresentatie::NotStretchedClick()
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

void TfrmKaartNlPresentatie::EnableZoomMenu(bool enable)
{
    for (QAction *entry : {Inzoomen, Uitzoomen, Herstellen, ZoomFactor})
        entry->setEnabled(enable);
    Frame().EnableZoomCommands(enable);
}

void TfrmKaartNlPresentatie::FormResize()
{
    if (!m_controller || Closing)
        return;
    if (NotStretched->isChecked())
        ScrollToCentre(int(m_controller->CentreX), int(m_controller->CentreY));
    else
        m_controller->SetScale(PaintBox->width(), PaintBox->height());
    RedrawLater();
}

void TfrmKaartNlPresentatie::layoutChildren()
{
    const int tree = TreePanel->isHidden() ? 0 : TreePanel->width();
    TreePanel->setGeometry(0, 0, tree, height());
    RadioPanel->setGeometry(0, 0, tree, 32);
    Calendar->setGeometry(0, 32, tree, std::max(0, height() - 32));
    ScrollBox->setGeometry(tree, 0, std::max(0, width() - tree), height());
}

void TfrmKaartNlPresentatie::resizeEvent(QResizeEvent *event)
{
    TRadarFilmWindow::resizeEvent(event);
    layoutChildren();
    if (PaintBox->FillsParent())
        PaintBox->resize(ScrollBox->viewport()->size());
    FormResize();
}

// ---- mouse and overlays

void TfrmKaartNlPresentatie::PaintBoxMouseDown(QPoint point, Qt::MouseButton button)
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

void TfrmKaartNlPresentatie::ShowOverlay(QAction *sender)
{
    sender->setChecked(!sender->isChecked());
    if (sender == ShowGrid10km)
        ShowGrid25km->setChecked(false);
    else if (sender == ShowGrid25km)
        ShowGrid10km->setChecked(false);
    if (m_controller) {
        m_controller->ShowRoads = ShowWegen->isChecked();
        m_controller->ShowRails = ShowSpoor->isChecked();
        m_controller->ShowGrid10km = ShowGrid10km->isChecked();
        m_controller->ShowGrid25km = ShowGrid25km->isChecked();
    }
    DrawCurrentFrame();
}

// ---- dialogs

void TfrmKaartNlPresentatie::ZoekPlaatsClick()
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

void TfrmKaartNlPresentatie::IntensiteitInformatieClick()
{
    if (frmRadarNlColors)
        frmRadarNlColors->show();
}

void TfrmKaartNlPresentatie::TijdinstellingenClick()
{
    if (m_presentationType != 21)
        return;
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

void TfrmKaartNlPresentatie::PrintScale(QPainter &painter, const MapPrintLayout &layout)
{
    if (m_presentationType != 21 || !m_controller)
        return;
    std::unique_ptr<TframeRadarNlSelectColor> own;
    TframeRadarNlSelectColor *scale =
        frmRadarNlColors ? frmRadarNlColors->frameRadarNlSelectColor : nullptr;
    if (!scale) {
        own = std::make_unique<TframeRadarNlSelectColor>();
        own->SetReadOnly(true);
        scale = own.get();
    }
    const NlRadarPalette kept = scale->Palette;
    scale->Palette = m_controller->Palette;
    scale->SetupScale(&painter, layout.ColourScale.width(), layout.ColourScale.height(),
                      layout.ColourScale.left(), layout.ColourScale.top());
    scale->Palette = kept;
    scale->SetupScale(nullptr, 0, 0, 0, 0);
    painter.setFont(font());
    painter.setPen(Qt::black);
    const QFontMetrics metrics(painter.font(), painter.device());
    painter.drawText(layout.UnitText.x(), layout.UnitText.y() + metrics.ascent(),
                     QStringLiteral("mm/uur"));
}
