// Filling the log viewer from a log folder of 1,400 files (two weeks of sessions every 15
// minutes), newest first, until it is shown, against a bare list of the same rows: the folder
// listed and sorted by time, two labels a row in a plain frame, in one run (compare
// BM_LogViewer/BM_BareList).
#include "bench/BenchRun.h"
#include "bench/QtBench.h"
#include "client/base/ClientEnvironment.h"
#include "client/base/ClientSettings.h"
#include "client/base/LogFileList.h"
#include "client/base/MessageBoxes.h"
#include "client/base/modMain.h"
#include "client/windows/clsHPX_ScrollFrame.h"
#include "client/windows/frmLog.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kFiles = 1400;

class NoBoxes : public MessageBoxes
{
public:
    int Show(const QString &, int, const QString &) override { return Ok; }
};

// The program folder with its log folder, made once for the run.
struct Folder
{
    Folder()
    {
        // No registry and no desktop mail handler to ask: the fill alone is measured.
        ::setenv("TARVOLA_REGISTRY", qPrintable(dir.filePath("registry.ini")), 1);
        ::setenv("PATH", qPrintable(dir.filePath("bin")), 1);
        QDir().mkpath(dir.filePath("log"));
        const QDateTime start(QDate(2024, 5, 1), QTime(0, 0));
        for (int i = 0; i < kFiles; ++i) {
            const QDateTime at = start.addSecs(qint64(i) * 15 * 60);
            const QString name = QStringLiteral("tr") + at.toString(QStringLiteral("yyMMdd")) +
                                 QLatin1Char('.') +
                                 QString::number(i % 96).rightJustified(3, QLatin1Char('0'));
            QFile file(dir.filePath(QStringLiteral("log/") + name));
            file.open(QIODevice::WriteOnly);
            file.write("Sessie gestart\r\n");
            file.setFileTime(at, QFileDevice::FileModificationTime);
        }
    }
    QTemporaryDir dir;
};

void BM_LogViewer(benchmark::State &state)
{
    Folder &folder = bench::made<Folder>();
    ClientEnvironment environment;
    environment.ProgramFolder = folder.dir.path();
    for (auto _ : state) {
        ClientSettings settings;
        NoBoxes boxes;
        modMain main(environment, settings, boxes);
        frmLog viewer(main, ClientInstallation());
        viewer.Form_Load();
        viewer.Timer1_Timer();
        viewer.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(viewer.Rows().Count(QStringLiteral("Err")));
    }
}
BENCHMARK(BM_LogViewer)->Unit(benchmark::kMillisecond);

void BM_BareList(benchmark::State &state)
{
    Folder &folder = bench::made<Folder>();
    const QString logFolder = folder.dir.filePath(QStringLiteral("log"));
    for (auto _ : state) {
        QFileInfoList files = QDir(logFolder).entryInfoList(QDir::Files, QDir::Unsorted);
        std::stable_sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
            return a.lastModified() > b.lastModified();
        });
        QWidget window;
        window.resize(561, 322);
        auto *list = new QFrame(&window);
        list->setGeometry(8, 20, 545, 245);
        int top = 0;
        for (const QFileInfo &file : files) {
            auto *row = new QFrame(list);
            row->setGeometry(0, top, 528, 18);
            auto *time = new QLabel(LogFileList::DateTimeText(file.lastModified()), row);
            time->setGeometry(0, 2, 147, 13);
            auto *name = new QLabel(file.fileName(), row);
            name->setGeometry(156, 2, 346, 13);
            top += 18;
        }
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(files.size());
    }
}
BENCHMARK(BM_BareList)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

const bool kPairs =
    bench::compare("BM_LogViewer", "BM_BareList", bench::Baseline::SameWork,
                   "the same folder listed and sorted by time, two labels a row in a plain frame");

} // namespace
