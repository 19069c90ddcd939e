#include "client/base/ClientText.h"

#include <cmath>

namespace clienttext {

QString TrimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == QLatin1Char(' '))
        ++start;
    // Bounded by start, so a text of spaces only ends with start == end and gives an empty string.
    // Tabs and line ends stay.
    while (end > start && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

namespace {

bool isSkipped(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

// Reads sign, digits, a point with digits and an exponent from pos, skipping blanks; gives the
// text of the number read (empty when there are no digits) and moves pos behind it.
QString scanNumber(const QString &text, qsizetype &pos, bool skipInside)
{
    QString number;
    // Room for all that is left: built a character at a time, it would grow several times.
    if (pos < text.size())
        number.reserve(text.size() - pos);
    bool digits = false;
    auto skip = [&] {
        while (skipInside && pos < text.size() && isSkipped(text[pos]))
            ++pos;
    };
    skip();
    if (pos < text.size() && (text[pos] == QLatin1Char('-') || text[pos] == QLatin1Char('+'))) {
        number += text[pos++];
        skip();
    }
    // With skipInside, blanks between digits drop out: LeadingNumber of "1 2.5 kg" collects
    // "12.5".
    auto readDigits = [&] {
        while (pos < text.size()) {
            skip();
            if (pos < text.size() && text[pos] >= QLatin1Char('0') &&
                text[pos] <= QLatin1Char('9')) {
                number += text[pos++];
                digits = true;
            } else {
                break;
            }
        }
    };
    readDigits();
    if (pos < text.size() && text[pos] == QLatin1Char('.')) {
        number += text[pos++];
        readDigits();
    }
    // A lone sign or point is no number. pos may have moved past it by now, so callers test for
    // the empty text first.
    if (!digits)
        return QString();
    if (pos < text.size() && (text[pos] == QLatin1Char('e') || text[pos] == QLatin1Char('E') ||
                              text[pos] == QLatin1Char('d') || text[pos] == QLatin1Char('D'))) {
        qsizetype at = pos + 1;
        // Taken back unless digits follow.
        const qsizetype mantissa = number.size();
        number += QLatin1Char('e');
        if (at < text.size() && (text[at] == QLatin1Char('-') || text[at] == QLatin1Char('+')))
            number += text[at++];
        const qsizetype firstDigit = at;
        while (at < text.size() && text[at].isDigit() && text[at].unicode() < 128)
            number += text[at++];
        if (at > firstDigit)
            pos = at;
        else
            number.truncate(mantissa);
    }
    return number;
}

} // namespace

double LeadingNumber(const QString &text)
{
    qsizetype pos = 0;
    const QString number = scanNumber(text, pos, true);
    return number.isEmpty() ? 0.0 : number.toDouble();
}

std::optional<double> WholeTextNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype pos = 0;
    const QString number = scanNumber(trimmed, pos, false);
    if (number.isEmpty() || pos != trimmed.size())
        return std::nullopt;
    return number.toDouble();
}

std::optional<qint64> RoundToWhole(double value, qint64 low, qint64 high)
{
    // NaN would get past the range check below, as both comparisons are false for it.
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value); // the default mode rounds a half to even
    // The limits apply after rounding: with high 255, 255.4 passes as 255, but 255.5 becomes 256
    // and gives nothing.
    if (rounded < static_cast<double>(low) || rounded > static_cast<double>(high))
        return std::nullopt;
    return static_cast<qint64>(rounded);
}

std::optional<bool> FlagText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Any number but zero counts as true, so "-1" is true and "0.0" is false.
    if (const auto number = WholeTextNumber(trimmed))
        return *number != 0.0;
    return std::nullopt;
}

} // namespace clienttext
