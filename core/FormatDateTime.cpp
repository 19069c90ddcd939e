/*
 * Turns a date-time number into text, either by a pattern of letters or by the formats of the
 * default locale. Both ways first split the number with DecodeDateTime. FormatDateTime then walks
 * the pattern run by run, each run of one letter giving one piece of output, while the two locale
 * functions build a QDateTime and leave the layout to QLocale.
 */
#include "core/FormatDateTime.h"

#include "core/DateTimeHelpers.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

namespace {

// Both day tables are indexed by dayOfWeek as it is, so 0 must be Sunday; the month tables start
// at January and are indexed by month - 1.
const char *const kShortDays[] = {"zo", "ma", "di", "wo", "do", "vr", "za"};
const char *const kLongDays[] = {"zondag",    "maandag", "dinsdag", "woensdag",
                                 "donderdag", "vrijdag", "zaterdag"};
const char *const kShortMonths[] = {"jan", "feb", "mrt", "apr", "mei", "jun",
                                    "jul", "aug", "sep", "okt", "nov", "dec"};
const char *const kLongMonths[] = {"januari",   "februari", "maart",    "april",
                                   "mei",       "juni",     "juli",     "augustus",
                                   "september", "oktober",  "november", "december"};

// Pads with zeros but never cuts: 7 in two digits is "07", and 12 in one digit stays "12".
QString number(int value, int digits)
{
    return QString::number(value).rightJustified(digits, QLatin1Char('0'));
}

// The milliseconds are dropped here, so the locale texts are exact to the second.
QDateTime localDateTime(double t)
{
    const DateTimeParts p = DecodeDateTime(t);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second),
                     Qt::LocalTime);
}

} // namespace

QString LongTimeText(double localTime)
{
    // The system's, as the tables write their numbers: a test may set another.
    const QLocale locale;
    // A full date-time is passed although only the time is shown, because a long time format may
    // ask for the time zone, which a bare QTime does not have.
    return locale.toString(localDateTime(localTime), locale.timeFormat(QLocale::LongFormat));
}

QString DateTimeText(double localTime)
{
    const QLocale locale;
    return locale.toString(localDateTime(localTime), locale.dateFormat(QLocale::ShortFormat) +
                                                         u' ' +
                                                         locale.timeFormat(QLocale::LongFormat));
}

QString FormatDateTime(const QString &pattern, double t)
{
    const DateTimeParts p = DecodeDateTime(t);
    QString out;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // The closing quote must be the same character as the opening one, so each kind can
            // enclose the other. Without a closing quote the rest of the pattern is literal, and i
            // ends past the end, which stops the loop.
            const qsizetype end = pattern.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const QChar lower = c.toLower();
        // Upper and lower case count as the same letter, so "Dd" is a run of two.
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == lower)
            ++run;
        switch (lower.unicode()) {
        case 'd':
            if (run == 1 || run == 2)
                out += number(p.day, static_cast<int>(run));
            else if (run == 3)
                out += QLatin1String(kShortDays[p.dayOfWeek]);
            else
                out += QLatin1String(kLongDays[p.dayOfWeek]);
            // Only four letters are used up at most; a fifth d starts a new run, so "ddddd" gives
            // the long name followed by the day number.
            run = std::min<qsizetype>(run, 4);
            break;
        case 'm':
            if (run == 1 || run == 2)
                out += number(p.month, static_cast<int>(run));
            else if (run == 3)
                out += QLatin1String(kShortMonths[p.month - 1]);
            else
                out += QLatin1String(kLongMonths[p.month - 1]);
            run = std::min<qsizetype>(run, 4);
            break;
        case 'y':
            // One or two letters give two digits, 2005 becoming "05"; three or more give the full
            // year.
            if (run <= 2)
                out += number(p.year % 100, 2);
            else
                out += number(p.year, 4);
            run = run <= 2 ? run : std::min<qsizetype>(run, 4);
            break;
        case 'h':
        case 'n':
        case 's': {
            const int value = lower == QLatin1Char('h')   ? p.hour
                              : lower == QLatin1Char('n') ? p.minute
                                                          : p.second;
            run = std::min<qsizetype>(run, 2);
            out += number(value, static_cast<int>(run));
            break;
        }
        case 'z':
            // Millisecond 7 is "7" for z and "007" for zzz.
            run = run >= 3 ? 3 : 1;
            out += number(p.millisecond, static_cast<int>(run));
            break;
        default:
            // Copied from the pattern itself, not from the lowered letter, so other text keeps its
            // case.
            out += pattern.mid(i, run);
            break;
        }
        i += run;
    }
    return out;
}
