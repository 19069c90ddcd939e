/*
 * Builds the display texts of a rule from its fields and the element catalogue. RuleText joins the
 * element name, the operator and the right side, and does so again for a combined rule; rightSide
 * picks between a constant, formatted by FixedText, and another element's caption. StyleText needs
 * the rule alone. Nothing is kept between calls.
 */
#include "presentations/ElementRuleTexts.h"

#include "core/TElementsInfo.h"

#include <cmath>

namespace {

constexpr int kRealValue = 4;
constexpr int kSignificant = 4;

QString rightSide(const TElementsInfo &catalogue, const ElementInfo &left, bool isValue,
                  float value, int element, const QLocale &locale)
{
    if (isValue)
        return ElementRuleTexts::FixedText(value, left.ValueKind == kRealValue ? 1 : 0, locale);
    return catalogue.GetCaption(element, false);
}

} // namespace

QString ElementRuleTexts::FunctionCaption(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral(" ");
    case 1:
        return QStringLiteral(" > ");
    case 2:
        return QStringLiteral(" >= ");
    case 3:
        return QStringLiteral(" < ");
    case 4:
        return QStringLiteral(" <= ");
    case 5:
        return QStringLiteral(" = ");
    default:
        return {};
    }
}

QString ElementRuleTexts::FixedText(double value, int decimals, const QLocale &locale)
{
    // The logarithm below has no finite result for zero, so zero and non-finite values are
    // formatted directly.
    if (value == 0 || !std::isfinite(value))
        return locale.toString(value, 'f', decimals);
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // Scales so that four digits stand before the point: 123.46 has exponent 2 and scale 10, and
    // becomes 1235 and then 123.5.
    const double scale = std::pow(10.0, kSignificant - 1 - exponent);
    const double rounded = std::round(value * scale) / scale;
    // Counted after rounding, which can add a digit: 9999.6 becomes 10000, has five whole digits
    // and takes the exponent form.
    const int wholeDigits =
        rounded == 0 ? 1 : static_cast<int>(std::floor(std::log10(std::fabs(rounded)))) + 1;
    if (wholeDigits > kSignificant)
        return locale.toString(rounded, 'E', kSignificant - 1);
    return locale.toString(rounded, 'f', decimals);
}

QString ElementRuleTexts::RuleText(const ElementRule &rule, const TElementsInfo &catalogue,
                                   const QLocale &locale)
{
    ElementInfo left;
    if (!catalogue.GetElement(rule.Rule1ElementSource, left))
        return {};
    QString text = left.NameText() + FunctionCaption(rule.Rule1Function) +
                   rightSide(catalogue, left, rule.Rule1IsValue == 1, rule.Rule1ValueDest,
                             rule.Rule1ElementDest, locale);
    ElementInfo second;
    // A second element that the catalogue lacks leaves the text of condition 1 alone.
    if (rule.CombinedRule == 1 && catalogue.GetElement(rule.Rule2ElementSource, second)) {
        text += QStringLiteral(" en ") + second.NameText() + FunctionCaption(rule.Rule2Function) +
                rightSide(catalogue, second, rule.Rule2IsValue == 1, rule.Rule2ValueDest,
                          rule.Rule2ElementDest, locale);
    }
    return text;
}

QString ElementRuleTexts::StyleText(const ElementRule &rule)
{
    QString text;
    if (rule.Bold)
        text += QStringLiteral("B ");
    if (rule.Italic)
        text += QStringLiteral("I ");
    if (rule.Underline)
        text += QStringLiteral("U ");
    return text.isEmpty() ? QStringLiteral("<data>") : text;
}
