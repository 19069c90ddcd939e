#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class DataSet;
class GraphSeriesLayout;
class ProgramSettings;
class TElementsInfo;
class TNimbarDbModule;
struct ElementInfo;

namespace db {
class Query;
}

// What a graph shows of one station page: the time range and its labels, the value range of
// the left axis and the series with their points in the user's display units.
struct GraphSeriesPlan
{
    struct Point
    {
        double t = 0;
        double value = 0;
    };
    struct Series
    {
        QString name; // "frmGraphSeries_p0_El7"
        int element = 0;
        int kind = 0;       // 0 line, 3 bar
        bool texts = false; // a text row along the top axis, out of the legend
        std::uint32_t colour = 0;
        QString title;
        bool shown = true;
        QList<Point> points;
        QList<std::pair<double, QString>> labels;
    };

    bool hasData = false;
    bool timeFound = false;
    double t0 = 0;
    double t1 = 0;
    double step = 1.0 / 24; // days
    double margin = 0;      // the time axis reaches this far past t0 and t1
    QString pattern;
    QString timeTitle;
    double lowest = 0;
    double highest = 0;
    double increment = 0; // 0 when no element set one
    std::vector<Series> series;
};

// The page a graph is filled for.
struct GraphFillRequest
{
    int presentationType = 5;
    int station = 0;
    double fileTime = 0;
    double minDtg = 0; // observations
    double maxDtg = 0;
    int hoursStep = 1;
    int pageIndex = 0;
};

// The work behind a graph window's chart: the data query with its fields and calculated
// fields, the rows and range of a station page, and the series and axes made of them.
class GraphSeriesBuilder
{
public:
    GraphSeriesBuilder(TNimbarDbModule &module, const TElementsInfo &catalogue,
                       const ProgramSettings &units);
    ~GraphSeriesBuilder();

    // The statement of the rows of a page.
    static QStringList DataSql(int presentationType, int hoursStep);
    // Days per time step of HoursStep.
    static double StepOf(int hoursStep);

    // A new data query for the layout, with its fields.
    void RecreateDataQuery(const GraphSeriesLayout &layout);
    DataSet *Data() const { return m_dataSet.get(); }
    void CreateQueryFields(DataSet &dataSet, const GraphSeriesLayout &layout) const;
    void QueryCalcFields(DataSet &dataSet, const GraphSeriesLayout &layout) const;
    // The legend text of an element: short name and unit in the display units.
    QString SeriesTitle(int element) const;

    GraphSeriesPlan Fill(const GraphSeriesLayout &layout, const GraphFillRequest &request);

private:
    bool known(int element, ElementInfo &info) const;
    // Both values of a range into display units, as the series show them.
    void convertRange(int element, float &smallest, float &greatest) const;

    TNimbarDbModule &m_module;
    const TElementsInfo &m_catalogue;
    const ProgramSettings &m_units;
    std::unique_ptr<db::Query> m_query;
    std::unique_ptr<DataSet> m_dataSet;
};
