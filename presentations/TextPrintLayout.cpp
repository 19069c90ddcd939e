/*
 * Does the page arithmetic for printed text, without touching a printer.
 */
#include "presentations/TextPrintLayout.h"

#include <algorithm>

int TextPrintLayout::LinesPerPage(int pageHeight, int lineHeight)
{
    if (lineHeight <= 0)
        return 1;
    // A page of 3000 with lines of 50 gives 60 - 8 = 52.
    return std::max(1, pageHeight / lineHeight - 8);
}

int TextPrintLayout::PageCount(int lines, int linesPerPage)
{
    if (linesPerPage <= 0)
        return 0;
    // 120 lines at 52 a page take 3 pages; no lines take none.
    return lines / linesPerPage + (lines % linesPerPage != 0 ? 1 : 0);
}

QList<int> TextPrintLayout::PageSequence(const PrintOptions &options, int pageCount)
{
    int from = 1;
    int to = pageCount;
    if (!options.allPages) {
        from = std::max(1, options.fromPage);
        to = std::min(pageCount, options.toPage);
    }
    const int copies = std::max(1, options.copies);
    QList<int> pages;
    // Two copies of three pages: 1 2 3 1 2 3 collated, 1 1 2 2 3 3 otherwise. A reversed range
    // gives an empty list.
    if (options.collate) {
        for (int c = 0; c < copies; ++c) {
            for (int page = from; page <= to; ++page)
                pages << page;
        }
    } else {
        for (int page = from; page <= to; ++page) {
            for (int c = 0; c < copies; ++c)
                pages << page;
        }
    }
    return pages;
}
