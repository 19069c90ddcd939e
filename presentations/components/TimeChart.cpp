#include "presentations/components/TimeChart.h"

#include "core/FormatDateTime.h"
#include "platform/report/PrintPreview.h"
#include "platform/report/PrintTarget.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0);
constexpr int kLabelGap = 6;

// The label as the axis draws it (rich text) and its lines.
QString axisText(const QString &label)
{
    return QString(label).replace(QLatin1Char('\r'), QStringLiteral("<br>"));
}

QSizeF labelSize(const QFont &font, const QString &label)
{
    const QFontMetricsF metrics(font);
    qreal width = 0;
    const QStringList lines = label.split(QLatin1Char('\r'));
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return {width, metrics.height() * lines.size()};
}

void clearCategories(QCategoryAxis *axis)
{
    for (const QString &label : axis->categoriesLabels())
        axis->remove(label);
}

} // namespace

TimeChart::TimeChart(QWidget *parent)
    : QChartView(parent), m_valueAxis(new QValueAxis), m_bottom(new QCategoryAxis),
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
    c->setMargins(QMargins(6, 4, 12, 2));

    for (QCategoryAxis *axis : {m_bottom, m_top}) {
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        axis->setGridLinePen(QPen(Qt::gray, 1, Qt::SolidLine));
    }
    m_bottom->setTitleBrush(Qt::blue);
    m_top->setGridLineVisible(false);
    m_valueAxis->setGridLinePen(QPen(Qt::gray, 1, Qt::SolidLine));
    m_valueAxis->setLabelFormat(QStringLiteral("%.4g"));
    // The time labels are thinned to fit; the axis must not cut them short as well.
    for (QAbstractAxis *axis :
         {static_cast<QAbstractAxis *>(m_bottom), static_cast<QAbstractAxis *>(m_top),
          static_cast<QAbstractAxis *>(m_valueAxis)})
        axis->setTruncateLabels(false);
    c->addAxis(m_bottom, Qt::AlignBottom);
    c->addAxis(m_top, Qt::AlignTop);
    c->addAxis(m_valueAxis, Qt::AlignLeft);

    connect(c, &QChart::plotAreaChanged, this, [this] {
        layoutLabels();
        placeTexts();
    });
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
    for (Entry &entry : m_entries) {
        if (entry.bars && !entry.active)
            delete entry.bars;
    }
    m_entries.clear();
    chart()->removeAllSeries();
    m_plainBars = nullptr;
    m_stackedBars = nullptr;
    for (auto &[name, items] : m_texts) {
        for (auto &[t, item] : items)
            delete item;
    }
    m_texts.clear();
    m_top->setLabelsVisible(true);
}

double TimeChart::positionOf(double t) const
{
    return (t - m_first) / m_step;
}

void TimeChart::SetTimeAxis(double first, double last, double step, double margin,
                            const QString &pattern, const QString &title)
{
    m_first = first;
    m_last = std::max(first, last);
    m_step = step > 0 ? step : 1.0 / 24;
    m_margin = std::max(0.0, margin);
    m_pattern = pattern;
    m_bottom->setTitleText(title);
    for (QCategoryAxis *axis : {m_bottom, m_top}) {
        axis->setStartValue(positionOf(first - m_margin));
        axis->setRange(positionOf(first - m_margin), positionOf(m_last + m_margin));
    }
    m_labelEvery = 0;
    layoutLabels();
}

void TimeChart::SetValueAxis(double minimum, double maximum, double increment)
{
    m_valueAxis->setRange(minimum, maximum);
    if (increment > 0 && (maximum - minimum) / increment <= 200) {
        m_valueAxis->setTickType(QValueAxis::TicksDynamic);
        m_valueAxis->setTickAnchor(minimum);
        m_valueAxis->setTickInterval(increment);
    } else {
        m_valueAxis->setTickType(QValueAxis::TicksFixed);
        m_valueAxis->applyNiceNumbers();
    }
}

void TimeChart::attach(QAbstractSeries *series)
{
    chart()->addSeries(series);
    series->attachAxis(m_bottom);
    series->attachAxis(m_valueAxis);
}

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
    connect(series, &QXYSeries::clicked, this, [this, name] { ToggleValueLabels(name); });
    m_entries.push_back({name, series, nullptr, false, true, false});
    return series;
}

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
    set->setLabelColor(Qt::transparent);
    const int count = int(std::lround(positionOf(m_last))) + 1;
    QList<qreal> values(std::max(count, 0), 0.0);
    for (const Point &point : points) {
        const long index = std::lround(positionOf(point.t));
        if (index >= 0 && index < values.size())
            values[index] = point.value;
    }
    set->append(values);
    barSeries(stacked)->append(set);
    connect(set, &QBarSet::clicked, this, [this, name] { ToggleValueLabels(name); });
    m_entries.push_back({name, nullptr, set, stacked, true, false});
    return set;
}

void TimeChart::AddTexts(const QString &name, const QList<std::pair<double, QString>> &texts)
{
    auto &items = m_texts[name];
    for (const auto &[t, text] : texts) {
        auto *item = new QGraphicsSimpleTextItem(text, chart());
        item->setFont(m_top->labelsFont());
        items.emplace_back(t, item);
    }
    m_top->setLabelsVisible(false);
    placeTexts();
}

void TimeChart::placeTexts()
{
    const QRectF area = chart()->plotArea();
    const double from = m_top->min();
    const double span = m_top->max() - from;
    for (auto &[name, items] : m_texts) {
        for (auto &[t, item] : items) {
            const double x = positionOf(t);
            const bool inside = span > 0 && x >= from && x <= from + span;
            item->setVisible(inside);
            if (!inside)
                continue;
            const QRectF box = item->boundingRect();
            const double px = area.left() + (x - from) / span * area.width();
            item->setPos(px - box.width() / 2, area.top() - box.height() - 2);
        }
    }
}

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
    const int every = std::max(1, int(std::ceil((widest + kLabelGap) / perStep)));
    if (every == m_labelEvery)
        return;
    m_layingOut = true;
    m_labelEvery = every;
    for (QCategoryAxis *axis : {m_bottom, m_top}) {
        clearCategories(axis);
        axis->setStartValue(from);
        for (int k = 0; k <= int(steps); k += every)
            axis->append(axisText(FormatDateTime(m_pattern, m_first + k * m_step)), k);
        axis->setRange(from, to);
    }
    m_layingOut = false;
}

QStringList TimeChart::SeriesNames() const
{
    QStringList names;
    for (const Entry &entry : m_entries)
        names << entry.name;
    return names;
}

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
    return entry->line ? entry->line->name() : entry->bars->label();
}

void TimeChart::rebuildBars(bool stacked)
{
    QAbstractBarSeries *series = barSeries(stacked);
    for (Entry &entry : m_entries) {
        if (entry.bars && entry.stacked == stacked && series->barSets().contains(entry.bars)) {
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
}

void TimeChart::SetSeriesActive(const QString &name, bool active)
{
    Entry *entry = find(name);
    if (!entry || entry->active == active)
        return;
    entry->active = active;
    if (entry->line)
        entry->line->setVisible(active);
    else
        rebuildBars(entry->stacked);
}

bool TimeChart::SeriesActive(const QString &name) const
{
    const Entry *entry = find(name);
    return entry && entry->active;
}

void TimeChart::ToggleValueLabels(const QString &name)
{
    Entry *entry = find(name);
    if (!entry)
        return;
    entry->labels = !entry->labels;
    if (entry->line) {
        entry->line->setPointLabelsVisible(entry->labels);
        return;
    }
    entry->bars->setLabelColor(entry->labels ? Qt::black : Qt::transparent);
    bool any = false;
    for (const Entry &other : m_entries)
        any = any || (other.bars && other.stacked == entry->stacked && other.labels);
    barSeries(entry->stacked)->setLabelsVisible(any);
}

bool TimeChart::ValueLabelsVisible(const QString &name) const
{
    const Entry *entry = find(name);
    return entry && entry->labels;
}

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
    } else {
        // Halfway up the bar, in the middle of the bars of its step.
        value = QPointF(index, entry->bars->at(index) / 2);
        series = entry->stacked ? m_stackedBars : m_plainBars;
        if (!entry->stacked) {
            const QList<QBarSet *> sets = m_plainBars->barSets();
            const int n = int(sets.size());
            const int k = int(sets.indexOf(entry->bars));
            const double width = static_cast<QBarSeries *>(m_plainBars)->barWidth();
            value.rx() += -width / 2 + width * (k + 0.5) / n;
        }
    }
    const QPointF scene = chart()->mapToScene(chart()->mapToPosition(value, series));
    return mapFromScene(scene);
}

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

void TimeChart::Print(const QString &title)
{
    printpreview::showWidget(PrintTarget::application(), title, this);
}
