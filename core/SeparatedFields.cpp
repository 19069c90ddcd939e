#include "core/SeparatedFields.h"

#include "core/Standard.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

std::optional<QList<QByteArrayView>> SeparatedFields::Split(QByteArrayView line, char separator)
{
    QList<QByteArrayView> fields;
    // An ensemble line has 66 fields.
    fields.reserve(80);
    if (!Split(line, separator, fields))
        return std::nullopt;
    return fields;
}

bool SeparatedFields::Split(QByteArrayView line, char separator, QList<QByteArrayView> &fields)
{
    fields.clear();
    const char *at = line.data();
    const char *const end = at + line.size();
    while (const void *found =
               at < end ? std::memchr(at, separator, std::size_t(end - at)) : nullptr) {
        const char *stop = static_cast<const char *>(found);
        if (stop - at > kLongestField)
            return false;
        fields << QByteArrayView(at, stop - at);
        at = stop + 1;
    }
    return true;
}

// As TextToInt reads the field as Latin-1 text, without making a QString of it.
int SeparatedFields::ToInt(QByteArrayView field)
{
    const auto blank = [](char c) { return QChar(uchar(c)).isSpace(); };
    qsizetype at = 0;
    qsizetype end = field.size();
    while (at < end && blank(field[at]))
        ++at;
    while (end > at && blank(field[end - 1]))
        --end;
    bool negative = false;
    if (at < end && (field[at] == '-' || field[at] == '+'))
        negative = field[at++] == '-';
    long long value = 0;
    for (; at < end && field[at] >= '0' && field[at] <= '9'; ++at) {
        value = value * 10 + (field[at] - '0');
        if (value > 0x80000000LL)
            break;
    }
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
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
