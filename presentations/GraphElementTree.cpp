/*
 * Holds the tree as a flat list in depth-first order, so that a node's index is also its slot in
 * the element numbers: 0 is the root, 1 the group, and elements start at 2. Build must come first
 * and fills both lists from ListOf. Press then moves the choice between the group and the single
 * elements, and ChosenLeaves hands the outcome to the series layout. An unknown type leaves the
 * tree empty.
 */
#include "presentations/GraphElementTree.h"

namespace {

constexpr int kGroupNode = 1;

} // namespace

GraphElementTree::TypeList GraphElementTree::ListOf(int presentationType)
{
    TypeList list;
    std::vector<int> elements;
    switch (presentationType) {
    case 5:
        list.rootCaption = QStringLiteral("Uurlijkse verwachting");
        elements = {7, 8, 48, 9, 43, 69, 78, 57, 4, 23, 159};
        list.groupCount = 3;
        break;
    case 6:
        list.rootCaption = QStringLiteral("3-Uurlijkse verwachting");
        elements = {7, 8, 48, 9, 43, 69, 78, 57, 4, 23, 138};
        list.groupCount = 3;
        break;
    case 7:
        list.rootCaption = QStringLiteral("Dagelijkse verwachting");
        elements = {45,  46,  134, 162, 128, 129, 135, 136, 163,
                    165, 141, 23,  131, 132, 133, 4,   153, 156};
        list.groupCount = 4;
        break;
    case 18:
        list.rootCaption = QStringLiteral("Uurlijkse waarnemingen");
        elements = {7, 8, 48, 9, 43, 69, 78, 57, 4, 14};
        list.groupCount = 3;
        break;
    default:
        return list;
    }
    // Slots 0 and 1 belong to the root and the group. The longest list, type 7 with 18 elements,
    // fills slots 2 to 19, so a 0 still follows it to end the loop in Build.
    for (size_t i = 0; i < elements.size(); ++i)
        list.elements[i + 2] = elements[i];
    return list;
}

void GraphElementTree::Build(int presentationType, const std::function<QString(int)> &captionOf)
{
    m_nodes.clear();
    m_elementNrs.fill(0);
    const TypeList list = ListOf(presentationType);
    if (list.rootCaption.isEmpty())
        return;
    m_nodes.push_back({0, -1, true, list.rootCaption});
    m_nodes.push_back({1, 0, true, QStringLiteral("Temperatuur")});
    // For type 5 with groupCount 3, indexes 2 to 4 (elements 7, 8 and 48) go under the group and
    // start chosen; index 5 and up hang under the root, not chosen.
    for (int index = 2; index < kSlots && list.elements[index] != 0; ++index) {
        const bool inGroup = index < 2 + list.groupCount;
        m_elementNrs[index] = list.elements[index];
        m_nodes.push_back({inGroup ? 2 : 1, inGroup ? kGroupNode : 0, inGroup,
                           captionOf ? captionOf(list.elements[index]) : QString()});
    }
}

int GraphElementTree::ElementAt(int index) const
{
    return index >= 0 && index < kSlots ? m_elementNrs[index] : 0;
}

bool GraphElementTree::HasChildren(int index) const
{
    for (const Node &node : m_nodes) {
        if (node.parent == index)
            return true;
    }
    return false;
}

bool GraphElementTree::Chosen(int index) const
{
    return index >= 0 && index < int(m_nodes.size()) && m_nodes[index].chosen;
}

void GraphElementTree::setSubtree(int index, bool chosen)
{
    // The recursion ends because a parent always has a lower index than its children. The index
    // must exist; callers check that.
    m_nodes[index].chosen = chosen;
    for (int i = 0; i < int(m_nodes.size()); ++i) {
        if (m_nodes[i].parent == index)
            setSubtree(i, chosen);
    }
}

void GraphElementTree::Press(int index)
{
    if (index <= 0 || index >= int(m_nodes.size()))
        return;
    Node &node = m_nodes[index];
    if (!node.chosen) {
        // A level 1 node excludes everything but the root. An element of the group only clears the
        // other level 1 nodes, so its chosen neighbours stay, and the group node's own flag is
        // left as it was.
        if (node.level == 1) {
            for (int i = 1; i < int(m_nodes.size()); ++i)
                m_nodes[i].chosen = false;
            setSubtree(index, true);
        } else {
            for (int i = 1; i < int(m_nodes.size()); ++i) {
                if (m_nodes[i].level == 1 && i != node.parent)
                    setSubtree(i, false);
            }
            node.chosen = true;
        }
        return;
    }
    // A second press on a chosen level 1 node changes nothing, so a choice is never emptied this
    // way.
    if (node.level != 2)
        return;
    // The last chosen element of the group stays chosen.
    for (int i = 1; i < int(m_nodes.size()); ++i) {
        if (i != index && m_nodes[i].parent == node.parent && m_nodes[i].chosen) {
            node.chosen = false;
            return;
        }
    }
}

std::vector<int> GraphElementTree::ChosenLeaves() const
{
    std::vector<int> leaves;
    for (int i = 1; i < int(m_nodes.size()); ++i) {
        // The group node is left out even when chosen, because it has children: a fresh type 5
        // tree gives 2, 3 and 4.
        if (m_nodes[i].chosen && !HasChildren(i))
            leaves.push_back(i);
    }
    return leaves;
}

void GraphElementTree::ChooseGroup()
{
    if (int(m_nodes.size()) > kGroupNode)
        setSubtree(kGroupNode, true);
}

std::vector<int> GraphElementTree::DropGroupExcept(int keep)
{
    std::vector<int> dropped;
    for (int i = 1; i < int(m_nodes.size()); ++i) {
        // The result also names elements that were not chosen before. The group node keeps its own
        // flag.
        if (m_nodes[i].parent == kGroupNode && i != keep) {
            m_nodes[i].chosen = false;
            dropped.push_back(i);
        }
    }
    return dropped;
}
