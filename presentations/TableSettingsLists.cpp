/*
 * Fills the two lists of the element chooser and turns the chosen list back into element slots.
 * The element number travels with each item, so Apply can work without reading the texts.
 */
#include "presentations/TableSettingsLists.h"

#include "core/TElementsInfo.h"

#include <algorithm>

namespace {

// A unit that follows the user's display settings is left out: the list names the element.
QString listText(const ElementInfo &info)
{
    const QString unit = info.UnitText();
    return info.UnitFixed && !unit.isEmpty()
               ? info.NameText() + QStringLiteral(" (") + unit + QLatin1Char(')')
               : info.NameText();
}

} // namespace

void TableSettingsLists::Build(const PresentationSets::ElementList &candidates,
                               const PresentationSets::ElementList &elements, int count,
                               const TElementsInfo &catalogue, TwoListItems &available,
                               TwoListItems &selected)
{
    available.clear();
    selected.clear();
    ElementInfo info;
    // Held within the array, so that a count that is negative or too large cannot put the iterator
    // outside it.
    const auto shown = elements.begin() + std::clamp(count, 0, int(elements.size()));
    for (std::int32_t e : candidates) {
        if (e > 0 && catalogue.GetElement(e, info) &&
            std::find(elements.begin(), shown, e) == shown)
            available.append({listText(info), e});
    }
    for (std::int32_t e : elements) {
        if (e > 0 && catalogue.GetElement(e, info))
            selected.append({listText(info), e});
    }
}

int TableSettingsLists::Apply(const TwoListItems &chosen, PresentationSets::ElementList &elements)
{
    // Slots after the last chosen element must read as empty. Items carrying 7, 0 and 12 give 7,
    // 12, 0 and so on, and the result is 2; items beyond the last slot are dropped.
    elements.fill(0);
    int n = 0;
    for (const TwoListItem &item : chosen) {
        const int element = item.object.toInt();
        if (element <= 0 || n >= int(elements.size()))
            continue;
        elements[std::size_t(n++)] = element;
    }
    return n;
}
