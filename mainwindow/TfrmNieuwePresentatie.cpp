/*
 * Builds a blank child window with a fixed starting size and makes the frame switch its view
 * commands off on each activation.
 */
#include "mainwindow/TfrmNieuwePresentatie.h"

#include "core/widgets/TMainFrame.h"

TfrmNieuwePresentatie::TfrmNieuwePresentatie(TMainFrame &frame, QWidget *parent)
    : TChildWindow(frame, parent)
{
    setObjectName(QStringLiteral("frmNieuwePresentatie"));
    setWindowTitle(QStringLiteral("Nieuwe Presentatie"));
    setAutoFillBackground(true);
    resize(490, 331);
}

void TfrmNieuwePresentatie::Activated()
{
    Frame().DisableViewCommands();
}
