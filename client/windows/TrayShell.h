#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

// The record that describes the client's one icon in the desktop's notification area.
struct NotifyIconData
{
    enum Flag : quint32 { NIF_MESSAGE = 1, NIF_ICON = 2, NIF_TIP = 4 };
    static constexpr int TipCharacters = 63;

    quint32 cbSize = 88;
    QPointer<QObject> hWnd; // receives the mouse messages
    quint32 uID = 0;
    quint32 uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP; // the fields that count in a call
    int uCallbackMessage = 512;                        // the mouse-move message
    QIcon hIcon;
    QString szTip;
};

// The notification area as the client reaches it: one call that adds, changes or removes the
// icon that a record describes, giving 1 when the desktop took it and 0 when not. An interface,
// so that a test can answer for the desktop.
class TrayShell
{
public:
    enum Message : int { NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2 };

    virtual ~TrayShell() = default;
    virtual qint32 Shell_NotifyIcon(int message, const NotifyIconData &data) = 0;
    // Whether the desktop has a notification area at all.
    virtual bool Available() const { return true; }
};
