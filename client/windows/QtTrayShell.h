#pragma once

#include "client/windows/HiddenRunChoice.h"
#include "client/windows/TrayShell.h"

#include <QSystemTrayIcon>

#include <memory>

// The notification area through QSystemTrayIcon. While the icon is shown, every click on it
// is posted to the owner as the callback message with the icon's number as wParam and the
// mouse message that happened as lParam: 514 left button released, 517 right button
// released, 515 left double click, 520 middle button released.
class QtTrayShell : public QObject, public TrayShell
{
    Q_OBJECT

public:
    enum MouseMessage : int {
        WM_LBUTTONUP = 514,
        WM_LBUTTONDBLCLK = 515,
        WM_RBUTTONUP = 517,
        WM_MBUTTONUP = 520
    };

    // trayAvailable: whether the desktop has a notification area.
    explicit QtTrayShell(bool trayAvailable = HiddenRunChoice::DesktopHasTray());
    ~QtTrayShell() override;

    qint32 Shell_NotifyIcon(int message, const NotifyIconData &data) override;
    bool Available() const override { return m_trayAvailable; }

    // The icon while it is added; nothing otherwise.
    QSystemTrayIcon *TrayIcon() const { return m_icon.get(); }

private:
    void Apply(const NotifyIconData &data);
    void Forward(QSystemTrayIcon::ActivationReason reason);

    bool m_trayAvailable;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QPointer<QObject> m_owner;
    quint32 m_id = 0;
    int m_callbackMessage = 0;
};
