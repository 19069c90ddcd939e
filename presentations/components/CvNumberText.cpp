/*
 * Works out on plain strings what the numeric edit would hold after a key or a deletion, and
 * judges, reads and writes such texts. Typed and Deleted return a proposed text with its caret and
 * change nothing themselves. Neither looks at Digits, and Typed asks of Precision only whether it
 * is 0, so a proposal can break the limits and has to pass IsNumberText before it is used.
 */
#include "presentations/components/CvNumberText.h"

#include <QLocale>

#include <cmath>

bool CvNumberText::IsNumberText(const QString &text) const
{
    QString t = text;
    t.remove(QLatin1Char('-'));
    if (t.isEmpty() || t == QLatin1String(","))
        return true;
    int n = static_cast<int>(t.size());
    int d = 0;
    const int comma = static_cast<int>(t.indexOf(QLatin1Char(',')));
    if (comma >= 0) {
        d = n - (comma + 1);
        n -= 1;
    }
    if (Precision == 0)
        return n <= Digits;
    // The places before the comma are held to Digits - Precision, and unused decimals do not add
    // to them: with Digits 5 and Precision 2, "123,45" passes but "1234" fails, since 4 > 3.
    if (n - d > Digits - Precision)
        return false;
    return d <= Precision;
}

CvNumberText::Value CvNumberText::TextToValue(const QString &text)
{
    Value v;
    // Half-typed texts are valid but keep missing set, so the 0.0 left in value must not be taken
    // for an entered number.
    if (text.isEmpty() || text == QLatin1String(",") || text == QLatin1String("-")) {
        v.valid = true;
        return v;
    }
    // A "." is no decimal sign here; only "," is.
    if (text.contains(QLatin1Char('.')))
        return v;
    QString t = text;
    // The C locale reads "." as the decimal sign. A text with two commas gets two points here and
    // fails to convert.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(t.trimmed(), &ok);
    if (!ok)
        return v;
    v.value = value;
    v.missing = false;
    v.valid = true;
    return v;
}

QString CvNumberText::FormatValue(double value) const
{
    const double magnitude = std::abs(value);
    // 1234.5 has a log10 of about 3.09 and so 4 digits. Magnitudes below 1 count none, which also
    // keeps log10 away from 0.
    const int integerDigits = magnitude >= 1 ? int(std::floor(std::log10(magnitude))) + 1 : 0;
    QString text;
    if (Digits > 0 && integerDigits > Digits) {
        // More digits before the comma than the edit has: Digits significant digits and an
        // exponent, as the class library writes such a number ("3,4028E38").
        const QString scientific = QString::number(value, 'e', Digits - 1);
        const qsizetype e = scientific.indexOf(QLatin1Char('e'));
        QString mantissa = scientific.left(e);
        if (mantissa.contains(QLatin1Char('.'))) {
            while (mantissa.endsWith(QLatin1Char('0')))
                mantissa.chop(1);
            if (mantissa.endsWith(QLatin1Char('.')))
                mantissa.chop(1);
        }
        // Going through toInt drops the plus sign and the padding zero: with Digits 5, 1234567
        // goes from "1.2346e+06" to "1,2346E6".
        text = mantissa + QLatin1Char('E') + QString::number(scientific.mid(e + 1).toInt());
    } else {
        text = QString::number(value, 'f', Precision < 0 ? 0 : Precision);
    }
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString CvNumberText::TextWithInsert(const EditState &state, const QString &insert)
{
    QString t = state.text;
    t.replace(state.selStart, state.selLength, insert);
    return t;
}

QString CvNumberText::WithoutSelection(const EditState &state)
{
    return TextWithInsert(state, QString());
}

CvNumberText::Candidate CvNumberText::Typed(QChar key, const EditState &state) const
{
    Candidate c;
    if (key == QLatin1Char('.'))
        key = QLatin1Char(',');
    if (key == QLatin1Char(',')) {
        if (state.text.contains(QLatin1Char(',')) || Precision == 0) {
            c.kind = Candidate::Refused;
            return c;
        }
        c.kind = Candidate::Text;
        c.text = TextWithInsert(state, QStringLiteral(","));
        c.caret = state.selStart + 1;
        const bool negative = c.text.contains(QLatin1Char('-'));
        // A leading comma gets a zero before it, and the caret moves along: typed in front of "5"
        // it gives "0,5", typed after the minus of "-5" it gives "-0,5".
        if (!negative && c.text.startsWith(QLatin1Char(','))) {
            c.text.prepend(QLatin1Char('0'));
            ++c.caret;
        } else if (negative && c.text.indexOf(QLatin1Char(',')) == 1) {
            c.text.remove(QLatin1Char('-'));
            c.text.prepend(QLatin1String("-0"));
            ++c.caret;
        }
        return c;
    }
    // "-" switches the sign and "+" only takes it away, wherever the caret stands: "12" becomes
    // "-12", and a second "-" turns it back.
    if (key == QLatin1Char('-') || key == QLatin1Char('+')) {
        c.kind = Candidate::Text;
        c.text = WithoutSelection(state);
        c.caret = state.selStart;
        if (c.text.contains(QLatin1Char('-'))) {
            c.text.remove(QLatin1Char('-'));
            c.caret = std::max(0, c.caret - 1);
        } else if (key == QLatin1Char('-')) {
            c.text.prepend(QLatin1Char('-'));
            ++c.caret;
        }
        return c;
    }
    if (key == QLatin1Char('\b')) {
        c.kind = Candidate::Text;
        if (state.selLength > 0) {
            c.text = WithoutSelection(state);
            c.caret = state.selStart;
        } else {
            c.text = state.text;
            c.caret = state.selStart;
            // At the start of the text there is nothing to remove; the unchanged text still goes
            // back as a candidate.
            if (c.caret > 0) {
                c.text.remove(c.caret - 1, 1);
                --c.caret;
            }
        }
        return c;
    }
    if (key == QLatin1Char('\r')) {
        c.kind = Candidate::NextControl;
        return c;
    }
    if (key >= QLatin1Char('0') && key <= QLatin1Char('9')) {
        c.kind = Candidate::Text;
        c.text = TextWithInsert(state, QString(key));
        c.caret = state.selStart + 1;
        return c;
    }
    c.kind = Candidate::Refused;
    return c;
}

CvNumberText::Candidate CvNumberText::Deleted(const EditState &state, int caret)
{
    Candidate c;
    c.kind = Candidate::Text;
    c.caret = caret;
    if (state.selLength > 0) {
        c.text = WithoutSelection(state);
    } else {
        c.text = state.text;
        c.text.remove(caret, 1);
    }
    return c;
}
