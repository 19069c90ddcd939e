#pragma once

#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QLocale>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

// The texts a chart view's scene draws, as the user sees them, read from the scene's text
// items (the axes' labels and the texts along the top) rather than from the axes' settings.
namespace drawnchart {

struct Text
{
    // In the view's coordinates.
    QRectF rect;
    QString text;
    // The title of an axis rather than one of its labels.
    bool title = false;
};

inline std::vector<Text> texts(const QChartView &view)
{
    std::vector<Text> found;
    QStringList titles;
    for (const QAbstractAxis *axis : view.chart()->axes())
        titles << axis->titleText();
    for (QGraphicsItem *item : view.scene()->items()) {
        if (auto *simple = dynamic_cast<QGraphicsSimpleTextItem *>(item)) {
            if (simple->isVisible() && !simple->text().isEmpty())
                found.push_back({view.mapFromScene(simple->sceneBoundingRect()).boundingRect(),
                                 simple->text()});
            continue;
        }
        auto *text = dynamic_cast<QGraphicsTextItem *>(item);
        if (!text || !text->isVisible() || text->toPlainText().isEmpty())
            continue;
        const QRectF rect = view.mapFromScene(text->sceneBoundingRect()).boundingRect();
        // Line breaks of a two-line label become '\r', as the label patterns write them.
        QString plain = text->toPlainText();
        plain.replace(QChar::LineSeparator, QLatin1Char('\r'))
            .replace(QLatin1Char('\n'), QLatin1Char('\r'));
        found.push_back({rect, plain, titles.contains(text->toPlainText())});
    }
    return found;
}

// The texts that reach beyond the view's edges, which cut them off; as "text at rect" lines.
inline QStringList cutTexts(const QChartView &view)
{
    const QRectF shown = QRectF(view.viewport()->rect());
    QStringList cut;
    for (const Text &text : texts(view)) {
        if (!shown.contains(text.rect)) {
            cut << QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                       .arg(QString(text.text).replace(QLatin1Char('\r'), QLatin1Char('/')))
                       .arg(text.rect.x())
                       .arg(text.rect.y())
                       .arg(text.rect.width())
                       .arg(text.rect.height())
                       .arg(shown.width())
                       .arg(shown.height());
        }
    }
    return cut;
}

// The labels left of the plot, from the bottom up.
inline std::vector<Text> leftAxisTexts(const QChartView &view)
{
    const QRectF plot =
        view.mapFromScene(view.chart()->mapToScene(view.chart()->plotArea())).boundingRect();
    std::vector<Text> left;
    for (const Text &text : texts(view)) {
        if (!text.title && text.rect.right() <= plot.left() + 1 &&
            text.rect.center().y() >= plot.top() - 8 && text.rect.center().y() <= plot.bottom() + 8)
            left.push_back(text);
    }
    std::sort(left.begin(), left.end(), [](const Text &a, const Text &b) {
        return a.rect.center().y() > b.rect.center().y();
    });
    return left;
}

inline QStringList leftAxisLabels(const QChartView &view)
{
    QStringList labels;
    for (const Text &text : leftAxisTexts(view))
        labels << text.text;
    return labels;
}

// The texts that are no axis title in a row above (or below) the plot, from left to right.
inline std::vector<Text> rowOfTexts(const QChartView &view, bool above)
{
    const QRectF plot =
        view.mapFromScene(view.chart()->mapToScene(view.chart()->plotArea())).boundingRect();
    std::vector<Text> row;
    for (const Text &text : texts(view)) {
        const bool beside =
            above ? text.rect.bottom() <= plot.top() + 1 : text.rect.top() >= plot.bottom() - 1;
        if (!text.title && beside && text.rect.center().x() >= plot.left() - 60 &&
            text.rect.center().x() <= plot.right() + 60)
            row.push_back(text);
    }
    std::sort(row.begin(), row.end(), [](const Text &a, const Text &b) {
        return a.rect.center().x() < b.rect.center().x();
    });
    return row;
}

// Above the plot: the time labels along the top, or the texts that stand in their place.
inline std::vector<Text> topTexts(const QChartView &view)
{
    return rowOfTexts(view, true);
}

// The labels under the plot, from left to right.
inline std::vector<Text> bottomAxisLabels(const QChartView &view)
{
    return rowOfTexts(view, false);
}

// What breaks the rule of a value axis's drawn labels, empty when nothing does: read in the
// locale's number format, they follow one another at one step, a whole multiple of the axis's
// increment, each label a whole multiple of that step, from the lowest such multiple within
// minimum and maximum up to the highest.
inline QString valueLabelFaults(const QStringList &labels, double minimum, double maximum,
                                double increment)
{
    const auto whole = [](double x) { return std::abs(x - std::round(x)) < 1e-9; };
    std::vector<double> values;
    for (const QString &label : labels) {
        bool ok = false;
        values.push_back(QLocale().toDouble(label, &ok));
        if (!ok)
            return QStringLiteral("no number: ") + label;
    }
    if (values.size() < 2)
        return QStringLiteral("fewer than two labels");
    const double step = values[1] - values[0];
    QStringList faults;
    if (!(step > 0) || !whole(step / increment))
        faults << QStringLiteral("step %1 is no multiple of %2").arg(step).arg(increment);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0 && std::abs(values[i] - values[i - 1] - step) > 1e-9)
            faults << QStringLiteral("gap %1-%2").arg(labels[int(i - 1)], labels[int(i)]);
        if (step > 0 && !whole(values[i] / step))
            faults << QStringLiteral("%1 off the step %2").arg(labels[int(i)]).arg(step);
    }
    if (step > 0) {
        if (std::abs(values.front() - std::ceil(minimum / step - 1e-9) * step) > 1e-9)
            faults << QStringLiteral("first %1").arg(labels.front());
        if (std::abs(values.back() - std::floor(maximum / step + 1e-9) * step) > 1e-9)
            faults << QStringLiteral("last %1").arg(labels.back());
    }
    return faults.join(QStringLiteral("; "));
}

} // namespace drawnchart
