#include "core/widgets/TChildWindow.h"

#include "platform/messages/PostedMessage.h"

#include <QCloseEvent>

TChildWindow::TChildWindow(TMainFrame &frame, QWidget *parent) : QWidget(parent), m_frame(&frame) {}

bool TChildWindow::event(QEvent *event)
{
    if (event->type() == PostedMessage::eventType()) {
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
