#pragma once

#include <QString>

#include <optional>

// The text and number conversions that the client's settings and logs are read with.
namespace clienttext {

// Without blanks (spaces only) at both ends.
QString TrimBlanks(const QString &text);

// The number at the start of the text; blanks anywhere in it are skipped, no number gives 0.
double LeadingNumber(const QString &text);

// The whole text as a number, blanks around it allowed; nothing for any other text.
std::optional<double> WholeTextNumber(const QString &text);

// The nearest whole number, a half to the even neighbour; nothing outside [low, high].
std::optional<qint64> RoundToWhole(double value, qint64 low, qint64 high);

// "True"/"False" in any case, or a number (0 false); nothing for any other text.
std::optional<bool> FlagText(const QString &text);

} // namespace clienttext
