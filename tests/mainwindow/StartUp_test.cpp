#include "core/DataKind.h"
#include "core/Errorhandling.h"
#include "core/TCity.h"
#include "core/TElementsInfo.h"
#include "core/TInit.h"
#include "core/TMapMaster.h"
#include "core/TMemBitMap.h"
#include "core/TNbFolders.h"
#include "core/TSysInfo.h"
#include "mainwindow/TStatusPanels.h"
#include "mainwindow/TfrmMain.h"
#include "platform/registry/Registry.h"
#include "presentations/TfrmTableSettings.h"
#include "presentations/components/TfrmDragDrop.h"
#include "setup/TrvSetup.h"
#include "tests/fixtures/FetchedImport.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/fixtures/StationDataWriter.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

namespace {

// Collects the error boxes for the life of the object.
class Boxes
{
public:
    Boxes()
    {
        m_previous = SetErrorSink([this](const QString &, const QString &message) {
            const std::lock_guard lock(m_mutex);
            m_messages << message;
        });
    }
    ~Boxes() { SetErrorSink(m_previous); }
    QStringList messages()
    {
        const std::lock_guard lock(m_mutex);
        return m_messages;
    }

private:
    std::mutex m_mutex;
    QStringList m_messages;
    ErrorSink m_previous;
};

class StartUp : public testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(program());
        const TrvSetup::Report report = TrvSetup(registry, program(), userData()).Run();
        ASSERT_TRUE(report.ok()) << report.failures.join("; ").toStdString();
        folders = std::make_unique<TNbFolders>(registry, userData());
    }

    // FormCreate with the installation's program folder in place of the test's own.
    std::unique_ptr<TfrmMain> start()
    {
        auto main = std::make_unique<TfrmMain>();
        main->FormCreate(*folders, program());
        return main;
    }

    QString program() const { return dir.filePath("program/"); }
    QString userData() const { return dir.filePath("xdg-data"); }

    QTemporaryDir dir;
    Registry registry{dir.filePath("registry.ini")};
    std::unique_ptr<TNbFolders> folders;
};

bool runFor(const std::function<bool()> &done, int timeoutMs)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(5);
    loop.exec();
    return done();
}

TEST_F(StartUp, InstalledMachineStartsWithTheFrameAndItsGlobals)
{
    Boxes boxes;
    auto main = start();
    ASSERT_NE(SysInfo, nullptr);
    ASSERT_NE(IniT, nullptr);
    EXPECT_EQ(main->AktDataFolder, folders->DataFolder() + "/Current/");
    EXPECT_EQ(main->CurDataFolder, main->AktDataFolder);
    EXPECT_NE(main->NimbdAktModule, nullptr);
    EXPECT_NE(main->NimbdCurModule, nullptr);
    ASSERT_NE(main->MemBitMap, nullptr);
    EXPECT_EQ(main->MemBitMap->Bitmap().size(),
              QSize(SysInfo->ScreenWidth() + 10, SysInfo->ScreenHeight() + 10));
    // The place tables with their scales, and the overlays coloured from the map settings.
    ASSERT_NE(main->NlCity, nullptr);
    ASSERT_NE(main->DlCity, nullptr);
    ASSERT_NE(main->GbCity, nullptr);
    EXPECT_EQ(main->NlCity->YScale(), 1.3333334f);
    EXPECT_EQ(main->DlCity->YScale(), 1.0f);
    QString name;
    EXPECT_TRUE(main->NlCity->GetName(853, name));
    EXPECT_TRUE(main->DlCity->GetName(129, name));
    EXPECT_TRUE(main->GbCity->GetName(1342, name));
    ASSERT_NE(main->MapMaster, nullptr);
    EXPECT_GT(main->MapMaster->Block(TMapMaster::Nl).Water->Count(), 0);
    EXPECT_EQ(main->MapMaster->Block(TMapMaster::Nl).WaterColor,
              IniT->GetMapSettings(TInit::Current)->Blocks[0].Colours[MapSettings::Water]);
    // New map settings reach the overlays.
    const std::uint32_t generation = main->MapMaster->ColorGeneration();
    IniT->GetMapSettings(TInit::Current)->Blocks[2].Colours[MapSettings::Railways] = 0x123456;
    main->ApplyMapSettings();
    EXPECT_EQ(main->MapMaster->Block(TMapMaster::Gb).RailColor, 0x123456u);
    EXPECT_GT(main->MapMaster->ColorGeneration(), generation);

    main->show();
    EXPECT_TRUE(main->isMaximized());
    const int width = static_cast<int>(SysInfo->ScreenWidth() * 0.85f);
    const int height = static_cast<int>(SysInfo->ScreenHeight() * 0.85f);
    EXPECT_EQ(main->normalGeometry().size(), QSize(width, height));
    EXPECT_FALSE(main->StatusBar1()->Text(3).isEmpty());
    ASSERT_NE(main->FetchProgressBar, nullptr);
    EXPECT_GT(main->FetchProgressBar->geometry().left(), main->StatusBar1()->PanelWidth(0));
    EXPECT_EQ(main->ChildAreaWidth(), main->width() - 4);

    // Nothing asks for a close: the frame stays.
    runFor([] { return false; }, 200);
    EXPECT_TRUE(main->isVisible());
    testsupport::keepScreenshot(main.get(), "trv-frame-started");

    EXPECT_TRUE(boxes.messages().isEmpty()) << boxes.messages().join("\n").toStdString();

    main.reset();
    EXPECT_EQ(IniT, nullptr);
    EXPECT_EQ(SysInfo, nullptr);
}

TEST_F(StartUp, EmptyDataFolderShowsEveryMissingTableTwiceAndEnds)
{
    const QString current = folders->DataFolder() + "/Current";
    ASSERT_TRUE(QDir(current).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(current));

    Boxes boxes;
    auto main = start();
    main->show();
    EXPECT_TRUE(runFor([&] { return !main->isVisible(); }, 5000));

    const QStringList shown = boxes.messages();
    EXPECT_EQ(shown.size(), 32) << shown.join("\n").toStdString();
    for (const QString &message : shown) {
        EXPECT_TRUE(message.startsWith(" Tabel niet aanwezig : (" + current))
            << message.toStdString();
    }
}

} // namespace

namespace {

// The graph commands of the menu open the graph window on the shown situation's data.
TEST_F(StartUp, TheGraphCommandsOpenTheGraphWindowOnTheCurrentData)
{
    Boxes boxes;
    auto main = start();
    const double issue = std::floor(TSysInfo::SystemNow()) - 1;
    const QString inbox = dir.filePath("inbox/");
    QDir().mkpath(inbox);
    const QList<std::pair<int, int>> kinds = {{DataKind::ShortForecasts, 1},
                                              {DataKind::LongForecasts, 24}};
    for (const auto &[kind, step] : kinds) {
        const auto item = ProviderDataSet::stationData(
            kind, QStringLiteral("000%1aa").arg(kind), issue,
            StationDataWriter::series({6260, 6280}, issue + (step == 24 ? 0.5 : 0),
                                      step == 24 ? 6 : 36, step));
        ASSERT_TRUE(ProviderDataSet::write(item, inbox));
        ASSERT_TRUE(FetchedImport::importItem(*main->NimbdCurModule, item, inbox).ok());
    }
    main->resize(1280, 860);
    main->show();
    const QList<std::pair<const char *, int>> commands = {{"mnuWeersvwGrafiekUur", 5},
                                                          {"mnuWeersvwGrafiekDag", 7}};
    for (const auto &[command, type] : commands) {
        SCOPED_TRACE(command);
        QAction *action = main->findChild<QAction *>(QLatin1String(command));
        ASSERT_NE(action, nullptr);
        action->trigger();
        QCoreApplication::processEvents();
        ASSERT_FALSE(main->Children().isEmpty());
        TChildWindow *child = main->Children().last();
        EXPECT_EQ(child->WindowClass(), ChildWindowClass::Graph);
        EXPECT_EQ(child->PresentationType(), type);
        const auto *tabs = child->findChild<QTabWidget *>("frmGrafiekPresentatiePageControl");
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->count(), 2);
        runFor([] { return false; }, 100);
        testsupport::keepScreenshot(main.get(), QStringLiteral("trv-graph-type-%1").arg(type));
    }
    EXPECT_TRUE(boxes.messages().isEmpty()) << boxes.messages().join("\n").toStdString();
}

} // namespace
TEST_F(StartUp, TheTableSettingsCommandEditsTheStoredSetsOfItsType)
{
    auto main = start();
    ASSERT_NE(IniT, nullptr);
    ASSERT_NE(ElementsInfo, nullptr);
    // As the program makes it at start-up.
    frmTableSettings = new TfrmTableSettings(&IniT->GetPresentationSets(), ElementsInfo,
                                             folders->DesktopFolder(), main.get());
    PresentationSets::TableSet *set = IniT->GetPresentationSets().GetTableSet(17);
    ASSERT_NE(set, nullptr);
    const QByteArray fontBefore = IniT->GetPresentationSets().ObsTableFont.ToBytes();

    QString caption;
    int shown = 0;
    testsupport::whenModal<TfrmTableSettings>([&](TfrmTableSettings *dialog) {
        caption = dialog->windowTitle();
        shown = dialog->frmDragDrop->tlstDest->count();
        QTest::mouseClick(dialog->frmDragDrop->spbtnExcludeAll, Qt::LeftButton);
        dialog->frmDragDrop->tlstSource->item(0)->setSelected(true);
        QTest::mouseClick(dialog->frmDragDrop->spbtnInclude, Qt::LeftButton);
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    });
    main->findChild<QAction *>("mnuMainInstTabelUurwaarden")->trigger();
    EXPECT_EQ(caption, "Instellingen tabelpresentaties (Waarnemingen uurlijks) ");
    EXPECT_GT(shown, 0);
    EXPECT_EQ(set->ElementCount, 1);
    EXPECT_GT(set->Elements[0], 0);
    EXPECT_EQ(set->Elements[1], 0);
    // The font went out and came back unchanged: its stored bytes stay.
    EXPECT_EQ(IniT->GetPresentationSets().ObsTableFont.ToBytes(), fontBefore);
    frmTableSettings = nullptr;
}
