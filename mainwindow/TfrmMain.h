#pragma once

#include "core/widgets/TChildWindow.h"
#include "core/widgets/TMainFrame.h"
#include "mainwindow/FetchStatus.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class FetchRequestRouter;
class FetchScheduler;
class FetchSettings;
class FetchWatchdog;
class ProgramSettings;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QTimer;
class QToolBar;
class QToolButton;
class Registry;
class SecretStore;
class TDialUpLink;
class TCity;
class TClientReaper;
class TFetchClientChannel;
class TFtpCommThread;
class TMapMaster;
class TMemBitMap;
class TNbDbShareMod;
class TNbFolders;
class TNimbarDbModule;
class TPresentationOpeners;
class TSituationCommands;
class TStatusPanels;
class TfrmNetConnection;
class UserSettings;

// TRV's multiple-document frame: menus, toolbar and status bar, the child windows inside it and
// the routing of the frame's commands to the active one, the fetch thread's log and state
// messages, and the global objects of a run (made by FormCreate, freed when it goes).
class TfrmMain : public QMainWindow, public TMainFrame
{
    Q_OBJECT

public:
    static constexpr int WM_COMM_LOG = 0x0400 + 16;
    static constexpr int WM_COMM_STATE = 0x0400 + 17;
    static const QString kNotYetAvailable;

    explicit TfrmMain(QWidget *parent = nullptr);
    // FormDestroy.
    ~TfrmMain() override;

    // The start-up of the run's global objects and the frame's first state. The program folder
    // (with its installation files) is the folder of the program file unless one is given. An
    // exception in a step is shown in an error box and ends FormCreate; it does not escape.
    void FormCreate(const TNbFolders &folders, const QString &programFolder = QString());

    // TMainFrame
    void DisableViewCommands() override;
    void CheckNotStretched(bool checked) override;
    void EnableZoomCommands(bool enabled) override;
    void EnableNotStretched(bool enabled) override;
    void EnableFilmCommands(bool enabled) override;
    void SetFilmPlaying(bool playing) override;
    void SetFilmStepOnly(bool flag) override;
    void EnablePrintCommands(bool enabled) override;
    // The visible part of the child area once the frame is shown; before, what the frame's
    // size leaves for it (ComputeChildArea).
    int ChildAreaWidth() const override;
    int ChildAreaHeight() const override;

    // Puts the window into the child area in a sub-window that frees both when closed.
    QMdiSubWindow *AddChild(TChildWindow *child);
    // Moves and shrinks a sub-window so that it lies wholly in the visible part of the area.
    void FitIntoChildArea(QMdiSubWindow *sub) const;
    // The open children in the order they were made, each guarded: calls into children may let
    // events run, and a child closed meanwhile is then skipped, never touched.
    QList<QPointer<TChildWindow>> Children() const;
    static bool IsOpen(const QPointer<TChildWindow> &child);
    void ForEachChild(const std::function<void(TChildWindow &)> &call) const;
    TChildWindow *ActiveChild() const;
    QMdiArea *MdiArea() const { return m_mdiArea; }
    TStatusPanels *StatusBar1() const { return m_statusBar; }
    // The presentation commands and the window factories behind them.
    TPresentationOpeners &Openers() const { return *m_openers; }
    // "Nieuw venster voor elke presentatie": a presentation never replaces the active child.
    bool NewWindowEach() const;
    QToolBar *ToolBar1() const { return m_toolBar; }

    // Posts a close to every child that is not drawing.
    void CloseIdleChildren();
    // Posts msg (wParam and lParam 0) to every child.
    void PostToChildren(int msg);
    void ApplyMapSettings();

    void LayoutStatusPanels();
    void ComputeChildArea();
    void ShowDateInStatusBar();
    void ShowHintInStatusBar(const QString &hint);
    void ActiveFormChanged();

    // The communication log window's intake; until there is one, lines go nowhere.
    void SetCommLog(std::function<void(const QString &)> log) { m_commLog = std::move(log); }
    // Brings up the communication log window (a double click on the log line's panel).
    void ShowCommLog();
    // A channel's word that the fetch under way failed; the status bar ends on the first one
    // rather than on "Geen bestanden opgehaald". logWhy: the log says the status bar's words of
    // it at once too, not only at the fetch's end.
    void OnFetchFailed(FetchFailure failure, const QString &text, bool logWhy = true);

    // The dial-up window for an FTP fetch thread that is not directly connected, made at the
    // first call with the machine's dial-up settings; the link runs its calls on the main
    // thread and gives up its waits once stopped says the thread is going.
    std::unique_ptr<TDialUpLink> MakeDialUpLink(std::function<bool()> stopped);
    TfrmNetConnection *NetConnection() const { return m_netConnection.get(); }
    // The FTP thread's connection before a wake: a direct one frees the dial-up window and its
    // link (at the end of a cycle under way), one that is not makes them when there are none.
    void SetDirectConnection(bool direct);

    // The frame's commands, also bound to its menu items and buttons.
    void mnuMainAfdrukkenClick();
    void mnuMainSnelAfdrukkenClick();
    void frmMainControlFilm(FilmCommand command);
    void mnuMainToolbarClick();
    void mnuMainNieuwClick();
    void mnuMainVensterPresentatieClick();
    void mnuMainTrapsgewijsClick();
    void mnuMainOnderOfNaastClick(bool horizontal);
    void mnuMainInstWeersverwachtingClick(bool textWindows);
    void mnuMainInstOphalenClick();
    void mnuMainInstBronnenClick();
    // The map settings dialog; its OK applies them through ApplyMapSettings.
    void mnuMainInstKaartPresentatiesClick();
    // The table settings of one table type (2, 3, 4, 17, 20, 21) in the settings store.
    void mnuMainInstTabelPresentatieClick(int tableType);
    void mnuMainHelpHelpClick();
    void mnuMainHelpInfoClick();
    // The presentation openers; the sender is the menu item or button of the command.
    void mnuWeersverwTekstClick(QObject *sender);
    void mnuTabelVerwachtingClick(QObject *sender);
    void mnuWeerGraphClick(QObject *sender);
    void mnuMainPresentatieSatClick(QObject *sender);
    void mnuMainPresentatieChartClick(QObject *sender);
    void mnuWeersvwGrafiekEpsClick(QObject *sender);
    void mnuWrwrKaartClick(QObject *sender);
    void mnuMainVentilerenClick(QObject *sender);
    void mnuMainBespuitenClick(QObject *sender);
    void mnuMainLuchtvochtigheidClick(QObject *sender);
    void mnuBodemtempClick(QObject *sender);
    void mnuMainOpkomstgewassenClick(QObject *sender);
    void mnuMainGrasdrogenClick(QObject *sender);
    void mnuZonoponderGrafiekClick(QObject *sender);
    // The situations and the current-data folder.
    void mnuMainOpenenClick();
    void mnuMainOpslaanalsClick();
    void mnuMainInstAktueelDatabasePathClick();
    TSituationCommands &Situations() const { return *m_situations; }
    // A command whose window or dialog is not part of this build yet.
    void NotYetAvailable();

    // Fetching: the channel, the fetch-now job, the automatic fetch and its timers.
    using ClientChannelFactory = std::function<std::unique_ptr<TFetchClientChannel>(TfrmMain &)>;
    // The maker of the client program's channel, set before FormCreate; without one that
    // channel is missing and a fetch over it does nothing.
    void SetClientChannelFactory(ClientChannelFactory factory)
    {
        m_clientFactory = std::move(factory);
    }
    void SetupFetchChannel();
    // "&Communicatie...": the client's own window with its settings.
    void mnuMainInstCommunicatieClick();
    void mnuMainEenmaligophalenClick();
    void QueueFetchRequest(int ownerType, const QString &name, int channel);
    void PushFetchRequest(const QString &name, int rounds, int hourStep, bool atFront);
    void spdBtnVerbindingVerbrekenClick();
    void frmMainTimerOnTimer();
    void frmMainTmrStartUpTimer();
    void tmrWatchdogTimer();
    void RunFetchScheduler(bool keep);
    void UpdateFetchProgress();
    void mnuMainAutomatischophalenClick();
    // The first activation only.
    void FormActivate();
    // Null before FormCreate.
    FetchScheduler *Scheduler() const { return m_scheduler.get(); }
    FetchWatchdog &Watchdog() const { return *m_watchdog; }
    // The registry file whose "FtpServer" names the provider's server.
    QString RegistryPath;
    std::unique_ptr<TFtpCommThread> FtpThread;
    std::unique_ptr<TFetchClientChannel> KDXclient;

    QString AktDataFolder;
    QString CurDataFolder;
    QString CommonFolder;
    QString InitFolder;
    QString TmpDataFolder;
    QString InBoxFolder;
    QString ProgramFolder;
    std::unique_ptr<TNimbarDbModule> NimbdCurModule;
    std::unique_ptr<TNimbarDbModule> NimbdAktModule;
    std::unique_ptr<TNbDbShareMod> NbDbModShare;
    // The place tables of the three maps.
    std::unique_ptr<TCity> NlCity;
    std::unique_ptr<TCity> DlCity;
    std::unique_ptr<TCity> GbCity;
    // The off-screen bitmap every map window composes its frames on.
    std::unique_ptr<TMemBitMap> MemBitMap;
    // The overlays of the three maps.
    std::unique_ptr<TMapMaster> MapMaster;
    QProgressBar *FetchProgressBar = nullptr;
    FetchSettings *FetchSettingsRec = nullptr;
    ProgramSettings *ProgramSettingsRec = nullptr;
    UserSettings *UserSettingsRec = nullptr;
    bool OpenerBusy = false;
    bool Closing = false;

protected:
    bool event(QEvent *event) override;
    // FormCloseQuery and FormClose.
    void closeEvent(QCloseEvent *event) override;
    // FormResize.
    void resizeEvent(QResizeEvent *event) override;

private:
    void formCreateSteps(const TNbFolders &folders, const QString &programFolder);
    void buildMenus();
    void buildToolBar();
    QAction *item(QMenu *menu, const char *name, const QString &caption,
                  std::function<void()> handler);
    QAction *button(const char *name, const QString &hint, const QString &icon,
                    std::function<void()> handler);
    void setHint(QAction *action, const QString &hint);
    void setEnabled(std::initializer_list<const char *> names, bool enabled);
    QAction *action(const char *name) const;
    void rebuildWindowList();
    void arrange(const QVector<QRect> &rects);
    QList<QMdiSubWindow *> arrangeable() const;
    void postClose();
    // Start-up step 13 and 14: a module on the folder, or a posted close when it fails.
    std::unique_ptr<TNimbarDbModule> openModule(const QString &folder, const QString &shared,
                                                const QString &name);
    void OnCommLog(int level, const QString &text);
    void OnCommState(int state);
    void OnCommBusy(int value);
    void OnCommProgress();

    QMdiArea *m_mdiArea = nullptr;
    TStatusPanels *m_statusBar = nullptr;
    QToolBar *m_toolBar = nullptr;
    QMenu *m_windowMenu = nullptr;
    QAction *m_windowListStart = nullptr;
    QList<QAction *> m_windowList;
    QHash<QString, QAction *> m_actions;
    std::function<void(const QString &)> m_commLog;
    FetchStatus m_fetchStatus;
    std::unique_ptr<SecretStore> m_passwords;
    std::unique_ptr<TPresentationOpeners> m_openers;
    std::unique_ptr<TSituationCommands> m_situations;
    std::unique_ptr<Registry> m_dialupRegistry;
    std::unique_ptr<SecretStore> m_dialupPasswords;
    std::unique_ptr<TfrmNetConnection> m_netConnection;
    int m_childAreaWidth = 0;
    int m_childAreaHeight = 0;
    bool m_destroying = false;
    bool m_closeRetryPending = false;
    ClientChannelFactory m_clientFactory;
    // The channel TRV makes itself: the client program beside it.
    std::unique_ptr<TFetchClientChannel> MakeClientChannel();
    // Collects the client runs that outlive their channel.
    std::unique_ptr<TClientReaper> m_clientReaper;
    std::unique_ptr<FetchScheduler> m_scheduler;
    std::unique_ptr<FetchWatchdog> m_watchdog;
    // The requests of the builder run under way.
    std::unique_ptr<FetchRequestRouter> m_router;
    // The FTP thread's dial-up link, made for a connection that is not direct; it goes after
    // the thread.
    std::unique_ptr<TDialUpLink> m_dialUpLink;
    void freeDialUp();
    // From the wake of a fetch to the thread's idle message.
    bool m_ftpCycleRunning = false;
    // The connection became direct while a cycle ran.
    bool m_dialUpGoing = false;
    QTimer *m_mainTimer = nullptr;
    QTimer *m_startUpTimer = nullptr;
    QTimer *m_watchdogTimer = nullptr;
    bool m_activated = false;
};

// The main window, set before its FormCreate runs.
extern TfrmMain *frmMain;
