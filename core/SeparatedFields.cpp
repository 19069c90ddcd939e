#include "core/SeparatedFields.h"

#include "core/Standard.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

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

namespace {

// Plain decimals, as the provider writes nearly every value: digits with at most one point
// between digits, a sign before them. A whole number of at most 2^53 divided by a power of ten
// of at most 1e22 (both exact doubles) is rounded once, to the double from_chars gives; any
// other form goes to from_chars.
std::optional<double> plainDecimal(const char *at, const char *end)
{
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // 19 digits never overflow 64 bits.
    constexpr std::ptrdiff_t kMostDigits = 19;
    constexpr std::uint64_t kExact = std::uint64_t(1) << 53;
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+')
        ++at;
    const auto digit = [](char c) { return unsigned(c - '0') <= 9; };
    std::uint64_t whole = 0;
    const char *const first = at;
    for (; at < end && digit(*at); ++at)
        whole = whole * 10 + unsigned(*at - '0');
    std::ptrdiff_t digits = at - first;
    std::ptrdiff_t decimals = 0;
    if (at < end) {
        if (*at != '.' || digits == 0)
            return std::nullopt;
        const char *const point = ++at;
        for (; at < end && digit(*at); ++at)
            whole = whole * 10 + unsigned(*at - '0');
        decimals = at - point;
        digits += decimals;
        if (at < end || decimals == 0)
            return std::nullopt;
    }
    if (digits == 0 || digits > kMostDigits || whole > kExact ||
        decimals >= std::ptrdiff_t(std::size(kTens)))
        return std::nullopt;
    const double value = double(whole) / kTens[decimals];
    return negative ? -value : value;
}

} // namespace

std::optional<double> SeparatedFields::ToFloat(QByteArrayView field, bool *ok)
{
    *ok = true;
    if (field.isEmpty())
        return std::nullopt;
    // Nothing to trim when neither end is a control character or a space.
    const bool bare = uchar(field.front()) > ' ' && uchar(field.back()) > ' ';
    const QByteArrayView text = bare ? field : field.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const char *begin = text.data();
    const char *end = begin + text.size();
    if (const std::optional<double> plain = plainDecimal(begin, end))
        return plain;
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
