#pragma once

#include <QString>
#include <Qt>

namespace report {

// One printed element of a band, in report units (screen pixels at 96 dpi).
struct ReportItem
{
    enum class Kind { Label, DataField, PageNumber };

    Kind kind = Kind::Label;
    QString name;
    int left = 0;
    int top = 0;
    int width = 0;
    // 0: one line of the report's font.
    int height = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    // As wide as its text, growing from the side it is aligned to.
    bool autoSize = true;
    bool wordWrap = false;
    // Grows in height to hold its (wrapped) text, and its band with it.
    bool stretch = false;
    QString caption;
    // The row source's field, for a data field.
    QString field;
};

} // namespace report
