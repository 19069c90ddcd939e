/*
 * Captures locale, screen and font facts once in the constructor and converts date-times between
 * UTC and local time. Date-times are day numbers held in a double, with 25569 standing for 1
 * January 1970. The conversions take the size of the offset from the system's time zone, probed in
 * January and July, but the moment of switching from the European rule computed here. Both
 * directions rest on the same two helpers, offsets and isSummer, which keeps them consistent with
 * each other.
 */
#include "core/TSysInfo.h"

#include "platform/colour/ColorRef.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

TSysInfo *SysInfo = nullptr;

namespace {

struct HourOffsets
{
    int winter = 0; // UTC minus local, whole hours
    int summer = 0;
};

struct ZoneProbe
{
    long gmtOffset = 0; // seconds east of UTC
    int isDst = 0;
};

// Asks the C library for the zone state at 12:00 UTC on the 15th of the month. For January 1970
// the day number is 25583, which gives 14 * 86400 + 43200 = 1252800 seconds. If the conversion
// fails, the zeros returned read as UTC without summer time.
ZoneProbe probe(int year, int month)
{
    const double day = EncodeDate(year, month, 15).value_or(0.0);
    const std::time_t seconds =
        static_cast<std::time_t>(std::llround((day - 25569.0) * 86400.0)) + 12 * 3600;
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return {};
    return {local.tm_gmtoff, local.tm_isdst};
}

// The offsets of the system's time zone in the given year, in whole hours truncated towards
// zero: minutes west of UTC for standard time, plus the daylight shift for summer time.
HourOffsets offsets(int year)
{
    if (year < 1 || year > 9999)
        year = 1970;
    const ZoneProbe january = probe(year, 1);
    const ZoneProbe july = probe(year, 7);
    // Where January has daylight time, as in the southern hemisphere, July supplies the standard
    // offset. A zone without daylight time leaves the pointer null and gets equal winter and
    // summer offsets.
    const ZoneProbe standard = january.isDst <= 0 ? january : july;
    const ZoneProbe *daylight = january.isDst > 0 ? &january : (july.isDst > 0 ? &july : nullptr);
    // The sign flips here from east-positive to west-positive. One hour east in winter and two in
    // summer give -60 and -60 minutes, hence -1 for winter and -2 for summer.
    const long standardBias = -standard.gmtOffset / 60;
    const long daylightBias = daylight ? -(daylight->gmtOffset - standard.gmtOffset) / 60 : 0;
    return {static_cast<int>(standardBias / 60),
            static_cast<int>((standardBias + daylightBias) / 60)};
}

// yyyymmdd01 of the last Sunday of the month (a Julian day number leaving 6 when divided by 7).
std::int64_t lastSundayBound(int year, int month)
{
    // Starting at day 31 is valid because the callers pass only March and October. For October
    // 2024 the search steps back from Thursday the 31st to Sunday the 27th and gives 2024102701.
    int jd = DateToJulianDay(std::int64_t{year} * 1000000 + month * 10000 + 31 * 100);
    while (jd % 7 != 6)
        --jd;
    return JulianDayToDate(jd) + 1;
}

bool isSummer(std::int64_t yyyymmddhh)
{
    const int year = static_cast<int>(yyyymmddhh / 1000000);
    if (year == 0)
        return false;
    // The start hour is included and the end hour is not: in 2024, hour 2024033101 is already
    // summer and 2024102701 is winter again.
    return yyyymmddhh >= lastSundayBound(year, 3) && yyyymmddhh < lastSundayBound(year, 10);
}

// Letters, spaces and quotes are skipped, so "dd-MM-yyyy" gives "-" and "h:mm AP" gives ":". The
// fallback serves a format without a separator.
QString firstSeparator(const QString &format, const QString &fallback)
{
    for (const QChar c : format) {
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\''))
            return QString(c);
    }
    return fallback;
}

// Returns 0 for month first, 2 for year first and 1 otherwise: "M/d/yy" gives 0, "yyyy-MM-dd"
// gives 2 and "dd-MM-yyyy" gives 1.
int dateOrderOf(const QString &format)
{
    const qsizetype d = format.indexOf(QLatin1Char('d'));
    const qsizetype m = format.indexOf(QLatin1Char('M'));
    const qsizetype y = format.indexOf(QLatin1Char('y'));
    if (m >= 0 && (d < 0 || m < d) && (y < 0 || m < y))
        return 0;
    if (y >= 0 && (d < 0 || y < d))
        return 2;
    return 1;
}

} // namespace

TSysInfo::TSysInfo(Clock clock) : m_clock(std::move(clock))
{
    const QLocale locale = QLocale::system();
    const QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
    m_dateSeparator = firstSeparator(dateFormat, QStringLiteral("-"));
    m_timeSeparator = firstSeparator(locale.timeFormat(QLocale::ShortFormat), QStringLiteral(":"));
    m_dateOrder = dateOrderOf(dateFormat);

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local))
        m_timeZoneState = local.tm_isdst > 0 ? TimeZoneDaylight : TimeZoneStandard;

    // Screen and font queries need a GUI application; without one the members keep their defaults,
    // including a screen size of 0.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            m_screenWidth = screen->geometry().width();
            m_screenHeight = screen->geometry().height();
            m_screenDepth = screen->depth();
            m_scrollBarWidth =
                static_cast<int>(std::lround(16.0 * screen->logicalDotsPerInch() / 96.0));
        }
        m_captionFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        const int textHeight = QFontMetrics(m_captionFont).height();
        m_captionHeight = textHeight + 8;
        m_menuHeight = textHeight + 6;
    }
    // A 1920 x 1080 screen gives 640 * 1080 / 1920 / 350, about 1.03. The guard avoids dividing by
    // a zero width.
    if (m_screenWidth > 0)
        m_shapeFactor = 640.0f * m_screenHeight / m_screenWidth / 350.0f;
}

void TSysInfo::SetScreenSize(int width, int height)
{
    m_screenWidth = width;
    m_screenHeight = height;
    m_shapeFactor = width > 0 ? 640.0f * height / width / 350.0f : 0.0f;
}

double TSysInfo::SystemNow()
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    // Stays 0 when the conversion fails, so the result is then UTC.
    long offset = 0;
    if (localtime_r(&seconds, &local))
        offset = local.tm_gmtoff;
    return FromMilliseconds(static_cast<std::int64_t>(ms) + offset * 1000 +
                            25569 * kMillisecondsPerDay);
}

double TSysInfo::Now() const
{
    const double now = m_clock ? m_clock() : SystemNow();
    const std::int64_t ms = ToMilliseconds(now);
    // The double modulo rounds down for negative values too: -1500 ms has remainder 500 and
    // becomes -2000, where a plain modulo would give -1000.
    return FromMilliseconds(ms - ((ms % 1000) + 1000) % 1000);
}

std::optional<double> TSysInfo::EncodeDateTime(int year, int month, int day, int hour, int minute,
                                               int second, int millisecond) const
{
    return ::EncodeDateTime(year, month, day, hour, minute, second, millisecond);
}

std::optional<double> TSysInfo::DateTimeFromInts(int yyyymmdd, int hhmmss) const
{
    // Negative input is rejected first because division and modulo would yield negative parts. The
    // split below turns 20240315 and 93005 into 15 March 2024, 9:30:05.
    if (yyyymmdd < 0 || hhmmss < 0)
        return std::nullopt;
    return ::EncodeDateTime(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100, hhmmss / 10000,
                            hhmmss / 100 % 100, hhmmss % 100, 0);
}

std::uint32_t TSysInfo::NearestColor(int red, int green, int blue) const
{
    const auto channel = [](int v) { return std::clamp(v, 0, 255); };
    red = channel(red);
    green = channel(green);
    blue = channel(blue);
    if (m_screenDepth < 24) {
        // Rounds to the nearest of levels + 1 steps and scales back to 0..255: 100 with 31 levels
        // becomes step 12, then 99.
        const auto reduce = [](int v, int levels) {
            return static_cast<int>(std::lround(std::lround(v * levels / 255.0) * 255.0 / levels));
        };
        red = reduce(red, 31);
        green = reduce(green, 63);
        blue = reduce(blue, 31);
    }
    return colorref::make(red, green, blue);
}

int TSysInfo::DstOffsetHours(std::int64_t yyyymmddhh) const
{
    const HourOffsets o = offsets(static_cast<int>(yyyymmddhh / 1000000));
    return isSummer(yyyymmddhh) ? o.summer : o.winter;
}

double TSysInfo::UtcToLocal(double utc) const
{
    // The offset is UTC minus local, so it is negated here: -2 in summer adds two hours.
    return AddHours(utc, -DstOffsetHours(DateTimeToYmdh(utc)));
}

// The inverse of UtcToLocal: the summer offset when the moment it gives lies in summer time,
// otherwise the winter one (so the local hours that occur twice in October map to the first).
double TSysInfo::LocalToUtcValue(double local) const
{
    // With offsets -1 and -2, 02:00 on 27 October 2024 tries 00:00 UTC, still summer, and keeps
    // it. 03:00 tries 01:00 UTC, no longer summer, so the winter offset gives 02:00 UTC.
    const HourOffsets o = offsets(DecodeDateTime(local).year);
    const double summer = AddHours(local, o.summer);
    if (isSummer(DateTimeToYmdh(summer)))
        return summer;
    return AddHours(local, o.winter);
}

void TSysInfo::LocalToUtc(double &t) const
{
    t = LocalToUtcValue(t);
}

QString GmtToLocalText(const TSysInfo &sysInfo, double utc)
{
    return MaskEditDateTimeText(sysInfo.UtcToLocal(utc), 1);
}
