#pragma once

#include "core/ElementSettingsDef.h"

#include <QLocale>
#include <QString>

class TElementsInfo;

using ElementRule = ElementSettingsDef;

// How a rule reads in the rule list: its conditions ("Regel") and its style ("Presentatie").
class ElementRuleTexts
{
public:
    // " > ", " >= ", " < ", " <= ", " = " for 1 to 5, " " for 0, empty for any other code.
    static QString FunctionCaption(int code);
    // Empty when the left element of condition 1 is not in the catalogue. Constants have one
    // decimal for real-valued elements, none for others, in the locale's notation.
    static QString RuleText(const ElementRule &rule, const TElementsInfo &catalogue,
                            const QLocale &locale = QLocale());
    // "B ", "I ", "U " as set, "<data>" for none of them.
    static QString StyleText(const ElementRule &rule);
    // Fixed notation with four significant digits and the given decimals, switching to the
    // exponent form when the whole part needs more digits.
    static QString FixedText(double value, int decimals, const QLocale &locale);
};
