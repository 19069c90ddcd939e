#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

class TSysInfo;

// What the picture-film window computes apart from its widgets: the caption's time text, the
// film timer's step, the minute tick's schedule, scrolling to a point and the printed page.
namespace JpgFilm {

constexpr int kChartInterval = 1020;
// Chart versions up to this date carry no creation date.
constexpr std::int32_t kLastUndatedVersion = 20000101;

inline bool IsChart(int type)
{
    return type >= 12 && type <= 16;
}

// A picture's time as the window tells it: a dated chart's stored UTC time in local time,
// any other picture's time as stored.
double ShownTime(const TSysInfo &sysInfo, int type, double fileTime, std::int32_t versionNo);

// The time text after the caption prefix: one blank without a picture; the plain form for
// satellites and undated charts; otherwise the chart's validity in local time and its
// creation date.
QString CaptionSuffix(const TSysInfo &sysInfo, int type, bool painted, double fileTime,
                      std::int32_t versionNo);

// The film timer's next interval: the newest picture (index 0) stays three steps.
inline int StepInterval(int index, int filmInterval)
{
    return index == 0 ? 3 * filmInterval : filmInterval;
}

// Counts the minutes and says when to look for new pictures: at the first tick, then 27
// minutes after new ones came, then every minute until some come again.
class MinuteSchedule
{
public:
    // One minute passed: true when the window should look now.
    bool Tick()
    {
        ++Count;
        return Count >= FirstCheck && Count % CheckEvery == 0;
    }
    void NewPicturesCame() { Count = 0; }

    int Count = 27;
    int FirstCheck = 27;
    int CheckEvery = 1;
};

// The scroll position that centres a point; none when the whole side fits.
inline std::optional<int> ScrollPosition(int point, int clientSide, int paintBoxSide)
{
    if (clientSide < paintBoxSide)
        return point - (clientSide + 1) / 2;
    return std::nullopt;
}

// The zoom step of the factor items "  2 x" .. "  6 x" (item 2 .. 6).
inline float ZoomFactorOf(int item)
{
    return 1.0f + float(item) / 10.0f;
}

// The picture's rectangle on a page: between margins of 200, from 400 down by the window's
// client height at the page's scale. The scale is whole, as it always was, unless the window
// is wider than the page: then the fraction, so that the picture still prints.
QRect PrintRect(int pageWidth, int clientWidth, int clientHeight);

// The caption line under a printed picture: the caption up to its first "(" and the time,
// which the caller gives as the caption tells it (ShownTime).
QString PrintCaption(const QString &caption, bool painted, double shownTime);

} // namespace JpgFilm
