#pragma once

#include "platform/report/ReportPage.h"

#include <QPageLayout>
#include <QString>

#include <array>
#include <memory>

class GridReportSource;
namespace report {
class RowSource;
}

// Builds the report page of one slice of a grid's columns: the page title and the column
// titles in the page header, one data field per column in the detail band, and the footer
// "Pagina : n van m". The first column is repeated on every slice when the grid keeps it fixed.
class TQuickRepPageGen
{
public:
    TQuickRepPageGen(int pageNumber, const QPageLayout &paper, GridReportSource *grid);
    TQuickRepPageGen(const TQuickRepPageGen &) = delete;
    TQuickRepPageGen &operator=(const TQuickRepPageGen &) = delete;

    // Fills the page: the report's title and rows, the page title, the footer and the columns
    // from FirstColumn on that fit.
    void CreateHeaderFooter(const QString &title);
    // Column c at x: its title label and its data field; the width taken.
    int AddColumns(int c, int x, int width);
    bool ColumnFits(int x, int width) const;
    // The total into the footer, whose four items then stand as one centred group.
    void SetTotalPages(int total);

    report::ReportPage &Report() { return m_report; }
    int PageNumber() const { return m_pageNumber; }
    int RowSpace() const { return m_rowSpace; }
    int ColumnGap() const { return m_columnGap; }
    int LastColumn() const { return m_lastColumn; }
    int FirstColumn() const { return m_firstColumn; }
    void SetFirstColumn(int column) { m_firstColumn = column; }
    int NextColumn() const { return m_nextColumn; }

    TQuickRepPageGen *NextPage() const { return m_nextPage.get(); }
    void SetNextPage(std::unique_ptr<TQuickRepPageGen> page) { m_nextPage = std::move(page); }

private:
    void AddColumn(int c, int &x);

    int m_rowSpace = 20;
    report::ReportBand *m_titleBand = nullptr;
    report::ReportBand *m_pageHeaderBand = nullptr;
    report::ReportBand *m_detailBand = nullptr;
    report::ReportBand *m_pageFooterBand = nullptr;
    GridReportSource *m_grid;
    report::RowSource *m_dataSet = nullptr;
    int m_columnGap = 50;
    std::array<report::ReportItem *, 4> m_footer{};
    report::ReportPage m_report;
    int m_pageNumber;
    int m_lastColumn = -1;
    int m_firstColumn = 0;
    int m_nextColumn = -1;
    std::unique_ptr<TQuickRepPageGen> m_nextPage;
};
