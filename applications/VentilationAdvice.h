#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

// Hour by hour for up to seven days, whether a stored product may be ventilated with outside
// air: the class of each hour from product, desired and outside temperature and dew point, and
// the spreading of three-hourly forecast rows to hours.
class VentilationAdvice
{
public:
    static constexpr int kHours = 24;
    static constexpr int kDays = 8;
    static constexpr int kShownDays = 7;

    enum Class : int {
        NoData = 0,
        Ventilate = 1,
        TooCold = 2,  // K
        DewPoint = 3, // D
        TooHumid = 4, // V
        TooWarm = 5,  // W
    };

    // [hour][day], day 0 the first day of the run.
    using ClassTable = std::array<std::array<int, kDays>, kHours>;

    // One forecast row; a missing value holds 32766.
    struct Row
    {
        double dtg = 0.0;
        double temperature = 0.0;
        double dewPoint = 0.0;
    };

    struct Result
    {
        ClassTable classes{};
        // The "d mmm" label of each day reached, at most seven.
        QStringList dayLabels;
        // Header row plus one per day of the rows, at most 8.
        int gridRows = 1;
    };

    // 0-5, all in degrees Celsius.
    static int ClassifyHour(double product, double desired, double outside, double dewPoint);
    // "K", "D", "V", "W", or empty.
    static QString LetterOf(int adviceClass);

    // Rows in time order. Hours that no row reaches stay 32766.
    static Result Spread(const std::vector<Row> &rows, double product, double desired);

    // What a grid cell shows for a class, with the legend colours (no data, ventilate, do not
    // ventilate) as stored colour values.
    struct Cell
    {
        std::uint32_t background = 0xFFFFFF;
        std::uint32_t text = 0;
        QString letter;
    };
    static Cell CellOf(int adviceClass, const std::array<std::uint32_t, 3> &legend);
};
