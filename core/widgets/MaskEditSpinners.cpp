/*
 * Steps the number or date in a line edit by one click of an up-down pair. The integer and real
 * spinners take their value from the edit's text, add the step, bring the result into range and
 * write it back with the caret at the end. The date spinners never read the text: they step the
 * value handed in, show the result and return it, so the caller has to keep that result and pass
 * it in at the next click. The last two functions check typed input and report bad input in a
 * modal error box.
 */
#include "core/widgets/MaskEditSpinners.h"

#include "core/DateTimeHelpers.h"
#include "core/ScreenNumbers.h"
#include "core/Standard.h"
#include "core/TSysInfo.h"
#include "core/widgets/StandardWidgets.h"

#include <QApplication>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

void focusWhenAsked(QLineEdit *edit, bool focusFirst)
{
    if (focusFirst && !edit->hasFocus())
        edit->setFocus();
}

// Spaces go wherever they stand, so "1 2" reads as 12. text() returns a copy, so the edit itself
// keeps its text.
int editInt(const QLineEdit *edit)
{
    return TextToInt(edit->text().remove(QLatin1Char(' ')));
}

// What the edit can show: 10 to the power of its length, kept within 32 bits.
std::int64_t limitOf(const QLineEdit *edit)
{
    // A maxLength of 4 gives 10000, the first number that no longer fits. Lengths above 9 count as
    // 9, which keeps the limit at 1000000000.
    std::int64_t limit = 1;
    for (int i = 0; i < std::min(edit->maxLength(), 9); ++i)
        limit *= 10;
    return limit;
}

void showAtEnd(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    // displayText() counts the blanks and separators of an input mask, which text() may leave out,
    // so the caret lands behind the whole mask.
    edit->setCursorPosition(static_cast<int>(edit->displayText().size()));
}

// The edit's number stepped; nothing when its text is no number, which is then left as typed.
std::optional<double> stepReal(const QLineEdit *edit, int delta, double factor)
{
    const std::optional<double> value = ReadScreenNumber(edit->text());
    if (!value) {
        QApplication::beep();
        return std::nullopt;
    }
    // A negative factor divides: delta 1 with factor -10 adds 0.1, with factor 10 it adds 10.
    return factor < 0 ? *value + delta / std::fabs(factor) : *value + delta * factor;
}

void showReal(QLineEdit *edit, double value)
{
    showAtEnd(edit, ScreenNumberText(value, 1));
}

void showDateTime(QLineEdit *edit, const QString &text, int caret, bool keepCaret, int oldCaret)
{
    edit->setText(text);
    if (!edit->hasFocus())
        edit->setFocus();
    // A caret of -1 falls back to the old position even with keepCaret.
    edit->setCursorPosition(keepCaret && caret >= 0 ? caret : oldCaret);
}

} // namespace

void SpinMaskEditInt(QLineEdit *edit, int delta, bool focusFirst, int minimum)
{
    focusWhenAsked(edit, focusFirst);
    const std::int64_t limit = limitOf(edit);
    // The sum is made in 64 bits, so a large number plus delta cannot overflow before it is
    // compared with the limit.
    std::int64_t value = static_cast<std::int64_t>(editInt(edit)) + delta;
    if (delta != 0) {
        // With maxLength 2 and minimum 0, 99 stepped up gives 100 and shows 0; 0 stepped down
        // gives -1 and shows 99.
        if (value >= limit)
            value = minimum;
        else if (value < minimum)
            value = limit - 1;
    } else {
        // The inner max keeps the upper bound from falling below minimum, which std::clamp does
        // not allow.
        value =
            std::clamp<std::int64_t>(value, minimum, std::max<std::int64_t>(minimum, limit - 1));
    }
    showAtEnd(edit, QString::number(value));
}

void SpinMaskEditIntRange(QLineEdit *edit, int delta, bool focusFirst, int minimum, int maximum)
{
    focusWhenAsked(edit, focusFirst);
    const std::int64_t value = static_cast<std::int64_t>(editInt(edit)) + delta;
    // Unlike SpinMaskEditInt this stops at the ends instead of wrapping. With maximum below
    // minimum the result is minimum.
    showAtEnd(edit, QString::number(
                        std::clamp<std::int64_t>(value, minimum, std::max(minimum, maximum))));
}

void SpinMaskEditReal(QLineEdit *edit, int delta, double factor, bool focusFirst)
{
    focusWhenAsked(edit, focusFirst);
    std::optional<double> value = stepReal(edit, delta, factor);
    if (!value)
        return;
    // For maxLength 5 this is 100000 / 100 - 1 = 999, and the value must lie above -99 and below
    // 999, both ends excluded. The negated test also turns a NaN into 0.
    const std::int64_t limit = limitOf(edit) / 100 - 1;
    if (!(-(limit / 10) < *value && *value < limit))
        value = 0.0;
    showReal(edit, *value);
}

void SpinMaskEditRealRange(QLineEdit *edit, int delta, double factor, bool focusFirst,
                           double minimum, double maximum)
{
    focusWhenAsked(edit, focusFirst);
    if (const std::optional<double> value = stepReal(edit, delta, factor))
        showReal(edit, std::clamp(*value, minimum, std::max(minimum, maximum)));
}

double SpinMaskEditDateTime(QLineEdit *edit, double value, bool up, int minuteStep, bool focusFirst,
                            int caret, bool keepCaret, int mode)
{
    focusWhenAsked(edit, focusFirst);
    // Read before the new text is set, because setText moves the caret to the end.
    const int oldCaret = edit->cursorPosition();
    const double result =
        StepMaskEditDateTime(value, up, minuteStep, caret >= 0 ? caret : oldCaret, mode);
    showDateTime(edit, MaskEditDateTimeText(result, mode), caret, keepCaret, oldCaret);
    return result;
}

double SpinMaskEditGmtDateTime(QLineEdit *edit, const TSysInfo &sysInfo, double utc, bool up,
                               int minuteStep, bool focusFirst, int caret, bool keepCaret, int mode)
{
    focusWhenAsked(edit, focusFirst);
    const int oldCaret = edit->cursorPosition();
    // The step is applied to the UTC value; local time serves only for the check and the display.
    // Falling back to utc leaves the edit on the time it had.
    double result = StepMaskEditDateTime(utc, up, minuteStep, caret >= 0 ? caret : oldCaret, mode);
    // The local time shown must be a date too: UTC late on 9999-12-31 is not.
    if (!IsValidDateTime(sysInfo.UtcToLocal(result)))
        result = utc;
    showDateTime(edit, MaskEditDateTimeText(sysInfo.UtcToLocal(result), mode), caret, keepCaret,
                 oldCaret);
    return result;
}

double SpinMaskEditDate(QLineEdit *edit, double value, bool up, double minimum, double maximum,
                        int caret)
{
    const int oldCaret = edit->cursorPosition();
    const int position = caret >= 0 ? caret : oldCaret;
    const double result = StepMaskEditDate(value, up, minimum, maximum, position);
    edit->setText(MaskEditDateTimeText(result, 3));
    // The caret returns to the part just stepped, so a repeated click steps the same part again.
    edit->setCursorPosition(position);
    return result;
}

std::optional<double> NumberInEdit(QLineEdit *edit, const QString &field)
{
    const std::optional<double> value = ReadScreenNumber(edit->text());
    if (!value) {
        // The box is modal, so focus and selection are set only after the user has closed it.
        ShowMessageBox(NotANumberMessage(field, edit->text()), QStringLiteral("Fout"), false, 2);
        edit->setFocus();
        edit->selectAll();
    }
    return value;
}

bool ValidateTimeText(const QString &text, QString *out)
{
    int hours = 0;
    int minutes = 0;
    const bool ok = ParseTimeText(text, &hours, &minutes);
    // Written before the result is looked at, so out changes for an invalid time too; only the
    // return value tells whether the time is valid. A null out is allowed.
    if (out)
        *out = TimeTextFromParts(hours, minutes);
    if (!ok)
        ShowMessageBox(QStringLiteral("U heeft geen geldige tijd ingevoerd"),
                       QStringLiteral("Fout"), false, 2);
    return ok;
}
