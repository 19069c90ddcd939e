// One film step of the picture-film window (the timer's step, DrawPicture and the paint) on
// 1024 x 768 satellite pictures, against a bare widget painting the same decoded picture
// stretched with the film's smooth scaling, in one run (compare BM_FilmStep/BM_BarePaint; the film
// interval of speed 100 is 20 ms).
#include "bench/BenchRun.h"
#include "bench/QtBench.h"
#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/TInit.h"
#include "core/TJpgController.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "presentations/TfrmJpgPresentatie.h"
#include "tests/fixtures/FetchedImport.h"
#include "tests/fixtures/PictureWriter.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/support/FakeMainFrame.h"

#include <QCoreApplication>
#include <QDir>
#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Compares the timer step of a picture-film window with a bare widget drawing one decoded picture.
// Setting, made once and shared, imports three pictures into a temporary database for the window
// and decodes one itself for the widget. Each benchmark shows its widget and lets the first events
// pass before it attaches a PaintCounter, so opening paints are not counted. The paints per
// iteration are reported beside the time, to show whether both sides really painted.
constexpr int kPictures = 3;

// Counts the paints a widget gets.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *watched) : m_watched(watched)
    {
        watched->installEventFilter(this);
    }
    // Returning false lets the event go on to the widget; true would swallow the paint, and
    // nothing would be drawn.
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (receiver == m_watched && event->type() == QEvent::Paint)
            ++count;
        return false;
    }
    long count = 0;

private:
    QWidget *m_watched;
};

struct Setting
{
    Setting()
    {
        QDir().mkpath(dir.path() + "/data");
        QDir().mkpath(dir.path() + "/init");
        module.CreateDatabase(dir.path() + "/data");
        module.OpenDatabase(dir.path() + "/data", "NimbdCur");
        const QString inbox = dir.path() + "/inbox/";
        QDir().mkpath(inbox);
        // Rounds the time, counted in days, down to the whole hour: 10:48 is 0.45, times 24 is
        // 10.8, floored to 10, so 10:00. The three pictures are then dated 10:00, 9:00 and 8:00.
        const double hour = std::floor(TSysInfo::SystemNow() * 24) / 24;
        for (int i = 0; i < kPictures; ++i) {
            auto item = ProviderDataSet::satellite(DataKind::SatEuropeInfrared, AddHours(hour, -i));
            item.data = PictureWriter::jpeg(1024, 768, i);
            ProviderDataSet::write(item, inbox);
            FetchedImport::importItem(module, item, inbox);
        }
        // Made with the same arguments as the newest imported picture, i = 0, and decoded here so
        // that the bare paint times no decoding.
        picture.loadFromData(PictureWriter::jpeg(1024, 768, 0), "JPG");
        init =
            std::make_unique<TInit>(dir.path() + "/init/", dir.path() + "/data/", sysInfo, nullptr);
    }

    QTemporaryDir dir;
    TNimbarDbModule module{dir.path() + "/data", QString(), "NimbdCur"};
    TSysInfo sysInfo;
    std::unique_ptr<TInit> init;
    QImage picture;
    testsupport::FakeMainFrame frame;
};

Setting &setting()
{
    return bench::made<Setting>();
}

void BM_FilmStep(benchmark::State &state)
{
    Setting &s = setting();
    TfrmJpgPresentatie window(s.frame, &s.module, 10, "Satelliet presentatie", true, s.sysInfo,
                              s.init.get());
    window.show();
    window.Activated();
    window.JpgPresentatieStopfilmClick();
    QCoreApplication::processEvents();
    // With another number of pictures the steps would measure a different film, so the benchmark
    // reports an error and stops before its loop.
    if (window.Controller()->Count() != kPictures) {
        state.SkipWithError("pictures not loaded");
        return;
    }
    PaintCounter paints(window.JpgPresentatiePaintBox);
    // The handler is called directly and no events are processed in between, so a paint is counted
    // only when it happens within the step itself.
    for (auto _ : state)
        window.JpgPresentatieTimerTimer();
    state.counters["paints_per_step"] =
        benchmark::Counter(double(paints.count) / double(state.iterations()));
}

// The decoded picture stretched over the same 720 x 576 area on every paint, smoothly as the
// film's picture draws it.
class BareWidget : public QWidget
{
public:
    explicit BareWidget(const QImage &image) : m_image(image)
    {
        // Qt then skips clearing the background first, which is allowed because paintEvent covers
        // the whole widget.
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(720, 576);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(rect(), m_image);
    }

private:
    // A reference, not a copy: the image must outlive the widget, as the one in the shared Setting
    // does.
    const QImage &m_image;
};

void BM_BarePaint(benchmark::State &state)
{
    Setting &s = setting();
    BareWidget widget(s.picture);
    widget.show();
    QCoreApplication::processEvents();
    PaintCounter paints(&widget);
    for (auto _ : state) {
        // update() only schedules a paint; processEvents delivers it within the same iteration, so
        // each one pays for its own paint.
        widget.update();
        QCoreApplication::processEvents();
    }
    state.counters["paints_per_step"] =
        benchmark::Counter(double(paints.count) / double(state.iterations()));
}

} // namespace

BENCHMARK(BM_FilmStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePaint)->Unit(benchmark::kMillisecond);

namespace {

const bool kPairs = bench::compare(
    "BM_FilmStep", "BM_BarePaint", bench::Baseline::Floor,
    "a bare widget painting the picture decoded once, smoothly scaled, without the film step or "
    "the decoding");

} // namespace
