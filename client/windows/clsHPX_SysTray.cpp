/*
 * Keeps one icon record and hands it to a tray shell to add, change or remove the icon. The
 * setters write the record first and send it only while the icon is shown. Adds, changes and
 * removals go through Call, which stores the return code and counts 1 alone as success.
 */
#include "client/windows/clsHPX_SysTray.h"

#include "client/windows/QtTrayShell.h"

namespace {

constexpr quint32 kAllFields =
    NotifyIconData::NIF_MESSAGE | NotifyIconData::NIF_ICON | NotifyIconData::NIF_TIP;

} // namespace

clsHPX_SysTray::clsHPX_SysTray() : clsHPX_SysTray(std::make_unique<QtTrayShell>()) {}

clsHPX_SysTray::clsHPX_SysTray(std::unique_ptr<TrayShell> shell) : m_shell(std::move(shell)) {}

clsHPX_SysTray::~clsHPX_SysTray()
{
    if (m_shown)
        Delete();
}

void clsHPX_SysTray::SetToolTip(const QString &text)
{
    m_toolTip = text;
    m_data.uFlags = NotifyIconData::NIF_TIP;
    // The record gets the cut text, while m_toolTip keeps the whole one for ToolTip().
    m_data.szTip = text.left(NotifyIconData::TipCharacters);
    if (m_shown)
        Refresh();
}

void clsHPX_SysTray::SethwndOwner(QObject *owner)
{
    m_data.hWnd = owner;
    if (m_shown)
        Refresh();
}

void clsHPX_SysTray::SetIcon(const QIcon &icon)
{
    m_data.hIcon = icon;
    m_data.uFlags = NotifyIconData::NIF_ICON;
    if (m_shown)
        Refresh();
}

bool clsHPX_SysTray::Call(int message)
{
    m_lastReturnCode = m_shell->Shell_NotifyIcon(message, m_data);
    return m_lastReturnCode == 1;
}

bool clsHPX_SysTray::Add()
{
    m_data.uFlags = kAllFields;
    if (!Call(TrayShell::NIM_ADD))
        return false;
    m_shown = true;
    return true;
}

bool clsHPX_SysTray::Refresh()
{
    return Call(TrayShell::NIM_MODIFY);
}

bool clsHPX_SysTray::Delete()
{
    m_data.uFlags = kAllFields;
    // After a refused delete the icon still counts as shown, so the destructor tries again.
    if (!Call(TrayShell::NIM_DELETE))
        return false;
    m_shown = false;
    return true;
}
