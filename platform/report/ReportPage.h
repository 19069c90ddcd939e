#pragma once

#include "platform/report/ReportBand.h"

#include <QFont>
#include <QPageLayout>
#include <QString>

#include <array>
#include <memory>

namespace report {

class RowSource;

// One report of bands: title, page header, detail and page footer. The detail band runs over
// every row of the row source (once when there is none). Units are screen pixels at 96 dpi on
// the printable area inside 10 mm margins.
class ReportPage
{
public:
    static constexpr int UnitsPerInch = 96;
    static constexpr double MarginMm = 10.0;

    explicit ReportPage(const QPageLayout &paper = defaultPaper());

    static QPageLayout defaultPaper();
    // The paper's size and orientation with the report's margins.
    static QPageLayout withMargins(const QPageLayout &paper);

    void setPageLayout(const QPageLayout &paper) { m_layout = withMargins(paper); }
    const QPageLayout &pageLayout() const { return m_layout; }
    // The printable area, which is also every band's width.
    int pageWidth() const;
    int pageHeight() const;

    // Point sizes are turned into pixels at 96 dpi.
    void setFont(const QFont &font);
    const QFont &font() const { return m_font; }

    void setTitle(const QString &title) { m_title = title; }
    const QString &title() const { return m_title; }

    void setRowSource(RowSource *rows) { m_rows = rows; }
    RowSource *rowSource() const { return m_rows; }

    // Replaces a band of the same type.
    ReportBand *createBand(BandType type, int height);
    ReportBand *band(BandType type) const { return m_bands[int(type)].get(); }

private:
    QPageLayout m_layout;
    QFont m_font;
    QString m_title;
    RowSource *m_rows = nullptr;
    std::array<std::unique_ptr<ReportBand>, 4> m_bands;
};

} // namespace report
