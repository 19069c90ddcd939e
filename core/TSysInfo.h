#pragma once

#include "core/DateTimeHelpers.h"

#include <QFont>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// What TRV needs to know about the machine, captured once: locale separators, screen size and
// metrics, a caption font; and the local clock, UTC and local time under the European
// summer-time rule, the nearest screen colour and the film timer interval.
class TSysInfo
{
public:
    // Gives the local date-time now; tests install a fixed one.
    using Clock = std::function<double()>;

    enum TimeZoneState : std::int32_t {
        TimeZoneUnknown = 0,
        TimeZoneStandard = 1,
        TimeZoneDaylight = 2
    };

    explicit TSysInfo(Clock clock = {});
    virtual ~TSysInfo() = default;

    static double SystemNow();

    int ScreenWidth() const { return m_screenWidth; }
    int ScreenHeight() const { return m_screenHeight; }
    // Another screen than the one found at start, for tests.
    void SetScreenSize(int width, int height);
    const QString &DateSeparator() const { return m_dateSeparator; }
    const QString &TimeSeparator() const { return m_timeSeparator; }
    int DateOrder() const { return m_dateOrder; }
    int TimeZoneIdState() const { return m_timeZoneState; }
    int ScrollBarWidth() const { return m_scrollBarWidth; }
    int CaptionHeight() const { return m_captionHeight; }
    int MenuHeight() const { return m_menuHeight; }
    float ScreenShapeFactor() const { return m_shapeFactor; }
    const QFont &CaptionFont() const { return m_captionFont; }
    int PlatformId() const { return m_platformId; }

    // Local date-time to the second.
    double Now() const;

    std::optional<double> EncodeDateTime(int year, int month, int day, int hour, int minute,
                                         int second, int millisecond) const;
    // yyyymmdd and hhmmss as fetched files stamp them; nothing for an impossible one.
    std::optional<double> DateTimeFromInts(int yyyymmdd, int hhmmss) const;

    std::uint32_t NearestColor(int red, int green, int blue) const;

    // UTC minus local time in whole hours for the UTC hour yyyymmddhh: summer time runs from
    // 01:00 UTC on the last Sunday of March up to 01:00 UTC on the last Sunday of October.
    int DstOffsetHours(std::int64_t yyyymmddhh) const;
    double UtcToLocal(double utc) const;
    void LocalToUtc(double &t) const;
    double LocalToUtcValue(double local) const;

    // (101 - speed) x 20 ms.
    static int FilmInterval(int speed) { return (101 - speed) * 20; }

private:
    Clock m_clock;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    QString m_dateSeparator;
    QString m_timeSeparator;
    int m_dateOrder = 1;
    int m_timeZoneState = TimeZoneUnknown;
    int m_scrollBarWidth = 16;
    int m_captionHeight = 0;
    int m_menuHeight = 0;
    float m_shapeFactor = 0.0f;
    int m_screenDepth = 24;
    QFont m_captionFont;
    int m_platformId = 2;
};

// The local time of a UTC date-time as "ddmmyyyyhhnn".
QString GmtToLocalText(const TSysInfo &sysInfo, double utc);

// Created first by the main window; logic receives it as an argument.
extern TSysInfo *SysInfo;
