#pragma once

#include <QString>

#include <optional>

class QLineEdit;
class TSysInfo;

// The up/down buttons beside the masked edits of the period and date dialogs: each reads the
// edit, steps its value and writes it back. With focusFirst an edit without focus gets it first.

// Value plus delta; with a delta it wraps within minimum..10^maxLength - 1, without one it is
// brought into that range. Caret at the end.
void SpinMaskEditInt(QLineEdit *edit, int delta, bool focusFirst, int minimum);
void SpinMaskEditIntRange(QLineEdit *edit, int delta, bool focusFirst, int minimum, int maximum);

// Value plus delta x factor (delta / |factor| for a negative factor), shown with one decimal in
// the system's decimal sign; a result outside what the edit's length shows becomes 0. The value
// is read as ReadScreenNumber reads it; a text that is no number is not stepped (a beep).
void SpinMaskEditReal(QLineEdit *edit, int delta, double factor, bool focusFirst);
void SpinMaskEditRealRange(QLineEdit *edit, int delta, double factor, bool focusFirst,
                           double minimum, double maximum);

// Steps the part of the date-time under the caret (the edit's own for caret -1) and shows it
// in the mode's layout; the caret goes to caret with keepCaret, else back where it was.
double SpinMaskEditDateTime(QLineEdit *edit, double value, bool up, int minuteStep, bool focusFirst,
                            int caret, bool keepCaret, int mode);
// The same for a value kept in UTC and shown in local time; returns the new UTC value.
double SpinMaskEditGmtDateTime(QLineEdit *edit, const TSysInfo &sysInfo, double utc, bool up,
                               int minuteStep, bool focusFirst, int caret, bool keepCaret,
                               int mode);
// Day, month or year of a date shown as "ddmmyyyy", kept within minimum..maximum.
double SpinMaskEditDate(QLineEdit *edit, double value, bool up, double minimum, double maximum,
                        int caret);

// The number in a field as ReadScreenNumber reads it; for any other text an error box that names
// the field, the field focused with its text selected, and nothing.
std::optional<double> NumberInEdit(QLineEdit *edit, const QString &field);

// ParseTimeText, the time written as "hhnn" into out; an invalid time shows "U heeft geen
// geldige tijd ingevoerd".
bool ValidateTimeText(const QString &text, QString *out);
