#pragma once

#include "client/windows/TrayShell.h"

#include <QIcon>
#include <QString>

#include <memory>

// One icon with a tool tip in the desktop's notification area; clicks on it reach the owner as
// the callback message 512 with the mouse message in lParam (see QtTrayShell). The setters
// only change the record while the icon is not shown; the next Add sends it whole.
class clsHPX_SysTray
{
public:
    // On the desktop's own notification area.
    clsHPX_SysTray();
    explicit clsHPX_SysTray(std::unique_ptr<TrayShell> shell);
    // Removes the icon when it is shown.
    ~clsHPX_SysTray();
    clsHPX_SysTray(const clsHPX_SysTray &) = delete;
    clsHPX_SysTray &operator=(const clsHPX_SysTray &) = delete;

    // What the last call to the notification area gave; 0 before the first.
    qint32 LastReturnCode() const { return m_lastReturnCode; }
    bool Shown() const { return m_shown; }
    // Whether the desktop has a notification area to show it in.
    bool Available() const { return m_shell->Available(); }

    QString ToolTip() const { return m_toolTip; }
    // Shows at most the first 63 characters.
    void SetToolTip(const QString &text);
    void SethwndOwner(QObject *owner);
    void SetIcon(const QIcon &icon);

    bool Add();
    // Sends the fields that the last change named: after SetToolTip only the tool tip, after
    // SetIcon only the icon, after Add or Delete all three.
    bool Refresh();
    bool Delete();

private:
    bool Call(int message);

    std::unique_ptr<TrayShell> m_shell;
    NotifyIconData m_data;
    QString m_toolTip;
    qint32 m_lastReturnCode = 0;
    bool m_shown = false;
};
