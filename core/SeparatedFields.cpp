#include "core/SeparatedFields.h"

#include "core/Standard.h"

#include <QString>

#include <charconv>
#include <cmath>

std::optional<QList<QByteArrayView>> SeparatedFields::Split(QByteArrayView line, char separator)
{
    QList<QByteArrayView> fields;
    qsizetype start = 0;
    for (qsizetype end = line.indexOf(separator); end >= 0; end = line.indexOf(separator, start)) {
        if (end - start > kLongestField)
            return std::nullopt;
        fields << line.sliced(start, end - start);
        start = end + 1;
    }
    return fields;
}

int SeparatedFields::ToInt(QByteArrayView field)
{
    return TextToInt(QString::fromLatin1(field));
}

std::optional<double> SeparatedFields::ToFloat(QByteArrayView field, bool *ok)
{
    *ok = true;
    const QByteArrayView text = field.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const char *begin = text.data();
    const char *end = begin + text.size();
    if (*begin == '+' && end - begin > 1 && begin[1] != '-')
        ++begin;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        *ok = false;
        return std::nullopt;
    }
    return value;
}
