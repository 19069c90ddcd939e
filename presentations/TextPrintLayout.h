#pragma once

#include "platform/report/PrintOptions.h"

#include <QList>

// The pages of a printed text: how many lines a page holds, how many pages the text takes and
// in which order the pages go to the printer for the copies and collation asked for.
class TextPrintLayout
{
public:
    // Eight lines of the page are kept for the title and the margins; a font so large that
    // nothing would be left still prints one line a page.
    static int LinesPerPage(int pageHeight, int lineHeight);
    static int PageCount(int lines, int linesPerPage);
    // Pages from 1: the range (all, or from-page to to-page held to 1 to pageCount), repeated
    // as a whole per copy when collated, each page repeated in a row otherwise.
    static QList<int> PageSequence(const PrintOptions &options, int pageCount);
};
