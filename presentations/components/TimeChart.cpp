/*
 * Shows lines, bars, bands and texts over time in a Qt chart. Times become step numbers through
 * positionOf when a series is added, so SetTimeAxis has to come before the series. An entry per
 * series, found by name, ties together its Qt object, colour, labels and legend box, and the
 * public methods work through it. Labels, front grid and depth are placed by this code itself and
 * follow the plot area through the chart's signals. Legend height and label room feed back into
 * the chart's margins, so they are changed with care against endless relayout.
 */
#include "presentations/components/TimeChart.h"

#include "core/FormatDateTime.h"
#include "platform/colour/ColorRef.h"
#include "platform/report/PrintJob.h"
#include "platform/report/PrintPreview.h"
#include "platform/report/PrintTarget.h"
#include "presentations/components/NumberPattern.h"

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsPathItem>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0);
constexpr int kLabelGap = 6;
// Pixels between two value labels beyond their text's height.
constexpr int kValueLabelGap = 4;
// Above the series and their marks, below the legend.
constexpr qreal kFrontZ = 7;
// The walls lie on the plot's background under the grid; the bars' depth just over the bars.
constexpr qreal kWallZ = 0.5;
constexpr qreal kBarDepthZ = 4.5;

// An item of the chart that paints what its owner draws, over the whole chart.
class PaintedItem : public QGraphicsItem
{
public:
    // The callback does the drawing. Until SetBounds is called the rectangle is empty, so the
    // scene has no area to paint the item in.
    PaintedItem(QGraphicsItem *parent, std::function<void(QPainter &)> paint)
        : QGraphicsItem(parent), m_paint(std::move(paint))
    {
    }
    void SetBounds(const QRectF &bounds)
    {
        if (bounds == m_bounds)
            return;
        // The scene must be told before the rectangle changes, or it would keep the item indexed
        // under its old area and leave remains there.
        prepareGeometryChange();
        m_bounds = bounds;
    }
    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        m_paint(*painter);
    }

private:
    std::function<void(QPainter &)> m_paint;
    QRectF m_bounds;
};

// The label as the axis draws it (rich text) and its lines.
QString axisText(const QString &label)
{
    return QString(label).replace(QLatin1Char('\r'), QStringLiteral("<br>"));
}

// A carriage return separates the lines of a label: "12:00\rMon" is as wide as the wider of the
// two parts and two line heights tall.
QSizeF labelSize(const QFont &font, const QString &label)
{
    const QFontMetricsF metrics(font);
    qreal width = 0;
    const QStringList lines = label.split(QLatin1Char('\r'));
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return {width, metrics.height() * lines.size()};
}

// A value in a window's printf label format ("%.1f", "%02.0f:00"), the way a value axis reads
// it: the conversion decides whether the value goes in whole or as a double.
QString printfLabel(const QString &format, double value)
{
    // The capture is the conversion letter. Length modifiers such as in "%ld" do not match, so
    // such a format falls back to the default number text.
    static const QRegularExpression conversion(
        QStringLiteral("%[-+ #0]*\\d*(?:\\.\\d+)?([diouxXcfFeEgGaA])"));
    const QByteArray pattern = format.toLatin1();
    const QRegularExpressionMatch match = conversion.match(format);
    // One value goes in: a format that asks for another, or none, is not used.
    if (!match.hasMatch() || format.count(QLatin1Char('%')) != 1)
        return FormatNumberPattern(value, QString());
    // The argument's type must match the conversion, since a printf call reads whatever type its
    // format names. With "%02.0f:00" the value 6 goes in as a double and gives "06:00".
    const QChar kind = match.captured(1).front();
    if (QStringLiteral("dic").contains(kind))
        return QString::asprintf(pattern.constData(), int(std::lround(value)));
    // Negative values become 0 here, because the unsigned conversions cannot show them.
    if (QStringLiteral("ouxX").contains(kind))
        return QString::asprintf(pattern.constData(), unsigned(std::lround(std::max(0.0, value))));
    return QString::asprintf(pattern.constData(), value);
}

// The decimals a step is written with: its shortest decimal text, the noise of a single float
// (0.1f reads 0.100000001490116) left off.
int decimalsOf(double step)
{
    // Tries 0, 1, 2 and more decimals until the scaled step is whole within a small tolerance. For
    // 0.25 the scaled values are 0.25, 2.5 and 25, so the answer is 2. The tolerance grows with
    // the scaled value, which lets 0.100000001490116 pass as one decimal.
    for (int decimals = 0; decimals < 9; ++decimals) {
        const double scaled = std::abs(step) * std::pow(10.0, decimals);
        if (std::abs(scaled - std::round(scaled)) <= 1e-6 * std::max(1.0, scaled))
            return decimals;
    }
    return 9;
}

double roundedTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

void clearCategories(QCategoryAxis *axis)
{
    // The labels come as a separate list, so removing categories does not disturb the loop over
    // it.
    for (const QString &label : axis->categoriesLabels())
        axis->remove(label);
}

} // namespace

// Builds the chart with its three axes and connects the signals that keep the self-drawn parts in
// place. The axes are handed over to the chart by addAxis. The value axis is a category axis too:
// its tick settings hold the increment, while its categories are the labels written by
// buildValueCategories.
TimeChart::TimeChart(QWidget *parent)
    : QChartView(parent), m_valueAxis(new QCategoryAxis), m_bottom(new QCategoryAxis),
      m_top(new QCategoryAxis)
{
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::NoRubberBand);
    setFrameShape(QFrame::NoFrame);
    setDragMode(QGraphicsView::NoDrag);
    QChart *c = chart();
    c->setBackgroundBrush(kSilver);
    c->setBackgroundRoundness(0);
    c->setDropShadowEnabled(false);
    c->setAnimationOptions(QChart::NoAnimation);
    c->setTitleBrush(Qt::blue);
    c->setTitle(QString());
    c->legend()->setVisible(true);
    c->legend()->setAlignment(Qt::AlignTop);
    c->layout()->setContentsMargins(0, 0, 0, 0);
    refreshMargins();

    for (QCategoryAxis *axis : {m_bottom, m_top}) {
        // A category normally has its label in the middle of its range. On the value, the end of
        // each category acts as a tick with the label beside it.
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        axis->setGridLinePen(QPen(Qt::gray, 1, Qt::SolidLine));
    }
    m_bottom->setTitleBrush(Qt::blue);
    // The top axis has the same range and the same label positions as the bottom one, so its grid
    // would only repeat those lines.
    m_top->setGridLineVisible(false);
    m_valueAxis->setGridLinePen(QPen(Qt::gray, 1, Qt::SolidLine));
    m_valueAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The time labels are thinned to fit; the axis must not cut them short as well.
    for (QAbstractAxis *axis :
         {static_cast<QAbstractAxis *>(m_bottom), static_cast<QAbstractAxis *>(m_top),
          static_cast<QAbstractAxis *>(m_valueAxis)})
        axis->setTruncateLabels(false);
    c->addAxis(m_bottom, Qt::AlignBottom);
    c->addAxis(m_top, Qt::AlignTop);
    c->addAxis(m_valueAxis, Qt::AlignLeft);

    // The value labels are rebuilt only when their step changes, because rebuilding can itself
    // alter the plot area and bring this handler in again. The time labels come before the texts,
    // which depend on how far the labels were thinned.
    connect(c, &QChart::plotAreaChanged, this, [this] {
        // A taller or lower plot may fit the value labels at another step.
        if (ValueLabelStep() != m_labelStep)
            buildValueCategories();
        layoutLabels();
        placeTexts();
        placeValueLabels();
        placeFrontGrid();
        refreshDepth();
    });
    // A window's own label format reaches the labels, which the chart writes itself.
    connect(m_valueAxis, &QValueAxis::labelFormatChanged, this, [this] { buildValueCategories(); });
    // A range change only moves the drawn parts. The labels are not rebuilt here, as
    // buildValueCategories sets the range itself and would call itself through this signal.
    for (QCategoryAxis *axis : {m_valueAxis, m_bottom}) {
        connect(axis, &QValueAxis::rangeChanged, this, [this] {
            placeValueLabels();
            placeFrontGrid();
            refreshDepth();
        });
    }
    // Gives the value axis a range and labels before there is data. An increment of 0 selects
    // evenly spread ticks.
    SetValueAxis(0, 1, 0);
}

TimeChart::~TimeChart()
{
    // Bar sets taken out of their series are ours.
    for (Entry &entry : m_entries) {
        if (entry.bars && !entry.active)
            delete entry.bars;
    }
}

void TimeChart::Clear()
{
    // The entries go before the series are removed: removal can change the plot area, and the
    // handlers for that walk the entries and use their series pointers. Bar sets of inactive
    // entries belong to no series, so removeAllSeries would not delete them.
    for (Entry &entry : m_entries) {
        if (entry.bars && !entry.active)
            delete entry.bars;
        delete entry.box;
        qDeleteAll(entry.labelItems);
    }
    m_entries.clear();
    layoutLegend();
    chart()->removeAllSeries();
    // The chart has deleted both bar series, and barSeries creates a new one only where the
    // pointer is null.
    m_plainBars = nullptr;
    m_stackedBars = nullptr;
    for (auto &[name, items] : m_texts) {
        for (auto &[t, item] : items)
            delete item;
    }
    m_texts.clear();
    m_stepRows.clear();
    // AddTexts hides the top axis labels to make room for its texts; with the texts gone they come
    // back.
    m_top->setLabelsVisible(true);
}

double TimeChart::positionOf(double t) const
{
    // The result counts in steps from the first time. With a step of 1/24, a time 0.25 after the
    // first stands at 6.
    return (t - m_first) / m_step;
}

// Sets the time scale and lays the labels out anew. A last time before the first is raised to it,
// a step that is not positive becomes 1/24, and a negative margin becomes 0. Series added earlier
// keep the positions computed with the old scale.
void TimeChart::SetTimeAxis(double first, double last, double step, double margin,
                            const QString &pattern, const QString &title)
{
    m_first = first;
    m_last = std::max(first, last);
    m_step = step > 0 ? step : 1.0 / 24;
    m_margin = std::max(0.0, margin);
    m_pattern = pattern;
    m_timeLabelRoom = 0;
    m_bottom->setTitleText(title);
    for (QCategoryAxis *axis : {m_bottom, m_top}) {
        axis->setStartValue(positionOf(first - m_margin));
        axis->setRange(positionOf(first - m_margin), positionOf(m_last + m_margin));
    }
    // layoutLabels never computes 0 for the label distance, so this value forces it to rebuild the
    // categories. The gap and the room start again from 0 because they only grow otherwise.
    m_labelEvery = 0;
    m_topLabelGap = 0;
    layoutLabels();
}

// Sets range and increment, then rebuilds the labels. With whole steps the ticks stand on
// multiples of the increment: a minimum of 3 and an increment of 5 give an anchor of 5. Otherwise
// they count from the minimum.
void TimeChart::SetValueAxis(double minimum, double maximum, double increment, bool wholeSteps)
{
    m_valueAxis->setRange(minimum, maximum);
    m_wholeSteps = wholeSteps;
    // Removes the noise of a single-precision increment, which would otherwise add up over many
    // steps and show in the labels.
    if (std::isfinite(increment) && increment > 0)
        increment = roundedTo(increment, decimalsOf(increment));
    // More than 200 steps, or no positive increment, switch to evenly spread ticks. A range of 100
    // with an increment of 0.1 would need 1000. applyNiceNumbers may then widen the range, so
    // buildValueCategories reads the limits back from the axis.
    if (increment > 0 && (maximum - minimum) / increment <= 200) {
        m_valueAxis->setTickType(QValueAxis::TicksDynamic);
        m_valueAxis->setTickAnchor(wholeSteps ? std::ceil(minimum / increment) * increment
                                              : minimum);
        m_valueAxis->setTickInterval(increment);
    } else {
        m_valueAxis->setTickType(QValueAxis::TicksFixed);
        m_valueAxis->applyNiceNumbers();
    }
    buildValueCategories();
}

void TimeChart::SetValueAxisPattern(const QString &pattern)
{
    m_valuePattern = pattern;
    buildValueCategories();
}

// Finds the smallest label step that keeps neighbouring labels apart, or 0 when the ticks are
// evenly spread. With an increment of 5, a range of 100, a plot 200 pixels high and 18 pixels
// needed per label, a step of 5 gives 10 pixels and is too tight, while 10 gives 20 and is taken.
double TimeChart::ValueLabelStep() const
{
    if (m_valueAxis->tickType() != QValueAxis::TicksDynamic || m_valueAxis->tickInterval() <= 0)
        return 0;
    const double increment = m_valueAxis->tickInterval();
    const double range = m_valueAxis->max() - m_valueAxis->min();
    // Before the first layout the plot may have no height; the plain increment then serves until
    // plotAreaChanged asks again.
    const double height = chart()->plotArea().height();
    if (!std::isfinite(range) || range <= 0 || !(height > 0))
        return increment;
    // The chart hides a label that comes nearer to the one below than its own height.
    const double room = QFontMetricsF(m_valueAxis->labelsFont()).height() + kValueLabelGap;
    // The multiples of the increment that are 1, 2 or 5 times a power of ten, and 1, 2 or 5
    // times a power of ten times the increment (for an increment such as 0.3), smallest first.
    std::vector<double> steps;
    // For an increment of 0.25 the power is 0.1, and the round values 0.5 and 1 qualify as whole
    // multiples, so 1 is tried before 1.25. For 0.3 no round value is a multiple, which leaves
    // 0.3, 0.6, 1.5, 3 and so on.
    const double power = std::pow(10.0, std::floor(std::log10(increment)));
    for (double decade = 1; increment * decade < range * 10; decade *= 10) {
        for (const double factor : {1.0, 2.0, 5.0}) {
            steps.push_back(increment * decade * factor);
            const double round = power * decade * factor;
            const double times = round / increment;
            if (times >= 1 && std::abs(times - std::round(times)) < 1e-9 * times)
                steps.push_back(round);
        }
    }
    std::sort(steps.begin(), steps.end());
    for (const double step : steps) {
        // A step as large as the whole range is accepted even when the room is too small, since no
        // larger one would help.
        if (step * height / range >= room || step >= range)
            return step;
    }
    return steps.empty() ? increment : steps.back();
}

// Replaces the value axis labels: it computes the tick values, formats each one and appends it as
// a category ending at that value. The step used is stored in m_labelStep, so that a later change
// of the plot area can tell whether a rebuild is needed.
void TimeChart::buildValueCategories()
{
    const double low = m_valueAxis->min();
    const double high = m_valueAxis->max();
    std::vector<double> ticks;
    m_labelStep = ValueLabelStep();
    // A label has the decimals of the step it stands on (and of the minimum it counts from),
    // no more.
    const int decimals = m_labelStep > 0
                             ? std::max(decimalsOf(m_labelStep), m_wholeSteps ? 0 : decimalsOf(low))
                             : -1;
    if (m_labelStep > 0) {
        // Every labelled tick stands on a multiple of the label step: counted from zero with
        // whole steps, else from the minimum.
        const double step = m_labelStep;
        const double anchor = m_wholeSteps ? 0.0 : low;
        // The first tick at or above the minimum, in steps from the anchor. With a minimum of 3
        // and a step of 5, whole steps give 1 and thus 5, 10, 15; counted from the minimum it is 0
        // and gives 3, 8, 13. The small allowance keeps a tick that rounding puts just beside a
        // limit.
        const double first = std::ceil((low - anchor) / step - 1e-9);
        // Each tick is computed from its number rather than by adding the step repeatedly, so
        // rounding errors do not build up.
        for (int k = 0; anchor + (first + k) * step <= high + step * 1e-9; ++k)
            ticks.push_back(m_wholeSteps ? roundedTo((first + k) * step, decimals)
                                         : anchor + (first + k) * step);
    } else {
        // At least two ticks are used, as the spacing divides by count - 1. Five ticks from 0 to
        // 10 stand at 0, 2.5, 5, 7.5 and 10.
        const int count = std::max(2, m_valueAxis->tickCount());
        for (int k = 0; k < count; ++k)
            ticks.push_back(low + (high - low) * k / (count - 1));
    }
    clearCategories(m_valueAxis);
    m_valueAxis->setStartValue(low);
    const double tiny = std::max(std::abs(high - low), 1.0) * 1e-12;
    // Two values can format alike, such as 0.2 and 0.4 without decimals. A repeated text gets
    // zero-width spaces until it is unique, so it looks the same and the axis still accepts it.
    // ValueAxisLabels removes them again.
    QStringList used;
    for (double value : ticks) {
        // A tick meant to be zero may come out as a tiny remainder, possibly negative, and would
        // then be labelled with a minus sign or stray digits.
        if (std::abs(value) < tiny)
            value = 0;
        QString text;
        // The first source that is set wins: the chart's own number pattern, then the axis's
        // printf format, then the decimals of the step, and last the default number text. With two
        // decimals the derived pattern is "0.##".
        if (!m_valuePattern.isEmpty())
            text = FormatNumberPattern(value, m_valuePattern);
        else if (!m_valueAxis->labelFormat().isEmpty())
            text = printfLabel(m_valueAxis->labelFormat(), value);
        else if (decimals >= 0)
            text = FormatNumberPattern(value,
                                       QStringLiteral("0.") + QString(decimals, QLatin1Char('#')));
        else
            text = FormatNumberPattern(value, QString());
        // The axis knows its ticks by their labels.
        while (used.contains(text))
            text += QChar(0x200B);
        used << text;
        m_valueAxis->append(text, value);
    }
    // Sets the limits read at the start once more, so that the axis and the ticks computed from
    // those limits agree.
    m_valueAxis->setRange(low, high);
    placeValueLabels();
    placeFrontGrid();
}

QStringList TimeChart::ValueAxisLabels() const
{
    QStringList labels;
    for (const QString &label : m_valueAxis->categoriesLabels())
        labels << QString(label).remove(QChar(0x200B));
    return labels;
}

// The percentage is taken of the smaller plot side; negative values count as 0. Depth 0 deletes
// both painted items and clears their pointers, which the other methods test. The labels are laid
// out again because those along the top must clear the depth.
void TimeChart::SetDepth(int depthPercent)
{
    m_depthPercent = std::max(0, depthPercent);
    m_labelEvery = 0;
    m_topLabelGap = 0;
    layoutLabels();
    if (m_depthPercent == 0) {
        delete m_walls;
        delete m_barDepth;
        m_walls = m_barDepth = nullptr;
        return;
    }
    if (!m_walls) {
        auto *walls = new PaintedItem(chart(), [this](QPainter &p) { paintWalls(p); });
        auto *bars = new PaintedItem(chart(), [this](QPainter &p) { paintBarDepth(p); });
        walls->setZValue(kWallZ);
        bars->setZValue(kBarDepthZ);
        m_walls = walls;
        m_barDepth = bars;
    }
    refreshDepth();
}

double TimeChart::depthPixels() const
{
    const QRectF area = chart()->plotArea();
    // A plot of 800 by 400 at 5 percent has a depth of 20 pixels.
    return std::round(std::min(area.width(), area.height()) * m_depthPercent / 100.0);
}

void TimeChart::refreshDepth()
{
    for (QGraphicsItem *item : {m_walls, m_barDepth}) {
        if (!item)
            continue;
        static_cast<PaintedItem *>(item)->SetBounds(chart()->rect());
        // SetBounds does nothing when the rectangle is unchanged, yet the plot inside it or the
        // bar values may have moved, so a repaint is asked for in any case.
        item->update();
    }
}

// Both walls are parallelograms shifted by the depth to the right and upwards: one from the plot's
// left edge, one from its bottom edge.
void TimeChart::paintWalls(QPainter &painter) const
{
    const QRectF a = chart()->plotArea();
    const double d = depthPixels();
    const QColor wall = colorref::toQColor(colorref::sysColor(colorref::ScrollBar));
    painter.setPen(QPen(wall.darker(140), 1));
    painter.setBrush(wall);
    const QPointF left[] = {a.topLeft(), a.topLeft() + QPointF(d, -d),
                            a.bottomLeft() + QPointF(d, -d), a.bottomLeft()};
    const QPointF floor[] = {a.bottomLeft(), a.bottomLeft() + QPointF(d, -d),
                             a.bottomRight() + QPointF(d, -d), a.bottomRight()};
    painter.drawPolygon(left, 4);
    painter.drawPolygon(floor, 4);
}

// Repeats the bar placement of the two series to add a top and a right side face to each bar. It
// must therefore use the same bar width, set order and stacking as the chart does.
void TimeChart::paintBarDepth(QPainter &painter) const
{
    const QRectF a = chart()->plotArea();
    const double d = depthPixels();
    // Every bar stays inside the plot, its depth too: a bar up to the top loses its top face.
    painter.setClipRect(a);
    for (const bool stacked : {false, true}) {
        QAbstractBarSeries *series = stacked ? m_stackedBars : m_plainBars;
        if (!series)
            continue;
        const QList<QBarSet *> sets = series->barSets();
        const double width = series->barWidth();
        const int n = stacked ? 1 : int(sets.size());
        std::vector<double> below;
        for (int k = 0; k < int(sets.size()); ++k) {
            QBarSet *set = sets[k];
            // One running sum per step, extended with zeros when a set has more values than those
            // before it. The sums start afresh for each of the two series.
            below.resize(std::max<std::size_t>(below.size(), std::size_t(set->count())), 0.0);
            painter.setPen(QPen(set->borderColor(), 1));
            painter.setBrush(set->color());
            for (int i = 0; i < set->count(); ++i) {
                const double value = set->at(i);
                if (value == 0)
                    continue;
                // Side by side, each set takes an equal part of the width around the step. At step
                // 3 with a width of 0.8, the second of two sets runs from 3 - 0.4 + 0.4 = 3.0 to
                // 3.4. Stacked sets all use the full width.
                const double x0 = i - width / 2 + (stacked ? 0 : width * k / n);
                const double x1 = x0 + width / n;
                // Stacked values of 2 and 3 give one bar from 0 to 2 and the next from 2 to 5. The
                // sum is raised only after both corners are mapped.
                const double base = stacked ? below[std::size_t(i)] : 0.0;
                const QPointF p0 = chart()->mapToPosition(QPointF(x0, base), series);
                const QPointF p1 = chart()->mapToPosition(QPointF(x1, base + value), series);
                if (stacked)
                    below[std::size_t(i)] += value;
                // Screen y grows downwards, so the smaller y is the top, for negative values as
                // well. The clamp keeps bars that leave the value range inside the plot.
                const double top = std::clamp(std::min(p0.y(), p1.y()), a.top(), a.bottom());
                const double bottom = std::clamp(std::max(p0.y(), p1.y()), a.top(), a.bottom());
                const double left = std::min(p0.x(), p1.x());
                const double right = std::max(p0.x(), p1.x());
                const QPointF upper[] = {
                    {left, top}, {right, top}, {right + d, top - d}, {left + d, top - d}};
                const QPointF side[] = {
                    {right, top}, {right + d, top - d}, {right + d, bottom - d}, {right, bottom}};
                painter.drawPolygon(upper, 4);
                painter.drawPolygon(side, 4);
            }
        }
    }
}

// With the axes in front, grid and axis lines are drawn a second time as items above the series.
// Setting them behind removes these copies, and the null pointers make placeFrontGrid do nothing.
void TimeChart::SetAxisBehind(bool behind)
{
    m_axisBehind = behind;
    if (behind) {
        delete m_frontGrid;
        delete m_frontAxes;
        m_frontGrid = m_frontAxes = nullptr;
        return;
    }
    if (!m_frontGrid) {
        m_frontGrid = new QGraphicsPathItem(chart());
        m_frontAxes = new QGraphicsPathItem(chart());
        m_frontGrid->setZValue(kFrontZ);
        m_frontAxes->setZValue(kFrontZ);
    }
    placeFrontGrid();
}

// Rebuilds the front grid from the categories of the axes, whose end values are the tick
// positions, so both grids fall on the same lines.
void TimeChart::placeFrontGrid()
{
    if (!m_frontGrid)
        return;
    const QRectF area = chart()->plotArea();
    QPainterPath grid;
    const double low = m_valueAxis->min();
    const double high = m_valueAxis->max();
    if (high > low) {
        for (const QString &label : m_valueAxis->categoriesLabels()) {
            const double v = m_valueAxis->endValue(label);
            if (v < low || v > high)
                continue;
            // Maps the value linearly with the minimum at the bottom: for 0 to 10 in a plot 200
            // high with its bottom at 300, the value 2.5 lands at y = 250.
            const double y = area.bottom() - (v - low) / (high - low) * area.height();
            grid.moveTo(area.left(), y);
            grid.lineTo(area.right(), y);
        }
    }
    const double from = m_bottom->min();
    const double span = m_bottom->max() - from;
    if (span > 0 && m_bottom->isGridLineVisible()) {
        for (const QString &label : m_bottom->categoriesLabels()) {
            const double x = m_bottom->endValue(label);
            if (x < from || x > from + span)
                continue;
            const double px = area.left() + (x - from) / span * area.width();
            grid.moveTo(px, area.top());
            grid.lineTo(px, area.bottom());
        }
    }
    m_frontGrid->setPen(m_valueAxis->gridLinePen());
    m_frontGrid->setPath(grid);
    QPainterPath axes;
    axes.moveTo(area.topLeft());
    axes.lineTo(area.bottomLeft());
    axes.lineTo(area.bottomRight());
    m_frontAxes->setPen(m_valueAxis->linePen());
    m_frontAxes->setPath(axes);
}

// The series has to be in the chart before it can be attached to the chart's axes.
void TimeChart::attach(QAbstractSeries *series)
{
    chart()->addSeries(series);
    series->attachAxis(m_bottom);
    series->attachAxis(m_valueAxis);
}

// Adds a line whose points are converted to step positions once, here. The click handler keeps the
// name and not the entry, so the entry is looked up when the click comes.
QLineSeries *TimeChart::AddLine(const QString &name, const QString &title, const QColor &colour,
                                const QList<Point> &points)
{
    auto *series = new QLineSeries;
    series->setObjectName(name);
    series->setName(title);
    series->setColor(colour);
    series->setPointsVisible(true);
    series->setMarkerSize(2);
    series->setPointLabelsFormat(QStringLiteral("@yPoint"));
    series->setPointLabelsVisible(false);
    series->setPointLabelsClipping(false);
    for (const Point &point : points)
        series->append(positionOf(point.t), point.value);
    attach(series);
    connect(series, &QXYSeries::clicked, this, [this, name] { clicked(name); });
    Entry entry;
    entry.name = name;
    entry.line = series;
    entry.colour = colour;
    m_entries.push_back(entry);
    addLegendBox(m_entries.back());
    return series;
}

// All side-by-side sets share one series and all stacked sets another, each made on first use. The
// reference to the member pointer lets the new series be stored through it.
QAbstractBarSeries *TimeChart::barSeries(bool stacked)
{
    QAbstractBarSeries *&series = stacked ? m_stackedBars : m_plainBars;
    if (!series) {
        series = stacked ? static_cast<QAbstractBarSeries *>(new QStackedBarSeries)
                         : static_cast<QAbstractBarSeries *>(new QBarSeries);
        series->setBarWidth(0.8);
        series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        series->setLabelsVisible(false);
        attach(series);
    }
    return series;
}

QBarSet *TimeChart::AddBars(const QString &name, const QString &title, const QColor &colour,
                            const QList<Point> &points, bool stacked)
{
    auto *set = new QBarSet(title);
    set->setObjectName(name);
    set->setColor(colour);
    set->setBorderColor(colour.darker(130));
    // Labels can be shown only for a bar series as a whole, so a set hides its own by drawing them
    // transparent until ToggleValueLabels gives them a colour.
    set->setLabelColor(Qt::transparent);
    // One value for each step from the first time up to the last: a last position of 23 gives 24
    // values. Steps without a point stay 0.
    const int count = int(std::lround(positionOf(m_last))) + 1;
    QList<qreal> values(std::max(count, 0), 0.0);
    for (const Point &point : points) {
        // A point goes to the nearest step, so position 2.4 fills step 2. Points outside the axis
        // are dropped, and of two points on one step the later one counts.
        const long index = std::lround(positionOf(point.t));
        if (index >= 0 && index < values.size())
            values[index] = point.value;
    }
    set->append(values);
    barSeries(stacked)->append(set);
    refreshDepth();
    connect(set, &QBarSet::clicked, this, [this, name] { clicked(name); });
    Entry entry;
    entry.name = name;
    entry.bars = set;
    entry.colour = colour;
    entry.stacked = stacked;
    m_entries.push_back(entry);
    addLegendBox(m_entries.back());
    return set;
}

// Adds texts above the plot. Calling it again with the same name adds to that row. The texts take
// the place of the top axis labels, which are hidden.
void TimeChart::AddTexts(const QString &name, const QList<std::pair<double, QString>> &texts,
                         bool stepRow)
{
    if (stepRow)
        m_stepRows.insert(name);
    auto &items = m_texts[name];
    for (const auto &[t, text] : texts) {
        auto *item = new QGraphicsSimpleTextItem(text, chart());
        item->setFont(m_top->labelsFont());
        items.emplace_back(t, item);
    }
    m_top->setLabelsVisible(false);
    placeTexts();
}

// Shows and positions the texts above the plot. Ordinary rows show each text inside the time
// range; a step row is thinned to one text per label distance.
void TimeChart::placeTexts()
{
    const QRectF area = chart()->plotArea();
    const double from = m_top->min();
    const double span = m_top->max() - from;
    // A row of steps shows its texts where the time labels stand, every few of those where
    // the texts are wider, so that they keep apart as the labels do.
    qreal widest = 0;
    for (const auto &[name, items] : m_texts) {
        for (const auto &[t, item] : items)
            widest = std::max(widest, item->boundingRect().width());
    }
    // With 20 pixels per step, a time label on every second step and a widest text of 50 pixels,
    // 56 / 20 / 2 = 1.4 rounds up to 2, so texts stand on every fourth step. Keeping to multiples
    // of the label distance puts them above time labels.
    const double perStep = span > 0 ? area.width() / span : 0;
    const int labels = std::max(1, m_labelEvery);
    const int every =
        perStep > 0 ? labels * std::max(1, int(std::ceil((widest + kLabelGap) / perStep / labels)))
                    : labels;
    for (auto &[name, items] : m_texts) {
        const bool stepRow = m_stepRows.count(name) > 0;
        // Per label's time, the text nearest to it.
        std::map<long long, std::pair<double, QGraphicsSimpleTextItem *>> nearest;
        for (auto &[t, item] : items) {
            const double x = positionOf(t);
            const bool inside = span > 0 && x >= from && x <= from + span;
            item->setVisible(inside && !stepRow);
            if (!inside || !stepRow)
                continue;
            // With texts on every fourth step, one at position 5 belongs to label 1, which stands
            // at 4, with an offset of 1. At equal offsets the earlier text stays.
            const long long label = std::llround(x / every);
            const double off = std::abs(x - double(label) * every);
            const auto found = nearest.find(label);
            if (found == nearest.end() || off < found->second.first)
                nearest[label] = {off, item};
        }
        for (const auto &[label, shown] : nearest)
            shown.second->setVisible(true);
        for (auto &[t, item] : items) {
            if (!item->isVisible())
                continue;
            // Each text is centred on its time and then pushed inside the plot. The upper limit is
            // never below the left edge, so a text wider than the plot starts at the left and the
            // clamp stays valid.
            const QRectF box = item->boundingRect();
            const double px = area.left() + (positionOf(t) - from) / span * area.width();
            // Within the plot's width: clear of the value labels left of it.
            const double left = std::clamp(px - box.width() / 2, area.left(),
                                           std::max(area.left(), area.right() - box.width()));
            item->setPos(left, area.top() - box.height() - 2);
        }
    }
}

// Chooses how many steps lie between time labels and rebuilds both time axes when that changes.
// Rebuilding can change the plot area and call this method again, which m_layingOut stops. Without
// a pattern or before the plot has a size there is nothing to lay out.
void TimeChart::layoutLabels()
{
    if (m_layingOut || m_pattern.isEmpty())
        return;
    const double from = m_bottom->min();
    const double to = m_bottom->max();
    const double width = chart()->plotArea().width();
    if (to <= from || width <= 0)
        return;
    const double steps = positionOf(m_last);
    qreal widest = 0;
    for (int k = 0; k <= int(steps); ++k)
        widest = std::max(widest, labelSize(m_bottom->labelsFont(),
                                            FormatDateTime(m_pattern, m_first + k * m_step))
                                      .width());
    const double perStep = width / (to - from);
    // With 20 pixels per step and a widest label of 40 pixels, 46 / 20 = 2.3 rounds up to a label
    // on every third step.
    const int every = std::max(1, int(std::ceil((widest + kLabelGap) / perStep)));
    // The depth of bars and walls rises above the plot: the labels along the top stand above
    // it. Only growing while the axis stays, as the room for the last label below.
    const int depth = m_depthPercent > 0 ? int(std::ceil(depthPixels())) : 0;
    const int topGap = std::max(m_topLabelGap, depth);
    // The categories are rebuilt only for a new distance or gap, so a mere change in plot size
    // usually costs just the measuring and cannot set off further rounds by itself.
    if (every != m_labelEvery || topGap != m_topLabelGap) {
        m_layingOut = true;
        m_labelEvery = every;
        m_topLabelGap = topGap;
        for (QCategoryAxis *axis : {m_bottom, m_top}) {
            clearCategories(axis);
            axis->setStartValue(from);
            for (int k = 0; k <= int(steps); k += every) {
                QString text = axisText(FormatDateTime(m_pattern, m_first + k * m_step));
                // The rich text of a label keeps a table's bottom margin, not a paragraph's.
                if (axis == m_top && topGap > 0)
                    text = QStringLiteral("<table cellspacing=0 cellpadding=0 "
                                          "style=\"margin-bottom:%1px\"><tr><td>%2</td></tr>"
                                          "</table>")
                               .arg(topGap)
                               .arg(text);
                axis->append(text, k);
            }
            axis->setRange(from, to);
        }
        m_layingOut = false;
    }
    // The last label stands centred on its time, which may be the plot's right edge: the
    // chart keeps room beside the plot for the half of it that sticks out.
    const int last = int(steps) / every * every;
    // The pixels between the last label's time and the plot's right edge. With 23 steps, a label
    // on every third, an axis end of 23.5 and 20 pixels per step, the last label stands at 21 and
    // has 50 pixels. Half of a 40 pixel label fits in that, so no extra room is asked for.
    const double inside = (to - last) * perStep;
    const double half =
        labelSize(m_bottom->labelsFont(), FormatDateTime(m_pattern, m_first + last * m_step))
            .width() /
        2;
    // Only growing while the axis stays: a room that shrank again could move the labels back.
    m_timeLabelRoom = std::max(m_timeLabelRoom, int(std::ceil(half - inside)) + kLabelGap / 2);
    refreshMargins();
    placeTexts();
}

QStringList TimeChart::SeriesNames() const
{
    QStringList names;
    for (const Entry &entry : m_entries)
        names << entry.name;
    return names;
}

// Returns the first entry with the name, or null when there is none. With two entries of the same
// name the later one is not reachable by it.
const TimeChart::Entry *TimeChart::find(const QString &name) const
{
    for (const Entry &entry : m_entries) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

TimeChart::Entry *TimeChart::find(const QString &name)
{
    return const_cast<Entry *>(std::as_const(*this).find(name));
}

QString TimeChart::SeriesTitle(const QString &name) const
{
    const Entry *entry = find(name);
    if (!entry)
        return {};
    if (entry->area)
        return entry->area->name();
    // An entry holds one of line, area or bars; once area and line are ruled out, the bars pointer
    // is set. Other methods rely on the same rule.
    return entry->line ? entry->line->name() : entry->bars->label();
}

// A bar set has no visibility of its own, so hiding one means taking it out of its series. All
// sets of the kind are taken out and the active ones appended again, which keeps them in the order
// of the entries.
void TimeChart::rebuildBars(bool stacked)
{
    QAbstractBarSeries *series = barSeries(stacked);
    for (Entry &entry : m_entries) {
        if (entry.bars && entry.stacked == stacked && series->barSets().contains(entry.bars)) {
            // take gives the set up without deleting it. Clearing the parent makes sure that an
            // inactive set does not die with the series; Clear and the destructor delete it
            // instead.
            series->take(entry.bars);
            entry.bars->setParent(nullptr);
        }
    }
    bool labels = false;
    for (Entry &entry : m_entries) {
        if (entry.bars && entry.stacked == stacked && entry.active) {
            series->append(entry.bars);
            labels = labels || entry.labels;
        }
    }
    series->setLabelsVisible(labels);
    refreshDepth();
}

// Shows or hides a series. The flag is set first because rebuildBars and placeValueLabels read it.
// Text items made for a line's values are separate from the series and have to be hidden along
// with it.
void TimeChart::SetSeriesActive(const QString &name, bool active)
{
    Entry *entry = find(name);
    if (!entry || entry->active == active)
        return;
    entry->active = active;
    if (entry->line) {
        entry->line->setVisible(active);
        placeValueLabels();
    } else if (entry->area) {
        entry->area->setVisible(active);
    } else {
        rebuildBars(entry->stacked);
    }
    refreshLegendBox(*entry);
}

bool TimeChart::SeriesActive(const QString &name) const
{
    const Entry *entry = find(name);
    return entry && entry->active;
}

// Switches the value labels of a line or of bars; a band has none. A line with a label pattern
// uses its own text items, one without uses the labels of the series.
void TimeChart::ToggleValueLabels(const QString &name)
{
    Entry *entry = find(name);
    if (!entry || entry->area)
        return;
    entry->labels = !entry->labels;
    if (entry->line) {
        if (entry->labelPattern.isEmpty())
            entry->line->setPointLabelsVisible(entry->labels);
        else
            placeValueLabels();
        return;
    }
    // The series shows labels as soon as one of its sets wants them, and the label colour decides
    // which sets are actually seen with them.
    entry->bars->setLabelColor(entry->labels ? Qt::black : Qt::transparent);
    bool any = false;
    for (const Entry &other : m_entries)
        any = any || (other.bars && other.stacked == entry->stacked && other.labels);
    barSeries(entry->stacked)->setLabelsVisible(any);
}

// Gives a line's value labels a number format by replacing the labels of the series with text
// items. They are made from the points present at this moment, one per point in the same order. An
// empty pattern returns to the series' own labels.
void TimeChart::SetValueLabelPattern(const QString &name, const QString &pattern)
{
    Entry *entry = find(name);
    if (!entry || !entry->line)
        return;
    qDeleteAll(entry->labelItems);
    entry->labelItems.clear();
    entry->labelPattern = pattern;
    if (pattern.isEmpty()) {
        entry->line->setPointLabelsVisible(entry->labels);
        return;
    }
    entry->line->setPointLabelsVisible(false);
    for (const QPointF &point : entry->line->points()) {
        auto *item = new QGraphicsSimpleTextItem(FormatNumberPattern(point.y(), pattern), chart());
        item->setFont(entry->line->pointLabelsFont());
        item->setBrush(entry->line->pointLabelsColor());
        item->setZValue(kFrontZ);
        entry->labelItems.push_back(item);
    }
    placeValueLabels();
}

QStringList TimeChart::ValueLabelTexts(const QString &name) const
{
    QStringList texts;
    const Entry *entry = find(name);
    if (!entry || !entry->line || !entry->labels)
        return texts;
    if (entry->labelPattern.isEmpty()) {
        for (const QPointF &point : entry->line->points())
            texts << QString::number(point.y());
        return texts;
    }
    for (const QGraphicsSimpleTextItem *item : entry->labelItems) {
        if (item->isVisible())
            texts << item->text();
    }
    return texts;
}

// The items match the line's points by index, and the loop ends at the shorter of the two. A label
// stands centred above its point, 2 pixels clear of it.
void TimeChart::placeValueLabels()
{
    for (Entry &entry : m_entries) {
        if (!entry.line)
            continue;
        const bool shown = entry.labels && entry.active;
        for (int i = 0; i < int(entry.labelItems.size()) && i < entry.line->count(); ++i) {
            QGraphicsSimpleTextItem *item = entry.labelItems[std::size_t(i)];
            item->setVisible(shown);
            if (!shown)
                continue;
            const QPointF at = chart()->mapToPosition(entry.line->at(i), entry.line);
            const QRectF box = item->boundingRect();
            item->setPos(at.x() - box.width() / 2, at.y() - box.height() - 2);
        }
    }
}

bool TimeChart::ValueLabelsVisible(const QString &name) const
{
    const Entry *entry = find(name);
    return entry && entry->labels;
}

// Gives the place of a value in the view's own coordinates, or (0, 0) for an unknown name. The
// index must be an existing point of the series.
QPoint TimeChart::PositionOf(const QString &name, int index) const
{
    const Entry *entry = find(name);
    if (!entry)
        return {};
    QPointF value;
    QAbstractSeries *series = nullptr;
    if (entry->line) {
        value = entry->line->at(index);
        series = entry->line;
    } else if (entry->area) {
        // The middle of a band is the average of its upper and lower point.
        value = (entry->area->upperSeries()->at(index) + entry->area->lowerSeries()->at(index)) / 2;
        series = entry->area;
    } else {
        // Halfway up the bar, in the middle of the bars of its step.
        value = QPointF(index, entry->bars->at(index) / 2);
        series = entry->stacked ? m_stackedBars : m_plainBars;
        if (!entry->stacked) {
            const QList<QBarSet *> sets = m_plainBars->barSets();
            const int n = int(sets.size());
            const int k = int(sets.indexOf(entry->bars));
            const double width = static_cast<QBarSeries *>(m_plainBars)->barWidth();
            // For the second of two sets and a bar width of 0.8 the offset is -0.4 + 0.8 * 1.5 / 2
            // = 0.2, the middle of the right-hand bar.
            value.rx() += -width / 2 + width * (k + 0.5) / n;
        }
    }
    const QPointF scene = chart()->mapToScene(chart()->mapToPosition(value, series));
    return mapFromScene(scene);
}

// Reports where the time labels stand, computed from the axis and the font and not read from the
// chart. The top edge is taken 2 pixels below the plot. Line breaks are turned back into the
// carriage returns of the pattern's text.
QList<TimeChart::Label> TimeChart::TimeLabels() const
{
    QList<Label> labels;
    const QRectF area = chart()->plotArea();
    const double from = m_bottom->min();
    const double span = m_bottom->max() - from;
    if (span <= 0)
        return labels;
    for (const QString &label : m_bottom->categoriesLabels()) {
        const double x = m_bottom->endValue(label);
        if (x < from || x > from + span)
            continue;
        const QString text = QString(label).replace(QStringLiteral("<br>"), QStringLiteral("\r"));
        const QSizeF size = labelSize(m_bottom->labelsFont(), text);
        const double px = area.left() + (x - from) / span * area.width();
        const QPointF topLeft =
            mapFromScene(chart()->mapToScene(QPointF(px - size.width() / 2, area.bottom() + 2)));
        labels << Label{QRectF(topLeft, size), text};
    }
    return labels;
}

QList<TimeChart::Label> TimeChart::TopTexts() const
{
    QList<Label> texts;
    for (const auto &[name, items] : m_texts) {
        for (const auto &[t, item] : items) {
            if (item->isVisible())
                texts << Label{mapFromScene(item->sceneBoundingRect()).boundingRect(),
                               item->text()};
        }
    }
    return texts;
}

double TimeChart::AxisMinimum() const
{
    return m_valueAxis->min();
}

double TimeChart::AxisMaximum() const
{
    return m_valueAxis->max();
}

double TimeChart::AxisIncrement() const
{
    return m_valueAxis->tickType() == QValueAxis::TicksDynamic ? m_valueAxis->tickInterval() : 0;
}

// The chart with its own legend prints as a plain widget. With the check-box legend the page is
// painted in two passes, first the view and then the boxes on top.
void TimeChart::Print(const QString &title)
{
    if (!m_checkLegend) {
        printpreview::showWidget(PrintTarget::application(), title, this);
        return;
    }
    // The check-box legend is a widget over the view, outside the scene the view renders.
    if (m_legendLayoutDue)
        layoutLegend();
    printpreview::showPages(
        PrintTarget::application(), title, std::nullopt,
        [this](PrintJob &job) {
            printpreview::paintWidget(job, this);
            const QSize size = viewport()->size();
            if (size.isEmpty())
                return;
            // The smaller ratio fits the viewport into the page both ways: 800 by 500 pixels on a
            // page of 2000 by 1500 gives the smaller of 2.5 and 3.
            const double scale = std::min(double(job.pageWidth()) / size.width(),
                                          double(job.pageHeight()) / size.height());
            // Drawn as texts and pictures, so that the page keeps the legend's words.
            QPainter &painter = job.painter();
            painter.save();
            painter.scale(scale, scale);
            for (const QCheckBox *box : LegendBoxes()) {
                const QRect r = box->geometry();
                // The check mark is an 11 pixel square centred in the height of the box: a box 17
                // pixels high gets it 3 pixels down.
                const QRect mark(r.left() + 1, r.top() + (r.height() - 11) / 2, 11, 11);
                painter.setPen(QPen(Qt::black, 1));
                painter.setBrush(Qt::white);
                painter.drawRect(mark);
                if (box->isChecked()) {
                    painter.drawLine(mark.left() + 2, mark.center().y(), mark.center().x(),
                                     mark.bottom() - 2);
                    painter.drawLine(mark.center().x(), mark.bottom() - 2, mark.right() - 2,
                                     mark.top() + 2);
                }
                const QSize icon = box->iconSize();
                const QPoint at(mark.right() + 5, r.top() + (r.height() - icon.height()) / 2);
                painter.drawPixmap(at, box->icon().pixmap(icon));
                // In the screen's pixels, which the page's scale enlarges.
                QFont font = box->font();
                font.setPixelSize(QFontInfo(box->font()).pixelSize());
                painter.setFont(font);
                painter.drawText(QRect(at.x() + icon.width() + 4, r.top(), r.width(), r.height()),
                                 Qt::AlignLeft | Qt::AlignVCenter, box->text());
            }
            painter.restore();
        },
        this);
}

// The signal goes out before the labels are toggled, so its receivers still see the old label
// state.
void TimeChart::clicked(const QString &name)
{
    emit SeriesClicked(name);
    if (m_clickToggles)
        ToggleValueLabels(name);
}

// Builds a band from two line series that share the same positions, one for the high and one for
// the low values.
QAreaSeries *TimeChart::AddBand(const QString &name, const QString &title, const QColor &colour,
                                const QList<BandPoint> &points, int transparency)
{
    auto *upper = new QLineSeries;
    auto *lower = new QLineSeries;
    for (const BandPoint &point : points) {
        upper->append(positionOf(point.t), point.high);
        lower->append(positionOf(point.t), point.low);
    }
    // The edges keep the band's colour but are not drawn.
    upper->setColor(colour);
    lower->setColor(colour);
    auto *series = new QAreaSeries(upper, lower);
    // The area series does not own its edges.
    upper->setParent(series);
    lower->setParent(series);
    series->setObjectName(name);
    series->setName(title);
    series->setPen(Qt::NoPen);
    attach(series);
    connect(series, &QAreaSeries::clicked, this, [this, name] { clicked(name); });
    Entry entry;
    entry.name = name;
    entry.area = series;
    entry.colour = colour;
    m_entries.push_back(entry);
    // SetBandTransparency finds the band by name and sets its fill, so the entry has to be stored
    // before this call.
    SetBandTransparency(name, transparency);
    addLegendBox(m_entries.back());
    return series;
}

// Draws a marker on a transparent square; None gives an empty picture. At size 8 the corners are
// 0.5 and 7.5 and the middle is 4.
QImage TimeChart::MarkerImage(Marker marker, const QColor &colour, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (marker == Marker::None)
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1));
    painter.setBrush(colour);
    // Corners on pixel centres, so that the outer pixels are covered whole.
    const double a = 0.5;
    const double e = size - 0.5;
    const double m = size / 2.0;
    const auto polygon = [&painter](std::initializer_list<QPointF> corners) {
        painter.drawPolygon(QPolygonF(corners));
    };
    const auto line = [&painter](double x1, double y1, double x2, double y2) {
        painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    };
    switch (marker) {
    case Marker::Rectangle:
        painter.drawRect(QRectF(a, a, e - a, e - a));
        break;
    case Marker::Circle:
        painter.drawEllipse(QRectF(a, a, e - a, e - a));
        break;
    case Marker::SmallDot:
        painter.drawEllipse(QPointF(m, m), 1, 1);
        break;
    case Marker::Triangle:
        polygon({{m, a}, {e, e}, {a, e}});
        break;
    case Marker::DownTriangle:
        polygon({{a, a}, {e, a}, {m, e}});
        break;
    case Marker::LeftTriangle:
        polygon({{a, m}, {e, a}, {e, e}});
        break;
    case Marker::RightTriangle:
        polygon({{a, a}, {e, m}, {a, e}});
        break;
    case Marker::Diamond:
        polygon({{m, a}, {e, m}, {m, e}, {a, m}});
        break;
    case Marker::Cross:
        line(m, a, m, e);
        line(a, m, e, m);
        break;
    case Marker::DiagonalCross:
        line(a, a, e, e);
        line(a, e, e, a);
        break;
    case Marker::Star:
        line(m, a, m, e);
        line(a, m, e, m);
        line(a, a, e, e);
        line(a, e, e, a);
        break;
    case Marker::None:
        break;
    }
    return image;
}

// The marker picture is painted in the line's present colour, so it must be made again when the
// colour changes, as SetSeriesColour does. An empty picture turns the marker off.
void TimeChart::SetLineMarker(const QString &name, Marker marker, int size)
{
    Entry *entry = find(name);
    if (!entry || !entry->line)
        return;
    entry->marker = marker;
    entry->line->setPointsVisible(marker != Marker::None);
    entry->line->setMarkerSize(size);
    entry->line->setLightMarker(
        marker == Marker::None ? QImage() : MarkerImage(marker, entry->line->color(), size));
    refreshLegendBox(*entry);
}

// A bar entry gives the shared series of its kind, not something of its own.
QAbstractSeries *TimeChart::seriesOf(const Entry &entry) const
{
    if (entry.line)
        return entry.line;
    if (entry.area)
        return entry.area;
    return entry.stacked ? m_stackedBars : m_plainBars;
}

void TimeChart::SetInLegend(const QString &name, bool shown)
{
    Entry *entry = find(name);
    if (!entry)
        return;
    entry->inLegend = shown;
    // Bars are left out here: the chart's legend markers are asked for by series, and those of a
    // bar series belong to all its sets together.
    if (entry->line || entry->area) {
        for (QLegendMarker *marker : chart()->legend()->markers(seriesOf(*entry)))
            marker->setVisible(shown);
    }
    if (entry->box) {
        entry->box->setVisible(shown);
        scheduleLegendLayout();
    }
}

bool TimeChart::InLegend(const QString &name) const
{
    const Entry *entry = find(name);
    return entry && entry->inLegend;
}

bool TimeChart::IsBand(const QString &name) const
{
    const Entry *entry = find(name);
    return entry && entry->area;
}

// The colour is stored first because the calls below read it. A band goes through its transparency
// so that its alpha is applied again, a line through its marker so that the picture is repainted.
void TimeChart::SetSeriesColour(const QString &name, const QColor &colour)
{
    Entry *entry = find(name);
    if (!entry)
        return;
    entry->colour = colour;
    if (entry->area) {
        SetBandTransparency(name, entry->transparency);
    } else if (entry->line) {
        entry->line->setColor(colour);
        SetLineMarker(name, entry->marker, int(entry->line->markerSize()));
    } else {
        entry->bars->setColor(colour);
    }
    refreshLegendBox(*entry);
}

QColor TimeChart::SeriesColour(const QString &name) const
{
    const Entry *entry = find(name);
    return entry ? entry->colour : QColor();
}

QColor TimeChart::BandLineColour(const QString &name) const
{
    const Entry *entry = find(name);
    return entry && entry->area ? entry->area->upperSeries()->color() : QColor();
}

void TimeChart::SetBandTransparency(const QString &name, int percent)
{
    Entry *entry = find(name);
    if (!entry || !entry->area)
        return;
    entry->transparency = std::clamp(percent, 0, 100);
    QColor fill = entry->colour;
    // A transparency of 25 percent gives an alpha of 255 * 75 / 100 = 191.25, rounded to 191.
    fill.setAlpha(int(std::lround(255 * (100 - entry->transparency) / 100.0)));
    entry->area->setBrush(fill);
    entry->area->setColor(fill);
    entry->area->setPen(Qt::NoPen);
    refreshLegendBox(*entry);
}

int TimeChart::BandTransparency(const QString &name) const
{
    const Entry *entry = find(name);
    return entry && entry->area ? entry->transparency : 0;
}

// The check-box legend is a separate widget over the chart, so its palette has to follow the
// background.
void TimeChart::SetChartColour(const QColor &colour)
{
    chart()->setBackgroundBrush(colour);
    if (m_checkLegend) {
        QPalette palette = m_checkLegend->palette();
        palette.setColor(QPalette::Window, colour);
        m_checkLegend->setPalette(palette);
    }
}

void TimeChart::SetTopAxisVisible(bool visible)
{
    m_top->setVisible(visible);
}

QColor TimeChart::ChartColour() const
{
    return chart()->backgroundBrush().color();
}

// Swaps the chart's own legend for one of check boxes, or back. Going back, the box pointers are
// cleared because deleting the legend widget deletes its boxes too, and the top margin is given
// back.
void TimeChart::SetCheckLegend(bool on)
{
    if (on == bool(m_checkLegend))
        return;
    chart()->legend()->setVisible(!on);
    if (!on) {
        for (Entry &entry : m_entries)
            entry.box = nullptr;
        delete m_checkLegend;
        m_checkLegend = nullptr;
        m_legendHeight = 0;
        refreshMargins();
        return;
    }
    m_checkLegend = new QWidget(this);
    m_checkLegend->setObjectName(objectName() + QStringLiteral("Legend"));
    m_checkLegend->setAutoFillBackground(true);
    // Sets the present colour once more, now that there is a legend widget to receive it.
    SetChartColour(ChartColour());
    for (Entry &entry : m_entries)
        addLegendBox(entry);
    m_checkLegend->show();
    layoutLegend();
}

QList<QCheckBox *> TimeChart::LegendBoxes() const
{
    QList<QCheckBox *> boxes;
    for (const Entry &entry : m_entries) {
        if (entry.box && entry.inLegend)
            boxes << entry.box;
    }
    return boxes;
}

void TimeChart::addLegendBox(Entry &entry)
{
    if (!m_checkLegend || entry.box)
        return;
    entry.box = new QCheckBox(m_checkLegend);
    entry.box->setObjectName(entry.name + QStringLiteral("Legend"));
    entry.box->setVisible(entry.inLegend);
    const QString name = entry.name;
    // The handler uses clicked, which fires for the user's action only. refreshLegendBox calls
    // setChecked from within SetSeriesActive, and a toggled signal would bring the handler in
    // again.
    connect(entry.box, &QCheckBox::clicked, this, [this, name](bool checked) {
        SetSeriesActive(name, checked);
        emit LegendClicked(name);
    });
    refreshLegendBox(entry);
    scheduleLegendLayout();
}

void TimeChart::scheduleLegendLayout()
{
    // A build adds its boxes one by one; they are placed once, when it is done.
    if (m_legendLayoutDue)
        return;
    m_legendLayoutDue = true;
    // The queued call runs after control returns to the event loop. A direct layoutLegend in
    // between clears the flag, and the queued one then simply repeats the layout.
    QMetaObject::invokeMethod(
        this, [this] { layoutLegend(); }, Qt::QueuedConnection);
}

// Brings the box's text, check mark and symbol in line with its entry. Bars get the same stroke as
// a line, in their own colour.
void TimeChart::refreshLegendBox(const Entry &entry)
{
    if (!entry.box)
        return;
    QString title;
    if (entry.area)
        title = entry.area->name();
    else if (entry.line)
        title = entry.line->name();
    else
        title = entry.bars->label();
    entry.box->setText(title);
    entry.box->setChecked(entry.active);
    // The symbol: the band's shade or the line with its marker.
    QPixmap symbol(24, 12);
    symbol.fill(Qt::transparent);
    QPainter painter(&symbol);
    if (entry.area) {
        painter.fillRect(symbol.rect(), entry.area->brush());
    } else {
        painter.setPen(QPen(entry.colour, 2));
        painter.drawLine(0, 6, 23, 6);
        if (entry.marker != Marker::None)
            painter.drawImage(8, 2, MarkerImage(entry.marker, entry.colour, 8));
    }
    // Painting must have ended before the pixmap is handed to the icon.
    painter.end();
    entry.box->setIcon(QIcon(symbol));
    entry.box->setIconSize(symbol.size());
}

// Places the boxes from left to right and starts a new row when one would pass the right edge. At
// a width of 300, boxes of 140 stand at 4 and 154, as 154 + 140 = 294 stays within 296; the third
// starts a new row.
void TimeChart::layoutLegend()
{
    m_legendLayoutDue = false;
    if (!m_checkLegend)
        return;
    const int width = std::max(viewport()->width(), 100);
    int x = 4;
    int y = 2;
    int rowHeight = 0;
    for (const Entry &entry : m_entries) {
        if (!entry.box || !entry.inLegend)
            continue;
        const QSize size = entry.box->sizeHint();
        // The first box of a row stays even when it is too wide, since a new row would give it no
        // more space.
        if (x > 4 && x + size.width() > width - 4) {
            x = 4;
            y += rowHeight + 2;
            rowHeight = 0;
        }
        entry.box->setGeometry(x, y, size.width(), size.height());
        x += size.width() + 10;
        rowHeight = std::max(rowHeight, size.height());
    }
    // Without visible boxes the height is 0, and the chart gets the whole view.
    const int height = rowHeight > 0 ? y + rowHeight + 2 : 0;
    m_checkLegend->setGeometry(0, 0, width, height);
    m_checkLegend->raise();
    m_legendHeight = height;
    refreshMargins();
}

// The top margin makes room for the check-box legend and the right one for the overhang of the
// last time label. Setting margins triggers a new layout that ends up here again, so equal margins
// are left alone and the rounds come to an end.
void TimeChart::refreshMargins()
{
    const QMargins margins(6, 4 + m_legendHeight, std::max(12, m_timeLabelRoom), 2);
    if (chart()->margins() != margins)
        chart()->setMargins(margins);
}

void TimeChart::resizeEvent(QResizeEvent *event)
{
    // The base class resizes the chart first; the legend is then wrapped to the new width of the
    // viewport.
    QChartView::resizeEvent(event);
    layoutLegend();
}
