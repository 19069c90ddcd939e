#include "platform/report/PrintPreview.h"

#include "platform/report/PrintJob.h"
#include "platform/report/PrintTarget.h"

#include <QGraphicsView>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWidget>

namespace printpreview {

void showPages(PrintTarget &target, const QString &title, const std::optional<QPageLayout> &layout,
               const PagePainter &paint, QWidget *parent)
{
    const auto printer = target.createPrinter(title);
    if (layout)
        printer->setPageLayout(*layout);
    const auto run = [&paint, &title](QPrinter *device) {
        // The pages carry the title; between prints the printer holds the file name that the
        // preview's print dialog offers (it makes it from the document's name).
        device->setDocName(title);
        PrintJob job(*device);
        if (job.begin()) {
            paint(job);
            job.end();
        }
        device->setDocName(PrintJob::fileNameFor(title));
    };
    if (target.isPdf()) {
        run(printer.get());
        return;
    }
    printer->setDocName(PrintJob::fileNameFor(title));
    QPrintPreviewDialog dialog(printer.get(), parent);
    dialog.setWindowTitle(title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, run);
    dialog.exec();
}

void paintWidget(PrintJob &job, QWidget *widget)
{
    // A graphics view's own rendering keeps the scene's texts and lines as such; the widget's
    // would hand the printer a picture.
    if (auto *view = qobject_cast<QGraphicsView *>(widget)) {
        view->render(&job.painter(), QRectF(0, 0, job.pageWidth(), job.pageHeight()),
                     view->viewport()->rect(), Qt::KeepAspectRatio);
        return;
    }
    const QSize size = widget->size();
    if (size.isEmpty())
        return;
    const double scale =
        std::min(double(job.pageWidth()) / size.width(), double(job.pageHeight()) / size.height());
    QPainter &painter = job.painter();
    painter.save();
    painter.translate((job.pageWidth() - size.width() * scale) / 2, 0);
    painter.scale(scale, scale);
    widget->render(&painter);
    painter.restore();
}

void showWidget(PrintTarget &target, const QString &title, QWidget *widget, QWidget *parent)
{
    showPages(
        target, title, std::nullopt, [widget](PrintJob &job) { paintWidget(job, widget); }, parent);
}

} // namespace printpreview
