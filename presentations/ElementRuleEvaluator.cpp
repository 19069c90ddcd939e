/*
 * Finds the rule that styles a cell and puts its styles on the canvas. Apply asks FirstHolding,
 * which walks the rules in list order and tests each with Concerns and then Holds; Holds fetches
 * the values through the caller's ValueOf and leaves the comparison to Compare.
 */
#include "presentations/ElementRuleEvaluator.h"

#include "presentations/components/CellCanvas.h"

namespace {

bool condition(int function, int leftElement, bool isValue, float constant, int rightElement,
               const ElementRuleEvaluator::ValueOf &valueOf)
{
    const std::optional<float> left = valueOf(leftElement);
    if (!left)
        return false;
    // The right element is looked up only when the rule compares two elements, so a constant needs
    // no row value.
    const std::optional<float> right =
        isValue ? std::optional<float>(constant) : valueOf(rightElement);
    if (!right)
        return false;
    return ElementRuleEvaluator::Compare(function, *left, *right);
}

} // namespace

// A rule comparing two elements concerns both: with "element 4 less than element 5" and values 3
// and 7, the cells of 4 and 5 are both styled.
bool ElementRuleEvaluator::Concerns(const ElementRule &rule, int element)
{
    if (element == rule.Rule1ElementSource)
        return true;
    if (rule.Rule1IsValue == 0 && element == rule.Rule1ElementDest)
        return true;
    if (rule.CombinedRule != 1)
        return false;
    return element == rule.Rule2ElementSource ||
           (rule.Rule2IsValue == 0 && element == rule.Rule2ElementDest);
}

bool ElementRuleEvaluator::Compare(int function, float left, float right)
{
    switch (function) {
    case 1:
        return left > right;
    case 2:
        return left >= right;
    case 3:
        return left < right;
    case 4:
        return left <= right;
    // Exact equality, which works for a constant such as 0.1 because both sides were rounded to
    // float.
    case 5:
        return left == right;
    // An unknown function number makes the condition fail, so its rule never styles a cell.
    default:
        return false;
    }
}

bool ElementRuleEvaluator::Holds(const ElementRule &rule, const ValueOf &valueOf)
{
    if (!condition(rule.Rule1Function, rule.Rule1ElementSource, rule.Rule1IsValue == 1,
                   rule.Rule1ValueDest, rule.Rule1ElementDest, valueOf))
        return false;
    if (rule.CombinedRule != 1)
        return true;
    return condition(rule.Rule2Function, rule.Rule2ElementSource, rule.Rule2IsValue == 1,
                     rule.Rule2ValueDest, rule.Rule2ElementDest, valueOf);
}

const ElementRule *ElementRuleEvaluator::FirstHolding(const PresentationSets::RuleList &rules,
                                                      int element, const ValueOf &valueOf)
{
    for (int i = 0; i < rules.Count(); ++i) {
        const ElementRule *rule = rules.GetAt(i);
        // Concerns comes first, so values are fetched only for rules that matter to this cell. The
        // pointer returned is the list's own rule, not a copy.
        if (rule && Concerns(*rule, element) && Holds(*rule, valueOf))
            return rule;
    }
    return nullptr;
}

void ElementRuleEvaluator::ApplyStyle(const ElementRule &rule, CellCanvas &canvas)
{
    // Styles are only switched on, never off, so the canvas must carry the cell's default look
    // beforehand.
    if (rule.Bold)
        canvas.Font.setBold(true);
    if (rule.Italic)
        canvas.Font.setItalic(true);
    if (rule.Underline)
        canvas.Font.setUnderline(true);
    if (rule.FontColorOn)
        canvas.FontColor = rule.FontColor;
    if (rule.BackColorOn)
        canvas.BrushColor = rule.BackColor;
}

bool ElementRuleEvaluator::Apply(const PresentationSets::RuleList &rules, int element,
                                 const ValueOf &valueOf, CellCanvas &canvas)
{
    const ElementRule *rule = FirstHolding(rules, element, valueOf);
    if (!rule)
        return false;
    ApplyStyle(*rule, canvas);
    return true;
}
