#pragma once

#include <QString>
#include <QVariant>

#include <optional>

class ProgramSettings;
struct ElementInfo;

// What a table shows of a weather element: the readable text of a coded value, the value its
// rules compare and the title of its column, all in the user's display units.
class TableCellTexts
{
public:
    // The text of a calculated element's stored value; empty for a null value or an element
    // without a text.
    static QString CalculatedText(int element, const QVariant &value, const ProgramSettings &units);
    // The value a rule compares for the stored value; nothing for a null value.
    static std::optional<float> RuleValue(int element, const QVariant &value,
                                          const ProgramSettings &units);
    // The name, with its unit in parentheses when it has one to show.
    static QString ColumnTitle(const ElementInfo &info, const ProgramSettings &units);
    // A stored wind speed in tenths of m/s in the unit, with as many digits as it needs.
    static QString WindSpeedText(int tenths, int unit);
};
