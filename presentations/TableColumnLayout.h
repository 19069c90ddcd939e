#pragma once

#include "core/PresentationSets.h"

#include <QString>
#include <QStringList>

#include <optional>

class QFontMetrics;

// How a table's columns are laid out for print and read back after a move: titles measured as
// the grid lays them out (two name lines over the unit), and the element order the columns
// now stand in.
class TableColumnLayout
{
public:
    // The widest of the two name lines and the unit in parentheses, each plus the margin.
    static int TitleWidth(const QString &title, const QFontMetrics &metrics, int margin);
    // The number after the first "El" of a field name ("El7", "cEl16"); none without one.
    static std::optional<int> ElementOfField(const QString &fieldName);
    // The fields of the columns from the second on, in grid order, as the element list.
    static PresentationSets::ElementList ReadColumnOrder(const QStringList &fieldNames);
    // The fields whose print width follows their widest text: the weather types, and the
    // cloud cover when it is shown as a text (cloud unit 1).
    static bool MeasuresTexts(const QString &fieldName, int cloudUnit);
};
