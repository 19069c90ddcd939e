/*
 * Keeps the list of series that belongs to the current choice in the element tree. Build makes it
 * anew from the chosen leaves; Released decides after a press whether a changed shown flag is
 * enough or a rebuild is needed, and tells the window which. The tree must have handled the press
 * first, because Released reads its chosen flags.
 */
#include "presentations/GraphSeriesLayout.h"

#include "presentations/GraphElementTree.h"

#include <QRegularExpression>

bool GraphSeriesLayout::AlwaysBars(int element)
{
    switch (element) {
    case 4:
    case 57:
    case 14:
    case 23:
    case 138:
        return true;
    default:
        return false;
    }
}

std::optional<int> GraphSeriesLayout::ElementOfSeriesName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("_El(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

void GraphSeriesLayout::Build(int presentationType, const GraphElementTree &tree)
{
    m_exactTimeRange = presentationType != 7;
    const int defaultKind = presentationType == 7 ? 3 : 0;
    m_record.Entries.fill(GraphSeriesEntry{0, -1, 0, 0});
    m_entryCount = 0;
    const auto add = [this](const GraphSeriesEntry &entry) {
        // Entries beyond the 21 of the record are dropped.
        if (m_entryCount < GraphLayoutRecord::kEntries)
            m_record.Entries[m_entryCount++] = entry;
    };
    for (int index : tree.ChosenLeaves()) {
        const int element = tree.ElementAt(index);
        // The count is read before the entry is added, so it is the new entry's own index:
        // elements 7, 8 and 48 get red, blue and green.
        add({element, AlwaysBars(element) ? 3 : defaultKind, 1, ColourOf(m_entryCount)});
        // The direction goes with its speed, as texts along the top.
        if (element == 69)
            add({5, 3, 1, 0});
        else if (element == 163)
            add({164, 3, 1, 0});
    }
}

GraphSeriesEntry *GraphSeriesLayout::Find(int element)
{
    for (int i = 0; i < m_entryCount; ++i) {
        if (m_record.Entries[i].Element == element)
            return &m_record.Entries[i];
    }
    return nullptr;
}

GraphSeriesLayout::Release GraphSeriesLayout::Released(int presentationType, GraphElementTree &tree,
                                                       int index)
{
    if (index <= 0 || index >= int(tree.Nodes().size()))
        return Release::Nothing;
    // The group node has element number 0 and must not match an entry, so that it reaches the
    // rebuild below.
    if (GraphSeriesEntry *entry = Find(tree.ElementAt(index)); entry && tree.ElementAt(index)) {
        entry->Shown = tree.Chosen(index) ? 1 : 0;
        return Release::ShownChanged;
    }
    if (tree.Nodes()[index].level == 1) {
        Build(presentationType, tree);
        return Release::LayoutRebuilt;
    }
    // The whole group is built, so that its other elements can later be shown by their flag alone.
    // With type 5 showing element 43, a press on index 3 builds 7, 8 and 48; FinishGroupEntry then
    // hides 7 and 48.
    tree.ChooseGroup();
    Build(presentationType, tree);
    return Release::GroupEntered;
}

void GraphSeriesLayout::FinishGroupEntry(GraphElementTree &tree, int index)
{
    for (int dropped : tree.DropGroupExcept(index)) {
        if (GraphSeriesEntry *entry = Find(tree.ElementAt(dropped)))
            entry->Shown = 0;
    }
}
