/*
 * Turns three-hourly forecast rows into an hour-by-day grid of spraying advice. Spread finds each
 * day's maximum temperature, fills in the hours between rows and passes each hour to ClassifyHour,
 * which scores wind and rain, combines the scores and names a reason. CellOf then gives a class
 * and reason their colour and letters. Night frost takes its own route: ReadNightFrost collects
 * the rows and NightFrostColumn lines them up with day labels, which have to be written the way
 * dayLabel writes them.
 */
#include "applications/SprayingAdvice.h"

#include "applications/ForecastValues.h"
#include "core/FormatDateTime.h"
#include "core/TSysInfo.h"
#include "platform/colour/ColorRef.h"
#include "platform/db/Query.h"

#include <climits>
#include <cmath>

namespace {

using ForecastValues::kMissing;

// The label is also the key by which Spread tells days apart and NightFrostColumn finds its row,
// so a change of format must reach them all. It holds no year.
QString dayLabel(double dtg)
{
    return FormatDateTime(QStringLiteral("d mmm"), dtg);
}

int hourOf(double dtg)
{
    return FormatDateTime(QStringLiteral("hh"), dtg).toInt();
}

// A stored small integer; anything at or above the missing value is missing.
int wholeOf(double value)
{
    // Written as a negated comparison so that a value that is not a number also counts as missing.
    if (!(value < kMissing))
        return kMissing;
    // Converting a double outside the range of int is undefined, so the low end is held here.
    if (value < double(INT_MIN))
        return INT_MIN;
    return static_cast<int>(std::trunc(value));
}

// Only 5, 3 and 1 come out, and combined relies on that: it has a table for 5 and for 3 and treats
// the rest as 1.
int windScore(int wind)
{
    if (wind <= 34)
        return 5;
    return wind <= 55 ? 3 : 1;
}

int rainScore(int probability, int amountTenths)
{
    // The probability picks the column and the amount picks the table: 40 with 5 tenths gives
    // index 1 in kSome, a score of 2.
    const int byProbability = probability <= 20 ? 5 : (probability <= 60 ? 3 : 1);
    // The amount in three hours moves the score: a little rain raises it, more lowers it.
    const int index = byProbability == 5 ? 0 : (byProbability == 3 ? 1 : 2);
    static constexpr int kLittle[3] = {5, 4, 3};
    static constexpr int kSome[3] = {4, 2, 1};
    static constexpr int kMuch[3] = {2, 1, 1};
    if (amountTenths <= 3)
        return kLittle[index];
    if (amountTenths <= 6)
        return kSome[index];
    return kMuch[index];
}

int combined(int wind, int rain)
{
    // Rain scores 5, 4, 3, 2, 1 at index 0 to 4.
    static constexpr int kCalm[5] = {5, 5, 4, 3, 1};
    static constexpr int kBreezy[5] = {4, 3, 3, 2, 1};
    // The index needs a rain score from 1 to 5. Rain 2 gives 3 in calm air but 2 with wind 3, and
    // a wind score of 1 gives 1 whatever the rain.
    if (wind == 5)
        return kCalm[5 - rain];
    if (wind == 3)
        return kBreezy[5 - rain];
    return 1;
}

} // namespace

std::optional<SprayingAdvice::Verdict> SprayingAdvice::ClassifyHour(int dayMaximum,
                                                                    const Hour &hour)
{
    using ForecastValues::Tenths;
    const int t = Tenths(hour.temperature);
    const int td = Tenths(hour.dewPoint);
    const int a = Tenths(hour.amount);
    // Cloud is brought to tenths like the temperatures, but a missing value must not be
    // multiplied.
    const int n = hour.cloud >= kMissing ? kMissing : 10 * hour.cloud;
    const int w = hour.wind;
    const int p = hour.probability;
    const int x = dayMaximum;

    // Dew needs little wind, cloud of at most 4 and a dew point no more than 1.0 degree below the
    // temperature.
    const bool dew = n < kMissing && t < kMissing && td < kMissing && w < kMissing && w < 50 &&
                     n <= 40 && t - td <= 10;
    // One missing quantity leaves the whole hour without a verdict, and Spread then keeps kMissing
    // in that cell.
    if (n >= kMissing || t >= kMissing || td >= kMissing || w >= kMissing || p >= kMissing ||
        a >= kMissing)
        return std::nullopt;

    const int wind = windScore(w);
    const int rain = rainScore(p, a);
    int s = combined(wind, rain);
    // Dew, or a cold or hot day, costs one class, and only one.
    if (s > 1 && (dew || x <= 90 || x >= 210))
        --s;

    Verdict verdict;
    // The score is at least 1 even after the deduction, so the class runs from 0 to 4.
    verdict.adviceClass = s - 1;
    // The first match wins, so wind hides rain and both hide temperature. Wind 40, probability 30
    // and 2 tenths of rain score 3 and 4, combined 3; a day maximum of 230 lowers that to 2, and
    // without dew the reason is HighTemperature.
    if (wind == 1)
        verdict.reason = Wind;
    else if (rain == 1)
        verdict.reason = Rain;
    else if (wind == 3 && rain == 2)
        verdict.reason = WindRain;
    else if (s == 2 && x < 90 && !dew)
        verdict.reason = LowTemperature;
    else if (s == 2 && x > 210 && !dew)
        verdict.reason = HighTemperature;
    else if (s == 2 && x < 90 && dew)
        verdict.reason = Dew;
    return verdict;
}

QString SprayingAdvice::LettersOf(int reason)
{
    switch (reason) {
    case Wind:
        return QStringLiteral("W");
    case Rain:
        return QStringLiteral("R");
    case WindRain:
        return QStringLiteral("WR");
    case LowTemperature:
        return QStringLiteral("LT");
    case HighTemperature:
        return QStringLiteral("HT");
    case Dew:
        return QStringLiteral("D");
    // This covers kMissing, which Spread leaves in cells without a verdict; CellOf takes the empty
    // text as a cell without letters.
    default:
        return {};
    }
}

const QStringList &SprayingAdvice::Columns()
{
    // Built on the first call and kept, so the returned reference stays valid afterwards.
    static const QStringList columns{QStringLiteral("El7"),   QStringLiteral("El8"),
                                     QStringLiteral("El69"),  QStringLiteral("El4"),
                                     QStringLiteral("El138"), QStringLiteral("El23")};
    return columns;
}

double SprayingAdvice::SpreadFloat(double r, double s, int weightR)
{
    if (ForecastValues::IsMissing(r) || ForecastValues::IsMissing(s))
        return kMissing;
    // The weights are thirds: from 12 to 15, weight 2 gives 13 and weight 1 gives 14.
    return (weightR * r + (3 - weightR) * s) / 3;
}

int SprayingAdvice::SpreadInt(double r, double s, int weightR)
{
    const int wr = wholeOf(r);
    const int ws = wholeOf(s);
    // A missing end would otherwise spread to a value that looks real.
    if (wr >= kMissing || ws >= kMissing)
        return kMissing;
    // The 1.5 is half the divisor and rounds to the nearest whole for values from 0 up: between 40
    // and 50, weight 2 gives 43 and weight 1 gives 47. The sums are done in double so that large
    // stored values cannot overflow an int.
    return wholeOf((weightR * double(wr) + (3 - weightR) * double(ws) + 1.5) / 3);
}

SprayingAdvice::Result SprayingAdvice::Spread(const std::vector<Row> &rows)
{
    Result result;
    for (auto &hour : result.classes)
        hour.fill(kMissing);
    for (auto &hour : result.reasons)
        hour.fill(kMissing);
    result.dayMaxima.fill(kNoMaximum);

    // A first pass over the rows, because the verdict for a day's first hour already needs the
    // maximum of the whole day. A new day begins where the label changes, so the rows must come in
    // time order.
    int days = 0;
    QString previous;
    for (const Row &row : rows) {
        const QString label = dayLabel(row.dtg);
        if (days == 0 || label != previous)
            ++days;
        previous = label;
        const int t = ForecastValues::Tenths(row.temperature);
        if (days <= kDays && t < kMissing && t > result.dayMaxima[std::size_t(days - 1)])
            result.dayMaxima[std::size_t(days - 1)] = t;
    }
    result.gridRows = std::min(days + 1, kDays);

    // The day is checked again here, since hours carried past midnight may land one day beyond the
    // one being read.
    const auto store = [&result](int hour, int day, int dayMaximum, const Hour &values) {
        if (day > kDays)
            return;
        if (const auto verdict = ClassifyHour(dayMaximum, values)) {
            result.classes[std::size_t(hour)][std::size_t(day - 1)] = verdict->adviceClass;
            result.reasons[std::size_t(hour)][std::size_t(day - 1)] = verdict->reason;
        }
    };

    // The second pass counts the days afresh by the same rule, so that its day numbers match the
    // maxima found above.
    int day = 0;
    previous.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        const QString label = dayLabel(r.dtg);
        if (day == 0 || label != previous) {
            ++day;
            if (day <= kShownDays)
                result.dayLabels << label;
        }
        previous = label;
        if (day > kDays)
            continue;
        const int dayMaximum = result.dayMaxima[std::size_t(day - 1)];

        const int h = hourOf(r.dtg);
        // The last row is paired with itself; its hour then equals its own, no step of three hours
        // is found, and it is stored for its own hour only.
        const Row &s = i + 1 < rows.size() ? rows[i + 1] : r;
        const int h2 = hourOf(s.dtg);
        const Hour own{r.temperature,    r.dewPoint, wholeOf(r.wind),
                       wholeOf(r.cloud), r.amount,   wholeOf(r.probability)};
        // The second test is the same step over midnight: 21 is followed by 0, which is 21 - 21.
        if (h2 == h + 3 || h2 == h - 21) {
            for (int k = 0; k < 3; ++k) {
                const int weightR = 3 - k;
                // The row's own hour is taken as it stands. Spreading it with weight 3 would lose
                // it whenever the next row lacks a value.
                const Hour values = k == 0
                                        ? own
                                        : Hour{SpreadFloat(r.temperature, s.temperature, weightR),
                                               SpreadFloat(r.dewPoint, s.dewPoint, weightR),
                                               SpreadInt(r.wind, s.wind, weightR),
                                               SpreadInt(r.cloud, s.cloud, weightR),
                                               SpreadFloat(r.amount, s.amount, weightR),
                                               SpreadInt(r.probability, s.probability, weightR)};
                int hour = h + k;
                int hourDay = day;
                // With rows at 23 and 2, the spread hours 24 and 25 become 0 and 1 of the next
                // day. They are still judged by the maximum of the day they started from.
                if (hour > 23) {
                    hour -= 24;
                    ++hourDay;
                }
                store(hour, hourDay, dayMaximum, values);
            }
        } else {
            store(h, day, dayMaximum, own);
        }
    }
    return result;
}

db::Result SprayingAdvice::ReadNightFrost(db::Query &query, int station,
                                          std::vector<FrostRow> *rows)
{
    rows->clear();
    // All runs of the station are read, oldest first. NightFrostColumn depends on that order to
    // let a later run replace an earlier one.
    query.setSql(
        QStringLiteral("Select * from FcstLng where Station = :Station order by FileTime asc;"));
    if (db::Result result = query.prepare(); !result.ok())
        return result;
    query.setParam(QStringLiteral("Station"), station);
    if (db::Result result = query.open(); !result.ok())
        return result;
    const int dtg = query.fieldIndex(QStringLiteral("Dtg"));
    const int frost = query.fieldIndex(QStringLiteral("El128"));
    for (query.first(); !query.eof(); query.next())
        rows->push_back(
            {query.value(dtg).toDouble(), ForecastValues::FromField(query.value(frost))});
    query.close();
    return {};
}

QStringList SprayingAdvice::NightFrostColumn(const std::vector<FrostRow> &rows,
                                             const QStringList &dayLabels)
{
    QStringList column;
    // One empty text per label, so that the column has the same length as the labels and can be
    // indexed by day.
    for (qsizetype i = 0; i < dayLabels.size(); ++i)
        column << QString();
    for (const FrostRow &row : rows) {
        // Rows for days that are not among the labels, such as those of old runs, are left out.
        const qsizetype day = dayLabels.indexOf(dayLabel(row.dtg));
        if (day < 0)
            continue;
        const int value = wholeOf(row.probability);
        // The last row for a day decides: 30 followed by 45 shows 45, and a missing value that
        // comes last blanks the day again.
        column[day] = value >= kMissing ? QString() : QString::number(value);
    }
    return column;
}

SprayingAdvice::Cell SprayingAdvice::CellOf(int adviceClass, int reason,
                                            const std::array<std::uint32_t, 6> &legend)
{
    Cell cell;
    // The legend runs the other way from the classes: class 4 takes entry 1 and class 0 takes
    // entry 5. Entry 0 is for cells without advice, kMissing among them.
    cell.background = adviceClass >= VeryPoor && adviceClass <= VeryGood
                          ? legend[std::size_t(5 - adviceClass)]
                          : legend[0];
    cell.letters = LettersOf(reason);
    // The text colour is set to white only where there are letters to draw.
    if (!cell.letters.isEmpty())
        cell.text = 0xFFFFFF;
    return cell;
}

std::array<std::uint32_t, 6> SprayingAdvice::DefaultColours(const TSysInfo *sysInfo)
{
    static constexpr int kRgb[5][3] = {
        {255, 255, 0}, {238, 188, 17}, {232, 117, 23}, {226, 53, 29}, {169, 40, 22}};
    // Entry 0 is white, the background without advice; the loop fills entries 1 to 5 in the order
    // CellOf expects, best class first.
    std::array<std::uint32_t, 6> colours{0xFFFFFF};
    for (std::size_t i = 0; i < 5; ++i) {
        const auto &[red, green, blue] = kRgb[i];
        // Without a TSysInfo the colours are used exactly as listed; with one, its NearestColor
        // has the last word.
        colours[i + 1] =
            sysInfo ? sysInfo->NearestColor(red, green, blue) : colorref::make(red, green, blue);
    }
    return colours;
}
