/*
 * Holds a report's paper, font and bands, with sizes in report units; the given paper keeps its
 * size and orientation but has its margins replaced.
 */
#include "platform/report/ReportPage.h"

#include <QPageSize>
#include <QRect>

namespace report {

ReportPage::ReportPage(const QPageLayout &paper) : m_layout(withMargins(paper))
{
    setFont(QFont());
}

QPageLayout ReportPage::defaultPaper()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
}

QPageLayout ReportPage::withMargins(const QPageLayout &paper)
{
    return QPageLayout(paper.pageSize(), paper.orientation(),
                       QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm), QPageLayout::Millimeter);
}

int ReportPage::pageWidth() const
{
    return m_layout.paintRectPixels(UnitsPerInch).width();
}

int ReportPage::pageHeight() const
{
    return m_layout.paintRectPixels(UnitsPerInch).height();
}

void ReportPage::setFont(const QFont &font)
{
    m_font = font;
    // The pixel size ties text to report units: 10 points at 96 units per inch become 13. A font
    // already sized in pixels is kept.
    if (font.pointSizeF() > 0)
        m_font.setPixelSize(qRound(font.pointSizeF() * UnitsPerInch / 72.0));
}

ReportBand *ReportPage::createBand(BandType type, int height)
{
    // Creating a type again destroys its earlier band, and pointers to that band or its items with
    // it.
    m_bands[int(type)] = std::make_unique<ReportBand>(type, height);
    return m_bands[int(type)].get();
}

} // namespace report
