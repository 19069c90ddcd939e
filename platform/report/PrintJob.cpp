/*
 * Wraps a QPrinter and the QPainter that draws on it as one print job. The printer is either made
 * by a PrintTarget and owned here, or borrowed, in which case it must outlive the job. Title,
 * orientation and the dialog's choices go to the printer; begin(), newPage() and end() then carry
 * the painting, and pages are added only between begin() and end().
 */
#include "platform/report/PrintJob.h"

#include "platform/report/PrintTarget.h"

#include <QPrintDialog>
#include <QPrinter>

// m_printer is set from m_owned, which works because m_owned is declared before it.
PrintJob::PrintJob(PrintTarget &target, const QString &title)
    : m_target(&target), m_owned(target.createPrinter(title)), m_printer(m_owned.get())
{
}

PrintJob::PrintJob(QPrinter &printer) : m_printer(&printer) {}

PrintJob::~PrintJob()
{
    if (isActive())
        end();
}

void PrintJob::setTitle(const QString &title)
{
    m_printer->setDocName(title);
}

QString PrintJob::title() const
{
    return m_printer->docName();
}

void PrintJob::setOrientation(QPageLayout::Orientation orientation)
{
    m_printer->setPageOrientation(orientation);
}

QPageLayout::Orientation PrintJob::orientation() const
{
    return m_printer->pageLayout().orientation();
}

// For example, "List 12:30: a/b" becomes "List 12.30 a b.pdf": the colon between digits turns into
// a point, the other colon and the slash into blanks, and runs of blanks shrink to one.
QString PrintJob::fileNameFor(const QString &title)
{
    QString name;
    for (qsizetype i = 0; i < title.size(); ++i) {
        const QChar c = title[i];
        const bool betweenDigits =
            i > 0 && i + 1 < title.size() && title[i - 1].isDigit() && title[i + 1].isDigit();
        if (c == QLatin1Char(':') && betweenDigits)
            name += QLatin1Char('.');
        else if (c.isSpace() || c.category() == QChar::Other_Control ||
                 QStringLiteral("/\\:*?\"<>|").contains(c))
            name += QLatin1Char(' ');
        else
            name += c;
    }
    // Replaced characters can leave blanks inside brackets, as "(*x)" becomes "( x)"; these are
    // closed up again.
    name = name.simplified().replace(QStringLiteral("( "), QStringLiteral("("));
    name.replace(QStringLiteral(" )"), QStringLiteral(")"));
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return (name.isEmpty() ? QStringLiteral("print") : name) + QStringLiteral(".pdf");
}

std::optional<PrintOptions> PrintJob::askOptions(QWidget *parent, int minPage, int maxPage)
{
    // A borrowed printer has no target, so such a job shows the dialog.
    if (m_target && m_target->isPdf())
        return m_target->presetOptions();
    // The dialog makes the file name it offers from the document's name when it is made; the
    // document keeps its title.
    const QString title = m_printer->docName();
    m_printer->setDocName(fileNameFor(title));
    QPrintDialog dialog(m_printer, parent);
    m_printer->setDocName(title);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(minPage, maxPage);
    dialog.setFromTo(minPage, maxPage);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    PrintOptions options;
    // Any choice other than a page range counts as all pages and yields minPage to maxPage.
    options.allPages = m_printer->printRange() != QPrinter::PageRange;
    options.fromPage = options.allPages ? minPage : m_printer->fromPage();
    options.toPage = options.allPages ? maxPage : m_printer->toPage();
    options.copies = std::max(1, m_printer->copyCount());
    options.collate = m_printer->collateCopies();
    // The caller prints the copies; the printer must not repeat them.
    m_printer->setCopyCount(1);
    return options;
}

bool PrintJob::begin()
{
    // Calling this on a running job changes nothing and reports success.
    if (isActive())
        return true;
    return m_painter.begin(m_printer);
}

bool PrintJob::newPage()
{
    return isActive() && m_printer->newPage();
}

bool PrintJob::end()
{
    return m_painter.end();
}

int PrintJob::pageWidth() const
{
    return m_printer->pageLayout().paintRectPixels(m_printer->resolution()).width();
}

int PrintJob::pageHeight() const
{
    return m_printer->pageLayout().paintRectPixels(m_printer->resolution()).height();
}

int PrintJob::resolution() const
{
    return m_printer->resolution();
}
