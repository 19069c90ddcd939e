#pragma once

#include "platform/report/ReportLayout.h"

#include <QPageLayout>
#include <QString>

#include <functional>
#include <vector>

class PrintJob;
class PrintTarget;
class QWidget;

namespace report {

class ReportPage;

// Reports joined in order into one document whose sheets are numbered through. A layout pass
// (prepare) counts the sheets; the output is laid out again when it is rendered, so that what
// was set after counting shows.
class CompositeReport
{
public:
    CompositeReport();

    // Paper and orientation of the output; the margins are the reports'.
    void setPageLayout(const QPageLayout &paper);
    const QPageLayout &pageLayout() const { return m_layout; }
    void setTitle(const QString &title) { m_title = title; }
    const QString &title() const { return m_title; }

    // Called at the start of every pass to fill the list of reports anew.
    void setAddReports(std::function<void(CompositeReport &)> addReports)
    {
        m_addReports = std::move(addReports);
    }
    void addReport(ReportPage *page) { m_reports.push_back(page); }
    void clearReports() { m_reports.clear(); }
    const std::vector<ReportPage *> &reports() const { return m_reports; }

    // A layout pass; the number of sheets.
    int prepare();
    // What the last pass laid out.
    const ReportLayout &layout() const { return m_laidOut; }

    // The modal preview from which the user prints; on the PDF target straight to a file.
    void preview(PrintTarget &target, QWidget *parent = nullptr);
    // Straight to the target's printer.
    bool print(PrintTarget &target);
    // Paints the last layout into a job that has begun.
    void paint(PrintJob &job) const;

private:
    QPageLayout m_layout;
    QString m_title;
    std::function<void(CompositeReport &)> m_addReports;
    std::vector<ReportPage *> m_reports;
    ReportLayout m_laidOut;
};

} // namespace report
