#pragma once

#include <QString>

#include <array>
#include <functional>
#include <vector>

// The element tree of a graph window without its widget: the root, the group "Temperatuur"
// and the elements of the presentation type, each chosen or not, and the rules by which a
// choice excludes the others. Nodes are kept by their absolute index (depth first).
class GraphElementTree
{
public:
    static constexpr int kSlots = 21;

    struct Node
    {
        int level = 0;
        int parent = -1;
        bool chosen = false;
        QString caption;
    };

    // The element list of a type by absolute node index (0 where there is none), and which
    // of them belong to the group.
    struct TypeList
    {
        QString rootCaption;
        std::array<int, kSlots> elements{};
        int groupCount = 0; // the first ones, from index 2
    };
    // Empty (no caption) for a type outside 5, 6, 7 and 18.
    static TypeList ListOf(int presentationType);

    // captionOf gives an element's name without unit.
    void Build(int presentationType, const std::function<QString(int)> &captionOf);

    const std::vector<Node> &Nodes() const { return m_nodes; }
    const std::array<int, kSlots> &ElementNrs() const { return m_elementNrs; }
    int ElementAt(int index) const;
    bool HasChildren(int index) const;
    bool Chosen(int index) const;

    // The press on a node's picture or text (not the root).
    void Press(int index);
    // The chosen nodes without children from index 1 up, in index order.
    std::vector<int> ChosenLeaves() const;
    // The group node and all its elements chosen.
    void ChooseGroup();
    // Every element of the group but keep not chosen; the elements dropped.
    std::vector<int> DropGroupExcept(int keep);

private:
    void setSubtree(int index, bool chosen);

    std::vector<Node> m_nodes;
    std::array<int, kSlots> m_elementNrs{};
};
