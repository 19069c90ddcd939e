#pragma once

#include <QChar>
#include <QString>

// The number rules of the numeric edit, on texts alone: how many digits and decimals a text may
// hold, what its value is, and what a key, a deletion or a paste makes of the edit's text.
// Numbers are written with "," whatever the locale, since the edit types only ",".
class CvNumberText
{
public:
    struct Value
    {
        double value = 0.0;
        // The text holds no number.
        bool missing = true;
        // The text is a number or empty ("", ",", "-").
        bool valid = false;
    };

    // The edit's text with its selection (start and length) and caret.
    struct EditState
    {
        QString text;
        int selStart = 0;
        int selLength = 0;
    };

    // What an edit leads to: nothing (ignored), refused (beep), or a candidate text with its
    // caret that the edit takes when AcceptText accepts it.
    struct Candidate
    {
        enum Kind { None, Refused, Text, NextControl } kind = None;
        QString text;
        int caret = 0;
    };

    // -1: no checking at all.
    int Digits = -1;
    // 0: no decimal comma.
    int Precision = 0;

    bool IsNumberText(const QString &text) const;
    static Value TextToValue(const QString &text);
    // Fixed notation with Precision decimals and ","; past Digits digits before the comma,
    // Digits significant digits with an exponent.
    QString FormatValue(double value) const;

    static QString TextWithInsert(const EditState &state, const QString &insert);
    // A typed character; Enter (\r) moves to the next control, backspace is \b.
    Candidate Typed(QChar key, const EditState &state) const;
    // The Delete key: the selection, or the character after the caret.
    static Candidate Deleted(const EditState &state, int caret);
    // The text without the selection (cut and clear).
    static QString WithoutSelection(const EditState &state);
};
