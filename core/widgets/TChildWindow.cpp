/*
 * Gives the child windows their shared behaviour: receiving posted messages, refusing to close
 * while drawing, and acting on the sub-window around them. Closing, resizing and restoring go
 * through Outer(), so they work with or without a sub-window.
 */
#include "core/widgets/TChildWindow.h"

#include "core/widgets/TMainFrame.h"

#include "platform/messages/PostedMessage.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

TChildWindow::TChildWindow(TMainFrame &frame, QWidget *parent) : QWidget(parent), m_frame(&frame) {}

bool TChildWindow::event(QEvent *event)
{
    if (event->type() == PostedMessage::eventType()) {
        // Every posted message ends here, those with another number unhandled.
        if (static_cast<PostedMessage *>(event)->msg() == WM_SETTINGS_CHANGED)
            SettingsChanged();
        return true;
    }
    return QWidget::event(event);
}

void TChildWindow::closeEvent(QCloseEvent *event)
{
    if (BusyDrawing())
        event->ignore();
    else
        QWidget::closeEvent(event);
}

QWidget *TChildWindow::Outer()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        return sub;
    return this;
}

void TChildWindow::PostClose()
{
    // With this as context Qt drops the queued call if the window is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { Outer()->close(); }, Qt::QueuedConnection);
}

void TChildWindow::SetClientSize(const QSize &size)
{
    QWidget *outer = Outer();
    // The difference is the frame around the child: outer 410 x 340 around 400 x 300, asked for
    // 500 x 400, becomes 510 x 440.
    outer->resize(size + (outer->size() - this->size()));
}

void TChildWindow::RestoreNormal()
{
    if (Outer()->isMaximized())
        Outer()->showNormal();
}

void TChildWindow::EnablePrintOnlyCommands()
{
    TMainFrame &frame = Frame();
    frame.EnableZoomCommands(false);
    frame.EnableNotStretched(false);
    frame.CheckNotStretched(false);
    frame.EnableFilmCommands(false);
    frame.EnablePrintCommands(true);
}

bool TChildWindow::AcceptClose(QCloseEvent *event)
{
    // The qualified name skips overrides, so a closeEvent override can call AcceptClose without
    // endless recursion.
    TChildWindow::closeEvent(event);
    if (!event->isAccepted())
        return false;
    Frame().DisableViewCommands();
    return true;
}
