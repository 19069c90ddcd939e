/*
 * Checks the rule editor's contents and copies them into a rule. Build passes each condition to
 * one shared helper, which stops at the first gap and names the control to focus, and then copies
 * the styles. A refusal can leave the rule partly filled, so the caller must use it only when
 * nothing is returned.
 */
#include "presentations/ElementRuleBuilder.h"

namespace {

using Builder = ElementRuleBuilder;

// Writes through references to the fields of either condition; second only selects which controls
// a refusal points at. Only the side that is compared with is written: with isValue set,
// elementDest keeps what the caller had there, which is why the rule must come in zeroed.
std::optional<Builder::Refusal> condition(const Builder::Condition &c, bool second,
                                          std::int32_t &element, std::int8_t &function,
                                          std::uint8_t &isValue, float &value,
                                          std::int32_t &elementDest)
{
    const auto focus = [second](Builder::Focus first, Builder::Focus other) {
        return second ? other : first;
    };
    const QString noElement = QStringLiteral("Geen element geselecteerd");
    if (!c.element)
        return Builder::Refusal{noElement, focus(Builder::Focus::Rule1ElementSource,
                                                 Builder::Focus::Rule2ElementSource)};
    element = *c.element;
    if (!c.function)
        return Builder::Refusal{
            QStringLiteral("Geen functie geselecteerd"),
            focus(Builder::Focus::Rule1Function, Builder::Focus::Rule2Function)};
    function = static_cast<std::int8_t>(*c.function);
    if (c.isValue) {
        isValue = 1;
        if (!c.value)
            return Builder::Refusal{
                QStringLiteral("Geen waarde ingevuld"),
                focus(Builder::Focus::Rule1ValueDest, Builder::Focus::Rule2ValueDest)};
        // Rules hold floats, so the double from the editor is narrowed here.
        value = static_cast<float>(*c.value);
    } else {
        isValue = 0;
        if (!c.elementDest)
            return Builder::Refusal{noElement, focus(Builder::Focus::Rule1ElementDest,
                                                     Builder::Focus::Rule2ElementDest)};
        elementDest = *c.elementDest;
    }
    return std::nullopt;
}

} // namespace

std::optional<ElementRuleBuilder::Refusal> ElementRuleBuilder::Build(const Editor &editor,
                                                                     ElementRule &rule)
{
    if (auto refused = condition(editor.rule1, false, rule.Rule1ElementSource, rule.Rule1Function,
                                 rule.Rule1IsValue, rule.Rule1ValueDest, rule.Rule1ElementDest))
        return refused;
    // Stays 1 for a rule that is not combined, so its unused second condition does not name an
    // element to compare with; condition() overwrites it otherwise.
    rule.Rule2IsValue = 1;
    if (editor.combined) {
        rule.CombinedRule = 1;
        if (auto refused =
                condition(editor.rule2, true, rule.Rule2ElementSource, rule.Rule2Function,
                          rule.Rule2IsValue, rule.Rule2ValueDest, rule.Rule2ElementDest))
            return refused;
    } else {
        rule.CombinedRule = 0;
    }
    // The colours are copied even when their switches are off; the switches decide whether they
    // are used.
    rule.FontColorOn = editor.fontColorOn;
    rule.FontColor = editor.fontColor;
    rule.BackColorOn = editor.backColorOn;
    rule.BackColor = editor.backColor;
    rule.Bold = editor.bold;
    rule.Italic = editor.italic;
    rule.Underline = editor.underline;
    // A rule without any style would change nothing in a cell. No single control is at fault,
    // hence no focus.
    if (!rule.Bold && !rule.Italic && !rule.Underline && !rule.FontColorOn && !rule.BackColorOn)
        return Refusal{QStringLiteral("Geen presentatietype geselecteerd"), Focus::None};
    return std::nullopt;
}
