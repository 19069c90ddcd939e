#include "applications/ApplicationWindow.h"

#include "core/widgets/TMainFrame.h"
#include "platform/report/PrintJob.h"
#include "platform/report/PrintPreview.h"
#include "platform/report/PrintTarget.h"

#include <QAction>
#include <QCloseEvent>

ApplicationWindow::ApplicationWindow(TMainFrame &frame, QWidget *parent)
    : TChildWindow(frame, parent), m_popupPrint(new QAction(QStringLiteral("Afdrukken"), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    addAction(m_popupPrint);
    connect(m_popupPrint, &QAction::triggered, this, [this] { PrintWindow(); });
}

void ApplicationWindow::FormActivate()
{
    TMainFrame &frame = Frame();
    frame.EnableZoomCommands(false);
    frame.EnableNotStretched(false);
    frame.EnableFilmCommands(false);
    frame.CheckNotStretched(false);
    frame.EnablePrintCommands(true);
}

void ApplicationWindow::closeEvent(QCloseEvent *event)
{
    TChildWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    Frame().DisableViewCommands();
    FormClose();
}

void ApplicationWindow::PrintFormImage(const QString &title)
{
    PrintJob job(PrintTarget::application(), title);
    if (!job.begin())
        return;
    printpreview::paintWidget(job, this);
    job.end();
}

void ApplicationWindow::PrintChartPreview(QWidget *chart, const QString &title)
{
    printpreview::showWidget(PrintTarget::application(), title, chart,
                             dynamic_cast<QWidget *>(&Frame()));
}
