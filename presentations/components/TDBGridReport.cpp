/*
 * Splits a grid over a chain of pages, each starting at the column where the one before stopped,
 * and shows them as one composite report. m_firstPage heads the chain, and the composite's
 * call-back walks it to add the reports, so it has to exist while the composite is prepared.
 * Afterwards the chain is freed and the grid's cursor put back.
 */
#include "presentations/components/TDBGridReport.h"

#include "platform/report/PrintTarget.h"
#include "presentations/components/GridReportSource.h"
#include "presentations/components/TDDBGridReportSource.h"
#include "presentations/components/TQuickRepPageGen.h"

TDBGridReport::TDBGridReport(PrintTarget &target, QWidget *parent)
    : m_target(target), m_parent(parent)
{
    m_composite.setAddReports(
        [this](report::CompositeReport &composite) { QRCompositeReportAddReports(composite); });
}

TDBGridReport::~TDBGridReport() = default;

void TDBGridReport::PrintGrid(TDDBGrid &grid, const QString &title)
{
    // The adapter lives on the stack, which is enough because BuildPages frees the pages that
    // point to it before it returns.
    TDDBGridReportSource source(grid);
    PrintGrid(source, title);
}

void TDBGridReport::PrintGrid(GridReportSource &grid, const QString &title)
{
    QPageLayout printer = m_target.pageLayout();
    printer.setOrientation(QPageLayout::Landscape);
    m_composite.setTitle(title);
    BuildPages(title, printer, grid);
}

void TDBGridReport::BuildPages(const QString &title, const QPageLayout &printer,
                               GridReportSource &grid)
{
    grid.saveCursorPosition(true);
    m_firstPage = std::make_unique<TQuickRepPageGen>(1, printer, &grid);
    m_firstPage->CreateHeaderFooter(title);
    TQuickRepPageGen *last = m_firstPage.get();
    // With LastColumn 9 and NextColumn 6 a page starting at column 6 is added; once a page answers
    // 10 the loop ends. NextColumn is read after CreateHeaderFooter.
    while (last->NextColumn() <= last->LastColumn()) {
        auto page = std::make_unique<TQuickRepPageGen>(last->PageNumber() + 1, printer, &grid);
        page->SetFirstColumn(last->NextColumn());
        page->CreateHeaderFooter(title);
        // Ownership moves to the page before, so freeing the first page frees the chain.
        last->SetNextPage(std::move(page));
        last = last->NextPage();
    }
    m_composite.setPageLayout(printer);

    // The total is known only after preparing, so the pages receive it between prepare and
    // preview.
    const int total = m_composite.prepare();
    for (TQuickRepPageGen *page = m_firstPage.get(); page; page = page->NextPage())
        page->SetTotalPages(total);
    m_composite.preview(m_target, m_parent);

    // The recorded layout keeps copies; the pages go.
    m_composite.clearReports();
    m_firstPage.reset();
    grid.restoreCursorPosition(true);
}

void TDBGridReport::QRCompositeReportAddReports(report::CompositeReport &composite)
{
    for (TQuickRepPageGen *page = m_firstPage.get(); page; page = page->NextPage())
        composite.addReport(&page->Report());
}
