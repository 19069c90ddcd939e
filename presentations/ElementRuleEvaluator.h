#pragma once

#include "core/PresentationSets.h"
#include "presentations/ElementRuleTexts.h"

#include <functional>
#include <optional>

struct CellCanvas;

// What element rules mean for the cell of one element in one row: the rules are tried in
// order, and the first that concerns the element and holds styles the cell.
class ElementRuleEvaluator
{
public:
    // The row's comparison value of an element; nothing when it has none.
    using ValueOf = std::function<std::optional<float>(int element)>;

    // The element is one the rule compares (a right element only when it is compared with).
    static bool Concerns(const ElementRule &rule, int element);
    // Both conditions (the second only for a combined rule), compared as floats; a missing
    // value fails its condition.
    static bool Holds(const ElementRule &rule, const ValueOf &valueOf);
    static bool Compare(int function, float left, float right);
    // The first rule that concerns the element and holds; null when none does.
    static const ElementRule *FirstHolding(const PresentationSets::RuleList &rules, int element,
                                           const ValueOf &valueOf);
    // Adds the rule's styles and colours to the canvas; what it leaves off stays.
    static void ApplyStyle(const ElementRule &rule, CellCanvas &canvas);
    // FirstHolding and ApplyStyle; true when a rule styled the cell.
    static bool Apply(const PresentationSets::RuleList &rules, int element, const ValueOf &valueOf,
                      CellCanvas &canvas);
};
