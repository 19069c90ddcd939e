#pragma once

#include "platform/report/CompositeReport.h"

#include <QPageLayout>
#include <QString>

#include <memory>

class PrintTarget;
class QWidget;
class GridReportSource;
class TDDBGrid;
class TQuickRepPageGen;

// Prints a data grid as one report page per slice of columns that fits the paper's width,
// joined in a composite and shown in the preview, from which the user prints.
class TDBGridReport
{
public:
    explicit TDBGridReport(PrintTarget &target, QWidget *parent = nullptr);
    ~TDBGridReport();
    TDBGridReport(const TDBGridReport &) = delete;
    TDBGridReport &operator=(const TDBGridReport &) = delete;

    // On the target's printer in landscape, with the title as the document's title.
    void PrintGrid(TDDBGrid &grid, const QString &title);
    void PrintGrid(GridReportSource &grid, const QString &title);
    // Builds, counts, shows and frees the pages.
    void BuildPages(const QString &title, const QPageLayout &printer, GridReportSource &grid);

    // The composite, whose layout stays recorded after a print.
    const report::CompositeReport &QRCompositeReport() const { return m_composite; }

private:
    void QRCompositeReportAddReports(report::CompositeReport &composite);

    PrintTarget &m_target;
    QWidget *m_parent;
    report::CompositeReport m_composite;
    std::unique_ptr<TQuickRepPageGen> m_firstPage;
};
