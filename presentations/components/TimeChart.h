#pragma once

#include <QChartView>
#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <map>
#include <set>
#include <utility>
#include <vector>

class QAbstractBarSeries;
class QAreaSeries;
class QCheckBox;
class QAbstractSeries;
class QBarSeries;
class QBarSet;
class QCategoryAxis;
class QGraphicsItem;
class QGraphicsPathItem;
class QPainter;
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
    struct BandPoint
    {
        double t = 0;
        double low = 0;
        double high = 0;
    };
    // Marker shapes by the numbers the chart settings store them under.
    enum class Marker {
        Rectangle = 0,
        Circle = 1,
        Triangle = 2,
        DownTriangle = 3,
        Cross = 4,
        DiagonalCross = 5,
        Star = 6,
        Diamond = 7,
        SmallDot = 8,
        None = 9,
        LeftTriangle = 10,
        RightTriangle = 11,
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
    // The value scale; an increment of 0 or less leaves the ticks to the chart. A labelled tick
    // every increment, or where the labels would not fit the plot's height every few: the
    // smallest multiple of the increment that fits and is a round number (1, 2 or 5 times a
    // power of ten) or 2, 5, 10 ... increments. The ticks count from the minimum, or with
    // wholeSteps from zero, so that they stand on the whole multiples of their step.
    void SetValueAxis(double minimum, double maximum, double increment, bool wholeSteps = false);
    // The number pattern of the value scale's labels ("#####0.#"); empty for the printf format
    // set on the axis (QValueAxis::setLabelFormat), or without one the shortest exact text in
    // the locale's number format, as the tables write numbers.
    void SetValueAxisPattern(const QString &pattern);
    // The step between the value scale's ticks as drawn; 0 while the chart chooses them.
    double ValueLabelStep() const;
    // The value scale's labels from bottom to top.
    QStringList ValueAxisLabels() const;
    // Bars in a 3D view: every bar gets a top and a side in depth, and the plot a left wall and
    // a floor, depthPercent of the plot deep; 0 draws them flat.
    void SetDepth(int depthPercent);
    int Depth() const { return m_depthPercent; }
    // Off: the grid and the axes are drawn over the series, so that opaque series keep them.
    void SetAxisBehind(bool behind);
    bool AxisBehind() const { return m_axisBehind; }

    // Series are known by their name; title is the legend's text.
    QLineSeries *AddLine(const QString &name, const QString &title, const QColor &colour,
                         const QList<Point> &points);
    // Bars at the time steps (values off the steps go to the nearest one), side by side with
    // the other plain bars, or stacked on the other stacked ones.
    QBarSet *AddBars(const QString &name, const QString &title, const QColor &colour,
                     const QList<Point> &points, bool stacked = false);
    // A shaded band from low to high with hidden edges; transparency in percent.
    QAreaSeries *AddBand(const QString &name, const QString &title, const QColor &colour,
                         const QList<BandPoint> &points, int transparency);
    // The shape drawn at every point of a line, size pixels across; None for none.
    void SetLineMarker(const QString &name, Marker marker, int size);
    static QImage MarkerImage(Marker marker, const QColor &colour, int size);
    // Texts at given times along the top edge, inside the plot's width; no legend entry. A row
    // of texts at the time steps (a value of every step) is thinned as the time labels are,
    // one text where a label stands, so that they keep apart.
    void AddTexts(const QString &name, const QList<std::pair<double, QString>> &texts,
                  bool stepRow = false);

    // The line and bar series in the order they were added.
    QStringList SeriesNames() const;
    QString SeriesTitle(const QString &name) const;
    void SetSeriesActive(const QString &name, bool active);
    bool SeriesActive(const QString &name) const;
    void ToggleValueLabels(const QString &name);
    // A line's value labels in a number pattern ("#####0.0") of the locale, in place of the
    // chart's own texts.
    void SetValueLabelPattern(const QString &name, const QString &pattern);
    // The value labels of a line as shown, in the order of its points.
    QStringList ValueLabelTexts(const QString &name) const;
    // Off: a click on a series only reports it (SeriesClicked) and the owner decides.
    void SetClickTogglesLabels(bool on) { m_clickToggles = on; }
    void SetInLegend(const QString &name, bool shown);
    bool InLegend(const QString &name) const;
    bool IsBand(const QString &name) const;
    // A line's colour, or a band's fill colour without its transparency.
    void SetSeriesColour(const QString &name, const QColor &colour);
    QColor SeriesColour(const QString &name) const;
    // The colour of a band's (hidden) edges, which keeps the band's own colour.
    QColor BandLineColour(const QString &name) const;
    void SetBandTransparency(const QString &name, int percent);
    int BandTransparency(const QString &name) const;
    void SetChartColour(const QColor &colour);
    // The time axis along the top edge, shown by default.
    void SetTopAxisVisible(bool visible);
    QColor ChartColour() const;
    // A legend of check boxes above the plot in place of the chart's own; a box switches its
    // series and reports it (LegendClicked).
    void SetCheckLegend(bool on);
    QWidget *CheckLegend() const { return m_checkLegend; }
    QList<QCheckBox *> LegendBoxes() const;
    bool ValueLabelsVisible(const QString &name) const;
    // Where a point of a series is drawn, in the view's coordinates.
    QPoint PositionOf(const QString &name, int index) const;

    QList<Label> TimeLabels() const;
    QList<Label> TopTexts() const;
    double AxisMinimum() const;
    double AxisMaximum() const;
    // The value axis's increment as set, of which the drawn step is a multiple; 0 while the
    // chart chooses the ticks.
    double AxisIncrement() const;
    double TimeAxisFirst() const { return m_first - m_margin; }
    double TimeAxisLast() const { return m_last + m_margin; }

    // One page of the chart through the print preview.
    void Print(const QString &title);

signals:
    void SeriesClicked(const QString &name);
    void LegendClicked(const QString &name);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Entry
    {
        QString name;
        QLineSeries *line = nullptr;
        QBarSet *bars = nullptr;
        QAreaSeries *area = nullptr;
        QCheckBox *box = nullptr;
        QColor colour;
        Marker marker = Marker::None;
        int transparency = 0;
        bool inLegend = true;
        bool stacked = false;
        bool active = true;
        bool labels = false;
        QString labelPattern;
        std::vector<QGraphicsSimpleTextItem *> labelItems;
    };

    double positionOf(double t) const;
    void layoutLabels();
    void placeTexts();
    void placeValueLabels();
    void buildValueCategories();
    void attach(QAbstractSeries *series);
    void clicked(const QString &name);
    void addLegendBox(Entry &entry);
    void refreshLegendBox(const Entry &entry);
    void layoutLegend();
    void scheduleLegendLayout();
    QAbstractSeries *seriesOf(const Entry &entry) const;
    QAbstractBarSeries *barSeries(bool stacked);
    void rebuildBars(bool stacked);
    const Entry *find(const QString &name) const;
    Entry *find(const QString &name);

    // Its categories are the ticks, so that their labels follow a number pattern.
    QCategoryAxis *m_valueAxis;
    QCategoryAxis *m_bottom;
    QCategoryAxis *m_top;
    QAbstractBarSeries *m_plainBars = nullptr;
    QAbstractBarSeries *m_stackedBars = nullptr;
    std::vector<Entry> m_entries;
    std::map<QString, std::vector<std::pair<double, QGraphicsSimpleTextItem *>>> m_texts;
    std::set<QString> m_stepRows;
    double m_first = 0;
    double m_last = 0;
    double m_step = 1;
    double m_margin = 0;
    QString m_pattern;
    int m_labelEvery = 0;
    bool m_layingOut = false;
    bool m_clickToggles = true;
    QWidget *m_checkLegend = nullptr;
    bool m_legendLayoutDue = false;
    QString m_valuePattern;
    // The value labels' step when they were last built.
    double m_labelStep = 0;
    bool m_wholeSteps = false;
    bool m_axisBehind = true;
    QGraphicsPathItem *m_frontGrid = nullptr;
    QGraphicsPathItem *m_frontAxes = nullptr;
    void placeFrontGrid();
    void refreshMargins();
    void refreshDepth();
    void paintWalls(QPainter &painter) const;
    void paintBarDepth(QPainter &painter) const;
    double depthPixels() const;
    int m_depthPercent = 0;
    // The check legend's height above the plot; the room right of it for the last time label.
    int m_legendHeight = 0;
    int m_timeLabelRoom = 0;
    // Pixels between the plot and the labels along the top, where the depth rises.
    int m_topLabelGap = 0;
    QGraphicsItem *m_walls = nullptr;
    QGraphicsItem *m_barDepth = nullptr;
};
