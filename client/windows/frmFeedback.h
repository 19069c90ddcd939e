#pragma once

#include "client/base/LogEcho.h"
#include "client/session/HangUpQuestion.h"
#include "client/session/SessionSequencer.h"
#include "client/session/SessionView.h"
#include "client/windows/BusyCursor.h"
#include "client/windows/clsHPX_SysTray.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class TrayShell;

// "Communiceren": the session window. Loading it starts a fetch session, which its sequencer
// runs to the end; the window shows the phases and the progress, offers the quit button and
// the hidden run in the tray, and unloads itself when the session is over.
class frmFeedback : public QWidget, public SessionView, public LogEcho, public HangUpQuestion
{
    Q_OBJECT

public:
    // returnToStart runs once the window has unloaded (the start window's ReturnFromWindow).
    // Without a tray shell the icon goes to the desktop's notification area.
    frmFeedback(modMain &main, clsRas &engine, std::function<void()> returnToStart,
                modIsNetConnect net = modIsNetConnect(),
                QString registryPath = Registry::defaultPath(),
                std::unique_ptr<TrayShell> tray = nullptr, QWidget *parent = nullptr);
    ~frmFeedback() override;

    QLabel *LblStatus;
    QLabel *txtFileName;
    QLabel *txtFileNo;
    QLabel *lblProgress;
    QLabel *txtKbRate;
    QFrame *Mypbar;
    std::vector<QFrame *> MyPbarFill;
    QListWidget *LstDebug;
    QLabel *picLogo;
    QLabel *Picz;
    QLabel *Picuz;
    QLabel *PicDl;
    QLabel *PicUl;
    QPushButton *CmdQuit;
    QCheckBox *chkCommInSystray;
    QMenu *mnudebug;
    QAction *mnudebugmsg;

    void Form_Load();
    void CmdQuit_Click();
    void chkCommInSystray_Click();
    // The tray icon's mouse messages arrive here as the x coordinate.
    void Form_MouseMove(int button, int shift, int x, int y);
    void Logo_MouseDown(int button, int shift, int x, int y);

    SessionSequencer &Sequencer() { return m_sequencer; }
    clsHPX_SysTray &Tray() { return m_tray; }
    // The picture in front of the stacked four.
    QLabel *PictureInFront() const { return m_front; }

    // What the session shows.
    void SetStatus(const QString &text) override;
    void SetFileName(const QString &text) override;
    void SetFileNo(const QString &text) override;
    void SetRate(const QString &text) override;
    void SetProgressAmount(const QString &text, bool visible) override;
    void initpbar() override;
    void SetSegmentVisible(int index, bool visible) override;
    void SetCaption(const QString &text, bool toolTip) override;
    void ShowPicture(Picture picture) override;
    void SetQuitEnabled(bool enabled) override;
    void SetBusyPointer(bool busy) override;
    void Repaint() override;
    void ShowTrayIcon(bool shown) override;
    void SetTrayChoice(bool checked, bool enabled) override;
    void ShowWindow() override;
    void PlaceOnTop() override;
    void ArrangeDebugList(bool shown) override;
    void Unloaded() override;

    // The debug list, newest line first.
    void InsertFirst(const QString &line) override;
    int Count() const override;
    void RemoveLast() override;

    // Asks with "Verbinding afsluiten?", the normal pointer meanwhile.
    void Ask(ClientSettings &settings) override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The icon shown; where the desktop refuses it, the window is shown instead.
    bool AddTrayIcon();

    modMain &m_main;
    std::function<void()> m_returnToStart;
    clsHPX_SysTray m_tray;
    SessionSequencer m_sequencer;
    BusyCursor m_busy;
    QLabel *m_front = nullptr;
    bool m_gone = false;
    bool m_trayRefused = false;
};
