#pragma once

#include "presentations/GraphLayoutRecord.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class GraphElementTree;

// The series a graph draws, built from the leaves chosen in its element tree, and what a
// release on a tree node asks of the window.
class GraphSeriesLayout
{
public:
    // By entry index: red, blue, green, lime, yellow; later entries take index mod 5.
    static constexpr std::array<std::uint32_t, 5> SeriesColors = {0x0000FF, 0xFF0000, 0x008000,
                                                                  0x00FF00, 0x00FFFF};
    static std::uint32_t ColourOf(int entry) { return SeriesColors[entry % 5]; }

    // Bars for cloud cover, radiation, precipitation and its chance whatever the type.
    static bool AlwaysBars(int element);

    // The element of a series name: the number after the first "_El", whole.
    static std::optional<int> ElementOfSeriesName(const QString &name);

    void Build(int presentationType, const GraphElementTree &tree);

    const GraphLayoutRecord &Record() const { return m_record; }
    GraphLayoutRecord &Record() { return m_record; }
    int EntryCount() const { return m_entryCount; }
    const GraphSeriesEntry &Entry(int index) const { return m_record.Entries[index]; }
    bool ExactTimeRange() const { return m_exactTimeRange; }
    // The first used entry of the element.
    GraphSeriesEntry *Find(int element);

    enum class Release {
        Nothing,
        ShownChanged,  // apply the shown flags
        LayoutRebuilt, // fill the chart of the active page
        GroupEntered,  // fill, then FinishGroupEntry, then apply the shown flags
    };
    // The release on a node (not the root): updates the tree and the layout as the choice asks.
    Release Released(int presentationType, GraphElementTree &tree, int index);
    // After the fill of a group entered from a single element: only the clicked element shown.
    void FinishGroupEntry(GraphElementTree &tree, int index);

private:
    GraphLayoutRecord m_record;
    int m_entryCount = 0;
    bool m_exactTimeRange = true;
};
