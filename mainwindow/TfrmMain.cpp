/*
 * Builds the main window of a weather program and owns the stores, databases and fetch channel
 * behind it. The constructor makes the window alone; FormCreate then loads settings and databases,
 * so many commands test their pointers first. Menu items and buttons are actions found by name,
 * and lead to an opener, the active child or a dialog. A fetch starts in
 * mnuMainEenmaligophalenClick over one of two channels, and the thread channel reports back
 * through messages handled in event(). Closing is retried until no child is left.
 */
#include "mainwindow/TfrmMain.h"

#include "core/FormatDateTime.h"
#include "core/TCity.h"
#include "core/TElementsInfo.h"
#include "core/TInit.h"
#include "core/TMapMaster.h"
#include "core/TMemBitMap.h"
#include "core/TNbDbShareMod.h"
#include "core/TNbFolders.h"
#include "core/TNimbarDbModule.h"
#include "core/TStations.h"
#include "core/TSysInfo.h"
#include "core/TwwSymbol.h"
#include "core/widgets/StandardWidgets.h"
#include "mainwindow/FetchJobBuilder.h"
#include "mainwindow/FetchScheduler.h"
#include "mainwindow/FrameArithmetic.h"
#include "mainwindow/OpenerGuard.h"
#include "mainwindow/TFtpCommThread.h"
#include "mainwindow/TKDXclient.h"
#include "mainwindow/TPresentationOpeners.h"
#include "mainwindow/TSituationCommands.h"
#include "mainwindow/TStatusPanels.h"
#include "mainwindow/TfrmAbout.h"
#include "mainwindow/TfrmCommLog.h"
#include "mainwindow/TfrmInstellingenCommBronnen.h"
#include "mainwindow/TfrmInstellingenCommOphalen.h"
#include "mainwindow/TfrmNetConnection.h"
#include "mainwindow/TfrmNieuwePresentatie.h"
#include "maps/TfrmKaartDlPresentatie.h"
#include "maps/TfrmKaartGbPresentatie.h"
#include "maps/TfrmKaartInstellingen.h"
#include "maps/TfrmKaartNlPresentatie.h"
#include "maps/TfrmRadarDlColors.h"
#include "maps/TfrmRadarNlColors.h"
#include "platform/dialup/DialupSettings.h"
#include "platform/files/FileHelpers.h"
#include "platform/messages/PostedMessage.h"
#include "platform/registry/Registry.h"
#include "platform/secret/SecretStore.h"
#include "presentations/EditTableSettings.h"
#include "presentations/TfrmDirtyPrint.h"
#include "presentations/TfrmEpsPresentation.h"
#include "presentations/TfrmGrafiekPresentatie.h"
#include "presentations/TfrmJpgPresentatie.h"
#include "presentations/TfrmTabelPresentatie.h"
#include "presentations/TfrmTableSettings.h"
#include "presentations/TfrmTekstPresentatie.h"
#include "setup/AccountSetup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontDialog>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QProxyStyle>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

// Set by the constructor. The destructor clears it only while it still points to the frame that
// goes, so the pointer to a frame made later survives.
TfrmMain *frmMain = nullptr;

const QString TfrmMain::kNotYetAvailable = QStringLiteral("Deze functie is nog niet beschikbaar.");

namespace {

// A 22 x 22 button face: a standard picture where the style has one, else a short glyph.
QIcon buttonIcon(const QString &glyph, QStyle *style)
{
    // Built at the first call and shared by the later ones. A name that is not in this table is
    // itself the text to draw, such as "T3" or "Eps", so a mistyped key shows up as small letters
    // on the button.
    static const QHash<QString, QStyle::StandardPixmap> standard = {
        {QStringLiteral("open"), QStyle::SP_DialogOpenButton},
        {QStringLiteral("save"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("oldest"), QStyle::SP_MediaSkipBackward},
        {QStringLiteral("previous"), QStyle::SP_MediaSeekBackward},
        {QStringLiteral("stop"), QStyle::SP_MediaStop},
        {QStringLiteral("play"), QStyle::SP_MediaPlay},
        {QStringLiteral("next"), QStyle::SP_MediaSeekForward},
        {QStringLiteral("newest"), QStyle::SP_MediaSkipForward},
        {QStringLiteral("help"), QStyle::SP_DialogHelpButton},
    };
    const auto it = standard.find(glyph);
    if (it != standard.end()) {
        // A style may lack the picture. The key is then drawn as text like a glyph, so "oldest"
        // would appear as a word in the small font.
        const QIcon icon = style->standardIcon(*it);
        if (!icon.isNull())
            return icon;
    }
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x30, 0x50, 0x80));
    painter.setBrush(QColor(0xE8, 0xF0, 0xFA));
    // The half pixel puts the middle of the one-pixel outline on the middle of a pixel: the line
    // around 1.5 covers pixel 1 exactly. On whole coordinates antialiasing would smear it over two
    // pixels.
    painter.drawRoundedRect(QRectF(1.5, 1.5, 19, 19), 3, 3);
    QFont font = painter.font();
    // Longer texts must shrink to fit the 22-pixel face: "Eps" and "Off" have three characters and
    // get 7 pixels, "T3" has two and gets 10.
    font.setPixelSize(glyph.size() > 2 ? 7 : 10);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 22, 22), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

// The platform's own style with the frame's short hint delay: Qt takes the tool-tip wake-up
// delay from the application's style.
class HintDelayStyle : public QProxyStyle
{
public:
    static constexpr int kHintDelayMs = 100;

    explicit HintDelayStyle(const QString &key) : QProxyStyle(key) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // This one hint is answered here. The others go to the wrapped style, so the look and the
        // spacing stay those of the platform.
        if (hint == QStyle::SH_ToolTip_WakeUpDelay)
            return kHintDelayMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

void InstallHintDelayStyle()
{
    QStyle *current = QApplication::style();
    // The style belongs to the application and outlives a frame. A second call finds it in place
    // and must not wrap it once more.
    if (dynamic_cast<HintDelayStyle *>(current))
        return;
    // The style Qt chose by itself has no name, only its object name.
    const QString key = current->name().isEmpty() ? current->objectName() : current->name();
    // The application takes ownership of the new style and may delete the former one, so current
    // must not be used after this. That is why the key was copied into a string first.
    QApplication::setStyle(new HintDelayStyle(key));
}

} // namespace

// Makes the window without its data: the settings, databases and scheduler come with FormCreate.
// The menus must be built before the tool bar, which copies their hints, and both before the calls
// that enable actions by name.
TfrmMain::TfrmMain(QWidget *parent)
    : QMainWindow(parent), m_openers(std::make_unique<TPresentationOpeners>(*this)),
      m_situations(std::make_unique<TSituationCommands>(*this))
{
    frmMain = this;
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tarvola Pro"));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_mdiArea = new QMdiArea(central);
    m_mdiArea->setObjectName(QStringLiteral("MDIClient"));
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_statusBar = new TStatusPanels(central);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    // Panel 1 is where the fetch status is written, so a double click on it opens the full log.
    connect(m_statusBar, &TStatusPanels::PanelDoubleClicked, this, [this](int panel) {
        if (panel == 1)
            ShowCommLog();
    });
    layout->addWidget(m_mdiArea, 1);
    layout->addWidget(m_statusBar);
    setCentralWidget(central);

    buildMenus();
    buildToolBar();
    // The factories are stored now and run when a window is opened. They therefore read IniT,
    // Stations and the like at that moment, when FormCreate has filled them, and must not copy
    // these pointers here.
    m_openers->SetFactory(
        ChildWindowClass::Text,
        [](TMainFrame &frame, const PresentationKind &kind, TNimbarDbModule *module) {
            // The font is read at each opening. A change made in mnuMainInstWeersverwachtingClick
            // thus reaches new windows here, while the open ones get it through ApplyFont.
            return new TfrmTekstPresentatie(frame, kind.code, module, Stations,
                                            IniT ? IniT->GetPresentationSets().ForecastTextFont
                                                 : FontRecord::Default());
        });
    m_openers->SetFactory(ChildWindowClass::Graph,
                          [](TMainFrame &frame, const PresentationKind &kind,
                             TNimbarDbModule *module) -> TChildWindow * {
                              return new TfrmGrafiekPresentatie(frame, kind.code, module);
                          });
    m_openers->SetFactory(ChildWindowClass::Eps,
                          [this](TMainFrame &frame, const PresentationKind &kind,
                                 TNimbarDbModule *module) -> TChildWindow * {
                              return new TfrmEpsPresentation(frame, kind.code, module,
                                                             NbDbModShare.get());
                          });
    m_openers->SetFactory(ChildWindowClass::PictureFilm,
                          [](TMainFrame &frame, const PresentationKind &kind,
                             TNimbarDbModule *module) -> TChildWindow * {
                              // The system information is passed on by reference below, so it has
                              // to exist. A null result stands for no window.
                              if (!SysInfo)
                                  return nullptr;
                              // Codes 10 and 11 get the satellite caption and the other codes of
                              // this class the weather chart caption. The same flag also goes to
                              // the window.
                              const bool satellite = kind.code == 10 || kind.code == 11;
                              return new TfrmJpgPresentatie(
                                  frame, module, kind.code,
                                  satellite ? QStringLiteral("Satelliet presentatie")
                                            : QStringLiteral("Weerkaart presentatie"),
                                  satellite, *SysInfo, IniT);
                          });
    m_openers->SetFactory(ChildWindowClass::MapNl,
                          [this](TMainFrame &frame, const PresentationKind &kind,
                                 TNimbarDbModule *module) -> TChildWindow * {
                              // Of the codes for this class, 19, 21 and 33 have a window; another
                              // one gives the message and no window. The second argument below is
                              // true for 21 alone, the same pair that the country films further
                              // down pass.
                              if (kind.code != 19 && kind.code != 21 && kind.code != 33) {
                                  NotYetAvailable();
                                  return nullptr;
                              }
                              MapWindowServices services;
                              // The services carry bare pointers and the frame keeps the
                              // ownership. The destructor therefore deletes the child windows
                              // before it lets go of these objects.
                              services.MemBitMap = MemBitMap.get();
                              services.MapMaster = MapMaster.get();
                              services.Context = {IniT,
                                                  SysInfo,
                                                  ElementsInfo,
                                                  NlCity.get(),
                                                  {Stations, wwSymbol, ProgramSettingsRec}};
                              return new TfrmKaartNlPresentatie(frame, kind.code == 21, kind.code,
                                                                kind.captionBase, module, services);
                          });
    // Germany and Great Britain have the radar film only.
    const auto countryServices = [this](TCity *places) {
        MapWindowServices services;
        services.MemBitMap = MemBitMap.get();
        services.MapMaster = MapMaster.get();
        services.Context = {
            IniT, SysInfo, ElementsInfo, places, {Stations, wwSymbol, ProgramSettingsRec}};
        return services;
    };
    // countryServices is captured by value because it is a local of this constructor and the
    // factory runs later. The place table is fetched inside the call for the same reason: DlCity
    // does not exist yet at this point.
    m_openers->SetFactory(ChildWindowClass::MapDl,
                          [this, countryServices](TMainFrame &frame, const PresentationKind &kind,
                                                  TNimbarDbModule *module) -> TChildWindow * {
                              return new TfrmKaartDlPresentatie(frame, true, 21, kind.captionBase,
                                                                module,
                                                                countryServices(DlCity.get()));
                          });
    m_openers->SetFactory(ChildWindowClass::MapGb,
                          [this, countryServices](TMainFrame &frame, const PresentationKind &kind,
                                                  TNimbarDbModule *module) -> TChildWindow * {
                              return new TfrmKaartGbPresentatie(frame, true, 21, kind.captionBase,
                                                                module,
                                                                countryServices(GbCity.get()));
                          });
    m_openers->SetFactory(ChildWindowClass::Table,
                          [](TMainFrame &frame, const PresentationKind &kind,
                             TNimbarDbModule *module) -> TChildWindow * {
                              return new TfrmTabelPresentatie(frame, kind.code, module);
                          });
    // The sub-window is null when none is active any more. The arrange commands must be updated in
    // that case too, so ActiveFormChanged stands outside the test.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
        if (sub) {
            if (auto *child = qobject_cast<TChildWindow *>(sub->widget()))
                child->Activated();
        }
        ActiveFormChanged();
    });
    DisableViewCommands();
    setEnabled({"spdBtnVerbindingVerbreken"}, false);
    ActiveFormChanged();

    RegistryPath = Registry::defaultPath();
    m_watchdog = std::make_unique<FetchWatchdog>();
    // Makes a timer as a child of the frame but does not start it. The start-up timer waits for
    // FormActivate and the watchdog timer for a busy message from the fetch thread.
    const auto timer = [this](const char *name, int interval, void (TfrmMain::*handler)()) {
        auto *t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(interval);
        connect(t, &QTimer::timeout, this, handler);
        return t;
    };
    m_mainTimer = timer("frmMainTimer", 1000, &TfrmMain::frmMainTimerOnTimer);
    m_startUpTimer = timer("frmMainTmrStartUp", 2000, &TfrmMain::frmMainTmrStartUpTimer);
    m_watchdogTimer = timer("tmrWatchdog", 1000, &TfrmMain::tmrWatchdogTimer);
    // Ticks may arrive before FormCreate has made the scheduler; frmMainTimerOnTimer returns at
    // once until then.
    m_mainTimer->start();
}

// Takes everything down by hand, because the order counts: first the children, then the fetch
// channels, then the databases, the store and the tables. Letting an owner go before its users
// would leave them with dangling pointers.
TfrmMain::~TfrmMain()
{
    // Set before anything goes. ActiveFormChanged, the log handlers and several client callbacks
    // test it and then leave the widgets alone.
    m_destroying = true;
    if (FtpThread)
        FtpThread->SetOwnerDestroying(true);
    m_mainTimer->stop();
    m_startUpTimer->stop();
    m_watchdogTimer->stop();
    // The children go first, while everything they may use still stands.
    disconnect(m_mdiArea, nullptr, this, nullptr);
    // AddChild connected the destroyed signal of each sub-window to this frame. Deleting the MDI
    // area destroys them all, and none of them may call back now.
    for (QMdiSubWindow *sub : m_mdiArea->subWindowList())
        disconnect(sub, nullptr, this, nullptr);
    delete m_mdiArea;
    m_mdiArea = nullptr;
    FetchSettingsRec = nullptr;
    // The channels go before anything they use.
    KDXclient.reset();
    if (FtpThread) {
        FtpThread->Stop();
        FtpThread.reset();
    }
    // After the thread has stopped, since a running cycle may still dial or hang up through this
    // link.
    m_dialUpLink.reset();
    m_router.reset();
    // The scheduler was given references to the settings records, so it goes before the store they
    // came from.
    m_scheduler.reset();
    // Built on the database of NimbdAktModule, so it has to go before that module.
    delete ElementsInfo;
    ElementsInfo = nullptr;
    NimbdAktModule.reset();
    NimbdCurModule.reset();
    NbDbModShare.reset();
    delete IniT;
    IniT = nullptr;
    // The store was given a bare pointer to these passwords, so they are released after it.
    m_passwords.reset();
    delete SysInfo;
    SysInfo = nullptr;
    delete wwSymbol;
    wwSymbol = nullptr;
    delete Stations;
    Stations = nullptr;
    NlCity.reset();
    DlCity.reset();
    GbCity.reset();
    MemBitMap.reset();
    MapMaster.reset();
    // The three settings records were obtained from IniT and never belonged to the frame. They are
    // cleared, not deleted.
    ProgramSettingsRec = nullptr;
    UserSettingsRec = nullptr;
    if (frmMain == this)
        frmMain = nullptr;
}

// After an exception the objects made so far stay and the later ones remain null. A command must
// therefore test what it uses, even though FormCreate has returned.
void TfrmMain::FormCreate(const TNbFolders &folders, const QString &programFolder)
{
    // As a form's creation handler does: the user sees why, the steps behind are skipped and
    // the frame is shown all the same.
    try {
        formCreateSteps(folders, programFolder);
    } catch (const std::exception &error) {
        ShowMessageBox(QString::fromLocal8Bit(error.what()), QStringLiteral("Fout"), false, 2);
    }
}

// Each step builds on the ones before: the folders lead to the store, the store to the settings
// records, these to the scheduler, and the database to the element table and the fetch channel.
// The automatic fetching is looked at last, when there is a channel to use.
void TfrmMain::formCreateSteps(const TNbFolders &folders, const QString &programFolder)
{
    Closing = false;
    ProgramFolder =
        programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    if (!ProgramFolder.endsWith(QLatin1Char('/')))
        ProgramFolder += QLatin1Char('/');

    // A folder the layout could not give stays empty: with a separator it would name "/".
    AktDataFolder = folders.DataFolder().isEmpty()
                        ? QString()
                        : files::folderWithSlash(folders.DataFolder()) + QStringLiteral("Current/");
    // Both names start on the same folder, so NimbdAktModule and NimbdCurModule first open the
    // same data, each through a module with its own name.
    CurDataFolder = AktDataFolder;
    CommonFolder = files::folderWithSlash(folders.CommonFolder());
    InitFolder = files::folderWithSlash(folders.InitFolder());
    TmpDataFolder = files::folderWithSlash(folders.TmpDataFolder());
    InBoxFolder = files::folderWithSlash(folders.InBoxFolder());

    SysInfo = new TSysInfo();
    // Opened before the store, which takes the pointer in its constructor. Without a folder for
    // it, m_passwords stays null and is handed on as null.
    if (!InitFolder.isEmpty())
        m_passwords = TInit::OpenPasswordStore(InitFolder);
    IniT = new TInit(InitFolder, AktDataFolder, *SysInfo, m_passwords.get());
    Stations = new TStations(ProgramFolder);
    NlCity = std::make_unique<TCity>(ProgramFolder, QStringLiteral("NlCity.dat"), 1.0f, 1.3333334f);
    DlCity = std::make_unique<TCity>(ProgramFolder, QStringLiteral("DlCity.dat"), 1.0f, 1.0f);
    GbCity = std::make_unique<TCity>(ProgramFolder, QStringLiteral("GbCity.dat"), 1.0f, 1.0f);
    const QSize bitmapSize = TMemBitMap::SizeForScreen(*SysInfo);
    MemBitMap = std::make_unique<TMemBitMap>(bitmapSize.width(), bitmapSize.height());
    wwSymbol = new TwwSymbol(ProgramFolder + QStringLiteral("WWsymbols/"));

    // Borrowed pointers into the store. A write through them, such as the one to BeeldWerkBalk in
    // mnuMainToolbarClick, changes the store's own record.
    ProgramSettingsRec = IniT->GetProgramSettings(TInit::Current);
    FetchSettingsRec = IniT->GetFetchSettings(TInit::Current);
    UserSettingsRec = IniT->GetUserSettings(TInit::Current);
    // The scheduler gets a clock and a start function as callbacks. Automatic fetching thus takes
    // exactly the path of the menu command, including its checks. The clock falls back to
    // SystemNow when there is no SysInfo.
    m_scheduler = std::make_unique<FetchScheduler>(
        *FetchSettingsRec, *ProgramSettingsRec,
        [] { return SysInfo ? SysInfo->Now() : TSysInfo::SystemNow(); },
        [this] { mnuMainEenmaligophalenClick(); });
    m_scheduler->FetchCountdown = FetchSettingsRec->OphPerMinuten;
    IniT->LoadInstalledPresentationSets(ProgramFolder);

    const float share = 0.85f;
    const int screenWidth = SysInfo->ScreenWidth();
    const int screenHeight = SysInfo->ScreenHeight();
    // On a screen of 1920 by 1080 this gives 1632 by 918, and the frame is placed at 144, 81. As
    // the last step maximises the window, this is the size it has after being restored.
    const int width = static_cast<int>(screenWidth * share);
    const int height = static_cast<int>(screenHeight * share);
    resize(width, height);
    move((screenWidth - width + 1) / 2, (screenHeight - height + 1) / 2);
    InstallHintDelayStyle();

    MapMaster = std::make_unique<TMapMaster>(ProgramFolder, IniT);

    NimbdAktModule = openModule(AktDataFolder, folders.NetFileDir(), QStringLiteral("NimbdAkt"));
    NimbdCurModule = openModule(CurDataFolder, folders.NetFileDir(), QStringLiteral("NimbdCur"));
    NbDbModShare = std::make_unique<TNbDbShareMod>(CommonFolder, folders.NetFileDir(),
                                                   QStringLiteral("NimbdShare"));
    // The element table takes the database by reference, so without one it stays null.
    // mnuMainInstTabelPresentatieClick then does nothing.
    if (NimbdAktModule)
        ElementsInfo = new TElementsInfo(*NimbdAktModule, *ProgramSettingsRec);

    // Made before LayoutStatusPanels is called, which places it over the third panel. Earlier
    // resize events found the pointer null and left the bar out.
    FetchProgressBar = new QProgressBar(m_statusBar);
    FetchProgressBar->setObjectName(QStringLiteral("FetchProgressBar"));
    FetchProgressBar->setRange(0, 100);
    FetchProgressBar->setValue(0);
    FetchProgressBar->setTextVisible(false);
    FetchProgressBar->show();
    LayoutStatusPanels();
    ShowDateInStatusBar();

    // setChecked does not emit triggered, so mnuMainToolbarClick does not run and the bar has to
    // be shown or hidden here as well.
    action("mnuMainToolbar")->setChecked(ProgramSettingsRec->BeeldWerkBalk);
    m_toolBar->setVisible(ProgramSettingsRec->BeeldWerkBalk);
    DisableViewCommands();
    action("mnuMainAutomatischophalen")->setChecked(false);
    action("mnuMainVensterPresentatie")->setChecked(ProgramSettingsRec->VensterNieuwVenster);
    action("mnuMainNieuw")->setEnabled(!ProgramSettingsRec->VensterNieuwVenster);

    SetupFetchChannel();

    action("mnuMainInstCommunicatie")->setVisible(UserSettingsRec->CommMethod != 1);
    action("mnuMainAutomatischophalen")->setEnabled(true);
    // The scheduler may switch itself to automatic here. The menu mark and the progress bar have
    // to be brought in line by hand, because no click took place.
    m_scheduler->CheckAtStart();
    if (m_scheduler->Automatic()) {
        action("mnuMainAutomatischophalen")->setChecked(true);
        UpdateFetchProgress();
    }
    ComputeChildArea();
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Returns null when the folder is empty or the database does not connect. When only the table
// check fails, the module is still returned. Either way a close of the frame is posted and the
// creation steps run on, so callers must be able to deal with null.
std::unique_ptr<TNimbarDbModule> TfrmMain::openModule(const QString &folder, const QString &shared,
                                                      const QString &name)
{
    auto module =
        folder.isEmpty() ? nullptr : std::make_unique<TNimbarDbModule>(folder, shared, name);
    if (!module || !module->NimbarDatabase.isConnected()) {
        // Which file and why, so that a damaged one can be found and mended.
        QString text = QStringLiteral("Kan de databse niet initialiseren");
        // An empty folder gives no module, and then there is no reason from the database to add to
        // the message.
        if (module)
            text += u'\n' + module->NimbarDatabase.lastError();
        if (module && module->NimbarDatabase.isDamaged())
            text += u'\n' + TNimbarDbModule::kDamagedAdvice;
        ShowMessageBox(text, QStringLiteral("Fout"), false, 2);
        postClose();
        return nullptr;
    }
    if (!module->CheckTables(folder, false))
        postClose();
    return module;
}

// Makes the channel that CommMethod asks for and drops the other one. With method 1 an existing
// thread is kept; with another method a new client is made at each call. It runs at the start,
// after the thread has ended, and before a fetch that finds its channel missing.
void TfrmMain::SetupFetchChannel()
{
    if (!UserSettingsRec)
        return;
    // The client's own settings belong to its channel.
    action("mnuMainInstCommunicatie")->setVisible(UserSettingsRec->CommMethod != 1);
    if (UserSettingsRec->CommMethod == 1) {
        KDXclient.reset();
        // Without the database there is nothing to import into.
        if (!FtpThread && NimbdAktModule && !TmpDataFolder.isEmpty()) {
            FtpThread = std::make_unique<TFtpCommThread>(this, NimbdAktModule.get());
            FtpThread->SetDebugLevel(ProgramSettingsRec ? ProgramSettingsRec->DebugLevel : 0);
            FtpThread->SetShareModule(NbDbModShare.get());
            FtpThread->SetWorkFolder(TmpDataFolder);
            action("spdBtnVerbindingVerbreken")->setVisible(true);
            setEnabled({"spdBtnVerbindingVerbreken"}, false);
            setEnabled({"spdBtnVerbindingmaken"}, true);
        }
        return;
    }
    if (FtpThread) {
        // Stopped first, so that the thread no longer uses the dial-up link when that is released
        // below.
        FtpThread->Stop();
        FtpThread.reset();
    }
    m_dialUpLink.reset();
    KDXclient.reset();
    // Without the layout's InBox the client would be told to fill "/".
    if (!InBoxFolder.isEmpty() && !TmpDataFolder.isEmpty())
        KDXclient = m_clientFactory ? m_clientFactory(*this) : MakeClientChannel();
    setEnabled({"spdBtnVerbindingVerbreken"}, false);
    // spdBtnVerbindingVerbrekenClick acts on the thread alone, so with the client channel the
    // button would do nothing and is taken away.
    action("spdBtnVerbindingVerbreken")->setVisible(false);
    setEnabled({"spdBtnVerbindingmaken"}, true);
}

// Fills a set of callbacks and bare pointers for the client. The status, log and failed callbacks
// test m_destroying, so a call that comes while the destructor resets the client does not touch
// the status bar or the log.
std::unique_ptr<TFetchClientChannel> TfrmMain::MakeClientChannel()
{
    // Made once and shared by later clients, which get a bare pointer to it. It outlives them, as
    // the destructor's body resets KDXclient and this member goes afterwards.
    if (!m_clientReaper)
        m_clientReaper = std::make_unique<TClientReaper>();
    TKDXclient::Setup setup;
    setup.module = NimbdAktModule.get();
    setup.tmpDataFolder = TmpDataFolder;
    setup.inBoxFolder = InBoxFolder;
    setup.programFolder = ProgramFolder;
    setup.registryPath = RegistryPath;
    setup.status = [this](const QString &text) {
        if (!m_destroying)
            m_statusBar->SetText(1, m_fetchStatus.Shown(text));
    };
    setup.message = [this](const QString &text) { ShowMessageBox(text, windowTitle(), false, -1); };
    // Only the failures: the channel's steps are the status panel's.
    setup.log = [this](const QString &text) {
        if (!m_destroying && m_commLog)
            m_commLog(frame::CommLogLine(SysInfo ? SysInfo->Now() : TSysInfo::SystemNow(), text));
    };
    setup.failed = [this](FetchFailure failure, const QString &text) {
        if (!m_destroying)
            OnFetchFailed(failure, text);
    };
    setup.brokenOff = [this](int fetched) { m_fetchStatus.BrokenOff(fetched); };
    setup.reaper = m_clientReaper.get();
    return std::make_unique<TKDXclient>(std::move(setup));
}

void TfrmMain::mnuMainInstCommunicatieClick()
{
    if (KDXclient)
        KDXclient->StartSettings();
}

// Runs one fetch, on a click or when the scheduler calls. It checks the settings, makes sure the
// channel exists, builds the list of wanted files, queues them through a router and then sets the
// channel going. Apart from the message about regions, a check that fails ends the command without
// a word.
void TfrmMain::mnuMainEenmaligophalenClick()
{
    if (!NimbdAktModule)
        return;
    std::unique_ptr<db::Query> query = NimbdAktModule->CreateQuery();
    if (!FetchSettingsRec || !IniT || !SysInfo)
        return;
    const UserSettings *user = IniT->GetUserSettings(TInit::Current);
    if (!user)
        return;
    if (FetchJobBuilder::MissingRegions(*FetchSettingsRec, *user)) {
        ShowMessageBox(FetchJobBuilder::kNoRegionsMessage, windowTitle(), false, -1);
        return;
    }
    const int channel = user->CommMethod;
    if (channel == 1) {
        // The thread can be missing because the method was changed after the last set-up. One more
        // attempt is made here, so such a change works at the next fetch at the latest. Without a
        // database or work folder there is still no thread, and the fetch is dropped.
        if (!FtpThread)
            SetupFetchChannel();
        if (!FtpThread)
            return;
    } else {
        if (!KDXclient)
            SetupFetchChannel();
        if (!KDXclient)
            return;
        KDXclient->ClearOldTaskFiles();
        // For the thread this is done in OnCommBusy at the start of each cycle. The client's start
        // is known here, so its status is reset here.
        m_fetchStatus.Started();
    }
    const std::vector<WantedFile> files =
        FetchJobBuilder::Build(*FetchSettingsRec, *user, *NimbdAktModule, query.get(), *SysInfo);
    // The router exists during this call only; QueueFetchRequest and PushFetchRequest do nothing
    // once it has been reset at the end. One of its two channels can be null, and the channel
    // number passed along picks the other.
    m_router = std::make_unique<FetchRequestRouter>(FtpThread.get(), KDXclient.get());
    for (const WantedFile &file : files)
        QueueFetchRequest(file.ownerType, file.name, channel);
    NimbdAktModule->FreeQuery(std::move(query));
    if (channel == 1) {
        // Read from the registry at each fetch, so a changed value counts from the next fetch on.
        // A value that is not there gives an empty name.
        const QString server =
            Registry(RegistryPath)
                .readString(Registry::Root::LocalMachine, TNbFolders::kTarvolaKey,
                            QLatin1String(AccountSetup::kFtpServerValue))
                .value_or(QString());
        TFtpCommThread::Connection connection = FetchJobBuilder::ConnectionOf(*user, server);
        // Has to come before the link is copied in the next statement, because this call makes
        // m_dialUpLink when the connection is not direct.
        SetDirectConnection(connection.direct);
        connection.link = m_dialUpLink.get();
        // The requests must be with the thread before Wake, or it could start on a cycle with
        // nothing to do.
        m_router->HandOver(connection);
        // Switches the buttons at once, without waiting for a message from the thread. State 0
        // switches them back.
        OnCommState(1);
        // From now until state 0 arrives, SetDirectConnection keeps the dial-up objects, as the
        // cycle may be using them.
        m_ftpCycleRunning = true;
        FtpThread->Wake();
    } else {
        KDXclient->StartFetch();
    }
    m_router.reset();
}

// Tells the thread how to connect and manages the life of the dial-up objects. Changing to direct
// during a cycle only sets m_dialUpGoing, and OnCommState(0) then frees them. Changing back before
// the cycle ends clears the flag, and the existing link is used again.
void TfrmMain::SetDirectConnection(bool direct)
{
    if (!FtpThread)
        return;
    if (!direct) {
        m_dialUpGoing = false;
        if (!m_dialUpLink) {
            // The link asks the thread through this bare pointer whether it has to stop. It must
            // therefore never be used after the thread has gone; wherever FtpThread is reset,
            // m_dialUpLink is reset too.
            TFtpCommThread *thread = FtpThread.get();
            m_dialUpLink = MakeDialUpLink([thread] { return thread->Terminated(); });
        }
        FtpThread->SetDirectConnection(false, m_dialUpLink.get());
        return;
    }
    FtpThread->SetDirectConnection(true);
    // A cycle under way may still dial or hang up through them: they go at its end.
    if (m_ftpCycleRunning)
        m_dialUpGoing = m_dialUpLink || m_netConnection;
    else
        freeDialUp();
}

// Released in the reverse order of MakeDialUpLink: the link refers to the connection, and the
// connection works with the password store and the registry.
void TfrmMain::freeDialUp()
{
    m_dialUpGoing = false;
    m_dialUpLink.reset();
    m_netConnection.reset();
    m_dialupPasswords.reset();
    m_dialupRegistry.reset();
}

void TfrmMain::QueueFetchRequest(int ownerType, const QString &name, int channel)
{
    if (m_router)
        m_router->QueueFetchRequest(ownerType, name, channel);
}

void TfrmMain::PushFetchRequest(const QString &name, int rounds, int hourStep, bool atFront)
{
    if (m_router)
        m_router->PushFetchRequest(name, rounds, hourStep, atFront);
}

void TfrmMain::spdBtnVerbindingVerbrekenClick()
{
    if (UserSettingsRec && UserSettingsRec->CommMethod == 1 && FtpThread)
        FtpThread->Abort(true);
}

// Comes once a second. The counting is left to the scheduler, which says whether a minute has
// passed and whether the display needs a refresh. It may also start a fetch during this call,
// through the function it was given.
void TfrmMain::frmMainTimerOnTimer()
{
    if (!m_scheduler)
        return;
    const FetchScheduler::Second second = m_scheduler->OnSecond();
    if (second.minute) {
        // Only maps and picture films get the minute tick; text, table, graph and empty windows
        // are passed over.
        ForEachChild([](TChildWindow &child) {
            switch (child.WindowClass()) {
            case ChildWindowClass::MapNl:
            case ChildWindowClass::MapDl:
            case ChildWindowClass::MapGb:
            case ChildWindowClass::PictureFilm:
                child.MinuteTick();
                break;
            default:
                break;
            }
        });
    }
    if (second.refresh) {
        UpdateFetchProgress();
        ShowDateInStatusBar();
    }
}

// Acts once: the timer is stopped at its first tick, two seconds after FormActivate started it.
// The handler called here is a toggle, so the test keeps it from switching off what was already
// switched on in those seconds.
void TfrmMain::frmMainTmrStartUpTimer()
{
    m_startUpTimer->stop();
    if (!action("mnuMainAutomatischophalen")->isChecked())
        mnuMainAutomatischophalenClick();
}

void TfrmMain::tmrWatchdogTimer()
{
    m_watchdog->Tick(FtpThread.get());
    // The watchdog can end by itself, without a busy message of 0. Its timer is then stopped here.
    if (!m_watchdog->Running)
        m_watchdogTimer->stop();
}

void TfrmMain::RunFetchScheduler(bool keep)
{
    if (m_scheduler)
        m_scheduler->RunFetchScheduler(keep);
}

void TfrmMain::UpdateFetchProgress()
{
    if (!FetchProgressBar || !m_scheduler)
        return;
    const FetchScheduler::Bar bar = m_scheduler->Progress();
    // The maximum goes first because QProgressBar ignores a value outside its range. With the
    // initial range of 0 to 100, a position of 120 would simply not be shown.
    if (bar.setMaximum)
        FetchProgressBar->setMaximum(bar.maximum);
    FetchProgressBar->setValue(bar.position);
}

void TfrmMain::mnuMainAutomatischophalenClick()
{
    if (!m_scheduler)
        return;
    m_scheduler->ToggleAutomatic();
    // A click has already turned the mark of the checkable action, while the start-up timer calls
    // this without a click. Taking the mark from the scheduler is right in both cases.
    action("mnuMainAutomatischophalen")->setChecked(m_scheduler->Automatic());
    UpdateFetchProgress();
}

// Does its work at the first activation only. The flag is set even when there is no scheduler yet,
// so FormCreate has to run before the window is activated; otherwise the start-up timer is never
// started.
void TfrmMain::FormActivate()
{
    if (m_activated)
        return;
    m_activated = true;
    if (m_scheduler && UserSettingsRec && m_scheduler->FormActivate(*UserSettingsRec))
        m_startUpTimer->start();
}

// The close waits in the event queue, so the creation steps that asked for it run to their end
// first.
void TfrmMain::postClose()
{
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

// ---- menus and toolbar

QAction *TfrmMain::item(QMenu *menu, const char *name, const QString &caption,
                        std::function<void()> handler)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    // The signal carries the checked state, which the wrapper drops, so handlers need no argument.
    // An item without a handler is simply not connected.
    if (handler)
        connect(a, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    menu->addAction(a);
    // The object name is the key for action() and setEnabled. Names have to be unique over menus
    // and tool bar together, since a second insert replaces the first.
    m_actions.insert(a->objectName(), a);
    return a;
}

QAction *TfrmMain::button(const char *name, const QString &hint, const QString &icon,
                          std::function<void()> handler)
{
    auto *a = new QAction(this);
    a->setObjectName(QLatin1String(name));
    a->setIcon(buttonIcon(icon, style()));
    setHint(a, hint);
    a->setText(a->statusTip());
    connect(a, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    m_toolBar->addAction(a);
    // The button widget exists only after the action has been added to the bar. It gets the same
    // name as its action.
    m_toolBar->widgetForAction(a)->setObjectName(QLatin1String(name));
    m_actions.insert(a->objectName(), a);
    return a;
}

void TfrmMain::setHint(QAction *action, const QString &hint)
{
    const frame::HintParts parts = frame::SplitHint(hint);
    action->setStatusTip(parts.status);
    action->setToolTip(parts.tooltip);
}

// Gives null for a name that was never added. Most callers use the result without a test, so a
// name has to match one passed to item or button to the letter.
QAction *TfrmMain::action(const char *name) const
{
    return m_actions.value(QLatin1String(name));
}

void TfrmMain::setEnabled(std::initializer_list<const char *> names, bool enabled)
{
    for (const char *name : names)
        action(name)->setEnabled(enabled);
}

// Makes the menus and registers each command under its name. For the presentation commands that
// name is also what the opener receives, so renaming one touches more than the menu.
void TfrmMain::buildMenus()
{
    // Looks the action up at the moment of the click. It cannot be captured directly, because this
    // function is called to make an argument for item, before the action exists.
    const auto open = [this](void (TfrmMain::*handler)(QObject *), const char *name) {
        return [this, handler, name] { (this->*handler)(action(name)); };
    };
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu *m = bar->addMenu(QStringLiteral("Be&stand"));
    m->setObjectName(QStringLiteral("mnuMainBestand"));
    setHint(
        item(m, "mnuMainOpenen", QStringLiteral("&Openen..."), [this] { mnuMainOpenenClick(); }),
        QStringLiteral("Openen | Openen van een situatie"));
    setHint(item(m, "mnuMainOpslaanals", QStringLiteral("Op&slaan als..."),
                 [this] { mnuMainOpslaanalsClick(); }),
            QStringLiteral("Opslaan als... | Opslaan van een situatie"));
    m->addSeparator();
    setHint(item(m, "mnuMainAfdrukken", QStringLiteral("Af&drukken..."),
                 [this] { mnuMainAfdrukkenClick(); }),
            QStringLiteral("Afdrukken | Afdrukken van een presentatie"));
    setHint(
        item(m, "mnuMainSnelAfdrukken", QStringLiteral("&Snel afdrukken..."),
             [this] { mnuMainSnelAfdrukkenClick(); }),
        QStringLiteral("Snel afdrukken | Afdrukken van 3-uurlijkse en dagelijkse verwachtingen"));
    m->addSeparator();
    setHint(item(m, "mnuMainAfsluiten", QStringLiteral("&Afsluiten"), [this] { close(); }),
            QStringLiteral("Afsluiten | Afsluiten Tarvola"));

    m = bar->addMenu(QStringLiteral("&Communicatie"));
    m->setObjectName(QStringLiteral("mnuMainCommunicatie"));
    QAction *automatic =
        item(m, "mnuMainAutomatischophalen", QStringLiteral("&Automatisch ophalen"),
             [this] { mnuMainAutomatischophalenClick(); });
    automatic->setCheckable(true);
    setHint(automatic, QStringLiteral("Automatisch ophalen | Automatisch ophalen weersinformatie"));
    setHint(item(m, "mnuMainEenmaligophalen", QStringLiteral("&Eenmalig ophalen"),
                 [this] { mnuMainEenmaligophalenClick(); }),
            QStringLiteral("Eenmalig ophalen | Eenmalig ophalen weersinformatie"));

    m = bar->addMenu(QStringLiteral("&Presentatie"));
    m->setObjectName(QStringLiteral("mnuMainPresentatie"));
    QMenu *sub = m->addMenu(QStringLiteral("&Weersverwachting"));
    item(sub, "mnuWeersverwKtTekst", QStringLiteral("&Tekst (korte termijn)"),
         open(&TfrmMain::mnuWeersverwTekstClick, "mnuWeersverwKtTekst"));
    item(sub, "mnuWeersverwLtTekst", QStringLiteral("T&ekst (lange termijn)"),
         open(&TfrmMain::mnuWeersverwTekstClick, "mnuWeersverwLtTekst"));
    item(sub, "mnuWeersvwTabelUur", QStringLiteral("Tabel (&uurlijks)"),
         open(&TfrmMain::mnuTabelVerwachtingClick, "mnuWeersvwTabelUur"));
    item(sub, "mnuWeersvwTabel3Uur", QStringLiteral("Tabel (&3-uurlijks)"),
         open(&TfrmMain::mnuTabelVerwachtingClick, "mnuWeersvwTabel3Uur"));
    item(sub, "mnuWeersvwTabelDag", QStringLiteral("Tabel (&dagelijks)"),
         open(&TfrmMain::mnuTabelVerwachtingClick, "mnuWeersvwTabelDag"));
    item(sub, "mnuWeersvwGrafiekUur", QStringLiteral("&Grafiek (uurlijks)"),
         open(&TfrmMain::mnuWeerGraphClick, "mnuWeersvwGrafiekUur"));
    item(sub, "mnuWeersvwGrafiek3Uur", QStringLiteral("G&rafiek (3-uurlijks)"),
         open(&TfrmMain::mnuWeerGraphClick, "mnuWeersvwGrafiek3Uur"));
    item(sub, "mnuWeersvwGrafiekDag", QStringLiteral("Gr&afiek (dagelijks)"),
         open(&TfrmMain::mnuWeerGraphClick, "mnuWeersvwGrafiekDag"));
    item(sub, "mnuWeersvwGrafiekEps", QStringLiteral("Gra&fiek Eps"),
         open(&TfrmMain::mnuWeersvwGrafiekEpsClick, "mnuWeersvwGrafiekEps"));
    sub = m->addMenu(QStringLiteral("Waa&rnemingen"));
    item(sub, "mnuWrwrUurTabel", QStringLiteral("Tabel (&uurwaarden)"),
         open(&TfrmMain::mnuTabelVerwachtingClick, "mnuWrwrUurTabel"));
    item(sub, "mnuWrwrLandTabel", QStringLiteral("Tabel (dagwaarden &landelijk)"),
         open(&TfrmMain::mnuTabelVerwachtingClick, "mnuWrwrLandTabel"));
    item(sub, "mnuWrwrRegioTabel", QStringLiteral("Tabel (dagwaarden &regionaal)"),
         open(&TfrmMain::mnuTabelVerwachtingClick, "mnuWrwrRegioTabel"));
    item(sub, "mnuWrwrUurGrafiek", QStringLiteral("&Grafiek (uurwaarden)"),
         open(&TfrmMain::mnuWeerGraphClick, "mnuWrwrUurGrafiek"));
    item(sub, "mnuWrwrKaart", QStringLiteral("&Kaart (dagwaarden landelijk)"),
         open(&TfrmMain::mnuWrwrKaartClick, "mnuWrwrKaart"));
    sub = m->addMenu(QStringLiteral("&Neerslagbeelden"));
    // The three radar items share one handler with the observation map and the sun map. The opener
    // has only the object name to tell them apart.
    item(sub, "mnuMainNeerslagNl", QStringLiteral("&Nederland"),
         open(&TfrmMain::mnuWrwrKaartClick, "mnuMainNeerslagNl"));
    item(sub, "mnuMainNeerslagDl", QStringLiteral("&Duitsland"),
         open(&TfrmMain::mnuWrwrKaartClick, "mnuMainNeerslagDl"));
    item(sub, "mnuMainNeerslagGb", QStringLiteral("&Engeland"),
         open(&TfrmMain::mnuWrwrKaartClick, "mnuMainNeerslagGb"));
    sub = m->addMenu(QStringLiteral("Weer&kaarten"));
    item(sub, "mnuMainWrkrtLuchtdruk", QStringLiteral("&Luchtdruk"),
         open(&TfrmMain::mnuMainPresentatieChartClick, "mnuMainWrkrtLuchtdruk"));
    item(sub, "mnuMainWrkrtRR06", QStringLiteral("&Neerslag 6-uurlijks"),
         open(&TfrmMain::mnuMainPresentatieChartClick, "mnuMainWrkrtRR06"));
    item(sub, "mnuMainWrkrtRR24", QStringLiteral("Neerslag &dagelijks"),
         open(&TfrmMain::mnuMainPresentatieChartClick, "mnuMainWrkrtRR24"));
    item(sub, "mnuMainWrkrtTn", QStringLiteral("M&inimum temperatuur"),
         open(&TfrmMain::mnuMainPresentatieChartClick, "mnuMainWrkrtTn"));
    item(sub, "mnuMainWrkrtTx", QStringLiteral("M&aximum temperatuur"),
         open(&TfrmMain::mnuMainPresentatieChartClick, "mnuMainWrkrtTx"));
    sub = m->addMenu(QStringLiteral("&Satellietbeelden"));
    item(sub, "mnuMainSatZichtbaarlicht", QStringLiteral("&Zichtbaar licht"),
         open(&TfrmMain::mnuMainPresentatieSatClick, "mnuMainSatZichtbaarlicht"));
    item(sub, "mnuMainSatInfrarood", QStringLiteral("&Infrarood"),
         open(&TfrmMain::mnuMainPresentatieSatClick, "mnuMainSatInfrarood"));

    m = bar->addMenu(QStringLiteral("&Toepassingen"));
    m->setObjectName(QStringLiteral("mnuMainToepassingen"));
    item(m, "mnuMainVentileren", QStringLiteral("&Ventileren"),
         open(&TfrmMain::mnuMainVentilerenClick, "mnuMainVentileren"));
    item(m, "mnuMainBespuiten", QStringLiteral("&Bespuiten"),
         open(&TfrmMain::mnuMainBespuitenClick, "mnuMainBespuiten"));
    item(m, "mnuMainLuchtvochtigheid", QStringLiteral("&Luchtvochtigheid"),
         open(&TfrmMain::mnuMainLuchtvochtigheidClick, "mnuMainLuchtvochtigheid"));
    sub = m->addMenu(QStringLiteral("B&odemtemperatuur"));
    item(sub, "mnuBodemtempVerloop", QStringLiteral("&Verloop"),
         open(&TfrmMain::mnuBodemtempClick, "mnuBodemtempVerloop"));
    item(sub, "mnuBodemtempSom", QStringLiteral("&Temperatuursom"),
         open(&TfrmMain::mnuBodemtempClick, "mnuBodemtempSom"));
    item(m, "mnuMainOpkomstgewassen", QStringLiteral("O&pkomst gewassen"),
         open(&TfrmMain::mnuMainOpkomstgewassenClick, "mnuMainOpkomstgewassen"));
    item(m, "mnuMainGrasdrogen", QStringLiteral("&Grasdrogen"),
         open(&TfrmMain::mnuMainGrasdrogenClick, "mnuMainGrasdrogen"));
    sub = m->addMenu(QStringLiteral("&Zon op/onder"));
    item(sub, "mnuZonoponderKaart", QStringLiteral("&Kaart"),
         open(&TfrmMain::mnuWrwrKaartClick, "mnuZonoponderKaart"));
    item(sub, "mnuZonoponderGrafiek", QStringLiteral("&Grafiek"),
         open(&TfrmMain::mnuZonoponderGrafiekClick, "mnuZonoponderGrafiek"));

    m = bar->addMenu(QStringLiteral("&Beeld"));
    m->setObjectName(QStringLiteral("mnuMainBeeld"));
    // Wraps a film command for the active child. Menu items and buttons use the same commands, so
    // both act alike.
    const auto film = [this](FilmCommand command) {
        return [this, command] { frmMainControlFilm(command); };
    };
    setHint(item(m, "mnuMainInzoomen", QStringLiteral("&Inzoomen"), film(FilmCommand::Inzoomen)),
            QStringLiteral("Inzoomen | Inzoomen"));
    setHint(item(m, "mnuMainUitzoomen", QStringLiteral("&Uitzoomen"), film(FilmCommand::Uitzoomen)),
            QStringLiteral("Uitzoomen | Uitzoomen"));
    setHint(item(m, "mnuMainVolledigUitzoomen", QStringLiteral("Vo&lledig uitzoomen"),
                 film(FilmCommand::Herstellen)),
            QStringLiteral("Volledig uitzoomen | Volledig uitzoomen"));
    m->addSeparator();
    QAction *keep = item(m, "mnuMainVerhoudingenBehouden", QStringLiteral("Verhoudingen &behouden"),
                         film(FilmCommand::NotStretched));
    keep->setCheckable(true);
    setHint(keep, QStringLiteral("Verhoudingen behouden | Verhoudingen behouden"));
    m->addSeparator();
    setHint(
        item(m, "mnuMainAfspelen", QStringLiteral("&Afspelen film"), film(FilmCommand::Speelfilm)),
        QStringLiteral("Afspelen film | Afspelen film"));
    setHint(item(m, "mnuMainStoppen", QStringLiteral("&Stoppen film"), film(FilmCommand::Stopfilm)),
            QStringLiteral("Stoppen film | Stoppen film"));
    setHint(item(m, "mnuMainNieuwstebeeld", QStringLiteral("&Nieuwste beeld"),
                 film(FilmCommand::Nieuwstebeeld)),
            QStringLiteral("Nieuwste beeld | Spring naar het laatste beeld van de situatie"));
    setHint(item(m, "mnuMainVolgendebeeld", QStringLiteral("&Volgende beeld"),
                 film(FilmCommand::Volgendbeeld)),
            QStringLiteral("Volgende beeld | Spring naar het volgende beeld"));
    setHint(item(m, "mnuMainVorigebeeld", QStringLiteral("V&orige beeld"),
                 film(FilmCommand::Vorigbeeld)),
            QStringLiteral("Vorige beeld | Spring naar het vorige beeld"));
    setHint(item(m, "mnuMainOudstebeeld", QStringLiteral("Ou&dste beeld"),
                 film(FilmCommand::Oudstebeeld)),
            QStringLiteral("Oudste beeld | Spring naar het eerste beeld van de situatie"));
    m->addSeparator();
    QAction *toolbar =
        item(m, "mnuMainToolbar", QStringLiteral("&Werkbalk"), [this] { mnuMainToolbarClick(); });
    toolbar->setCheckable(true);
    // Holds until FormCreate sets the mark from the stored setting.
    toolbar->setChecked(true);
    setHint(toolbar, QStringLiteral("Weergeven knoppen |  Weergeven knoppen"));

    m_windowMenu = bar->addMenu(QStringLiteral("&Venster"));
    m_windowMenu->setObjectName(QStringLiteral("mnuMainVenster"));
    setHint(item(m_windowMenu, "mnuMainNieuw", QStringLiteral("&Nieuw"),
                 [this] { mnuMainNieuwClick(); }),
            QStringLiteral("Nieuw venster | Leeg venster openen"));
    QAction *perPresentation = item(m_windowMenu, "mnuMainVensterPresentatie",
                                    QStringLiteral("Nieuw &venster voor elke presentatie"),
                                    [this] { mnuMainVensterPresentatieClick(); });
    perPresentation->setCheckable(true);
    setHint(perPresentation, QStringLiteral("Nieuw venster | Nieuw venster voor elke presentatie"));
    m_windowMenu->addSeparator();
    item(m_windowMenu, "mnuMainTrapsgewijs", QStringLiteral("&Trapsgewijs"),
         [this] { mnuMainTrapsgewijsClick(); });
    item(m_windowMenu, "mnuMainOnderElkaar", QStringLiteral("&Onder elkaar"),
         [this] { mnuMainOnderOfNaastClick(true); });
    item(m_windowMenu, "mnuMainNaastElkaar", QStringLiteral("N&aast elkaar"),
         [this] { mnuMainOnderOfNaastClick(false); });
    // Marks the place where the list of open windows begins and stays hidden while there are none.
    // The list is made anew each time the menu is about to open, so changed titles and closed
    // windows need no upkeep in between.
    m_windowListStart = m_windowMenu->addSeparator();
    m_windowListStart->setVisible(false);
    connect(m_windowMenu, &QMenu::aboutToShow, this, [this] { rebuildWindowList(); });

    m = bar->addMenu(QStringLiteral("&Instellingen"));
    m->setObjectName(QStringLiteral("mnuMainInstellingen"));
    item(m, "mnuMainInstOphalen", QStringLiteral("&Ophalen..."),
         [this] { mnuMainInstOphalenClick(); });
    item(m, "mnuMainInstBronnen", QStringLiteral("&Gebruiker..."),
         [this] { mnuMainInstBronnenClick(); });
    item(m, "mnuMainInstCommunicatie", QStringLiteral("&Communicatie..."),
         [this] { mnuMainInstCommunicatieClick(); });
    m->addSeparator();
    // One handler serves two items: false picks the font for printed tables, true the font of the
    // text windows.
    item(m, "mnuMainInstTabelAfdrukken", QStringLiteral("Tabel &afdrukken ..."),
         [this] { mnuMainInstWeersverwachtingClick(false); });
    item(m, "mnuMainInstWeersverwachting", QStringLiteral("T&ekst presentaties..."),
         [this] { mnuMainInstWeersverwachtingClick(true); });
    sub = m->addMenu(QStringLiteral("&Tabel presentaties..."));
    item(sub, "mnuMainInstTabelUur", QStringLiteral("Tabel (&uurlijks)"),
         [this] { mnuMainInstTabelPresentatieClick(2); });
    // The number is the table type: 2, 3 and 4 are the forecasts, 17, 20 and 21 the observations.
    // It selects the title, the element list, the font and the open windows to update.
    item(sub, "mnuMainInstTabel3Uur", QStringLiteral("Tabel (&3-uurlijks)"),
         [this] { mnuMainInstTabelPresentatieClick(3); });
    item(sub, "mnuMainInstTabelDag", QStringLiteral("Tabel (&dagelijks)"),
         [this] { mnuMainInstTabelPresentatieClick(4); });
    sub->addSeparator();
    item(sub, "mnuMainInstTabelUurwaarden", QStringLiteral("Tabel (&uurwaarden)"),
         [this] { mnuMainInstTabelPresentatieClick(17); });
    item(sub, "mnuMainInstTabelLandelijk", QStringLiteral("Tabel (dagwaarden &landelijk)"),
         [this] { mnuMainInstTabelPresentatieClick(20); });
    item(sub, "mnuMainInstTabelRegionaal", QStringLiteral("Tabel (dagwaarden &regionaal)"),
         [this] { mnuMainInstTabelPresentatieClick(21); });
    item(m, "mnuMainInstKaartPresentaties", QStringLiteral("&Kaart presentaties..."),
         [this] { mnuMainInstKaartPresentatiesClick(); });
    m->addSeparator();
    item(m, "mnuMainInstAktueelDatabasePath", QStringLiteral("&Map aktuele bestanden..."),
         [this] { mnuMainInstAktueelDatabasePathClick(); });

    m = bar->addMenu(QStringLiteral("&Help"));
    m->setObjectName(QStringLiteral("mnuMainHelp"));
    item(m, "mnuMainHelpHelp", QStringLiteral("&Inhoudsopgave"),
         [this] { mnuMainHelpHelpClick(); });
    m->addSeparator();
    item(m, "mnuMainHelpInfo", QStringLiteral("In&fo"), [this] { mnuMainHelpInfoClick(); });
}

void TfrmMain::buildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("Werkbalk"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setIconSize(QSize(22, 22));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    // With the bar's own toggle hidden and the context menu off, the user can hide the bar through
    // mnuMainToolbar alone. That handler stores the choice, so the setting and the screen stay in
    // step.
    m_toolBar->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);

    const auto open = [this](void (TfrmMain::*handler)(QObject *), const char *name) {
        return [this, handler, name] { (this->*handler)(action(name)); };
    };
    // Joins the two stored parts with the separator again, so a button can take over the hint of
    // its menu item. That item must already exist, which is why the menus are built first.
    const auto hintOf = [this](const char *name) {
        QAction *a = action(name);
        return a->statusTip() + QStringLiteral(" | ") + a->toolTip();
    };
    const auto film = [this](FilmCommand command) {
        return [this, command] { frmMainControlFilm(command); };
    };
    button("spdBtnBestandOpenen", hintOf("mnuMainOpenen"), QStringLiteral("open"),
           [this] { mnuMainOpenenClick(); });
    button("spdBtnOplaanAls", hintOf("mnuMainOpslaanals"), QStringLiteral("save"),
           [this] { mnuMainOpslaanalsClick(); });
    button("spdBtnAfdrukken", hintOf("mnuMainAfdrukken"), QStringLiteral("Dr"),
           [this] { mnuMainAfdrukkenClick(); });
    button("spdBtnSnelAfdrukken", hintOf("mnuMainSnelAfdrukken"), QStringLiteral("SD"),
           [this] { mnuMainSnelAfdrukkenClick(); });
    m_toolBar->addSeparator();
    button("spdBtnVerbindingmaken", hintOf("mnuMainEenmaligophalen"), QStringLiteral("On"),
           [this] { mnuMainEenmaligophalenClick(); });
    // Has no menu item to borrow a hint from, so the text stands here. The button is enabled while
    // a fetch of the thread runs.
    button("spdBtnVerbindingVerbreken",
           QStringLiteral("Verbinding verbreken | Verbinding verbreken"), QStringLiteral("Off"),
           [this] { spdBtnVerbindingVerbrekenClick(); });
    m_toolBar->addSeparator();
    button("spdBtnInzoomen", hintOf("mnuMainInzoomen"), QStringLiteral("+"),
           film(FilmCommand::Inzoomen));
    button("spdBtnUitzoomen", hintOf("mnuMainUitzoomen"), QStringLiteral("-"),
           film(FilmCommand::Uitzoomen));
    m_toolBar->addSeparator();
    button("spdBtnOudstebeeld", hintOf("mnuMainOudstebeeld"), QStringLiteral("oldest"),
           film(FilmCommand::Oudstebeeld));
    button("spdBtnVorigebeeld", hintOf("mnuMainVorigebeeld"), QStringLiteral("previous"),
           film(FilmCommand::Vorigbeeld));
    button("spdBtnStoppen", hintOf("mnuMainStoppen"), QStringLiteral("stop"),
           film(FilmCommand::Stopfilm));
    button("spdBtnAfspelen", hintOf("mnuMainAfspelen"), QStringLiteral("play"),
           film(FilmCommand::Speelfilm));
    button("spdBtnVolgendebeeld", hintOf("mnuMainVolgendebeeld"), QStringLiteral("next"),
           film(FilmCommand::Volgendbeeld));
    button("spdBtnNieuwstebeeld", hintOf("mnuMainNieuwstebeeld"), QStringLiteral("newest"),
           film(FilmCommand::Nieuwstebeeld));
    m_toolBar->addSeparator();
    button("spdBtnTekstKtVerwachting",
           QStringLiteral("Tekst (korte termijn) | Presenteren tekst korte termijn "
                          "weersverwachting"),
           QStringLiteral("Tk"),
           open(&TfrmMain::mnuWeersverwTekstClick, "spdBtnTekstKtVerwachting"));
    button("spdBtnTekstLtVerwachting",
           QStringLiteral("Tekst (lange termijn) | Presenteren tekst lange termijn "
                          "weersverwachting"),
           QStringLiteral("Tl"),
           open(&TfrmMain::mnuWeersverwTekstClick, "spdBtnTekstLtVerwachting"));
    m_toolBar->addSeparator();
    button("spdBtnTabelKtVerwachting",
           QStringLiteral("Tabel (uurlijks) | Presenteren tabel uurlijkse termijn "
                          "weersverwachting"),
           QStringLiteral("T1"),
           open(&TfrmMain::mnuTabelVerwachtingClick, "spdBtnTabelKtVerwachting"));
    button("spdBtnTabelMtVerwachting",
           QStringLiteral("Tabel (3-uurlijks) | Presenteren tabel 3-uurlijkse termijn "
                          "weersverwachting"),
           QStringLiteral("T3"),
           open(&TfrmMain::mnuTabelVerwachtingClick, "spdBtnTabelMtVerwachting"));
    button("spdBtnTabelLtVerwachting",
           QStringLiteral("Tabel (dagelijks) | Presenteren tabel dagelijkse termijn "
                          "weersverwachting"),
           QStringLiteral("Td"),
           open(&TfrmMain::mnuTabelVerwachtingClick, "spdBtnTabelLtVerwachting"));
    m_toolBar->addSeparator();
    button("spdBtnGrafiekKtPresentatie",
           QStringLiteral("Grafiek (uurlijks) | Presenteren grafiek uurlijkse termijn "
                          "weersverwachting"),
           QStringLiteral("G1"), open(&TfrmMain::mnuWeerGraphClick, "spdBtnGrafiekKtPresentatie"));
    button("spdBtnGrafiekMtPresentatie",
           QStringLiteral("Grafiek (3-uurlijks) | Presenteren grafiek 3-uurlijkse termijn "
                          "weersverwachting"),
           QStringLiteral("G3"), open(&TfrmMain::mnuWeerGraphClick, "spdBtnGrafiekMtPresentatie"));
    button("spdBtnGrafiekLtPresentatie",
           QStringLiteral("Grafiek (dagelijks) | Presenteren grafiek dagelijkse termijn "
                          "weersverwachting"),
           QStringLiteral("Gd"), open(&TfrmMain::mnuWeerGraphClick, "spdBtnGrafiekLtPresentatie"));
    button("spdBtnGrafiekEpsPresentatie",
           QStringLiteral("Grafiek Eps | Presenteren pluimgrafiek weersverwachting"),
           QStringLiteral("Eps"),
           open(&TfrmMain::mnuWeersvwGrafiekEpsClick, "spdBtnGrafiekEpsPresentatie"));
    m_toolBar->addSeparator();
    button("spdBtnRadarPresentatie",
           QStringLiteral("Neerslagbeelden | Presenteren neerslagbeelden"), QStringLiteral("R"),
           open(&TfrmMain::mnuWrwrKaartClick, "spdBtnRadarPresentatie"));
    m_toolBar->addSeparator();
    button("spdBtnHelp", QStringLiteral("Help | Help Tarvola"), QStringLiteral("help"),
           [this] { mnuMainHelpHelpClick(); });
}

// ---- command states

void TfrmMain::DisableViewCommands()
{
    // The starting state: what works on an active child is off. Used in the constructor and again
    // in FormCreate.
    EnableZoomCommands(false);
    EnableNotStretched(false);
    CheckNotStretched(false);
    EnableFilmCommands(false);
    EnablePrintCommands(false);
}

void TfrmMain::CheckNotStretched(bool checked)
{
    // setChecked does not emit triggered, so setting the mark sends no NotStretched command back
    // to the child.
    action("mnuMainVerhoudingenBehouden")->setChecked(checked);
}

void TfrmMain::EnableZoomCommands(bool enabled)
{
    setEnabled({"spdBtnInzoomen", "spdBtnUitzoomen", "mnuMainInzoomen", "mnuMainUitzoomen",
                "mnuMainVolledigUitzoomen"},
               enabled);
}

void TfrmMain::EnableNotStretched(bool enabled)
{
    setEnabled({"mnuMainVerhoudingenBehouden"}, enabled);
}

void TfrmMain::EnableFilmCommands(bool enabled)
{
    setEnabled({"mnuMainAfspelen", "mnuMainStoppen", "mnuMainNieuwstebeeld", "mnuMainVolgendebeeld",
                "mnuMainVorigebeeld", "mnuMainOudstebeeld", "spdBtnAfspelen", "spdBtnStoppen",
                "spdBtnNieuwstebeeld", "spdBtnVolgendebeeld", "spdBtnVorigebeeld",
                "spdBtnOudstebeeld"},
               enabled);
}

// Play and stop exclude each other, and stepping needs a film that stands still. With true, stop
// is the one film command left enabled; with false, play and the step commands are on and stop is
// off.
void TfrmMain::SetFilmPlaying(bool playing)
{
    setEnabled({"mnuMainAfspelen", "spdBtnAfspelen"}, !playing);
    setEnabled({"mnuMainStoppen", "spdBtnStoppen"}, playing);
    setEnabled({"mnuMainNieuwstebeeld", "mnuMainVolgendebeeld", "mnuMainVorigebeeld",
                "mnuMainOudstebeeld", "spdBtnNieuwstebeeld", "spdBtnVolgendebeeld",
                "spdBtnVorigebeeld", "spdBtnOudstebeeld"},
               !playing);
}

// Play and stop go off whatever the flag is. The step commands are on for false and off for true.
void TfrmMain::SetFilmStepOnly(bool flag)
{
    setEnabled({"mnuMainAfspelen", "spdBtnAfspelen", "mnuMainStoppen", "spdBtnStoppen"}, false);
    setEnabled({"mnuMainNieuwstebeeld", "mnuMainVolgendebeeld", "mnuMainVorigebeeld",
                "mnuMainOudstebeeld", "spdBtnNieuwstebeeld", "spdBtnVolgendebeeld",
                "spdBtnVorigebeeld", "spdBtnOudstebeeld"},
               !flag);
}

void TfrmMain::EnablePrintCommands(bool enabled)
{
    setEnabled({"mnuMainAfdrukken", "spdBtnAfdrukken"}, enabled);
}

// ---- children

QMdiSubWindow *TfrmMain::AddChild(TChildWindow *child)
{
    // Taken before the child goes into the area, because being placed in a sub-window can change
    // its size.
    const QSize size = child->size();
    QMdiSubWindow *sub = m_mdiArea->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The signal comes in the middle of the destruction. The zero timer puts the check off until
    // the event loop runs again, when the list no longer holds the sub-window.
    connect(sub, &QObject::destroyed, this,
            [this] { QTimer::singleShot(0, this, [this] { ActiveFormChanged(); }); });
    // Shown before it is resized, so that the difference in size between sub-window and child is
    // the real frame. With a frame of 8 by 30 pixels, a child of 400 by 300 gets a sub-window of
    // 408 by 330.
    sub->show();
    // The window's own size is its client size: the sub-window's frame comes around it.
    sub->resize(size + (sub->size() - child->size()));
    FitIntoChildArea(sub);
    ActiveFormChanged();
    return sub;
}

void TfrmMain::FitIntoChildArea(QMdiSubWindow *sub) const
{
    // Before the frame is on screen the viewport has no size to go by, and a maximised sub-window
    // fills the area already.
    if (!m_mdiArea->isVisible() || sub->isMaximized())
        return;
    const QSize area = m_mdiArea->viewport()->size();
    QRect rect = sub->geometry();
    // Cut down to the area first and then widened to the minimum, so in a very small area the
    // minimum size wins and the window sticks out.
    rect.setSize(rect.size().boundedTo(area).expandedTo(sub->minimumSizeHint()));
    // In an area 800 wide, a window of 300 at 700 moves to 500, its last place that fits. A window
    // of 900 would give an upper limit of -100; the max makes that 0, as std::clamp needs a limit
    // that is not below the lower one.
    rect.moveLeft(std::clamp(rect.left(), 0, std::max(0, area.width() - rect.width())));
    rect.moveTop(std::clamp(rect.top(), 0, std::max(0, area.height() - rect.height())));
    if (rect != sub->geometry())
        sub->setGeometry(rect);
}

// Gives a snapshot, not the live list, with pointers that become null when a child is destroyed.
// Callers can thus run code on one child that closes another. Sub-windows holding another kind of
// widget are left out.
QList<QPointer<TChildWindow>> TfrmMain::Children() const
{
    QList<QPointer<TChildWindow>> children;
    for (QMdiSubWindow *sub : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (auto *child = qobject_cast<TChildWindow *>(sub->widget()))
            children << child;
    }
    return children;
}

bool TfrmMain::IsOpen(const QPointer<TChildWindow> &child)
{
    // A closed sub-window is hidden at once and deleted later, from the event loop.
    return child && !(child->parentWidget() && child->parentWidget()->isHidden());
}

void TfrmMain::ForEachChild(const std::function<void(TChildWindow &)> &call) const
{
    for (const QPointer<TChildWindow> &child : Children()) {
        // Tested just before each call and not once for the whole list, because the call on an
        // earlier child may have closed this one.
        if (IsOpen(child))
            call(*child);
    }
}

TChildWindow *TfrmMain::ActiveChild() const
{
    QMdiSubWindow *sub = m_mdiArea->activeSubWindow();
    return sub ? qobject_cast<TChildWindow *>(sub->widget()) : nullptr;
}

// Asks the children to close, the newest first, and leaves those that are drawing. Nothing is
// closed inside the loop: the requests are queued, so windows are still in the list when this
// returns. closeEvent relies on that and looks again later.
void TfrmMain::CloseIdleChildren()
{
    QList<QPointer<QMdiSubWindow>> subs;
    for (QMdiSubWindow *sub : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
        subs << sub;
    for (qsizetype i = subs.size() - 1; i >= 0; --i) {
        QMdiSubWindow *sub = subs[i];
        if (!sub)
            continue;
        const auto *child = qobject_cast<TChildWindow *>(sub->widget());
        if (child && child->BusyDrawing())
            continue;
        // The sub-window is also the context of the queued call, so Qt drops the call if the
        // window is destroyed before its turn.
        QMetaObject::invokeMethod(
            sub, [sub] { sub->close(); }, Qt::QueuedConnection);
    }
}

void TfrmMain::PostToChildren(int msg)
{
    // Posted, so each child handles the message later from the event loop and not inside the
    // command that sent it.
    ForEachChild([msg](TChildWindow &child) { postMessage(&child, msg); });
}

void TfrmMain::ApplyMapSettings()
{
    // The colours are loaded before any window is told, since the windows draw with them. The
    // colour dialogs are globals that may not exist.
    if (MapMaster)
        MapMaster->LoadColors();
    if (frmRadarNlColors)
        frmRadarNlColors->LoadColors();
    if (frmRadarDlColors)
        frmRadarDlColors->LoadColors();
    if (frmRadarGbColors)
        frmRadarGbColors->LoadColors();
    ForEachChild([](TChildWindow &child) {
        switch (child.WindowClass()) {
        case ChildWindowClass::MapNl:
        case ChildWindowClass::MapDl:
        case ChildWindowClass::MapGb:
            child.ApplyMapSettings(1);
            break;
        case ChildWindowClass::PictureFilm:
            // Of the film windows, types 8 up to and including 11 take the new speed. Others keep
            // theirs.
            if (child.PresentationType() >= 8 && child.PresentationType() <= 11)
                child.ApplyFilmSpeed();
            break;
        default:
            break;
        }
    });
}

// ---- frame layout

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    // Can run before FormCreate. The panel layout and the date then return at once for lack of
    // SysInfo, while the child area is worked out from widgets that the constructor made.
    QMainWindow::resizeEvent(event);
    LayoutStatusPanels();
    ComputeChildArea();
    ShowDateInStatusBar();
}

void TfrmMain::LayoutStatusPanels()
{
    if (!SysInfo)
        return;
    // The width of a sample text in the present font sets the room for the date, so a larger font
    // gives a wider panel.
    const int sample =
        m_statusBar->fontMetrics().horizontalAdvance(QLatin1String(frame::kDatePanelSample));
    const frame::PanelLayout layout =
        frame::LayoutStatusPanels(width(), sample, m_statusBar->font().pointSize());
    m_statusBar->SetPanelWidths(layout.panel0, layout.panel1, layout.panel2);
    if (FetchProgressBar) {
        // Top and height come from the panel itself and left and width from the computed layout.
        // The bar lies over the panel as a separate widget and has to be moved at each resize.
        const QRect item = m_statusBar->ItemRect(2);
        FetchProgressBar->setGeometry(layout.barLeft, item.top(), layout.barWidth, item.height());
    }
}

void TfrmMain::ComputeChildArea()
{
    const int clientHeight = height() - (menuBar()->isVisible() ? menuBar()->height() : 0);
    // isHidden tells what setVisible last asked for, even while the frame is not yet on screen.
    // isVisible would be false for the tool bar then, and its height would be left out.
    const frame::ChildArea area =
        frame::ComputeChildArea(width(), clientHeight, m_statusBar->sizeHint().height(),
                                m_toolBar->sizeHint().height(), !m_toolBar->isHidden());
    m_childAreaWidth = area.width;
    m_childAreaHeight = area.height;
    // Shown, the bars take their new place at once, so that the viewport has its new size.
    if (m_mdiArea->isVisible() && layout())
        layout()->activate();
}

// The computed size serves as a stand-by until the area is on screen; from then on the viewport
// itself is measured, scroll bars and all. ChildAreaHeight works in the same way.
int TfrmMain::ChildAreaWidth() const
{
    return m_mdiArea->isVisible() ? m_mdiArea->viewport()->width() : m_childAreaWidth;
}

int TfrmMain::ChildAreaHeight() const
{
    return m_mdiArea->isVisible() ? m_mdiArea->viewport()->height() : m_childAreaHeight;
}

void TfrmMain::ShowDateInStatusBar()
{
    if (!SysInfo)
        return;
    // Panel 3 holds the clock, next to the hint in panel 0, the fetch status in panel 1 and the
    // progress bar in panel 2. In this pattern mmm is the month and nn the minutes.
    m_statusBar->SetText(3, FormatDateTime(QStringLiteral("ddd d mmm h:nn"), SysInfo->Now()));
}

void TfrmMain::ShowHintInStatusBar(const QString &hint)
{
    m_statusBar->SetText(0, hint);
}

void TfrmMain::ActiveFormChanged()
{
    // During the destruction the MDI area is being deleted or its pointer is already null, so it
    // must not be asked for its list.
    if (m_destroying)
        return;
    const bool any = !m_mdiArea->subWindowList().isEmpty();
    setEnabled({"mnuMainTrapsgewijs", "mnuMainOnderElkaar", "mnuMainNaastElkaar"}, any);
}

void TfrmMain::rebuildWindowList()
{
    for (QAction *a : std::as_const(m_windowList)) {
        m_windowMenu->removeAction(a);
        delete a;
    }
    m_windowList.clear();
    const auto subs = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    m_windowListStart->setVisible(!subs.isEmpty());
    int n = 0;
    for (QMdiSubWindow *sub : subs) {
        ++n;
        // The first nine windows get their digit as access key: window 3 starts with "&3 ". From
        // 10 on there is no single digit left, so the number is plain text.
        const QString prefix =
            n < 10 ? QStringLiteral("&%1 ").arg(n) : QStringLiteral("%1 ").arg(n);
        auto *a = new QAction(prefix + sub->windowTitle(), m_windowMenu);
        a->setCheckable(true);
        a->setChecked(sub == m_mdiArea->activeSubWindow());
        // The window can be closed between the opening of the menu and the click. The guarded
        // pointer is then null and the click does nothing.
        QPointer<QMdiSubWindow> guard(sub);
        connect(a, &QAction::triggered, this, [this, guard] {
            if (guard)
                m_mdiArea->setActiveSubWindow(guard);
        });
        m_windowMenu->addAction(a);
        m_windowList << a;
    }
}

QList<QMdiSubWindow *> TfrmMain::arrangeable() const
{
    QList<QMdiSubWindow *> subs;
    // In stacking order the topmost window comes last. It thus gets the last place of a cascade,
    // where no other window covers it.
    for (QMdiSubWindow *sub : m_mdiArea->subWindowList(QMdiArea::StackingOrder)) {
        if (!sub->isMinimized() && !sub->isHidden())
            subs << sub;
    }
    return subs;
}

void TfrmMain::arrange(const QVector<QRect> &rects)
{
    // A child resized may draw and let events run meanwhile.
    QList<QPointer<QMdiSubWindow>> subs;
    for (QMdiSubWindow *sub : arrangeable())
        subs << sub;
    // The rectangles were computed from an earlier count. If the number of windows has changed
    // since, the loop ends with the shorter list.
    for (qsizetype i = 0; i < subs.size() && i < rects.size(); ++i) {
        QMdiSubWindow *sub = subs[i];
        if (!sub || sub->isHidden())
            continue;
        // Brought back to normal first, so that the rectangle is not given to a window that still
        // counts as maximised.
        if (sub->isMaximized())
            sub->showNormal();
        sub->setGeometry(rects[i]);
    }
}

void TfrmMain::mnuMainTrapsgewijsClick()
{
    // The step is a little more than a title bar, so the title of each window stays in sight under
    // the next one. A title bar of 24 pixels gives a step of 28.
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
    arrange(frame::CascadeRects(static_cast<int>(arrangeable().size()),
                                m_mdiArea->viewport()->size(), step));
    // Raised from back to front, which puts the windows on top of each other in the order of their
    // places.
    for (QMdiSubWindow *sub : arrangeable())
        sub->raise();
}

void TfrmMain::mnuMainOnderOfNaastClick(bool horizontal)
{
    // The menu passes true for "Onder elkaar" and false for "Naast elkaar".
    arrange(frame::TileRects(static_cast<int>(arrangeable().size()), m_mdiArea->viewport()->size(),
                             horizontal));
}

// ---- commands

void TfrmMain::mnuMainSnelAfdrukkenClick()
{
    // Works on NimbdCurModule, while fetches are set up on NimbdAktModule. The dialog gets bare
    // pointers, which it needs no longer than this call.
    TfrmDirtyPrint dialog(this,
                          {NimbdCurModule.get(), IniT, ElementsInfo, ProgramSettingsRec, Stations});
    dialog.exec();
}

void TfrmMain::mnuMainAfdrukkenClick()
{
    if (TChildWindow *child = ActiveChild())
        child->Print();
}

void TfrmMain::frmMainControlFilm(FilmCommand command)
{
    if (TChildWindow *child = ActiveChild())
        child->ControlFilm(command);
}

void TfrmMain::mnuMainToolbarClick()
{
    // The click has already turned the mark, so it is read here as the new state.
    const bool shown = action("mnuMainToolbar")->isChecked();
    if (ProgramSettingsRec)
        ProgramSettingsRec->BeeldWerkBalk = shown;
    m_toolBar->setVisible(shown);
    // After setVisible, because the area depends on whether the bar takes up room.
    ComputeChildArea();
}

void TfrmMain::mnuMainNieuwClick()
{
    // Refuses to open a window while another opening is still under way, which can happen when
    // events are handled during the building of a window.
    const OpenerGuard guard(OpenerBusy);
    if (!guard)
        return;
    // Counted before the new window is added, so the first empty window is captioned with 0
    // others.
    int open = 0;
    ForEachChild([&open](TChildWindow &child) {
        if (child.WindowClass() == ChildWindowClass::Empty)
            ++open;
    });
    auto *window = new TfrmNieuwePresentatie(*this);
    AddChild(window);
    window->SetCaption(frame::EmptyWindowCaption(open));
}

bool TfrmMain::NewWindowEach() const
{
    return action("mnuMainVensterPresentatie")->isChecked();
}

void TfrmMain::mnuMainVensterPresentatieClick()
{
    const bool each = action("mnuMainVensterPresentatie")->isChecked();
    if (ProgramSettingsRec)
        ProgramSettingsRec->VensterNieuwVenster = each;
    // With a new window for each presentation, the command for an empty window is switched off.
    // FormCreate sets the same pair of states from the stored setting.
    action("mnuMainNieuw")->setEnabled(!each);
}

void TfrmMain::mnuMainInstWeersverwachtingClick(bool textWindows)
{
    if (!IniT)
        return;
    PresentationSets &sets = IniT->GetPresentationSets();
    // A reference into the store, so FontToRecord below changes the stored font directly. Until
    // the user confirms, nothing is written.
    FontRecord &record = textWindows ? sets.ForecastTextFont : sets.TablePrintFont;
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, FontFromRecord(record), this);
    if (!ok)
        return;
    FontToRecord(chosen, &record);
    // The print font is not shown in any open window, so nobody has to be told.
    if (!textWindows)
        return;
    ForEachChild([&record](TChildWindow &child) {
        if (child.WindowClass() == ChildWindowClass::Text)
            child.ApplyFont(record);
    });
}

void TfrmMain::mnuMainInstOphalenClick()
{
    if (!IniT || !SysInfo)
        return;
    std::unique_ptr<TfrmInstellingenCommOphalen> local;
    // A global dialog is used when there is one. Otherwise a local one is built, and the
    // unique_ptr deletes it at the end of this call. InitForm comes before exec because a dialog
    // that is kept still holds what was last entered.
    TfrmInstellingenCommOphalen *dialog = frmInstellingenCommOphalen;
    if (!dialog) {
        local = std::make_unique<TfrmInstellingenCommOphalen>(*IniT, *SysInfo, this);
        dialog = local.get();
    }
    dialog->InitForm();
    dialog->exec();
}

void TfrmMain::mnuMainInstBronnenClick()
{
    if (!IniT)
        return;
    std::unique_ptr<TfrmInstellingenCommBronnen> local;
    // Chosen and owned in the same way as the fetch settings dialog above.
    TfrmInstellingenCommBronnen *dialog = frmInstellingenCommBronnen;
    if (!dialog) {
        local = std::make_unique<TfrmInstellingenCommBronnen>(*IniT, this);
        dialog = local.get();
    }
    dialog->InitForm();
    dialog->exec();
    // After a Cancel too: the flag tells that a unit was clicked.
    if (dialog->UnitsChanged)
        PostToChildren(TChildWindow::WM_SETTINGS_CHANGED);
}

void TfrmMain::mnuMainInstKaartPresentatiesClick()
{
    if (!frmKaartInstellingen)
        return;
    // Opens on "Landkaart NL".
    frmKaartInstellingen->LoadSettings(false, true, 1);
    frmKaartInstellingen->exec();
}

void TfrmMain::mnuMainInstTabelPresentatieClick(int tableType)
{
    if (!IniT || !ElementsInfo || !frmTableSettings)
        return;
    static const QHash<int, QString> typeNames = {
        {2, QStringLiteral("Tabel (uurlijks)")},
        {3, QStringLiteral("Tabel (3-uurlijks)")},
        {4, QStringLiteral("Tabel (dagelijks)")},
        {17, QStringLiteral("Waarnemingen uurlijks")},
        {20, QStringLiteral("Waarnemingen landelijke dagwaarden")},
        {21, QStringLiteral("Waarnemingen regionale dagwaarden")},
    };
    PresentationSets &sets = IniT->GetPresentationSets();
    PresentationSets::TableSet *set = sets.GetTableSet(tableType);
    FontRecord *record = sets.TableFont(tableType);
    if (!set || !record)
        return;
    // The dialog works on copies of the elements, the count and the font. When the user cancels,
    // the function returns and the stored set is unchanged.
    PresentationSets::ElementList elements = set->Elements;
    int count = set->ElementCount;
    QFont font = FontFromRecord(*record);
    const QString caption = QStringLiteral("Instellingen tabelpresentaties") +
                            QStringLiteral(" (") + typeNames.value(tableType) +
                            QStringLiteral(") ");
    if (!EditTableSettings(*frmTableSettings, *ElementsInfo, caption,
                           PresentationSets::BuiltInElements(tableType), elements, count, tableType,
                           sets.GetRuleList(tableType), &font))
        return;
    set->Elements = elements;
    set->ElementCount = count;
    FontToRecord(font, record);
    // Only open tables of the edited type are updated; a type 3 window does not react to a change
    // of type 2.
    ForEachChild([&](TChildWindow &child) {
        if (child.WindowClass() == ChildWindowClass::Table && child.PresentationType() == tableType)
            child.ApplyTableSettings(set->Elements, count > 0);
    });
}

void TfrmMain::mnuMainHelpHelpClick()
{
    const QString path = ProgramFolder + QStringLiteral("TRV Pro.chm");
    // Tested first so that the user gets to see the full path. Which program shows the file is
    // left to the desktop.
    if (!QFileInfo::exists(path)) {
        ShowMessageBox(QStringLiteral("File niet aanwezig:  ") + path, QStringLiteral("Fout"),
                       false, 2);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TfrmMain::mnuMainHelpInfoClick()
{
    if (frmAbout) {
        frmAbout->exec();
        return;
    }
    TfrmAbout about(this);
    about.exec();
}

// ---- presentation openers

void TfrmMain::mnuWeersverwTekstClick(QObject *sender)
{
    // The handlers down to mnuZonoponderGrafiekClick work alike: the Opener value gives the group
    // and the object name the command in it. "mnuWeersvwTabel3Uur" from the menu and
    // "spdBtnTabelMtVerwachting" from the tool bar, for instance, both arrive with Opener::Tabel.
    // Without a sender the name is empty.
    m_openers->Open(Opener::Tekst, sender ? sender->objectName() : QString());
}

void TfrmMain::mnuTabelVerwachtingClick(QObject *sender)
{
    m_openers->Open(Opener::Tabel, sender ? sender->objectName() : QString());
}

void TfrmMain::mnuWeerGraphClick(QObject *sender)
{
    m_openers->Open(Opener::WeerGraph, sender ? sender->objectName() : QString());
}

void TfrmMain::mnuMainPresentatieSatClick(QObject *sender)
{
    m_openers->Open(Opener::Sat, sender ? sender->objectName() : QString());
}

void TfrmMain::mnuMainPresentatieChartClick(QObject *sender)
{
    m_openers->Open(Opener::Chart, sender ? sender->objectName() : QString());
}

void TfrmMain::mnuWeersvwGrafiekEpsClick(QObject *sender)
{
    m_openers->Open(Opener::Eps, sender ? sender->objectName() : QString());
}

void TfrmMain::mnuWrwrKaartClick(QObject *sender)
{
    m_openers->Open(Opener::WrwrKaart, sender ? sender->objectName() : QString());
}

void TfrmMain::mnuMainVentilerenClick(QObject *sender)
{
    m_openers->Open(Opener::Ventileren, sender ? sender->objectName() : QString());
}

void TfrmMain::mnuMainBespuitenClick(QObject *sender)
{
    m_openers->Open(Opener::Bespuiten, sender ? sender->objectName() : QString());
}

void TfrmMain::mnuMainLuchtvochtigheidClick(QObject *sender)
{
    m_openers->Open(Opener::Luchtvochtigheid, sender ? sender->objectName() : QString());
}

void TfrmMain::mnuBodemtempClick(QObject *sender)
{
    m_openers->Open(Opener::Bodem, sender ? sender->objectName() : QString());
}

void TfrmMain::mnuMainOpkomstgewassenClick(QObject *sender)
{
    m_openers->Open(Opener::Opkomst, sender ? sender->objectName() : QString());
}

void TfrmMain::mnuMainGrasdrogenClick(QObject *sender)
{
    m_openers->Open(Opener::Gras, sender ? sender->objectName() : QString());
}

void TfrmMain::mnuZonoponderGrafiekClick(QObject *sender)
{
    m_openers->Open(Opener::ZonGrafiek, sender ? sender->objectName() : QString());
}

void TfrmMain::mnuMainOpenenClick()
{
    m_situations->Open();
}

void TfrmMain::mnuMainOpslaanalsClick()
{
    m_situations->SaveAs();
}

void TfrmMain::mnuMainInstAktueelDatabasePathClick()
{
    m_situations->MoveCurrentData();
}

void TfrmMain::NotYetAvailable()
{
    ShowMessageBox(kNotYetAvailable, QStringLiteral("Info"), false, -1);
}

// ---- messages and closing

bool TfrmMain::event(QEvent *event)
{
    // Widgets may be used in the GUI thread alone, so the fetch thread and the dial-up log send
    // their news as posted events, which are handled here one by one. A message with an unknown
    // number is taken as handled too.
    if (event->type() == PostedMessage::eventType()) {
        const auto *message = static_cast<PostedMessage *>(event);
        if (message->msg() == WM_COMM_LOG)
            OnCommLog(static_cast<int>(message->wParam()), message->text());
        else if (message->msg() == WM_COMM_STATE)
            OnCommState(static_cast<int>(message->wParam()));
        else if (message->msg() == ::WM_COMM_BUSY)
            OnCommBusy(static_cast<int>(message->wParam()));
        else if (message->msg() == ::WM_COMM_PROGRESS)
            OnCommProgress();
        else if (message->msg() == ::WM_COMM_FAILED)
            // The thread's own "Fout" line tells what failed; the log's end line gives the words.
            OnFetchFailed(FetchFailure(message->wParam()), message->text(), false);
        else if (message->msg() == ::WM_COMM_BROKEN_OFF)
            m_fetchStatus.BrokenOff(static_cast<int>(message->wParam()),
                                    message->lParam() == kCommBrokenByUser
                                        ? FetchStatus::Breaker::User
                                        : FetchStatus::Breaker::Failure);
        return true;
    }
    // Goes on to the base class afterwards, so the event still gets its normal treatment.
    if (event->type() == QEvent::WindowActivate && !m_activated)
        FormActivate();
    // The status bar is a widget of the frame's own and not the one QMainWindow knows, so the tips
    // have to be put there by hand. An empty tip clears the panel.
    if (event->type() == QEvent::StatusTip) {
        ShowHintInStatusBar(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TfrmMain::OnCommLog(int level, const QString &text)
{
    if (m_destroying)
        return;
    const double now = SysInfo ? SysInfo->Now() : TSysInfo::SystemNow();
    // Lines of level 0 go to the status bar and the log, others to the log alone. For level 0 the
    // fetch status may put other words in the place of the text, and the log then gets both lines,
    // first the original and then the one shown.
    const QString shown = level == 0 ? m_fetchStatus.Shown(text) : text;
    if (level == 0)
        m_statusBar->SetText(1, frame::CommLogLine(now, shown));
    if (!m_commLog)
        return;
    m_commLog(frame::CommLogLine(now, text));
    // The log keeps the import's own end line and then ends as the status bar does.
    if (shown != text)
        m_commLog(frame::CommLogLine(now, shown));
}

void TfrmMain::OnFetchFailed(FetchFailure failure, const QString &text, bool logWhy)
{
    if (m_destroying)
        return;
    // The failure is noted in the fetch status whether or not a line is written, since later
    // status texts pass through it. Without a text in return there is nothing to log.
    const std::optional<QString> told = m_fetchStatus.Failed(failure, text);
    if (told && logWhy && m_commLog)
        m_commLog(frame::CommLogLine(SysInfo ? SysInfo->Now() : TSysInfo::SystemNow(), *told));
}

// State 0 ends a cycle and state 1 begins one. State 2 means the thread itself has ended, so it is
// joined and dropped, and the channel is set up again from the present settings. Other values
// change nothing.
void TfrmMain::OnCommState(int state)
{
    switch (state) {
    case 0:
        setEnabled({"spdBtnVerbindingVerbreken"}, false);
        setEnabled({"spdBtnVerbindingmaken"}, true);
        m_ftpCycleRunning = false;
        // A change to a direct connection during the cycle was put off until now, when nothing
        // dials through these objects any more.
        if (m_dialUpGoing)
            freeDialUp();
        break;
    case 1:
        setEnabled({"spdBtnVerbindingVerbreken"}, true);
        setEnabled({"spdBtnVerbindingmaken"}, false);
        break;
    case 2:
        if (FtpThread) {
            FtpThread->Join();
            FtpThread.reset();
        }
        m_ftpCycleRunning = false;
        // The old link still points to the thread that has just been deleted, so it goes before a
        // new thread is made. SetDirectConnection makes a new link when one is needed.
        m_dialUpLink.reset();
        SetupFetchChannel();
        break;
    default:
        break;
    }
}

void TfrmMain::OnCommBusy(int value)
{
    // Each cycle of the thread is a fetch of its own.
    if (value == 1)
        m_fetchStatus.Started();
    // The watchdog hears of each value, but only 1 and 0 start and stop its timer.
    m_watchdog->OnBusy(value);
    if (value == 1)
        m_watchdogTimer->start();
    else if (value == 0)
        m_watchdogTimer->stop();
}

void TfrmMain::OnCommProgress()
{
    m_watchdog->OnProgress();
}

void TfrmMain::ShowCommLog()
{
    if (!frmCommLog)
        return;
    // The window is not modal and may be open behind the frame, so it is also raised and
    // activated.
    frmCommLog->show();
    frmCommLog->raise();
    frmCommLog->activateWindow();
}

// Makes a new link on a connection that is built once and then kept. The registry and the password
// store come first, because the connection's platform is made from them. The stopped function lets
// a dial notice that the thread has to end.
std::unique_ptr<TDialUpLink> TfrmMain::MakeDialUpLink(std::function<bool()> stopped)
{
    if (!m_netConnection) {
        m_dialupRegistry = std::make_unique<Registry>(RegistryPath);
        m_dialupPasswords = dialup::OpenPasswordStore();
        TfrmNetConnection::Platform platform =
            TfrmNetConnection::MachinePlatform(*m_dialupRegistry, m_dialupPasswords.get());
        // Dialling takes place in the fetch thread, so the log line is posted to the frame instead
        // of being written from here.
        platform.log = [this](int level, const QString &text) {
            postTextMessage(this, WM_COMM_LOG, level, text);
        };
        m_netConnection = std::make_unique<TfrmNetConnection>(std::move(platform));
    }
    return std::make_unique<TNetConnectionLink>(*m_netConnection, std::move(stopped));
}

// Closes in rounds. The children are asked to close through the event queue, so with any child
// open the first round ends in ignore. A tenth of a second later close runs again, and once the
// list is empty the event is accepted. A child busy drawing adds more rounds.
void TfrmMain::closeEvent(QCloseEvent *event)
{
    Closing = true;
    // No further seconds are counted, so the scheduler starts no new fetch while the frame is
    // closing.
    m_mainTimer->stop();
    // A dial under way holds the fetch thread, which the shut-down stops.
    if (m_netConnection)
        m_netConnection->CancelDial();
    CloseIdleChildren();
    if (!m_mdiArea->subWindowList().isEmpty()) {
        event->ignore();
        // Retried on a timer, not at once: a long drawing then costs no CPU meanwhile.
        if (!m_closeRetryPending) {
            // Keeps one retry under way at a time, even when the user asks to close several times
            // within the wait.
            m_closeRetryPending = true;
            QTimer::singleShot(100, this, [this] {
                m_closeRetryPending = false;
                close();
            });
        }
        return;
    }
    // From here on no change of active window reaches the frame, which is about to go.
    disconnect(m_mdiArea, &QMdiArea::subWindowActivated, this, nullptr);
    event->accept();
}
