#pragma once

#include <QChartView>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <map>
#include <utility>
#include <vector>

class QAbstractBarSeries;
class QAbstractSeries;
class QBarSeries;
class QBarSet;
class QCategoryAxis;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QValueAxis;

// A chart of values over time with the look the presentations share: silver, no zoom or pan,
// the legend on top, blue titles. Times are days since 1899-12-30; inside the chart they are
// counted in steps from the first time, so that bars stand at whole positions and lines over
// them. The time labels follow FormatDateTime patterns ("\r" breaks a label over two lines) and
// are thinned so that they never overlap. A click on a series shows or hides its value labels.
class TimeChart : public QChartView
{
    Q_OBJECT

public:
    struct Point
    {
        double t = 0;
        double value = 0;
    };
    // A laid-out label in the view's coordinates.
    struct Label
    {
        QRectF rect;
        QString text;
    };

    explicit TimeChart(QWidget *parent = nullptr);
    ~TimeChart() override;

    // Removes every series and text row.
    void Clear();

    // The time scale for data from first to last at step days, widened by margin on both sides;
    // a label every step where the labels fit, on the bottom and, unless texts stand there, on
    // the top.
    void SetTimeAxis(double first, double last, double step, double margin, const QString &pattern,
                     const QString &title);
    // The value scale; an increment of 0 or less leaves the ticks to the chart.
    void SetValueAxis(double minimum, double maximum, double increment);

    // Series are known by their name; title is the legend's text.
    QLineSeries *AddLine(const QString &name, const QString &title, const QColor &colour,
                         const QList<Point> &points);
    // Bars at the time steps (values off the steps go to the nearest one), side by side with
    // the other plain bars, or stacked on the other stacked ones.
    QBarSet *AddBars(const QString &name, const QString &title, const QColor &colour,
                     const QList<Point> &points, bool stacked = false);
    // Texts at given times along the top edge; no legend entry.
    void AddTexts(const QString &name, const QList<std::pair<double, QString>> &texts);

    // The line and bar series in the order they were added.
    QStringList SeriesNames() const;
    QString SeriesTitle(const QString &name) const;
    void SetSeriesActive(const QString &name, bool active);
    bool SeriesActive(const QString &name) const;
    void ToggleValueLabels(const QString &name);
    bool ValueLabelsVisible(const QString &name) const;
    // Where a point of a series is drawn, in the view's coordinates.
    QPoint PositionOf(const QString &name, int index) const;

    QList<Label> TimeLabels() const;
    QList<Label> TopTexts() const;
    double AxisMinimum() const;
    double AxisMaximum() const;
    double TimeAxisFirst() const { return m_first - m_margin; }
    double TimeAxisLast() const { return m_last + m_margin; }

    // One page of the chart through the print preview.
    void Print(const QString &title);

private:
    struct Entry
    {
        QString name;
        QLineSeries *line = nullptr;
        QBarSet *bars = nullptr;
        bool stacked = false;
        bool active = true;
        bool labels = false;
    };

    double positionOf(double t) const;
    void layoutLabels();
    void placeTexts();
    void attach(QAbstractSeries *series);
    QAbstractBarSeries *barSeries(bool stacked);
    void rebuildBars(bool stacked);
    const Entry *find(const QString &name) const;
    Entry *find(const QString &name);

    QValueAxis *m_valueAxis;
    QCategoryAxis *m_bottom;
    QCategoryAxis *m_top;
    QAbstractBarSeries *m_plainBars = nullptr;
    QAbstractBarSeries *m_stackedBars = nullptr;
    std::vector<Entry> m_entries;
    std::map<QString, std::vector<std::pair<double, QGraphicsSimpleTextItem *>>> m_texts;
    double m_first = 0;
    double m_last = 0;
    double m_step = 1;
    double m_margin = 0;
    QString m_pattern;
    int m_labelEvery = 0;
    bool m_layingOut = false;
};
