#include "platform/ftp/FtpListingReader.h"

#include "platform/text/Cp1252.h"

#include <QList>
#include <QStringDecoder>

#include <array>

namespace ftplisting {

namespace {

struct Token
{
    qsizetype begin = 0;
    qsizetype end = 0;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Every blank-separated field; a DOS line needs only its first few.
std::vector<Token> tokens(const QByteArray &line, int most = -1)
{
    std::vector<Token> out;
    qsizetype at = 0;
    while (at < line.size() && (most < 0 || int(out.size()) < most)) {
        while (at < line.size() && isBlank(line[at]))
            ++at;
        if (at >= line.size())
            break;
        Token t{at, at};
        while (t.end < line.size() && !isBlank(line[t.end]))
            ++t.end;
        out.push_back(t);
        at = t.end;
    }
    return out;
}

QByteArray text(const QByteArray &line, const Token &t)
{
    return line.mid(t.begin, t.end - t.begin);
}

bool allDigits(const QByteArray &s)
{
    if (s.isEmpty())
        return false;
    for (char c : s) {
        if (!isDigit(c))
            return false;
    }
    return true;
}

std::optional<std::int64_t> number(const QByteArray &s)
{
    if (!allDigits(s) || s.size() > 18)
        return std::nullopt;
    return s.toLongLong();
}

int monthOf(const QByteArray &s)
{
    static constexpr std::array<const char *, 12> names = {
        "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    const QByteArray lower = s.toLower();
    for (int i = 0; i < 12; ++i) {
        if (lower == names[size_t(i)])
            return i + 1;
    }
    return 0;
}

// "hh:mm" (the hour one or two digits).
bool timeOfDay(const QByteArray &s, int *hour, int *minute)
{
    const qsizetype colon = s.indexOf(':');
    if (colon < 1 || colon > 2 || s.size() != colon + 3)
        return false;
    const QByteArray h = s.left(colon), m = s.mid(colon + 1);
    if (!allDigits(h) || !allDigits(m))
        return false;
    *hour = h.toInt();
    *minute = m.toInt();
    return *hour < 24 && *minute < 60;
}

QString decodeName(const QByteArray &raw)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8.decode(raw);
    if (!utf8.hasError())
        return name;
    return cp1252::decode(raw);
}

bool validDate(int year, int month, int day)
{
    return year >= 1970 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// "yyyy-mm-dd", as "ls --time-style=long-iso" writes it.
bool isoDate(const QByteArray &s, Entry *e)
{
    if (s.size() != 10 || s[4] != '-' || s[7] != '-')
        return false;
    const QByteArray y = s.left(4), m = s.mid(5, 2), d = s.mid(8, 2);
    if (!allDigits(y) || !allDigits(m) || !allDigits(d))
        return false;
    e->year = y.toInt();
    e->month = m.toInt();
    e->day = d.toInt();
    return true;
}

// The date and time of a UNIX line when they begin at field m, "month day (hh:mm | yyyy)" or
// "yyyy-mm-dd hh:mm": the index of their last field.
std::optional<size_t> dateAt(const QByteArray &line, const std::vector<Token> &fields, size_t m,
                             const Today &today, Entry *e)
{
    if (m + 1 >= fields.size())
        return std::nullopt;
    if (isoDate(text(line, fields[m]), e)) {
        if (!timeOfDay(text(line, fields[m + 1]), &e->hour, &e->minute))
            return std::nullopt;
        return m + 1;
    }
    e->month = monthOf(text(line, fields[m]));
    if (e->month == 0 || m + 2 >= fields.size())
        return std::nullopt;
    const QByteArray dayText = text(line, fields[m + 1]);
    if (!allDigits(dayText) || dayText.size() > 2)
        return std::nullopt;
    e->day = dayText.toInt();
    const QByteArray yearOrTime = text(line, fields[m + 2]);
    if (timeOfDay(yearOrTime, &e->hour, &e->minute)) {
        e->year = today.year;
        if (e->month > today.month || (e->month == today.month && e->day > today.day + 1))
            e->year -= 1;
    } else if (allDigits(yearOrTime) && yearOrTime.size() == 4) {
        e->year = yearOrTime.toInt();
    } else {
        return std::nullopt;
    }
    return m + 2;
}

// perms links owner [group of any number of words] size date name; the size may be "major,
// minor" for a device, and a long group name may run into the size.
std::optional<Entry> unixLine(const QByteArray &line, const Today &today)
{
    static const QByteArray types = "-dlbcpsDn";
    if (line.size() < 10 || !types.contains(line[0]))
        return std::nullopt;
    const std::vector<Token> fields = tokens(line);
    // The date is the first one past the links count.
    for (size_t m = 3; m + 1 < fields.size(); ++m) {
        Entry e;
        const std::optional<size_t> last = dateAt(line, fields, m, today, &e);
        if (!last)
            continue;
        if (!validDate(e.year, e.month, e.day))
            return std::nullopt;

        // The size: the field before the date, or for a device the two before it.
        const QByteArray sizeText = text(line, fields[m - 1]);
        qsizetype digits = sizeText.size();
        while (digits > 0 && isDigit(sizeText[digits - 1]))
            --digits;
        if (line[0] == 'b' || line[0] == 'c') {
            e.size = 0;
        } else if (const auto size = number(sizeText)) {
            e.size = *size;
        } else if (m == 4 && digits > 0 && digits < sizeText.size() &&
                   sizeText[digits - 1] != '-') {
            // A group name run into the size: the size is the trailing digits.
            e.size = number(sizeText.mid(digits));
        }

        // The name: everything after the one blank that follows the time or year.
        qsizetype start = fields[*last].end;
        if (start < line.size() && isBlank(line[start]))
            ++start;
        QByteArray raw = line.mid(start);
        if (line[0] == 'l') {
            const qsizetype arrow = raw.indexOf(" -> ");
            if (arrow >= 0)
                raw.truncate(arrow);
        }
        if (raw.isEmpty())
            return std::nullopt;
        e.directory = line[0] == 'd';
        e.rawName = raw;
        e.name = decodeName(raw);
        return e;
    }
    return std::nullopt;
}

// mm-dd-yy[yy] or yyyy-mm-dd, a time hh:mm with or without AM/PM, "<DIR>" or a size, the name.
std::optional<Entry> dosLine(const QByteArray &line)
{
    const std::vector<Token> fields = tokens(line, 3);
    if (fields.size() < 3)
        return std::nullopt;
    Entry e;
    const QList<QByteArray> date = text(line, fields[0]).split('-');
    if (date.size() != 3 || !allDigits(date[0]) || !allDigits(date[1]) || !allDigits(date[2]))
        return std::nullopt;
    if (date[0].size() == 4) {
        e.year = date[0].toInt();
        e.month = date[1].toInt();
        e.day = date[2].toInt();
    } else {
        e.month = date[0].toInt();
        e.day = date[1].toInt();
        e.year = date[2].toInt();
        if (date[2].size() == 2)
            e.year += e.year < 70 ? 2000 : 1900;
        else if (date[2].size() != 4)
            return std::nullopt;
    }
    if (!validDate(e.year, e.month, e.day))
        return std::nullopt;

    QByteArray time = text(line, fields[1]).toUpper();
    int half = 0;
    if (time.endsWith("AM") || time.endsWith("PM")) {
        half = time.endsWith("PM") ? 2 : 1;
        time.chop(2);
    }
    if (!timeOfDay(time, &e.hour, &e.minute))
        return std::nullopt;
    if (half != 0) {
        if (e.hour < 1 || e.hour > 12)
            return std::nullopt;
        e.hour = e.hour % 12 + (half == 2 ? 12 : 0);
    }

    // The size field and the name after it: the name may hold blanks, so it is the rest.
    qsizetype at = fields[1].end;
    while (at < line.size() && isBlank(line[at]))
        ++at;
    qsizetype sizeEnd = at;
    while (sizeEnd < line.size() && !isBlank(line[sizeEnd]))
        ++sizeEnd;
    const QByteArray sizeText = line.mid(at, sizeEnd - at);
    if (sizeText.toUpper() == "<DIR>") {
        e.directory = true;
        e.size = 0;
    } else {
        e.size = number(QByteArray(sizeText).replace(',', ""));
    }
    qsizetype start = sizeEnd;
    while (start < line.size() && isBlank(line[start]))
        ++start;
    const QByteArray raw = line.mid(start);
    if (raw.isEmpty())
        return std::nullopt;
    e.rawName = raw;
    e.name = decodeName(raw);
    return e;
}

} // namespace

Line readLine(const QByteArray &line, const Today &today)
{
    QByteArray trimmed = line;
    while (trimmed.endsWith('\r') || trimmed.endsWith('\n'))
        trimmed.chop(1);
    if (trimmed.trimmed().isEmpty())
        return {LineKind::Ignored, {}};
    if (trimmed.startsWith("total ") && allDigits(trimmed.mid(6).trimmed()))
        return {LineKind::Ignored, {}};
    std::optional<Entry> entry = isDigit(trimmed[0]) ? dosLine(trimmed) : unixLine(trimmed, today);
    if (!entry)
        return {LineKind::Unreadable, {}};
    return {LineKind::Entry, std::move(*entry)};
}

Listing read(const QByteArray &reply, const Today &today)
{
    Listing out;
    for (const QByteArray &line : reply.split('\n')) {
        Line read = readLine(line, today);
        if (read.kind == LineKind::Entry)
            out.entries.push_back(std::move(read.entry));
        else if (read.kind == LineKind::Unreadable)
            out.unreadable.push_back(line.endsWith('\r') ? line.chopped(1) : line);
    }
    return out;
}

} // namespace ftplisting
