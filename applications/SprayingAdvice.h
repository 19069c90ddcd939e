#pragma once

#include "platform/db/Result.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class TSysInfo;

namespace db {
class Query;
}

// Hour by hour for up to seven days, how suitable the weather is for spraying crops: the class
// of each hour from wind, rain, dew and the day's maximum temperature, the spreading of
// three-hourly forecast rows to hours, and the night-frost probability per day.
class SprayingAdvice
{
public:
    static constexpr int kHours = 24;
    static constexpr int kDays = 8;
    static constexpr int kShownDays = 7;
    // The day maximum before any temperature of the day was seen, in tenths.
    static constexpr int kNoMaximum = -99;

    enum Class : int {
        VeryPoor = 0,
        Poor = 1,
        Moderate = 2,
        Good = 3,
        VeryGood = 4,
    };

    enum Reason : int {
        NoReason = 0,
        Wind = 1,            // W
        Rain = 2,            // R
        WindRain = 3,        // WR
        LowTemperature = 4,  // LT
        HighTemperature = 5, // HT
        Dew = 6,             // D
    };

    // [hour][day], day 0 the first day of the run.
    using Table = std::array<std::array<int, kDays>, kHours>;

    // One hour's weather; a missing value holds 32766 or more.
    struct Hour
    {
        double temperature = 0.0; // degrees Celsius
        double dewPoint = 0.0;    // degrees Celsius
        int wind = 0;             // tenths of m/s
        int cloud = 0;            // octas
        double amount = 0.0;      // mm in three hours
        int probability = 0;      // %
    };

    struct Verdict
    {
        int adviceClass = VeryPoor;
        int reason = NoReason;
    };

    // dayMaximum in tenths of a degree. Nothing when a value is missing.
    static std::optional<Verdict> ClassifyHour(int dayMaximum, const Hour &hour);
    // "W", "R", "WR", "LT", "HT", "D", or empty.
    static QString LettersOf(int reason);

    // One FcstMid row: the columns El7, El8, El69, El4, El138, El23, missing as 32766.
    struct Row
    {
        double dtg = 0.0;
        double temperature = 0.0;
        double dewPoint = 0.0;
        double wind = 0.0;
        double cloud = 0.0;
        double amount = 0.0;
        double probability = 0.0;
    };
    static const QStringList &Columns();

    struct Result
    {
        Table classes{};
        Table reasons{};
        // Tenths of a degree, days 1 to 8 of the run at [0] to [7].
        std::array<int, kDays> dayMaxima{};
        // The "d mmm" label of each day reached, at most seven.
        QStringList dayLabels;
        // Header row plus one per day of the rows, at most 8.
        int gridRows = 1;
    };

    // Rows in time order. Hours that no row reaches stay 32766 in both tables.
    static Result Spread(const std::vector<Row> &rows);
    // Two three-hourly values a third and two thirds of the way from r to s.
    static double SpreadFloat(double r, double s, int weightR);
    static int SpreadInt(double r, double s, int weightR);

    // One FcstLng row: its date and El128, missing as 32766.
    struct FrostRow
    {
        double dtg = 0.0;
        double probability = 0.0;
    };
    // Every run of the station, oldest first.
    static db::Result ReadNightFrost(db::Query &query, int station, std::vector<FrostRow> *rows);
    // The text of the night-frost column for each day label: the last row of that date wins,
    // a missing value leaves the cell empty, a date without a row too.
    static QStringList NightFrostColumn(const std::vector<FrostRow> &rows,
                                        const QStringList &dayLabels);

    // What a grid cell shows, with the six legend colours (no data, very good, good, moderate,
    // poor, very poor) as stored colour values.
    struct Cell
    {
        std::uint32_t background = 0xFFFFFF;
        std::uint32_t text = 0;
        QString letters;
    };
    static Cell CellOf(int adviceClass, int reason, const std::array<std::uint32_t, 6> &legend);

    // The "Standaard" colours: white and the screen's nearest colours of the five classes; the
    // exact colours without the machine's information.
    static std::array<std::uint32_t, 6> DefaultColours(const TSysInfo *sysInfo);
};
