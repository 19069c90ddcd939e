#pragma once

#include <QPageLayout>
#include <QString>

#include <functional>
#include <optional>

class PrintJob;
class PrintTarget;
class QWidget;

// Modal previews from which the user prints. On the PDF target the pages go straight to a file.
namespace printpreview {

// Paints every page into a job that has begun; it starts each page after the first itself.
using PagePainter = std::function<void(PrintJob &)>;

// The pages on the printer's paper, in the given layout or else the printer's own.
void showPages(PrintTarget &target, const QString &title, const std::optional<QPageLayout> &layout,
               const PagePainter &paint, QWidget *parent = nullptr);

// One page holding the widget scaled to fit with its proportions kept, in the printer's own
// orientation.
void showWidget(PrintTarget &target, const QString &title, QWidget *widget,
                QWidget *parent = nullptr);

// The widget painted into the job's page as showWidget() does.
void paintWidget(PrintJob &job, QWidget *widget);

} // namespace printpreview
