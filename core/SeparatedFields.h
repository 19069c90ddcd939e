#pragma once

#include <QByteArrayView>
#include <QList>

#include <optional>

// The fields of one line of the provider's separated text files (ensembles, "wepsinfo.dat"):
// every field is ended by the separator, so text after the last separator is no field.
class SeparatedFields
{
public:
    // The longest field a value is read from.
    static constexpr int kLongestField = 255;

    // Nothing when a field is longer than kLongestField.
    static std::optional<QList<QByteArrayView>> Split(QByteArrayView line, char separator);
    // The same into fields, whose room is kept from one line to the next; false when a field
    // is longer than kLongestField.
    static bool Split(QByteArrayView line, char separator, QList<QByteArrayView> &fields);

    // Like atoi: blanks, an optional sign and the digits up to the first other character; 0
    // when there are none; held within 32 bits.
    static int ToInt(QByteArrayView field);
    // A decimal number with "." as the decimal sign whatever the locale, surrounded by blanks
    // at most; nothing for an empty field, and an error (ok false) for anything else.
    static std::optional<double> ToFloat(QByteArrayView field, bool *ok);
};
