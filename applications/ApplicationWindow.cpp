/*
 * Lets an application window take the main window's commands when it is activated, and print
 * itself as a picture or its chart through a preview. The popup item and the main window's print
 * command both end in the derived window's PrintWindow. Closing calls FormClose only when
 * AcceptClose agrees.
 */
#include "applications/ApplicationWindow.h"

#include "core/widgets/TMainFrame.h"
#include "platform/report/PrintJob.h"
#include "platform/report/PrintPreview.h"
#include "platform/report/PrintTarget.h"

#include <QAction>
#include <QCloseEvent>
#include <QPainter>
#include <QPicture>

#include <algorithm>

ApplicationWindow::ApplicationWindow(TMainFrame &frame, QWidget *parent)
    : TChildWindow(frame, parent), m_popupPrint(new QAction(QStringLiteral("Afdrukken"), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    addAction(m_popupPrint);
    // PrintWindow is pure virtual here, so it is called from the lambda at trigger time, when the
    // derived window exists.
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
    if (AcceptClose(event))
        FormClose();
}

void ApplicationWindow::PrintFormImage(const QString &title)
{
    // Rendered straight onto a printer a widget becomes a bitmap; through a picture its
    // texts stay texts.
    QPicture picture;
    {
        // The block ends this painter, which completes the recording before the picture is played
        // back.
        QPainter painter(&picture);
        render(&painter);
    }
    PrintJob job(PrintTarget::application(), title);
    if (!job.begin())
        return;
    const QSize shown = size();
    if (!shown.isEmpty()) {
        // The smaller ratio fits both sides and keeps the proportions: 800 x 600 on a page of 4000
        // x 6000 gives 5, not 10, and prints as 4000 x 3000.
        const double scale = std::min(double(job.pageWidth()) / shown.width(),
                                      double(job.pageHeight()) / shown.height());
        QPainter &painter = job.painter();
        painter.save();
        painter.translate((job.pageWidth() - shown.width() * scale) / 2, 0);
        // A picture plays back scaled from its own resolution to the printer's.
        const double playback = double(picture.logicalDpiX()) / job.resolution();
        painter.scale(scale * playback, scale * playback);
        painter.drawPicture(0, 0, picture);
        painter.restore();
    }
    job.end();
}

void ApplicationWindow::PrintChartPreview(QWidget *chart, const QString &title)
{
    printpreview::showWidget(PrintTarget::application(), title, chart,
                             dynamic_cast<QWidget *>(&Frame()));
}
