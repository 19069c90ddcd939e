/*
 * Measures column titles for print and translates between grid field names and element numbers.
 * The element number is read from the field name itself, so the order of the columns can be
 * rebuilt from the names alone.
 */
#include "presentations/TableColumnLayout.h"

#include <QFontMetrics>

#include <algorithm>

int TableColumnLayout::TitleWidth(const QString &title, const QFontMetrics &metrics, int margin)
{
    QString name = title;
    QString unit;
    const qsizetype open = title.indexOf(QLatin1Char('('));
    if (open >= 0) {
        unit = title.mid(open);
        // Drops the blank before the parenthesis as well: "Wind (m/s)" gives "Wind" and "(m/s)".
        // The lower bound covers a title that starts with "(".
        name = title.left(std::max<qsizetype>(0, open - 1));
    }
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(0, 10);
    // Rounds down, so the second line takes the odd word: three words split 1 and 2, and a single
    // word stands on the second line.
    const qsizetype half = words.size() / 2;
    const QString line1 = words.mid(0, half).join(QLatin1Char(' '));
    const QString line2 = words.mid(half).join(QLatin1Char(' '));
    int width = std::max(metrics.horizontalAdvance(line1), metrics.horizontalAdvance(line2));
    if (!unit.isEmpty())
        width = std::max(width, metrics.horizontalAdvance(unit));
    return width + margin;
}

std::optional<int> TableColumnLayout::ElementOfField(const QString &fieldName)
{
    const qsizetype at = fieldName.indexOf(QLatin1String("El"));
    if (at < 0)
        return std::nullopt;
    bool ok = false;
    const int number = fieldName.mid(at + 2).toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

PresentationSets::ElementList TableColumnLayout::ReadColumnOrder(const QStringList &fieldNames)
{
    PresentationSets::ElementList elements{};
    for (qsizetype i = 1; i < fieldNames.size() && i <= qsizetype(elements.size()); ++i) {
        // A field without a number leaves its slot at 0; later columns do not move up.
        if (const auto element = ElementOfField(fieldNames[i]))
            elements[std::size_t(i - 1)] = *element;
    }
    return elements;
}

bool TableColumnLayout::MeasuresTexts(const QString &fieldName, int cloudUnit)
{
    return fieldName == QLatin1String("cEl16") || fieldName == QLatin1String("cEl150") ||
           (fieldName == QLatin1String("cEl4") && cloudUnit == 1);
}
