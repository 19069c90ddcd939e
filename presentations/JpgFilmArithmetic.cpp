/*
 * Works out the time, caption and print area for the images of a film. ShownTime decides between
 * local time and the time as given, and CaptionSuffix builds on it. PrintCaption does no
 * conversion itself and formats the time it receives.
 */
#include "presentations/JpgFilmArithmetic.h"

#include "core/DateTimeHelpers.h"
#include "core/FormatDateTime.h"
#include "core/TSysInfo.h"

#include <cmath>

namespace JpgFilm {

namespace {

const QString kPlainFormat = QStringLiteral("hh:nn dddd d mmm yyyy");
const QString kRangeFormat = QStringLiteral("ddd d mmm hh:nn");

bool IsDatedChart(int type, std::int32_t versionNo)
{
    return IsChart(type) && versionNo > kLastUndatedVersion;
}

} // namespace

double ShownTime(const TSysInfo &sysInfo, int type, double fileTime, std::int32_t versionNo)
{
    return IsDatedChart(type, versionNo) ? sysInfo.UtcToLocal(fileTime) : fileTime;
}

QString CaptionSuffix(const TSysInfo &sysInfo, int type, bool painted, double fileTime,
                      std::int32_t versionNo)
{
    if (!painted)
        return QStringLiteral(" ");
    const double t = ShownTime(sysInfo, type, fileTime, versionNo);
    if (!IsDatedChart(type, versionNo))
        return QStringLiteral(" (") + FormatDateTime(kPlainFormat, t) + QStringLiteral(") ");
    QString text = QStringLiteral(" (");
    switch (type) {
    case 12:
        text += FormatDateTime(kPlainFormat, t);
        break;
    case 13:
        // The time is the end of a six-hour period: 12:00 is shown as 06:00 - 12:00. Type 14 goes
        // back one day in the same way.
        text += FormatDateTime(kRangeFormat, AddHours(t, -6)) + QStringLiteral(" - ") +
                FormatDateTime(kRangeFormat, t);
        break;
    case 14:
        text += FormatDateTime(kRangeFormat, AddDays(t, -1)) + QStringLiteral(" - ") +
                FormatDateTime(kRangeFormat, t);
        break;
    default:
        text += FormatDateTime(QStringLiteral("dddd d mmm yyyy"), t);
        break;
    }
    text += QStringLiteral(" - gemaakt op: ");
    // The version number is read as a date; if it yields none, the text after "gemaakt op: " stays
    // empty.
    if (const auto made = sysInfo.DateTimeFromInts(versionNo, 0))
        text += FormatDateTime(QStringLiteral("d mmm"), *made);
    return text + QStringLiteral(") ");
}

QRect PrintRect(int pageWidth, int clientWidth, int clientHeight)
{
    const int width = pageWidth - 2 * 200;
    // Integer division gives a whole factor when enlarging: 2000 over 600 is 3. A client wider
    // than the print width gives 0 and takes the exact fraction below, 2000 over 3000 being 0.67.
    // A client width of 0 gives height 0.
    double scale = clientWidth > 0 ? width / clientWidth : 0;
    if (scale < 1 && clientWidth > 0)
        scale = double(width) / clientWidth;
    const int bottom = int(std::lround(clientHeight * scale)) + 400;
    return QRect(200, 400, pageWidth - 2 * 200, bottom - 400);
}

QString PrintCaption(const QString &caption, bool painted, double shownTime)
{
    const qsizetype open = caption.indexOf(QLatin1Char('('));
    // Cutting at the first bracket drops an earlier suffix, so the time does not appear twice.
    QString line = open < 0 ? caption : caption.left(open);
    if (painted)
        line += FormatDateTime(kPlainFormat, shownTime);
    return line;
}

} // namespace JpgFilm
