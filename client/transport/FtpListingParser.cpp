/*
 * Turns the text of an FTP directory listing into a file list, accepting DOS and UNIX lines. For
 * each line GetDateStartPosition looks for a UNIX date; its position decides which layout
 * parseLine cuts the fields by, and GetDateX converts the date text to a day number. A line that
 * cannot be read makes the whole listing fail, whereas a bad date is recorded in m_dateError and
 * gives 0. Dates without a year are completed from m_today.
 */
#include "client/transport/FtpListingParser.h"

#include <QTime>

#include <array>

namespace {

constexpr std::array<const char *, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                  "jul", "aug", "sep", "oct", "nov", "dec"};

// Day 0 of the date numbers: 1 January 1900 at noon is 2.5.
const QDate kDayZero(1899, 12, 30);

// The listing layouts are described by 1-based character positions; these read them so.
QString mid(const QString &text, int start, int length = -1)
{
    // Start 3 with length 2 in "abcdef" gives "cd"; length -1 runs to the end of the text.
    return start > text.size() ? QString() : text.mid(start - 1, length);
}

bool isDigitAt(const QString &text, int position)
{
    return position >= 1 && position <= text.size() && text.at(position - 1).isDigit();
}

std::optional<std::int64_t> wholeNumber(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

int monthNumber(const QString &part)
{
    bool numeric = false;
    const int n = part.toInt(&numeric);
    // Numbers are not checked for range here; GetDateX rejects a month such as 13, or the 0 for an
    // unknown name, through QDate's validity.
    if (numeric)
        return n;
    static const std::array<std::pair<const char *, int>, 16> names = {{{"jan", 1},
                                                                        {"feb", 2},
                                                                        {"mar", 3},
                                                                        {"maa", 3},
                                                                        {"apr", 4},
                                                                        {"may", 5},
                                                                        {"mei", 5},
                                                                        {"jun", 6},
                                                                        {"jul", 7},
                                                                        {"aug", 8},
                                                                        {"sep", 9},
                                                                        {"oct", 10},
                                                                        {"okt", 10},
                                                                        {"nov", 11},
                                                                        {"dec", 12},
                                                                        {"", 0}}};
    const QString lower = part.toLower();
    for (const auto &[name, number] : names) {
        // The test of *name skips the empty closing entry.
        if (*name && lower == QLatin1String(name))
            return number;
    }
    return 0;
}

// "10:15", "22:15:30", "10:15AM", "9:05 pm".
std::optional<QTime> timeOfDay(QString text)
{
    text = text.trimmed().toUpper();
    int addHours = 0;
    bool twelveHour = false;
    if (text.endsWith(QLatin1String("AM")) || text.endsWith(QLatin1String("PM"))) {
        twelveHour = true;
        addHours = text.endsWith(QLatin1String("PM")) ? 12 : 0;
        text.chop(2);
        text = text.trimmed();
    }
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    bool ok1 = false, ok2 = false, ok3 = true;
    int hours = parts[0].toInt(&ok1);
    const int minutes = parts[1].toInt(&ok2);
    const int seconds = parts.size() == 3 ? parts[2].toInt(&ok3) : 0;
    if (!ok1 || !ok2 || !ok3)
        return std::nullopt;
    if (twelveHour) {
        if (hours < 1 || hours > 12)
            return std::nullopt;
        // The remainder makes 12 count as 0: 12:15AM becomes 0:15, 12:15PM becomes 12:15 and
        // 9:05PM becomes 21:05.
        hours = hours % 12 + addHours;
    }
    const QTime time(hours, minutes, seconds);
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

// Two-digit years of DOS listings: 70-99 are the 1900s, 00-69 the 2000s.
int fullYear(int year)
{
    if (year >= 100)
        return year;
    return year >= 70 ? 1900 + year : 2000 + year;
}

} // namespace

std::optional<FtpFileList> FtpListingParser::ParseDirectoryListing(const QString &text)
{
    QString body = text;
    if (body.left(5).toLower() == QLatin1String("total")) {
        const qsizetype lf = body.indexOf(QLatin1Char('\n'));
        // Drops the "total" line; when nothing follows it, the listing is empty but valid.
        body = lf < 0 ? QString() : body.mid(lf + 1);
    }
    FtpFileList files;
    const QStringList lines = body.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // The split leaves an empty piece after the last line feed, which ends the loop. A line
        // holding just a carriage return is not empty yet; parseLine accepts it without adding an
        // entry.
        if (line.isEmpty())
            break;
        // One unreadable line, or a name that occurs twice apart from letter case, discards the
        // entries read so far too.
        if (!parseLine(line, files))
            return std::nullopt;
    }
    return files;
}

bool FtpListingParser::parseLine(QString line, FtpFileList &files)
{
    const int p = GetDateStartPosition(line);
    line.remove(QLatin1Char('\r'));
    clsFTPFile file;
    file.setDirectoryListItem(line);
    // Position 0 means that no UNIX date was found, so the line is read by the DOS columns.
    if (p <= 10) {
        if (line.isEmpty())
            return true;
        // DOS columns: date and time in 1 to 17, size or <DIR> in 18 to 38, name from 40. The name
        // must be taken before the line is cut to 38 characters.
        file.setFileName(mid(line, 40));
        line = line.left(38);
        file.setLastWriteTime(GetDateX(line.left(17)));
        if (line.contains(QLatin1String("<DIR>"))) {
            file.setIsDirectory(true);
        } else {
            const auto size = wholeNumber(mid(line, 18, 21).trimmed());
            if (!size)
                return false;
            file.setFileSize(*size);
        }
    } else {
        file.setIsDirectory(line.startsWith(QLatin1Char('d')));
        // A date such as "Jan 12 10:15" takes 12 characters and is followed by one blank, so the
        // name starts at p + 13.
        file.setLastWriteTime(GetDateX(mid(line, p, 12)));
        const int nameStart = p + 13;
        const qsizetype arrow = line.indexOf(QLatin1String(" -> "), nameStart - 1);
        if (line.startsWith(QLatin1Char('l')) && arrow >= 0) {
            // The arrow is a 0-based index and the name start is 1-based, hence the + 1. The
            // link's target begins after the four characters of the arrow, at 1-based position
            // arrow + 5.
            file.setFileName(mid(line, nameStart, static_cast<int>(arrow + 1) - nameStart));
            file.setFilePath(mid(line, static_cast<int>(arrow) + 5));
        } else {
            file.setFileName(mid(line, nameStart));
        }
        // The size is the field before the blank that precedes the month.
        const int sizeStart = static_cast<int>(line.lastIndexOf(QLatin1Char(' '), p - 3)) + 2;
        if (sizeStart < 2)
            return false;
        const auto size = wholeNumber(mid(line, sizeStart, p - 1 - sizeStart));
        if (!size)
            return false;
        file.setFileSize(*size);
        line = line.left(sizeStart - 1);
        // Going from long runs to short ones leaves single blanks: 16 blanks become 2 in the first
        // pass and 1 in the last.
        for (int run = 15; run >= 2; --run)
            line.replace(QString(run, QLatin1Char(' ')), QStringLiteral(" "));
        const QStringList parts = line.split(QLatin1Char(' '));
        file.setPermissions(parts.value(0));
        file.setOwner(parts.value(2));
        // The cut line still ends in a blank, so the split adds an empty last part: permissions,
        // links, owner and group make five parts. Without a group there are four, and the group
        // stays unset.
        if (parts.size() == 5)
            file.setGroup(parts.value(3));
    }
    if (line.isEmpty())
        return true;
    return files.add(file.FileName(), file);
}

int FtpListingParser::GetDateStartPosition(const QString &line)
{
    const QString lower = line.toLower();
    for (const char *month : kMonths) {
        const qsizetype found =
            lower.indexOf(QLatin1Char(' ') + QLatin1String(month) + QLatin1Char(' '));
        if (found < 0)
            continue;
        const int blank = static_cast<int>(found) + 1;
        if (blank == 1)
            return 0;
        // A size digit must stand before the blank, and the ninth character after it must be a
        // digit: the second of the hour in "Jan 12 10:15" or the first of the year in "Jan 12
        // 2003". This keeps a month word inside a file name from passing as the date.
        if (isDigitAt(lower, blank - 1) && isDigitAt(lower, blank + 9))
            return blank + 1;
    }
    return 0;
}

double FtpListingParser::GetDateX(const QString &dateText)
{
    QString text = dateText;
    text.replace(QLatin1Char('-'), QLatin1Char(' '));
    text = text.simplified();
    if (text.isEmpty())
        return 0;
    const QStringList parts = text.split(QLatin1Char(' '));
    QString month, day, year, time;
    bool dos = false;
    parts.value(0).toInt(&dos);
    if (dos) {
        month = parts.value(0);
        day = parts.value(1);
        year = parts.value(2);
        time = parts.value(3);
        // With AM or PM the month comes first, so "10-23-03 10:15AM" is 23 October 2003. Otherwise
        // the day does, as in "23-10-03 10:15", and the two are swapped.
        if (!time.endsWith(QLatin1String("PM")) && !time.endsWith(QLatin1String("AM")))
            std::swap(day, month);
    } else {
        month = parts.value(0);
        day = parts.value(1);
        year = parts.value(2);
        // A colon in the third field means that it holds the time instead of the year.
        if (year.contains(QLatin1Char(':'))) {
            time = year;
            year = QString::number(m_today.year());
        }
    }
    bool dayOk = false, yearOk = false;
    const int dayNumber = day.toInt(&dayOk);
    const int yearNumber = fullYear(year.toInt(&yearOk));
    const QDate date(yearNumber, monthNumber(month), dayNumber);
    if (!dayOk || !yearOk || !date.isValid()) {
        // The error is kept aside because the returned 0 also stands for an empty date text.
        m_dateError = FtpErrorInfo{5, QStringLiteral("Invalid procedure call or argument"),
                                   QStringLiteral("clsFTPClient"), QStringLiteral("GetDateX")};
        return 0;
    }
    QDate shown = date;
    // A UNIX entry shows a time for the last half year: a date ahead of today is last year's.
    if (!dos && !time.isEmpty() && shown > m_today.addDays(1))
        shown = shown.addYears(-1);
    double value = static_cast<double>(kDayZero.daysTo(shown));
    // A missing or unreadable time leaves the date at midnight without recording an error.
    if (const auto t = timeOfDay(time))
        value += t->msecsSinceStartOfDay() / 86400000.0;
    return value;
}
