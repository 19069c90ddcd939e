/*
 * Carries tray requests made in the Windows manner over to a QSystemTrayIcon and sends its clicks
 * back as posted messages. The icon object exists only between a successful add and the delete,
 * and that alone decides which requests succeed (1) or fail (0). Apply stores the owner, number
 * and callback message that Forward later needs for posting.
 */
#include "client/windows/QtTrayShell.h"

#include "platform/messages/PostedMessage.h"

QtTrayShell::QtTrayShell(bool trayAvailable) : m_trayAvailable(trayAvailable) {}

QtTrayShell::~QtTrayShell() = default;

qint32 QtTrayShell::Shell_NotifyIcon(int message, const NotifyIconData &data)
{
    switch (message) {
    case NIM_ADD:
        // A second add while the icon exists is refused, so the first icon and its connection
        // stay.
        if (!m_trayAvailable || m_icon)
            return 0;
        m_icon = std::make_unique<QSystemTrayIcon>();
        connect(m_icon.get(), &QSystemTrayIcon::activated, this, &QtTrayShell::Forward);
        // Filled in before it is shown, so the icon does not appear without its picture and a
        // click already finds its owner.
        Apply(data);
        m_icon->show();
        return 1;
    case NIM_MODIFY:
        if (!m_icon)
            return 0;
        Apply(data);
        return 1;
    case NIM_DELETE:
        if (!m_icon)
            return 0;
        m_icon->hide();
        m_icon.reset();
        return 1;
    default:
        return 0;
    }
}

void QtTrayShell::Apply(const NotifyIconData &data)
{
    // Owner and number are taken from every request, while the fields below change only when their
    // flag is set.
    m_owner = data.hWnd;
    m_id = data.uID;
    if (data.uFlags & NotifyIconData::NIF_MESSAGE)
        m_callbackMessage = data.uCallbackMessage;
    if (data.uFlags & NotifyIconData::NIF_ICON)
        m_icon->setIcon(data.hIcon);
    if (data.uFlags & NotifyIconData::NIF_TIP)
        m_icon->setToolTip(data.szTip);
}

void QtTrayShell::Forward(QSystemTrayIcon::ActivationReason reason)
{
    int mouse = 0;
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        mouse = WM_LBUTTONUP;
        break;
    case QSystemTrayIcon::DoubleClick:
        mouse = WM_LBUTTONDBLCLK;
        break;
    case QSystemTrayIcon::Context:
        mouse = WM_RBUTTONUP;
        break;
    case QSystemTrayIcon::MiddleClick:
        mouse = WM_MBUTTONUP;
        break;
    case QSystemTrayIcon::Unknown:
        return;
    }
    // The guarded pointer is null once the owner has been destroyed, and a callback message of 0
    // means none was given; in both cases the click is dropped.
    if (m_owner && m_callbackMessage != 0)
        postMessage(m_owner, m_callbackMessage, static_cast<std::intptr_t>(m_id), mouse);
}
