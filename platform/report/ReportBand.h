#pragma once

#include "platform/report/ReportItem.h"

#include <memory>
#include <vector>

namespace report {

enum class BandType { Title, PageHeader, Detail, PageFooter };

// A horizontal strip of a report page holding its items; the items keep their addresses.
class ReportBand
{
public:
    ReportBand(BandType type, int height) : m_type(type), m_height(height) {}

    BandType type() const { return m_type; }
    int height() const { return m_height; }
    void setHeight(int height) { m_height = height; }
    // A title band that starts a new sheet before it prints.
    bool startsNewSheet() const { return m_startsNewSheet; }
    void setStartsNewSheet(bool on) { m_startsNewSheet = on; }

    ReportItem *addItem(const ReportItem &item)
    {
        m_items.push_back(std::make_unique<ReportItem>(item));
        return m_items.back().get();
    }
    const std::vector<std::unique_ptr<ReportItem>> &items() const { return m_items; }
    ReportItem *find(const QString &name) const
    {
        for (const auto &item : m_items)
            if (item->name == name)
                return item.get();
        return nullptr;
    }

private:
    BandType m_type;
    int m_height;
    bool m_startsNewSheet = false;
    std::vector<std::unique_ptr<ReportItem>> m_items;
};

} // namespace report
