#pragma once

#include "platform/report/PrintOptions.h"

#include <QPageLayout>
#include <QPainter>
#include <QString>

#include <memory>
#include <optional>

class PrintTarget;
class QPrinter;
class QWidget;

// One direct print: a title, an orientation, pages painted in device pixels. The page width and
// height are those of the printable area in device pixels, known before begin().
class PrintJob
{
public:
    // A job on a printer of the target.
    explicit PrintJob(PrintTarget &target, const QString &title = QString());
    // A job on a printer someone else holds (a preview's).
    explicit PrintJob(QPrinter &printer);
    ~PrintJob();
    PrintJob(const PrintJob &) = delete;
    PrintJob &operator=(const PrintJob &) = delete;

    void setTitle(const QString &title);
    QString title() const;
    // The name a print dialog offers for a print into a file, made from a job's title (a
    // window's caption): without the characters file systems refuse, a colon between digits as
    // a point, runs of blanks as one, and ".pdf".
    static QString fileNameFor(const QString &title);
    void setOrientation(QPageLayout::Orientation orientation);
    QPageLayout::Orientation orientation() const;

    // The print dialog for pages minPage to maxPage on this job's printer; nothing when the user
    // cancelled. On the PDF target no dialog is shown and the target's preset answers.
    std::optional<PrintOptions> askOptions(QWidget *parent, int minPage, int maxPage);

    bool begin();
    bool newPage();
    bool end();
    bool isActive() const { return m_painter.isActive(); }

    QPainter &painter() { return m_painter; }
    int pageWidth() const;
    int pageHeight() const;
    int resolution() const;
    QPrinter &printer() { return *m_printer; }

private:
    PrintTarget *m_target = nullptr;
    std::unique_ptr<QPrinter> m_owned;
    QPrinter *m_printer = nullptr;
    QPainter m_painter;
};
