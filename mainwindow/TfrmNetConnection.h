#pragma once

#include "mainwindow/TDialUpLink.h"
#include "platform/dialup/DialupConfig.h"
#include "platform/dialup/NetLinkState.h"

#include <QDialog>

#include <functional>
#include <memory>

class DialupService;
class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class Registry;
class SecretStore;

// Dials the default internet connection for the FTP fetch thread when the computer is not
// online, and after the transfer offers to hang up what it dialled, by itself after 5 seconds
// when the user chose so. Main thread only; TNetConnectionLink serves it to the worker.
class TfrmNetConnection : public QDialog
{
    Q_OBJECT

public:
    // What the window dials with and where it reads the link state; the defaults are the
    // machine's.
    struct Platform
    {
        DialupConfig dialup;
        NetLinkState::Sources links;
        // The entries' passwords; none dials without one.
        SecretStore *passwords = nullptr;
        // Where "InternetProfile" is read; none reads no profile.
        const Registry *registry = nullptr;
        // The pause after a dial, for the link to settle; 5 seconds with events flowing.
        std::function<void()> settle;
        // Log lines of the dial (level, text).
        std::function<void(int, const QString &)> log;
    };

    // The machine's dial-up settings from the registry, its password store kept by the caller.
    static Platform MachinePlatform(const Registry &registry, SecretStore *passwords);

    explicit TfrmNetConnection(Platform platform, QWidget *parent = nullptr);
    ~TfrmNetConnection() override;

    QString ReadInternetProfile();
    void PrepareDial(bool automatic);
    // The state bits: 1 a ppp link up, 2 another link up, 8 a dial under way.
    bool IsConnected(int &state);
    // 0 already connected (or nothing to dial), 1 dialled, 2 dialling failed.
    int Dial(int &number);
    void OfferHangUp();
    // Ends a dial under way at once: the program is closing.
    void CancelDial();

    bool Automatic() const { return m_automatic; }
    QString Profile() const { return m_profile; }
    quint32 Connection() const { return m_connection; }
    bool Dialling() const { return m_dialling; }
    // False when the dial and hang-up programs are missing: the window then reports a network
    // connection and dials nothing.
    bool DialupAvailable() const { return m_service != nullptr; }

private:
    void DisConTimerTimer();
    void btbtnOKClick();
    void btbtnCancelClick();
    void chkbxAutoDisConClick();
    // The profile as a phonebook entry to dial; empty, after a logged error, when it is none.
    QString DialEntry() const;

    Platform m_platform;
    std::unique_ptr<DialupService> m_service;
    QLabel *Image = nullptr;
    QLabel *lblDisconQuestion = nullptr;
    QPushButton *btbtnOK = nullptr;
    QPushButton *btbtnCancel = nullptr;
    QCheckBox *chkbxAutoDisCon = nullptr;
    QTimer *DisConTimer = nullptr;

    QString m_profile;
    bool m_connected = false;
    bool m_dialling = false;
    bool m_automatic = false;
    quint32 m_connection = 0;
    // The dial being waited for, and how it ended.
    quint32 m_pendingDial = 0;
    bool m_dialEnded = false;
    int m_dialError = 0;
    std::function<void()> m_endWait;
};

// The dial-up window as the FTP fetch thread calls it: each call runs on the window's thread
// and the worker waits for its answer. When the worker is being stopped the wait gives up and
// the call counts as failed, so that a stop never waits for a dial.
class TNetConnectionLink : public TDialUpLink
{
public:
    TNetConnectionLink(TfrmNetConnection &window, std::function<bool()> stopped);

    void PrepareDial() override;
    DialResult Dial(int &connection) override;
    bool IsConnected(int &stateBits) override;
    void OfferHangUp() override;

private:
    // Runs call on the window's thread; false when the wait was given up.
    bool onWindowThread(const std::function<void()> &call);

    TfrmNetConnection &m_window;
    std::function<bool()> m_stopped;
};
