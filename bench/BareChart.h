#pragma once

// The bare Qt chart the chart windows are set against: one QLineSeries a curve, default axes.
#include "bench/WindowFirstPaint.h"

#include <QChartView>
#include <QLineSeries>

#include <memory>
#include <utility>

namespace bench {

// curves is any range of QList<QPointF>; gives the view and its viewport.
template <typename Curves> WindowAndView bareChart(const Curves &curves)
{
    auto *chart = new QChart;
    for (const QList<QPointF> &points : curves) {
        auto *series = new QLineSeries;
        series->append(points);
        chart->addSeries(series);
    }
    chart->createDefaultAxes();
    auto view = std::make_unique<QChartView>(chart);
    QWidget *viewport = view->viewport();
    return WindowAndView{std::move(view), viewport};
}

} // namespace bench
