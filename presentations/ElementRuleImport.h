#pragma once

#include "core/PresentationSets.h"
#include "presentations/ElementRuleTexts.h"

#include <QList>

// Taking rules from another list into the dialog's working list: only the rules whose every
// element the table type offers.
class ElementRuleImport
{
public:
    // The left elements, and the right ones that are compared with; the second condition's
    // only for a combined rule.
    static bool UsesOnly(const ElementRule &rule, const QList<int> &offered);
    // Appends byte copies of the rules that qualify, emptying target first at the first one
    // taken when replace is set. The number of rules taken.
    static int Import(const PresentationSets::RuleList &source, PresentationSets::RuleList &target,
                      const QList<int> &offered, bool replace);
};
