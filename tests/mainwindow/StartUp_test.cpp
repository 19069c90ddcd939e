/*
 * Starts the main frame on a freshly installed temporary machine and checks what comes up, what
 * the user is told when data is missing or damaged, and what menu commands do. The StartUp fixture
 * runs the setup first and then makes the folders object from the same registry; start() builds a
 * frame on them. Errors arrive by two ways: the error sink, which Boxes collects, and modal
 * message boxes, which a timer or whenModal has to answer because they block. IniT, SysInfo and
 * the form pointers are globals, so the tests keep one frame at a time.
 */
#include "core/DataKind.h"
#include "core/Errorhandling.h"
#include "core/TCity.h"
#include "core/TElementsInfo.h"
#include "core/TInit.h"
#include "core/TMapMaster.h"
#include "core/TMemBitMap.h"
#include "core/TNbFolders.h"
#include "core/TSysInfo.h"
#include "mainwindow/FetchJobBuilder.h"
#include "mainwindow/FetchScheduler.h"
#include "mainwindow/TStatusPanels.h"
#include "mainwindow/TfrmCommLog.h"
#include "mainwindow/TfrmMain.h"
#include "mainwindow/TrvForms.h"
#include "maps/TfrmKaartInstellingen.h"
#include "platform/db/Database.h"
#include "platform/registry/Registry.h"
#include "platform/translations/QtTranslations.h"
#include "presentations/TfrmTableSettings.h"
#include "presentations/components/TfrmDragDrop.h"
#include "setup/TrvSetup.h"
#include "tests/fixtures/FetchedImport.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/fixtures/StationDataWriter.h"
#include "tests/support/FakeChildWindow.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <ostream>
#include <stdexcept>

#include <unistd.h>

namespace {

// Collects the error boxes for the life of the object.
class Boxes
{
public:
    // SetErrorSink hands back the sink it replaces, which is kept for the destructor. The lock
    // lets a message arrive on another thread while the test reads the list.
    Boxes()
    {
        m_previous = SetErrorSink([this](const QString &, const QString &message) {
            const std::lock_guard lock(m_mutex);
            m_messages << message;
        });
    }
    // The sink holds this object's address, so it has to be taken out before the members go.
    // Overlapping objects must end in the reverse order of their making, or the sink of an ended
    // one is put back.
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
        // The program folder must exist before the setup runs on it; folders is made last, from
        // the registry as the setup left it.
        QDir().mkpath(program());
        const TrvSetup::Report report = TrvSetup(registry, program(), userData()).Run();
        ASSERT_TRUE(report.ok()) << report.failures.join("; ").toStdString();
        folders = std::make_unique<TNbFolders>(registry, userData());
    }

    // FormCreate with the installation's program folder in place of the test's own.
    std::unique_ptr<TfrmMain> start()
    {
        // Constructor and FormCreate are two steps, which lets another test set a channel factory
        // in between. FormCreate may show modal boxes, so a test that expects one arranges the
        // answer before it calls start().
        auto main = std::make_unique<TfrmMain>();
        main->FormCreate(*folders, program());
        return main;
    }

    QString program() const { return dir.filePath("program/"); }
    QString userData() const { return dir.filePath("xdg-data"); }

    // Declared first because the registry's path is taken from it, and so removed last, after the
    // objects that work in it.
    QTemporaryDir dir;
    Registry registry{dir.filePath("registry.ini")};
    std::unique_ptr<TNbFolders> folders;
};

// Runs the event loop until done() holds, looked at every 5 ms, or until timeoutMs has passed, and
// returns what done() says at the end. With a condition that stays false it simply lets events run
// for the given time, as the calls with 100 and 200 ms do.
bool runFor(const std::function<bool()> &done, int timeoutMs)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    // The loop is the receiver, so a time-out that falls after the loop is gone calls nothing.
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
    // Both folders start out equal, so both modules open on the same data. The tests on missing
    // and damaged data count on that when they expect everything twice.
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
    // The settings are changed in place, and ApplyMapSettings has to carry the colour over to the
    // overlays. Entry 2 of Blocks belongs to the Gb block, as entry 0 does to Nl.
    IniT->GetMapSettings(TInit::Current)->Blocks[2].Colours[MapSettings::Railways] = 0x123456;
    main->ApplyMapSettings();
    EXPECT_EQ(main->MapMaster->Block(TMapMaster::Gb).RailColor, 0x123456u);
    EXPECT_GT(main->MapMaster->ColorGeneration(), generation);

    main->show();
    EXPECT_TRUE(main->isMaximized());
    // The size for the restored window is 85 percent of the screen with the fraction cut off: a
    // width of 1366 gives 1161.1 and so 1161. It is read from normalGeometry because the frame
    // itself is maximised.
    const int width = static_cast<int>(SysInfo->ScreenWidth() * 0.85f);
    const int height = static_cast<int>(SysInfo->ScreenHeight() * 0.85f);
    EXPECT_EQ(main->normalGeometry().size(), QSize(width, height));
    EXPECT_FALSE(main->StatusBar1()->Text(3).isEmpty());
    ASSERT_NE(main->FetchProgressBar, nullptr);
    EXPECT_GT(main->FetchProgressBar->geometry().left(), main->StatusBar1()->PanelWidth(0));
    // The child area is the visible part of the frame's area for its windows.
    EXPECT_EQ(QSize(main->ChildAreaWidth(), main->ChildAreaHeight()),
              main->MdiArea()->viewport()->size());
    EXPECT_GT(main->ChildAreaWidth(), main->width() * 9 / 10);
    // Tool tips come after 100 ms, through the platform's own style.
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 100);
    // The base must be no proxy itself, which would point to the style being wrapped again for a
    // further frame in the same process. The base keeps a delay of its own, so the 100 comes from
    // the proxy.
    const auto *proxy = qobject_cast<QProxyStyle *>(QApplication::style());
    ASSERT_NE(proxy, nullptr);
    ASSERT_NE(proxy->baseStyle(), nullptr);
    EXPECT_EQ(qobject_cast<const QProxyStyle *>(proxy->baseStyle()), nullptr);
    EXPECT_NE(proxy->baseStyle()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 100);

    // Nothing asks for a close: the frame stays.
    runFor([] { return false; }, 200);
    EXPECT_TRUE(main->isVisible());
    testsupport::keepScreenshot(main.get(), "trv-frame-started");

    EXPECT_TRUE(boxes.messages().isEmpty()) << boxes.messages().join("\n").toStdString();

    // Destroying the frame clears the globals, so that the next start in this process begins
    // without them.
    main.reset();
    EXPECT_EQ(IniT, nullptr);
    EXPECT_EQ(SysInfo, nullptr);
}

TEST_F(StartUp, EmptyDataFolderShowsEveryMissingTableTwiceAndEnds)
{
    // The folder stays but its contents go, the database included, so the modules find none of
    // their tables.
    const QString current = folders->DataFolder() + "/Current";
    ASSERT_TRUE(QDir(current).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(current));

    Boxes boxes;
    auto main = start();
    main->show();
    // The program ends by hiding its frame, for which the test waits up to 30 seconds.
    EXPECT_TRUE(runFor([&] { return !main->isVisible(); }, 30000));

    const QStringList shown = boxes.messages();
    // 32 messages are 16 tables, reported once for each of the two modules on this folder.
    EXPECT_EQ(shown.size(), 32) << shown.join("\n").toStdString();
    for (const QString &message : shown) {
        EXPECT_TRUE(message.startsWith(" Tabel niet aanwezig : (" + current))
            << message.toStdString();
    }
}

// A disk fault cut the database to half its length: each module's box names the file and why,
// and the program ends, at this start as at the next.
TEST_F(StartUp, ADatabaseCutToHalfIsNamedWithItsReasonAndTheProgramEnds)
{
    const QString current = folders->DataFolder() + "/Current";
    const QString file = db::Database::filePath(current);
    const qint64 size = QFileInfo(file).size();
    ASSERT_GT(size, 0);
    // The first half keeps the header, so SQLite still takes the file for a database and reports
    // it as malformed instead of as a file of another kind.
    ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), size / 2), 0);

    // The second run starts on the file as the first left it, so the first start may not have
    // repaired, replaced or removed it.
    for (int run = 0; run < 2; ++run) {
        QStringList shown;
        // Plays the user: these boxes are modal and hold up start(), so a timer running in their
        // event loop reads and accepts them. It is declared after shown and is therefore gone
        // before the list it writes to.
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&shown] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shown << box->windowTitle() + "|" + box->text();
                box->accept();
            }
        });
        user.start(10);
        Boxes boxes;
        auto main = start();
        main->show();
        EXPECT_TRUE(runFor([&] { return !main->isVisible(); }, 30000));

        const QString reason = ": cannot open " + file +
                               ": database disk image is malformed\nDe database is beschadigd. "
                               "FixTRVdb maakt een nieuwe, lege database en bewaart het "
                               "beschadigde bestand.";
        // One box for each module, NimbdAkt before NimbdCur, both naming the same file.
        EXPECT_EQ(
            shown,
            (QStringList{"Fout|Kan de databse niet initialiseren\ndatabase NimbdAkt" + reason,
                         "Fout|Kan de databse niet initialiseren\ndatabase NimbdCur" + reason}));
        EXPECT_TRUE(boxes.messages().isEmpty()) << boxes.messages().join("\n").toStdString();
    }
}

} // namespace

namespace {

// The graph commands of the menu open the graph window on the shown situation's data.
TEST_F(StartUp, TheGraphCommandsOpenTheGraphWindowOnTheCurrentData)
{
    Boxes boxes;
    auto main = start();
    // SystemNow counts in days, so cutting off the fraction and taking 1 away gives the start of
    // the day before. The 0.5 added below for the long forecasts is half a day.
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
        // The item is written to the inbox and imported from there into the module of the shown
        // situation, before a graph window asks for the data.
        ASSERT_TRUE(ProviderDataSet::write(item, inbox));
        ASSERT_TRUE(FetchedImport::importItem(*main->NimbdCurModule, item, inbox).ok());
    }
    main->resize(1280, 860);
    main->show();
    // The number is the presentation type that the window opened by the command must report.
    const QList<std::pair<const char *, int>> commands = {{"mnuWeersvwGrafiekUur", 5},
                                                          {"mnuWeersvwGrafiekDag", 7}};
    for (const auto &[command, type] : commands) {
        SCOPED_TRACE(command);
        QAction *action = main->findChild<QAction *>(QLatin1String(command));
        ASSERT_NE(action, nullptr);
        action->trigger();
        QCoreApplication::processEvents();
        ASSERT_FALSE(main->Children().isEmpty());
        // The window of the earlier command stays open, so the new one is the last in the list.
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
// Opens the settings dialog through the menu and checks that the choice made in it lands in the
// stored set. The dialog is modal, so the handler that works it has to be in place before the
// command is triggered.
TEST_F(StartUp, TheTableSettingsCommandEditsTheStoredSetsOfItsType)
{
    auto main = start();
    ASSERT_NE(IniT, nullptr);
    ASSERT_NE(ElementsInfo, nullptr);
    // As the program makes it at start-up.
    frmTableSettings = new TfrmTableSettings(&IniT->GetPresentationSets(), ElementsInfo,
                                             folders->DesktopFolder(), main.get());
    // The pointer is taken before the dialog opens and read again after it closes, so the command
    // has to change this stored set itself and not put another in its place.
    PresentationSets::TableSet *set = IniT->GetPresentationSets().GetTableSet(17);
    ASSERT_NE(set, nullptr);
    const QByteArray fontBefore = IniT->GetPresentationSets().ObsTableFont.ToBytes();

    QString caption;
    int shown = 0;
    testsupport::whenModal<TfrmTableSettings>([&](TfrmTableSettings *dialog) {
        caption = dialog->windowTitle();
        shown = dialog->frmDragDrop->tlstDest->count();
        // Emptying the chosen list and moving one element back gives a known result whatever the
        // set held before: one element, with a zero in the place after it.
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
    // The frame was given as the dialog's parent, so nothing is deleted here; the global is
    // cleared so that it does not outlast the dialog.
    frmTableSettings = nullptr;
}

namespace {

using testsupport::FakeChildWindow;

TEST_F(StartUp, AnExceptionInFormCreateIsShownAndTheFrameStillComesUp)
{
    Boxes boxes;
    // Built without start(), because the factory that throws has to be in place before FormCreate
    // runs.
    auto main = std::make_unique<TfrmMain>();
    // The fresh installation fetches through the client program, whose channel is made
    // half-way through FormCreate.
    main->SetClientChannelFactory([](TfrmMain &) -> std::unique_ptr<TFetchClientChannel> {
        throw std::runtime_error("Kanaal niet te maken");
    });
    QString shown;
    testsupport::whenModal<QMessageBox>([&](QMessageBox *box) {
        shown = box->windowTitle() + ": " + box->text();
        box->accept();
    });
    // The exception has to be caught inside FormCreate and shown as a message box; it reaches
    // neither the caller nor the error sink.
    ASSERT_NO_THROW(main->FormCreate(*folders, program()));
    EXPECT_EQ(shown, "Fout: Kanaal niet te maken");
    EXPECT_TRUE(boxes.messages().isEmpty()) << boxes.messages().join("\n").toStdString();
    // The steps before it ran, the last one (maximise) did not.
    EXPECT_NE(main->NimbdAktModule, nullptr);
    EXPECT_FALSE(main->windowState() & Qt::WindowMaximized);

    {
        // Made on the half-started frame, to show that the forms can still be built on it. They go
        // at the end of this block, before the frame does, and that clears frmCommLog.
        const TrvForms forms(*main, *folders);
        EXPECT_NE(frmCommLog, nullptr);
        EXPECT_NE(frmKaartInstellingen, nullptr);
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        runFor([] { return false; }, 100);
        EXPECT_TRUE(main->isVisible());
    }
    EXPECT_EQ(frmCommLog, nullptr);
}

// A child that closes another child from inside a call of the frame's walk over its children.
class ClosingChild : public FakeChildWindow
{
public:
    using FakeChildWindow::FakeChildWindow;

    // As in the other overrides, the base class notes the call first and the closing follows while
    // the frame is still inside its walk.
    void MinuteTick() override
    {
        FakeChildWindow::MinuteTick();
        closeVictim();
    }
    void ApplyMapSettings(int mode) override
    {
        FakeChildWindow::ApplyMapSettings(mode);
        closeVictim();
    }
    void ApplyFont(const FontRecord &font) override
    {
        FakeChildWindow::ApplyFont(font);
        closeVictim();
    }
    void ApplyTableSettings(const PresentationSets::ElementList &elements, bool hasEntries) override
    {
        FakeChildWindow::ApplyTableSettings(elements, hasEntries);
        closeVictim();
    }

    // The window to close at the next call. The pointer turns null once that window is deleted, so
    // a further call does nothing; in the child that is to be closed it stays empty.
    QPointer<QMdiSubWindow> victim;

private:
    // As a child whose call lets events run: the closed window is deleted meanwhile.
    void closeVictim()
    {
        if (!victim)
            return;
        victim->close();
        // Closing leaves the deletion to a posted event. Sending that event here deletes the
        // window in the middle of the walk, where a plain pointer noted beforehand would be left
        // dangling.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

struct WalkCase
{
    const char *name;
    ChildWindowClass windowClass;
    int code;
    // What the user does that makes the frame walk its children.
    std::function<void(TfrmMain &)> act;
    // The start of the call the walk makes.
    QString call;
};

// Lets GoogleTest print a failing row by its name instead of by its raw bytes.
std::ostream &operator<<(std::ostream &os, const WalkCase &c)
{
    return os << c.name;
}

// StartUp is a plain fixture without a parameter, so the row comes in through WithParamInterface
// beside it.
class ChildWalks : public StartUp, public testing::WithParamInterface<WalkCase>
{
};

TEST_P(ChildWalks, AChildClosedDuringTheWalkIsSkipped)
{
    const WalkCase &c = GetParam();
    Boxes boxes;
    auto main = start();
    const TrvForms forms(*main, *folders);
    main->show();
    // The closer is added first, so that the walk reaches it while its victim is still to be
    // visited. Both get the class and code of the row, so the act concerns the one as much as the
    // other.
    auto *closer = new ClosingChild(*main, c.windowClass, c.code);
    main->AddChild(closer);
    auto *closed = new ClosingChild(*main, c.windowClass, c.code);
    const QPointer<QMdiSubWindow> closedSub = main->AddChild(closed);
    const QPointer<ClosingChild> closedGuard(closed);
    closer->victim = closedSub;

    c.act(*main);

    // The text is escaped because calls such as ApplyFont( hold a bracket that means something in
    // a regular expression. One match shows that the walk did reach the closer, and no more than
    // once.
    EXPECT_EQ(
        closer->calls.filter(QRegularExpression("^" + QRegularExpression::escape(c.call))).size(),
        1)
        << closer->calls.join(", ").toStdString();
    EXPECT_TRUE(closedGuard.isNull());
    EXPECT_TRUE(closedSub.isNull());
    EXPECT_EQ(main->Children().size(), 1);
}

// Sets the counter one short of 60 and fires the timer once, so that the minute is full without
// waiting for it. The signal goes through invokeMethod because QTimer does not let other code emit
// timeout.
void tickAMinute(TfrmMain &main)
{
    auto *timer = main.findChild<QTimer *>("frmMainTimer");
    ASSERT_NE(timer, nullptr);
    main.Scheduler()->TickCount = 59;
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
}

// Accepts the font as it stands, since OK hands it to the children even when nothing was altered.
// The handler comes before the trigger because the dialog blocks until it is answered.
void chooseTextFont(TfrmMain &main)
{
    testsupport::whenModal<QFontDialog>([](QFontDialog *dialog) { dialog->accept(); });
    main.findChild<QAction *>("mnuMainInstWeersverwachting")->trigger();
}

void confirmMapSettings(TfrmMain &main)
{
    testsupport::whenModal<TfrmKaartInstellingen>(
        [](TfrmKaartInstellingen *dialog) { QTest::mouseClick(dialog->BbtnOk, Qt::LeftButton); });
    main.findChild<QAction *>("mnuMainInstKaartPresentaties")->trigger();
}

// Leaves exactly one element chosen, so that OK has a list to hand to the table windows.
void chooseTableElement(TfrmMain &main)
{
    testsupport::whenModal<TfrmTableSettings>([](TfrmTableSettings *dialog) {
        QTest::mouseClick(dialog->frmDragDrop->spbtnExcludeAll, Qt::LeftButton);
        dialog->frmDragDrop->tlstSource->item(0)->setSelected(true);
        QTest::mouseClick(dialog->frmDragDrop->spbtnInclude, Qt::LeftButton);
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    });
    main.findChild<QAction *>("mnuMainInstTabelUur")->trigger();
}

// A call text that ends in an open bracket leaves the arguments free, while ApplyMapSettings(1)
// fixes the mode as well.
INSTANTIATE_TEST_SUITE_P(
    StartUp, ChildWalks,
    testing::Values(WalkCase{"minute_tick_of_a_map", ChildWindowClass::MapNl, 21, tickAMinute,
                             "MinuteTick"},
                    WalkCase{"minute_tick_of_a_film", ChildWindowClass::PictureFilm, 12,
                             tickAMinute, "MinuteTick"},
                    WalkCase{"map_settings", ChildWindowClass::MapNl, 21, confirmMapSettings,
                             "ApplyMapSettings(1)"},
                    WalkCase{"text_font", ChildWindowClass::Text, 0, chooseTextFont, "ApplyFont("},
                    WalkCase{"table_settings", ChildWindowClass::Table, 2, chooseTableElement,
                             "ApplyTableSettings("}),
    [](const testing::TestParamInfo<WalkCase> &info) { return std::string(info.param.name); });

TEST(QtTranslations, QtsOwnButtonsSpeakDutchOnceLoaded)
{
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_nl.qm"))
        GTEST_SKIP() << "Qt's Dutch translations are not installed";
    QTranslator *translator = InstallQtTranslations(*QCoreApplication::instance());
    ASSERT_NE(translator, nullptr);
    // The buttons get their texts when the box is made, so it has to be built while the translator
    // is installed.
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    const QString cancel = buttons.button(QDialogButtonBox::Cancel)->text();
    // Taken out again so that later tests in this process do not get Dutch buttons, which the
    // second box confirms. removeTranslator leaves the object to the caller, hence the delete.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    EXPECT_EQ(cancel, "Annuleren");
    QDialogButtonBox english(QDialogButtonBox::Cancel);
    EXPECT_EQ(english.button(QDialogButtonBox::Cancel)->text(), "Cancel");
}

} // namespace
