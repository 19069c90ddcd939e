// The Germany and Great Britain radar films as the frame's menu opens them on an installed
// TRV's current data, filled by the provider files of one fetch through the importers.
#include "core/Errorhandling.h"
#include "core/MapSettings.h"
#include "core/TInit.h"
#include "core/TNbFolders.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "mainwindow/TfrmMain.h"
#include "maps/TfrmKaartDlPresentatie.h"
#include "maps/TfrmKaartGbPresentatie.h"
#include "platform/registry/Registry.h"
#include "setup/TrvSetup.h"
#include "tests/fixtures/FetchedImport.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class CountryMapsFromTheMenu : public testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(program());
        const TrvSetup::Report report = TrvSetup(registry, program(), userData()).Run();
        ASSERT_TRUE(report.ok()) << report.failures.join("; ").toStdString();
        folders = std::make_unique<TNbFolders>(registry, userData());
        m_previousSink =
            SetErrorSink([this](const QString &, const QString &message) { m_boxes << message; });
        main = std::make_unique<TfrmMain>();
        main->FormCreate(*folders, program());
        ASSERT_NE(main->NimbdCurModule, nullptr);
        main->resize(1280, 900);
        main->show();

        ProviderDataSet::Shape shape;
        shape.issueTime = std::floor(SysInfo->Now() * 24) / 24;
        shape.kinds =
            ProviderDataSet::RadarDl | ProviderDataSet::RadarGb | ProviderDataSet::Supplements;
        QDir().mkpath(inbox());
        for (const ProviderDataSet::Archive &archive : ProviderDataSet::fetch(shape)) {
            for (const ProviderDataSet::Item &item : archive.items) {
                ASSERT_TRUE(ProviderDataSet::write(item, inbox()));
                ASSERT_TRUE(FetchedImport::importItem(*main->NimbdCurModule, item, inbox()).ok())
                    << item.indexName.toStdString();
            }
        }
    }
    void TearDown() override
    {
        main.reset();
        SetErrorSink(m_previousSink);
    }

    QString program() const { return dir.filePath("program/"); }
    QString userData() const { return dir.filePath("xdg-data"); }
    QString inbox() const { return dir.filePath("inbox/"); }
    QAction *action(const char *name) { return main->findChild<QAction *>(name); }
    template <typename W> W *active() { return qobject_cast<W *>(main->ActiveChild()); }

    static void wait(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    QTemporaryDir dir;
    Registry registry{dir.filePath("registry.ini")};
    std::unique_ptr<TNbFolders> folders;
    std::unique_ptr<TfrmMain> main;
    QStringList m_boxes;
    ErrorSink m_previousSink;
};

TEST_F(CountryMapsFromTheMenu, BothFilmsOpenPlayingWithTheirPictures)
{
    action("mnuMainNeerslagDl")->trigger();
    QCoreApplication::processEvents();
    auto *dl = active<TfrmKaartDlPresentatie>();
    ASSERT_NE(dl, nullptr);
    action("mnuMainNeerslagGb")->trigger();
    QCoreApplication::processEvents();
    auto *gb = active<TfrmKaartGbPresentatie>();
    ASSERT_NE(gb, nullptr);
    struct Case
    {
        TRadarFilmWindow *w;
        const char *caption;
        QSize size;
        int count;
    };
    const Case cases[] = {
        {dl, "Neerslagbeelden D (1) ", QSize(550, 550), dl->Controller()->Count()},
        {gb, "Neerslagbeelden GB (1) ", QSize(550, 610), gb->Controller()->Count()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.w->PresentationType(), 21);
        EXPECT_TRUE(c.w->AutoUpdate);
        EXPECT_TRUE(c.w->Timer->isActive());
        EXPECT_GT(c.count, 0);
        EXPECT_EQ(c.w->PaintBox->size(), c.size);
        EXPECT_TRUE(c.w->windowTitle().startsWith(QLatin1String(c.caption)))
            << c.w->windowTitle().toStdString();
    }
    EXPECT_TRUE(action("mnuMainStoppen")->isEnabled());
    wait(300);
    testsupport::keepScreenshot(main.get(), "trv-dl-gb-radar-films");
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("; ").toStdString();
}

} // namespace
