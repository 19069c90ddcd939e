#pragma once

#include <QFont>
#include <QPageLayout>
#include <QRect>
#include <QString>

#include <vector>

namespace report {

// An item as placed on a sheet by the layout pass, in report units from the top left of the
// printable area.
struct PlacedItem
{
    QString name;
    QString text;
    QRect rect;
    Qt::Alignment alignment;
    bool wordWrap = false;
    QFont font;
};

struct LaidOutSheet
{
    std::vector<PlacedItem> items;

    const PlacedItem *find(const QString &name) const
    {
        for (const auto &item : items)
            if (item.name == name)
                return &item;
        return nullptr;
    }
};

// What a layout pass recorded: the sheets in order, ready to be painted.
struct ReportLayout
{
    QPageLayout pageLayout;
    std::vector<LaidOutSheet> sheets;
};

} // namespace report
