/*
 * Judges the whole text as acceptable or invalid, without an intermediate state; a NUL character
 * is refused as well.
 */
#include "mainwindow/Cp1252FieldValidator.h"

#include "platform/text/Cp1252.h"

QValidator::State Cp1252FieldValidator::validate(QString &input, int &) const
{
    return cp1252::canEncode(input) && !input.contains(QChar(0)) ? Acceptable : Invalid;
}
