#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// Numbers as the user reads and types them in fields and results. Files keep the point
// (TextToFloat); what is shown follows the system's locale.

// The system's number format as every window shows numbers: its decimal sign, no group
// separator.
QLocale ScreenNumberLocale();

// The value, or 0 where it rounds to zero at decimals digits: no "-0,0" is shown.
double UnsignedZero(double value, int decimals);

// The value with decimals digits after the system's decimal sign, no group separator; a value
// that rounds to zero carries no sign.
QString ScreenNumberText(double value, int decimals = 1);

// A number typed in a field: blanks removed, then read as the system's locale writes it (its
// own minus and digits, so that what ScreenNumberText wrote reads back), or else as a sign, digits
// and at most one decimal sign.
// A comma and a point are both read as the decimal sign whatever the locale: the fields never
// show a group separator and hold one decimal at most, so neither can stand for thousands there.
// An empty text is 0; any other text (two signs, letters, a lone sign or point) is no number.
std::optional<double> ReadScreenNumber(const QString &text);

// What the user is told of a text that ReadScreenNumber refuses, naming the field.
QString NotANumberMessage(const QString &field, const QString &text);
