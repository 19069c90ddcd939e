/*
 * Turns a list of report pages into numbered sheets of placed items and paints them through a
 * print job. prepare() refills the list if a callback is set, then a LayoutPass walks the reports
 * in order and stores its result in m_laidOut. paint() reads only that stored result, so prepare()
 * has to run first; preview() and print() both see to this. Placement is in report units, and only
 * paint() scales them to the printer's resolution.
 */
#include "platform/report/CompositeReport.h"

#include "platform/report/PrintJob.h"
#include "platform/report/PrintPreview.h"
#include "platform/report/PrintTarget.h"
#include "platform/report/ReportPage.h"
#include "platform/report/RowSource.h"

#include <QFontMetrics>
#include <QPrinter>

namespace report {
namespace {

// Items of one band placed at the band's top, and the band's height with what stretched.
struct PlacedBand
{
    std::vector<PlacedItem> items;
    int height = 0;
};

// A data field gives an empty text when there is no row source or it stands past its last row, so
// data fields in titles, page headers and page footers come out blank.
QString itemText(const ReportItem &item, const RowSource *rows, int sheetNumber)
{
    switch (item.kind) {
    case ReportItem::Kind::Label:
        return item.caption;
    case ReportItem::Kind::DataField:
        return rows && !rows->eof() ? rows->displayText(item.field) : QString();
    case ReportItem::Kind::PageNumber:
        return QString::number(sheetNumber);
    }
    return QString();
}

// The rectangles returned count from the band's own top; append() moves them down to the band's
// place on the sheet.
PlacedBand placeBand(const ReportPage &page, const ReportBand &band, const RowSource *rows,
                     int sheetNumber)
{
    const QFontMetrics metrics(page.font());
    PlacedBand placed;
    placed.height = band.height();
    for (const auto &item : band.items()) {
        PlacedItem out;
        out.name = item->name;
        out.text = itemText(*item, rows, sheetNumber);
        out.alignment = item->alignment;
        out.wordWrap = item->wordWrap;
        out.font = page.font();
        int left = item->left;
        int width = item->width;
        // The side the text is aligned to stays put: right-aligned, left 100, width 80 and a text
        // 50 wide give left 130 and width 50, still ending at 180.
        if (item->autoSize) {
            const int textWidth = metrics.horizontalAdvance(out.text);
            if (item->alignment & Qt::AlignRight)
                left += width - textWidth;
            else if (item->alignment & Qt::AlignHCenter)
                left += (width - textWidth) / 2;
            width = textWidth;
        }
        int height = item->height > 0 ? item->height : metrics.height();
        if (item->stretch) {
            const int flags = int(item->alignment) | (item->wordWrap ? Qt::TextWordWrap : 0);
            // Measured at the item's final width, so an auto-sized text is measured at its own
            // width. The height never shrinks below the item's own, and the band grows to the
            // item's bottom: top 10 and height 60 need a band of at least 70.
            height = std::max(
                height,
                metrics.boundingRect(QRect(0, 0, width, 1 << 20), flags, out.text).height());
            placed.height = std::max(placed.height, item->top + height);
        }
        out.rect = QRect(left, item->top, width, height);
        placed.items.push_back(std::move(out));
    }
    return placed;
}

// One pass over the reports, sheet by sheet.
class LayoutPass
{
public:
    explicit LayoutPass(ReportLayout &out) : m_out(out) {}

    void run(const std::vector<ReportPage *> &reports)
    {
        for (const ReportPage *page : reports) {
            const ReportBand *title = page->band(BandType::Title);
            // The first report opens the first sheet. A later one continues on the current sheet
            // unless its title asks for a new one, and from then on its page footer stands in for
            // the previous report's.
            if (m_sheet < 0 || (title && title->startsNewSheet() && m_sheetHasBands))
                startSheet(*page);
            else
                m_footerOwner = page;
            if (title)
                put(*page, *title, nullptr);
            const ReportBand *detail = page->band(BandType::Detail);
            if (!detail)
                continue;
            RowSource *rows = page->rowSource();
            if (!rows) {
                put(*page, *detail, nullptr);
                continue;
            }
            for (rows->first(); !rows->eof(); rows->next())
                put(*page, *detail, rows);
        }
        // A sheet gets its footer only when it is closed, so the last one must be closed here.
        finishSheet();
    }

private:
    int sheetNumber() const { return m_sheet + 1; }

    int footerHeight() const
    {
        const ReportBand *footer = m_footerOwner->band(BandType::PageFooter);
        return footer ? placeBand(*m_footerOwner, *footer, nullptr, sheetNumber()).height : 0;
    }

    void append(const PlacedBand &band, int y)
    {
        for (PlacedItem item : band.items) {
            item.rect.translate(0, y);
            m_out.sheets[m_sheet].items.push_back(std::move(item));
        }
    }

    void startSheet(const ReportPage &page)
    {
        // The old sheet must be closed before the members change, because its footer needs the old
        // owner and the old sheet number.
        finishSheet();
        m_out.sheets.emplace_back();
        m_sheet = int(m_out.sheets.size()) - 1;
        m_footerOwner = &page;
        // The page header does not count as a band; if it did, a band too tall for any sheet would
        // leave a sheet with nothing but its header behind.
        m_sheetHasBands = false;
        m_y = 0;
        if (const ReportBand *header = page.band(BandType::PageHeader)) {
            const PlacedBand placed = placeBand(page, *header, nullptr, sheetNumber());
            append(placed, m_y);
            m_y += placed.height;
        }
    }

    void finishSheet()
    {
        if (m_sheet < 0)
            return;
        if (const ReportBand *footer = m_footerOwner->band(BandType::PageFooter)) {
            const PlacedBand placed = placeBand(*m_footerOwner, *footer, nullptr, sheetNumber());
            append(placed, m_footerOwner->pageHeight() - placed.height);
        }
        m_sheet = -1;
    }

    // A band that does not fit goes to a new sheet, unless the sheet holds no band yet: then it
    // is printed cut rather than never.
    void put(const ReportPage &page, const ReportBand &band, const RowSource *rows)
    {
        PlacedBand placed = placeBand(page, band, rows, sheetNumber());
        // With a page height of 1000, a footer of 50 and m_y at 900, a band of 50 still fits,
        // while one of 60 moves to a new sheet.
        if (m_sheetHasBands && m_y + placed.height > page.pageHeight() - footerHeight()) {
            startSheet(page);
            // Placed again because the sheet number has changed, and with it the text and perhaps
            // the size of page number items.
            placed = placeBand(page, band, rows, sheetNumber());
        }
        append(placed, m_y);
        m_y += placed.height;
        if (placed.height > 0)
            m_sheetHasBands = true;
    }

    ReportLayout &m_out;
    int m_sheet = -1;
    const ReportPage *m_footerOwner = nullptr;
    bool m_sheetHasBands = false;
    int m_y = 0;
};

} // namespace

CompositeReport::CompositeReport() : m_layout(ReportPage::withMargins(ReportPage::defaultPaper()))
{
}

void CompositeReport::setPageLayout(const QPageLayout &paper)
{
    m_layout = ReportPage::withMargins(paper);
}

int CompositeReport::prepare()
{
    // With a callback set, reports added by hand before the pass are dropped; without one the list
    // stays as it is.
    if (m_addReports) {
        m_reports.clear();
        m_addReports(*this);
    }
    m_laidOut = ReportLayout{m_layout, {}};
    LayoutPass(m_laidOut).run(m_reports);
    return int(m_laidOut.sheets.size());
}

void CompositeReport::paint(PrintJob &job) const
{
    QPainter &painter = job.painter();
    // With 96 units to the inch, a job at 600 dpi is scaled by 6.25.
    const double scale = double(job.resolution()) / ReportPage::UnitsPerInch;
    for (std::size_t i = 0; i < m_laidOut.sheets.size(); ++i) {
        // A job that has begun already stands on its first page, so only later sheets ask for a
        // new one.
        if (i > 0)
            job.newPage();
        // Saved and restored for each sheet, or the scale would multiply from one sheet to the
        // next.
        painter.save();
        painter.scale(scale, scale);
        for (const PlacedItem &item : m_laidOut.sheets[i].items) {
            if (item.text.isEmpty())
                continue;
            painter.setFont(item.font);
            const int flags = int(item.alignment) | (item.wordWrap ? Qt::TextWordWrap : 0);
            painter.drawText(item.rect, flags, item.text);
        }
        painter.restore();
    }
}

void CompositeReport::preview(PrintTarget &target, QWidget *parent)
{
    prepare();
    printpreview::showPages(
        target, m_title, m_layout, [this](PrintJob &job) { paint(job); }, parent);
}

bool CompositeReport::print(PrintTarget &target)
{
    prepare();
    PrintJob job(target, m_title);
    // Set before begin() so that the first page already has this paper and these margins.
    job.printer().setPageLayout(m_layout);
    if (!job.begin())
        return false;
    paint(job);
    return job.end();
}

} // namespace report
