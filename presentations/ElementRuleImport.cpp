/*
 * Copies into a rule list those rules of another list whose compared elements are all on offer.
 */
#include "presentations/ElementRuleImport.h"

bool ElementRuleImport::UsesOnly(const ElementRule &rule, const QList<int> &offered)
{
    if (!offered.contains(rule.Rule1ElementSource))
        return false;
    // A right element counts only when the rule compares with it; a constant needs no check.
    if (rule.Rule1IsValue == 0 && !offered.contains(rule.Rule1ElementDest))
        return false;
    if (rule.CombinedRule != 1)
        return true;
    if (!offered.contains(rule.Rule2ElementSource))
        return false;
    return rule.Rule2IsValue != 0 || offered.contains(rule.Rule2ElementDest);
}

int ElementRuleImport::Import(const PresentationSets::RuleList &source,
                              PresentationSets::RuleList &target, const QList<int> &offered,
                              bool replace)
{
    int taken = 0;
    for (int i = 0; i < source.Count(); ++i) {
        const ElementRule *rule = source.GetAt(i);
        if (!rule || !UsesOnly(*rule, offered))
            continue;
        // The target is emptied only once a first usable rule is found, so an import that takes
        // nothing leaves it as it was.
        if (replace) {
            target.Clear();
            replace = false;
        }
        // A new copy, so the two lists never share a rule object.
        target.PushBack(new ElementRule(*rule));
        ++taken;
    }
    return taken;
}
