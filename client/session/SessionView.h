#pragma once

#include <QString>

// The session window as the session drives it: its texts, pictures, progress bar, tray icon
// and pointer. A test records the calls instead.
class SessionView
{
public:
    // The stacked pictures of the phases: packing, unpacking, downloading, uploading.
    enum class Picture { Picz, Picuz, PicDl, PicUl };

    virtual ~SessionView() = default;

    // LblStatus, txtFileName, txtFileNo, txtKbRate.
    virtual void SetStatus(const QString &text) = 0;
    virtual void SetFileName(const QString &text) = 0;
    virtual void SetFileNo(const QString &text) = 0;
    virtual void SetRate(const QString &text) = 0;
    // lblProgress, shown only while an FTP operation runs.
    virtual void SetProgressAmount(const QString &text, bool visible) = 0;
    // Builds the progress bar's segments, all hidden.
    virtual void initpbar() = 0;
    virtual void SetSegmentVisible(int index, bool visible) = 0;
    // The window's caption, and with toolTip the tray icon's tool tip too.
    virtual void SetCaption(const QString &text, bool toolTip) = 0;
    virtual void ShowPicture(Picture picture) = 0;
    virtual void SetQuitEnabled(bool enabled) = 0;
    virtual void SetBusyPointer(bool busy) = 0;
    virtual void Repaint() = 0;

    // The tray icon, and the check box that hides the window in the tray.
    virtual void ShowTrayIcon(bool shown) = 0;
    virtual void SetTrayChoice(bool checked, bool enabled) = 0;
    virtual void ShowWindow() = 0;
    // Top-most at 100, 100 pixels, shown without being activated.
    virtual void PlaceOnTop() = 0;
    // The window's size with or without its debug list.
    virtual void ArrangeDebugList(bool shown) = 0;

    // The session is over and the window has done its part of the unload.
    virtual void Unloaded() = 0;
};
