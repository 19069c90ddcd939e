/*
 * Drives the real main frame through its menu actions and tool buttons and checks how weather data
 * folders are saved, opened and moved, and how settings are written at exit, on disks that work
 * and disks that refuse. A fixture installs the program in a temporary folder, points the registry
 * at a file there and starts the frame; derived fixtures add pictures, a move target or an end of
 * run. Dialogs run modally inside the triggered action, so a test scripts the chosen path and the
 * box answers before it triggers anything. Most checks then compare box texts, folder snapshots,
 * the registry root and the folders of the two database modules. Where a refusal is tested, it
 * lives in an inner block, and the same action is usually repeated after that block to show that
 * it then completes.
 */
#include "core/DateTimeHelpers.h"
#include "core/Errorhandling.h"
#include "core/ProgramSettings.h"
#include "core/TInit.h"
#include "core/TNbFolders.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "mainwindow/Situations.h"
#include "mainwindow/TSituationCommands.h"
#include "mainwindow/TSituationDialogs.h"
#include "mainwindow/TfrmMain.h"
#include "platform/db/Database.h"
#include "platform/registry/Registry.h"
#include "setup/TrvSetup.h"
#include "tests/core/DatabaseTestSupport.h"
#include "tests/fixtures/FetchedImport.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FakeChildWindow.h"
#include "tests/support/FullDisk.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QMdiArea>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::FakeChildWindow;

namespace {

// Noon on a fixed day, so that no result depends on the real clock. The whole part is the day:
// floor drops the half for noon, and one less gives 9 March, the day the running import takes its
// data from.
const double kNow = *EncodeDateTime(2024, 3, 10, 12, 0, 0, 0);

// The answers a test gives the file choosers, and what they were asked.
struct Script
{
    QString folder; // empty: cancel
    // Both choosers add to starts, but only the folder chooser adds to prompts and only the save
    // chooser to titles and filters. Nothing clears them, so comparing with a list of one entry
    // also proves that the dialog came once.
    QStringList prompts, starts, titles, filters;
};

class ScriptedDialogs : public TSituationDialogs
{
public:
    explicit ScriptedDialogs(Script &script) : m_script(script) {}
    bool ChooseFolder(QWidget *, const QString &prompt, const QString &start,
                      QString *path) override
    {
        m_script.prompts << prompt;
        m_script.starts << start;
        *path = m_script.folder;
        // An empty path counts as the cancel, which is why the return value follows from the
        // script's folder and needs no flag of its own.
        return !path->isEmpty();
    }
    bool ChooseSaveName(QWidget *, const QString &title, const QString &filter,
                        const QString &start, QString *path) override
    {
        m_script.titles << title;
        m_script.filters << filter;
        m_script.starts << start;
        *path = m_script.folder;
        return !path->isEmpty();
    }

private:
    Script &m_script;
};

// What a box showed, copied out while it is still open, because the caller looks at it after the
// box has been closed.
struct Box
{
    QString text, caption;
    QMessageBox::Icon icon;
    bool hasCancel;
};

// Answers the next boxes in turn, OK or Cancel, and keeps what they showed.
void answerBoxes(QList<Box> *seen, const QList<bool> &oks, int at = 0)
{
    // Ends the chain once the answers are used up. A test that expects three boxes gives three
    // answers; fewer entries in the list afterwards mean that a box did not come.
    if (at >= oks.size())
        return;
    // This returns at once and the list is filled later, from inside the modal loop, so the list
    // behind seen must live until the triggered action has returned. The answers are captured by
    // value and need not.
    testsupport::whenModal<QMessageBox>([seen, oks, at](QMessageBox *box) {
        seen->append({box->text(), box->windowTitle(), box->icon(),
                      box->button(QMessageBox::Cancel) != nullptr});
        testsupport::keepScreenshot(box, QStringLiteral("trv-situation-box-%1").arg(at));
        // The next answer has to be armed before the click: the click ends this box, and the code
        // that opened it may show the next one before control comes back here.
        answerBoxes(seen, oks, at + 1);
        box->button(oks[at] ? QMessageBox::Ok : QMessageBox::Cancel)->click();
    });
}

// Imports generated provider data into a module on a thread of its own, one index file after
// the other, until stopped or done.
class RunningImport
{
public:
    // All the files are written and the item list is complete before the thread starts. From then
    // on the list is only read, by both threads, and needs no lock.
    RunningImport(TNimbarDbModule &module, const QString &inbox) : m_module(module)
    {
        ProviderDataSet::Shape shape;
        shape.kinds = ProviderDataSet::ShortTexts | ProviderDataSet::ShortForecasts |
                      ProviderDataSet::HourlyObservations | ProviderDataSet::RadarNl |
                      ProviderDataSet::Satellite;
        shape.radarPictures = 3;
        const QList<ProviderDataSet::Archive> archives =
            ProviderDataSet::day(std::floor(kNow) - 1, shape);
        // A fatal assertion cannot be used in a constructor, so a failed write is recorded here
        // and the construction goes on.
        EXPECT_TRUE(ProviderDataSet::writeUnpacked(archives, inbox));
        for (const ProviderDataSet::Archive &archive : archives)
            m_items << archive.items;
        // Started in the constructor's body and not in its initialiser list, because the atomics
        // and the error text are declared after the thread and must exist before the loop uses
        // them.
        m_thread = std::thread([this, inbox] {
            for (const ProviderDataSet::Item &item : std::as_const(m_items)) {
                if (m_stop)
                    break;
                const db::Result done = FetchedImport::importItem(m_module, item, inbox);
                // The first failing item ends the import and is not counted, so committed() gives
                // the number of leading items that went in. rowsOf relies on that.
                if (!done.ok()) {
                    m_error = done.error;
                    break;
                }
                ++m_committed;
            }
            // Set last, after the error text can no longer change. error() reads the text only
            // once this flag is true, which keeps the two threads from touching the string at the
            // same time.
            m_finished = true;
        });
    }
    ~RunningImport() { stop(); }
    void stop()
    {
        // The flag is looked at between items, so an item under way is finished before the join
        // returns. The joinable test allows a second call, which the destructor makes after a test
        // has stopped the import itself.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int committed() const { return m_committed; }
    bool finished() const { return m_finished; }
    // Empty while the thread still runs, whatever has happened so far. Call stop() first; after
    // that the answer is final.
    QString error() const { return m_finished ? m_error : QString(); }
    // The rows per table of the first count items.
    std::map<QString, int> rowsOf(int count) const
    {
        // Kinds that share a table are added together: two items of 4 and 6 rows for one table
        // give 10. A count beyond the list takes all the items there are.
        std::map<QString, int> rows;
        for (int i = 0; i < count && i < m_items.size(); ++i)
            rows[m_module.TableOfKind(m_items[i].dataKind)->sqlName()] += m_items[i].rows;
        return rows;
    }

private:
    TNimbarDbModule &m_module;
    QList<ProviderDataSet::Item> m_items;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::atomic<int> m_committed{0};
    QString m_error;
};

// An installation of its own for each test, with a running frame on top. SetUp installs first and
// then starts, as the frame reads its folders through the registry that the setup filled. Tests
// that start the program again do so on that same installation.
class Situations : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(program());
        Registry registry;
        const TrvSetup::Report report = TrvSetup(registry, program(), userData()).Run();
        ASSERT_TRUE(report.ok()) << report.failures.join("; ").toStdString();
        start();
    }

    void start() { startIn(dir.path()); }
    // TRV on the installation that SetUp made below root.
    void startIn(const QString &root)
    {
        // End the earlier frame before calling this a second time: folders is replaced before
        // main, and the old frame was created on the old folders.
        folders = std::make_unique<TNbFolders>(Registry(), userDataIn(root));
        main = std::make_unique<TfrmMain>();
        main->FormCreate(*folders, programIn(root));
        // The scripted choosers go in before any action is triggered, since a real file dialog
        // would wait for a user who is not there.
        main->Situations().SetDialogs(std::make_unique<ScriptedDialogs>(script));
        main->show();
        // The frame can be without a current-data module, so the fixed clock is handed over only
        // when there is one. The module gets a pointer, which is why the clock is a member that
        // outlives the frame.
        if (main->NimbdAktModule)
            main->NimbdAktModule->SetSysInfo(&clock);
    }

    // Runs the whole action, its modal boxes included, before it returns, so answers must have
    // been armed by then. The name has to match an action's object name exactly, because the
    // lookup's result is used without a test for null.
    void trigger(const char *name) { main->findChild<QAction *>(name)->trigger(); }
    // Opens the registry anew at each call and so sees what the program has written, not a value
    // kept from the start. A missing entry comes back as an empty string.
    QString registryRoot()
    {
        return Registry()
            .readString(Registry::Root::LocalMachine, TNbFolders::kTarvolaKey, "ReadWrite")
            .value_or(QString());
    }

    // Ends in a slash because callers append file names directly, as in program() +
    // "Normalen.dat". The user data path has none.
    static QString programIn(const QString &root) { return root + "/program/"; }
    static QString userDataIn(const QString &root) { return root + "/xdg-data"; }
    QString program() const { return programIn(dir.path()); }
    QString userData() const { return userDataIn(dir.path()); }
    QString inbox() const { return dir.filePath("TmpData/"); }

    // The order of these members matters. The registry path is built from dir, so dir comes first.
    // Destruction runs backwards: the frame goes before the folders, script and clock it was
    // given, then the environment variable is restored, and the temporary folder is removed last.
    QTemporaryDir dir;
    testsupport::ScopedEnv registryFile{"TARVOLA_REGISTRY", dir.filePath("registry.ini")};
    TSysInfo clock{[] { return kNow; }};
    Script script;
    std::unique_ptr<TNbFolders> folders;
    std::unique_ptr<TfrmMain> main;
};

// Paths relative to the folder, sorted, because a directory is read in no fixed order; two folders
// can then be compared as lists. Empty folders and hidden files do not appear, and a folder that
// does not exist gives an empty list.
QStringList filesBelow(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

// Copies and then opens a situation while another thread keeps writing to the current data. The
// copy must be consistent and complete up to its start, opening it must leave the fetching module
// alone, and the import must go on without an error.
TEST_F(Situations, SaveAndOpenASituationWhileAnImportGoesOn)
{
    RunningImport import(*main->NimbdAktModule, inbox());
    // Waits until several items are in, so that the copy has something to hold and starts while
    // the writer is busy.
    ASSERT_TRUE(testsupport::waitFor([&] { return import.committed() >= 5; }, 30000));
    // Taken before the save starts. The import may commit more while the copy is being made, so
    // the rows of these items are a lower limit for the copy, not an exact number.
    const int before = import.committed();
    const QString target = folders->DataFolder() + "/Maart";
    script.folder = target;
    trigger("mnuMainOpslaanals");
    EXPECT_EQ(script.titles, QStringList{"Opslaan Als..."});
    EXPECT_EQ(script.filters, QStringList{"Tarvola database directory |"});
    EXPECT_EQ(script.starts, QStringList{folders->DataFolder() + "/"});

    Inspect copy(target);
    EXPECT_EQ(copy.column("pragma integrity_check"), QStringList{"ok"});
    for (const auto &[table, rows] : import.rowsOf(before))
        EXPECT_GE(copy.count(table), rows) << table.toStdString();
    const QStringList pictures = filesBelow(target + "/Radar");
    EXPECT_FALSE(pictures.isEmpty());
    for (const QString &picture : pictures) {
        const QFileInfo source(main->AktDataFolder + "Radar/" + picture);
        // The import goes on after the copy, and a picture may be gone from the source by now.
        // Where it is still there, the copy must carry the same modification time.
        if (source.exists()) {
            EXPECT_EQ(QFileInfo(target + "/Radar/" + picture).lastModified(), source.lastModified())
                << picture.toStdString();
        }
    }
    // The copy no longer grows while the current data does. Finding this same number through the
    // presentations' module later shows that it reads the copy.
    const int copiedForecasts = copy.count("FcstSrt");

    // Opening the copy re-points the presentations' module only.
    script.folder = target;
    QList<Box> boxes;
    answerBoxes(&boxes, {true, true, true});
    trigger("mnuMainOpenen");
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0].text, target + "/");
    EXPECT_EQ(boxes[1].text, target + "/");
    EXPECT_EQ(boxes[2].text, "Het programma zal alle presentaties afsluiten zodat de \n"
                             "nieuwe instelling aktief kan worden gemaakt");
    EXPECT_EQ(boxes[2].caption, "Info");
    EXPECT_EQ(boxes[2].icon, QMessageBox::Warning);
    EXPECT_EQ(script.prompts.last(), "Selecteer de map. Huidige map:\n" + main->AktDataFolder);
    EXPECT_EQ(main->CurDataFolder, target + "/");
    EXPECT_EQ(main->ProgramSettingsRec->CurrentDataPath, target + "/");
    EXPECT_EQ(main->NimbdCurModule->NimbarDatabase.folder(), target);

    // Opening must not stop the fetching: either one more item is committed from here on or the
    // import has reached its end. The second case matters when all the items were already in.
    const int atOpen = import.committed();
    EXPECT_TRUE(testsupport::waitFor(
        [&] { return import.committed() > atOpen || import.finished(); }, 30000));
    auto query = main->NimbdCurModule->CreateQuery();
    query->setSql("select count(*) from FcstSrt");
    ASSERT_TRUE(query->open().ok());
    EXPECT_EQ(query->value(0).toInt(), copiedForecasts);
    main->NimbdCurModule->FreeQuery(std::move(query));
    import.stop();
    // Meaningful only after the stop above, since the error text stays empty as long as the thread
    // runs.
    EXPECT_EQ(import.error(), "");
    EXPECT_EQ(main->NimbdAktModule->NimbarDatabase.folder() + "/", main->AktDataFolder);
}

// The first box shows the chosen folder and the second refuses it. The frame, the presentations'
// module and the program settings must all still name the current data folder.
TEST_F(Situations, OpeningAFolderWithoutTheTablesChangesNothing)
{
    const QString empty = dir.filePath("Leeg");
    ASSERT_TRUE(QDir().mkpath(empty));
    script.folder = empty;
    QList<Box> boxes;
    answerBoxes(&boxes, {true, true});
    main->findChild<QToolButton *>("spdBtnBestandOpenen")->click();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0].text, empty + "/");
    EXPECT_EQ(boxes[1].text,
              "De geselcteerde map bevat geen gegevens welke geschikt zijn voor Tarvola.");
    EXPECT_EQ(boxes[1].caption, "Fout");
    EXPECT_EQ(boxes[1].icon, QMessageBox::Critical);
    EXPECT_EQ(main->CurDataFolder, main->AktDataFolder);
    EXPECT_EQ(main->NimbdCurModule->NimbarDatabase.folder() + "/", main->AktDataFolder);
    EXPECT_EQ(main->ProgramSettingsRec->CurrentDataPath, main->AktDataFolder);
    // Looking for the tables must not leave a new database file behind in a folder that was merely
    // tried.
    EXPECT_TRUE(QDir(empty).isEmpty());
}

// A target below the current data would become part of what is being copied. The refusal has to
// come before anything is made, so the target folder must not exist afterwards.
TEST_F(Situations, SavingIntoTheCurrentDataIsRefused)
{
    script.folder = main->AktDataFolder + "Kopie";
    QList<Box> boxes;
    answerBoxes(&boxes, {true});
    main->findChild<QToolButton *>("spdBtnOplaanAls")->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, "Kies een map buiten de map met de aktuele bestanden.");
    EXPECT_FALSE(QFileInfo::exists(script.folder));
}

// The blocked path stands in the second line of the box, so the user can tell which file or folder
// stopped the copy. The current data must keep the same files and a usable set of tables.
TEST_F(Situations, AFailedCopyNamesTheFileAndLeavesTheCurrentDataAsItWas)
{
    const QString target = dir.filePath("Maart");
    ASSERT_TRUE(QDir().mkpath(target));
    // A file where the copy needs its radar folder.
    ASSERT_TRUE(testsupport::writeFile(target + "/Radar", "geen map"));
    const QStringList before = filesBelow(main->AktDataFolder);
    script.folder = target;
    QList<Box> boxes;
    answerBoxes(&boxes, {true});
    trigger("mnuMainOpslaanals");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text,
              "Tijdens het kopieren is er en fout opgetreden.\n" + target + "/Radar");
    EXPECT_EQ(boxes[0].caption, "Fout");
    EXPECT_EQ(filesBelow(main->AktDataFolder), before);
    EXPECT_TRUE(main->NimbdAktModule->CheckTables(main->AktDataFolder, true));
}

// Opening closes the presentation windows, and a map that is still drawing has to finish first.
// The wait is replaced by one that handles events briefly, so the steps are counted without taking
// real seconds.
TEST_F(Situations, OpeningWaitsInOneSecondStepsForADrawingMap)
{
    auto *map = new FakeChildWindow(*main, ChildWindowClass::MapNl, 21);
    map->drawing = true;
    main->AddChild(map);
    QList<int> waits;
    bool drawingAtFirstWait = false;
    main->Situations().SetWait([&](int seconds) {
        // The first call notes that the map was still drawing and the second one ends the drawing;
        // at least one more wait must follow. The map is touched in these two calls only, as the
        // opening closes its window afterwards.
        if (waits.isEmpty())
            drawingAtFirstWait = map->drawing;
        waits << seconds;
        testsupport::processEventsFor(20);
        if (waits.size() == 2)
            map->drawing = false;
    });
    const QString situation = dir.filePath("Situatie");
    // Made by the copy function directly, without the save dialog, so that the boxes seen below
    // all belong to the opening.
    ASSERT_TRUE(situations::CopySituation(main->AktDataFolder, situation).ok);
    script.folder = situation;
    QList<Box> boxes;
    answerBoxes(&boxes, {true, true, true});
    trigger("mnuMainOpenen");
    EXPECT_TRUE(drawingAtFirstWait);
    ASSERT_GE(waits.size(), 3);
    EXPECT_EQ(waits, QList<int>(waits.size(), 1));
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(main->NimbdCurModule->NimbarDatabase.folder(), situation);
}

// What a refused or full disk may leave of a situation copy: the current data exactly as it was,
// nothing under the target's name nor beside it, and a second copy once the disk takes writes
// again that holds every file of the current data.
class RefusedCopy : public Situations
{
protected:
    void SetUp() override
    {
        Situations::SetUp();
        // A fatal assertion in the base SetUp only leaves that function. Without this test the
        // lines below would use a frame that was never made.
        if (HasFatalFailure())
            return;
        // A few pictures of some size, as fetched data leaves them.
        for (const char *name : {"Radar/NL/nl0310.img", "Sat/Europe/eu0310.jpg", "Charts/kaart"})
            ASSERT_TRUE(
                testsupport::writeFile(main->AktDataFolder + name, QByteArray(48 * 1024, name[0])));
        // The reference for both the untouched source and the finished copy, taken after the
        // pictures are in. A test that adds to the current data must take it again before it
        // checks a copy.
        current = fulldisk::snapshot(main->AktDataFolder);
    }

    // Chooses the name in the save dialog; the texts of the boxes that showed, each answered.
    QStringList saveAs(const QString &target)
    {
        // Unlike answerBoxes this needs no number of boxes beforehand. A timer looks every 10 ms,
        // also inside the modal loop, and presses OK on any message box it finds. An empty result
        // therefore means that the save went through without a word.
        script.folder = target;
        QStringList shown;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&shown] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                box && box->isVisible()) {
                shown << box->windowTitle() + "|" + box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        answer.start(10);
        trigger("mnuMainOpslaanals");
        return shown;
    }

    void expectCurrentDataAsItWas()
    {
        // Compares the files themselves and not just their names, and then checks that both
        // modules are still on the current data folder.
        EXPECT_EQ(fulldisk::snapshot(main->AktDataFolder), current);
        EXPECT_EQ(main->NimbdAktModule->NimbarDatabase.folder() + "/", main->AktDataFolder);
        EXPECT_EQ(main->NimbdCurModule->NimbarDatabase.folder() + "/", main->AktDataFolder);
        EXPECT_EQ(Inspect(main->AktDataFolder).column("pragma integrity_check"), QStringList{"ok"});
    }

    void expectWholeCopy(const QString &target)
    {
        ASSERT_TRUE(main->NimbdAktModule->CheckTables(target + "/", true));
        EXPECT_EQ(Inspect(target).column("pragma integrity_check"), QStringList{"ok"});
        QMap<QString, QByteArray> copied = fulldisk::snapshot(target);
        QMap<QString, QByteArray> expected = current;
        // The database files are left out of the comparison on both sides; the table check and the
        // integrity check above stand in for them. Matching the start of the name also takes out
        // files whose names continue after it. The loop runs over a copy of the keys, so removing
        // entries is allowed.
        for (auto *files : {&copied, &expected}) {
            for (const QString &name : files->keys()) {
                if (name.startsWith(db::Database::kFileName, Qt::CaseInsensitive))
                    files->remove(name);
            }
        }
        EXPECT_EQ(copied, expected);
        EXPECT_EQ(QFileInfo(target + "/Radar/NL/nl0310.img").lastModified(),
                  QFileInfo(main->AktDataFolder + "Radar/NL/nl0310.img").lastModified());
    }

    QMap<QString, QByteArray> current;
};

// In the form that saveAs returns, caption and text joined by a bar. The path that failed follows
// it, so tests compare only the beginning.
const QString kCopyBox = "Fout|Tijdens het kopieren is er en fout opgetreden.\n";

class CopyRefused
    : public RefusedCopy,
      public testing::WithParamInterface<std::tuple<fulldisk::Call, fulldisk::Refusal>>
{
};

// Runs for each combination of a write call and an error. The refusal lasts for the inner block,
// so the second save under the same name meets a working disk.
TEST_P(CopyRefused, LeavesNoSituationAndTheNextCopyIsWhole)
{
    const auto &[call, refusal] = GetParam();
    const QString parent = dir.filePath("Situaties");
    ASSERT_TRUE(QDir().mkpath(parent));
    const QString target = parent + "/Maart";
    QStringList boxes;
    {
        fulldisk::RefuseCall refuse(call.kind, refusal.error);
        boxes = saveAs(target);
        // Proves that the copy really ran into the refusal. Without it the test could pass for a
        // kind of call that the copy never makes.
        EXPECT_GT(refuse.refused(), 0);
    }
    ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
    EXPECT_TRUE(boxes[0].startsWith(kCopyBox)) << boxes[0].toStdString();
    // Hidden entries are listed as well, so that a partly written copy under a name with a leading
    // dot would be noticed too.
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    expectCurrentDataAsItWas();

    EXPECT_EQ(saveAs(target), QStringList());
    expectWholeCopy(target);
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Maart"});
}

INSTANTIATE_TEST_SUITE_P(Calls, CopyRefused,
                         testing::Combine(testing::ValuesIn(fulldisk::kWriteCalls),
                                          testing::ValuesIn(fulldisk::kRefusals)),
                         fulldisk::CaseName());

// Saving over an older situation that the disk refuses keeps that situation whole.
TEST_F(RefusedCopy, AnOlderSituationUnderTheNameStaysAsItWas)
{
    const QString target = dir.filePath("Maart");
    ASSERT_EQ(saveAs(target), QStringList());
    // Makes the current data differ from the older situation. A second copy that replaced even
    // part of the old one would then show up in the snapshot.
    ASSERT_TRUE(testsupport::writeFile(main->AktDataFolder + "Radar/NL/nl0311.img",
                                       QByteArray(48 * 1024, 'n')));
    const auto older = fulldisk::snapshot(target);
    {
        fulldisk::RefuseCall refuse(faults::FaultKind::Write, ENOSPC);
        EXPECT_EQ(saveAs(target).size(), 1);
    }
    EXPECT_EQ(fulldisk::snapshot(target), older);
    EXPECT_EQ(QDir(dir.path()).entryList({".Maart*"}, QDir::AllEntries | QDir::Hidden),
              QStringList());

    // The added picture now belongs to what a whole copy must hold, so the snapshot from SetUp no
    // longer serves.
    current = fulldisk::snapshot(main->AktDataFolder);
    EXPECT_EQ(saveAs(target), QStringList());
    expectWholeCopy(target);
}

// How full a small file system of its own is when the copy into it starts.
struct Fullness
{
    const char *name;
    bool roomForTheDatabase; // else no room at all
};
// Found by the test framework when it prints a parameter; without it a failure would show the raw
// bytes of the struct.
void PrintTo(const Fullness &fullness, std::ostream *out)
{
    *out << fullness.name;
}
const Fullness kFullness[] = {{"Full", false}, {"FullMidway", true}};

class CopyOntoAFullDisk : public RefusedCopy, public testing::WithParamInterface<Fullness>
{
};

TEST_P(CopyOntoAFullDisk, LeavesNoSituationAndTheNextCopyIsWhole)
{
    // Room for the database three times over plus 1024 KiB: a database of 400 KiB gives a disk of
    // 400 * 3 + 1024 = 2224 KiB. The next copy, once the filler is gone, has to fit in there
    // whole.
    const qint64 database = QFileInfo(db::Database::filePath(main->AktDataFolder)).size();
    fulldisk::SmallFileSystem disk(int(database / 1024) * 3 + 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNot().toStdString();
    ASSERT_TRUE(disk.fill());
    if (GetParam().roomForTheDatabase) {
        // Room for the database and a little more, not for every picture.
        QFile filler(disk.filePath(".filler"));
        // Shrinking the filler frees the size of the database plus 100 KiB. The three pictures
        // from SetUp take 3 * 48 = 144 KiB, so the database fits and the copy runs out of space
        // later on.
        ASSERT_TRUE(filler.resize(filler.size() - database - 100 * 1024));
    }
    const QString target = disk.filePath("Maart");
    const QStringList boxes = saveAs(target);
    ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
    EXPECT_TRUE(boxes[0].startsWith(kCopyBox)) << boxes[0].toStdString();
    // Tells the two cases apart: with no room at all the box names the database, and with room for
    // it the box names something else. This rests on the database being copied before the
    // pictures.
    EXPECT_EQ(boxes[0].endsWith(db::Database::kFileName), !GetParam().roomForTheDatabase)
        << boxes[0].toStdString();
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{".filler"});
    expectCurrentDataAsItWas();

    // Gives back the space the filler held, so that the same save can now complete on this disk.
    disk.release();
    EXPECT_EQ(saveAs(target), QStringList());
    expectWholeCopy(target);
}

INSTANTIATE_TEST_SUITE_P(Disks, CopyOntoAFullDisk, testing::ValuesIn(kFullness),
                         [](const auto &info) { return std::string(info.param.name); });

class Move : public Situations
{
protected:
    QString weer() const { return dir.filePath("Weer"); }
};

// As a new user tries it; also run on a real X server.
TEST_F(Move, ChoosingDataCurrentMakesTheRootTheNextStartsDataRoot)
{
    ASSERT_TRUE(QDir().mkpath(weer() + "/data/Current"));
    script.folder = weer() + "/data/Current";
    QList<Box> boxes;
    answerBoxes(&boxes, {true, true, true});
    trigger("mnuMainInstAktueelDatabasePath");
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0].text, "De geselecteerde map : " + weer() +
                                 "/data/Current\nwordt nu de map met de aktuele bestanden voor "
                                 "Tarvola.\nDruk op OK om deze map te gaan gebruiken.");
    EXPECT_TRUE(boxes[0].hasCancel);
    EXPECT_EQ(boxes[1].text, "De geselecteerde map : " + weer() +
                                 "/data/Current/\nbevat nog geen database welke noodzakelijk is "
                                 "voor Tarvola.\nDruk op OK om deze aan te maken.");
    EXPECT_EQ(boxes[2].text, "De map met de aktuele bestanden voor Tarvola is gewijzigd in:\n" +
                                 weer() +
                                 "/data/Current/\n\nTarvola wordt nu gestopt. Zodra u Tarvola "
                                 "opnieuw start is de wijziging aktief\n");
    EXPECT_EQ(boxes[2].icon, QMessageBox::Warning);
    EXPECT_EQ(registryRoot(), weer());
    EXPECT_EQ(main->ProgramSettingsRec->AktueelDataPath, weer() + "/data/Current/");
    // The program closes itself after the last box, through the event loop, so the frame has to be
    // given time to disappear.
    EXPECT_TRUE(testsupport::waitFor([&] { return !main->isVisible(); }, 30000));

    // The old frame must be gone before the next start, as it would be between two runs of the
    // program. The recorder is set up before start() to catch an error box shown while the frame
    // is being created.
    main.reset();
    BoxRecorder recorder;
    start();
    EXPECT_EQ(main->AktDataFolder, weer() + "/data/Current/");
    EXPECT_TRUE(main->NimbdAktModule->CheckTables(main->AktDataFolder, true));
    EXPECT_TRUE(recorder.boxes().isEmpty()) << recorder.boxes().join("\n").toStdString();
    Inspect made(main->AktDataFolder);
    EXPECT_GT(made.count("Normalen"), 0);
    // Handles events for a while before looking, because a frame that wrongly closed itself again
    // would do so from the event loop and not during the start.
    testsupport::processEventsFor(200);
    EXPECT_TRUE(main->isVisible());
}

TEST_F(Move, ARootHoldingADatabaseAsksBeforeUsingIt)
{
    ASSERT_TRUE(QDir().mkpath(weer() + "/data/Current"));
    ASSERT_TRUE(situations::CreateDatabase(weer() + "/data/Current/", dir.path(), program()).ok());
    // The root itself is chosen here, and the box still names data/Current below it. Choosing
    // either of the two leads to the same folder.
    script.folder = weer();
    QList<Box> boxes;
    answerBoxes(&boxes, {true, false});
    trigger("mnuMainInstAktueelDatabasePath");
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[1].text, "De geselecteerde map : " + weer() +
                                 "/data/Current/\nbevat al bestanden welke geschikt zijn voor "
                                 "Tarvola.\nDruk op OK om toch deze map te gaan gebruiken.");
    // The second question was answered with Cancel, so the registry keeps the old root and the
    // program stays open.
    EXPECT_EQ(registryRoot(), folders->DataRoot());
    EXPECT_TRUE(main->isVisible());
}

// The data folders are made before the question about the database is asked, so after a Cancel
// they exist but are empty. Nothing else changes: the registry and the frame keep the old folder.
TEST_F(Move, DecliningTheCreationLeavesTheEmptyFolders)
{
    ASSERT_TRUE(QDir().mkpath(weer()));
    script.folder = weer();
    QList<Box> boxes;
    answerBoxes(&boxes, {true, false});
    trigger("mnuMainInstAktueelDatabasePath");
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(QFileInfo(weer() + "/data/Current").isDir());
    EXPECT_TRUE(QDir(weer() + "/data/Current").isEmpty());
    EXPECT_EQ(registryRoot(), folders->DataRoot());
    EXPECT_EQ(main->AktDataFolder, folders->DataFolder() + "/Current/");
}

// The import runs during the whole attempt. It shows that a failed move leaves the fetching module
// on its own folder, still able to write there.
TEST_F(Move, AFailedCreationChangesNothingWhileFetchingGoesOn)
{
    ASSERT_TRUE(QDir().mkpath(weer()));
    // A file where the data folder should be: no user can make the database there.
    ASSERT_TRUE(testsupport::writeFile(weer() + "/data", "geen map"));
    const QString akt = main->AktDataFolder;
    RunningImport import(*main->NimbdAktModule, inbox());
    script.folder = weer();
    QList<Box> boxes;
    answerBoxes(&boxes, {true, true, true});
    trigger("mnuMainInstAktueelDatabasePath");
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[2].text, "Tijdens het kopieren is er en fout opgetreden.\n"
                             "Neem kontakt op met uw leverancier.");
    EXPECT_EQ(boxes[2].caption, "Info");
    EXPECT_EQ(boxes[2].icon, QMessageBox::Critical);
    EXPECT_EQ(registryRoot(), folders->DataRoot());
    EXPECT_EQ(main->AktDataFolder, akt);
    EXPECT_EQ(main->ProgramSettingsRec->AktueelDataPath, akt);
    EXPECT_TRUE(main->isVisible());

    const int atFailure = import.committed();
    EXPECT_TRUE(testsupport::waitFor(
        [&] { return import.committed() > atFailure || import.finished(); }, 30000));
    import.stop();
    EXPECT_EQ(import.error(), "");
    EXPECT_EQ(main->NimbdAktModule->NimbarDatabase.folder() + "/", akt);
    // Either table will do, as which kinds of items have gone in by now depends on how far the
    // import came.
    EXPECT_GT(Inspect(akt).count("FcstSrt") + Inspect(akt).count("NlRadar"), 0);
}

TEST_F(Move, ARegistryThatCannotBeWrittenKeepsTheOldFolder)
{
    ASSERT_TRUE(QDir().mkpath(weer() + "/data/Current"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("blocker"), "geen map"));
    // A path below a plain file cannot be created by any account, root included, which a mere lack
    // of permission would not guarantee.
    const QString unwritable = dir.filePath("blocker/registry.ini");
    testsupport::ScopedEnv readOnly("TARVOLA_REGISTRY", unwritable);
    const QString akt = main->AktDataFolder;
    script.folder = weer() + "/data/Current";
    // The two collect different boxes. The error about the registry goes to the recorder and does
    // not count among the answered ones, so two answers and one recorded text are expected; the
    // box that announces the change must not come.
    BoxRecorder recorder;
    QList<Box> boxes;
    answerBoxes(&boxes, {true, true});
    trigger("mnuMainInstAktueelDatabasePath");
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(recorder.boxes(),
              QStringList{"Fout| Kan de instelling niet opslaan : (" + unwritable + ") "});
    EXPECT_EQ(main->AktDataFolder, akt);
    EXPECT_EQ(main->ProgramSettingsRec->AktueelDataPath, akt);
    EXPECT_TRUE(main->isVisible());
}

// The move onto a disk that refuses: the program stays on its folder, and once the disk takes
// writes again the same move completes as an undisturbed one does.
struct MoveRefusal
{
    const char *name;
    // Makes the disk refuse while it lives.
    std::function<std::shared_ptr<void>(fulldisk::SmallFileSystem *)> refuse;
    bool databaseMade; // the refusal comes after the database was made
    // When false, refuse is given a null disk and the move goes to the test's own temporary
    // folder.
    bool onASmallDisk;
    bool normalsCutShort = false; // the disk filled up while the normals went in
};
void PrintTo(const MoveRefusal &refusal, std::ostream *out)
{
    *out << refusal.name;
}

template <faults::FaultKind kind, int error>
std::shared_ptr<void> refuseCall(fulldisk::SmallFileSystem *)
{
    // The shared pointer to void keeps the deleter of the real type, so dropping it ends the
    // refusal correctly. The disk argument is there just to fit the signature and is not used.
    return std::make_shared<fulldisk::RefuseCall>(kind, error);
}

const MoveRefusal kMoveRefusals[] = {
    {"FullDisk",
     [](fulldisk::SmallFileSystem *disk) {
         EXPECT_TRUE(disk->fill());
         // There is no object to hold, only an action for the end: a shared pointer runs its
         // deleter even when the pointer is null. The space comes back as soon as the caller drops
         // the result.
         return std::shared_ptr<void>(nullptr, [disk](void *) { disk->release(); });
     },
     false, true},
    {"FullMidway",
     [](fulldisk::SmallFileSystem *disk) {
         EXPECT_TRUE(disk->fill());
         // Room for the tables, not for all the normals.
         QFile filler(disk->filePath(".filler"));
         EXPECT_TRUE(filler.resize(filler.size() - 300 * 1024));
         return std::shared_ptr<void>(nullptr, [disk](void *) { disk->release(); });
     },
     false, true, true},
    {"RegistryWriteENOSPC", refuseCall<faults::FaultKind::Write, ENOSPC>, true, false},
    {"RegistryRenameEIO", refuseCall<faults::FaultKind::Rename, EIO>, true, false},
};

class MoveRefused : public Situations, public testing::WithParamInterface<MoveRefusal>
{
};

// Tries the move while the disk refuses, checks that nothing about the running program changed,
// and then makes the same move again without the refusal.
TEST_P(MoveRefused, KeepsTheProgramOnItsFolderAndTheNextMoveCompletes)
{
    const MoveRefusal &refusal = GetParam();
    std::unique_ptr<fulldisk::SmallFileSystem> disk;
    if (refusal.onASmallDisk) {
        disk = std::make_unique<fulldisk::SmallFileSystem>(16 * 1024);
        if (!disk->mounted())
            GTEST_SKIP() << disk->whyNot().toStdString();
    }
    const QString weer = disk ? disk->filePath("Weer") : dir.filePath("Weer");
    ASSERT_TRUE(QDir().mkpath(weer));
    const QString akt = main->AktDataFolder;
    const QString root = registryRoot();
    const auto current = fulldisk::snapshot(akt);
    script.folder = weer;
    QStringList recorded;
    // Makes one move and presses OK on as many boxes as given. It returns those boxes as caption
    // and text and leaves the separately recorded error boxes in recorded, which each call
    // overwrites.
    const auto move = [&](int answers) {
        QList<Box> boxes;
        BoxRecorder recorder;
        answerBoxes(&boxes, QList<bool>(answers, true));
        trigger("mnuMainInstAktueelDatabasePath");
        recorded = recorder.boxes();
        QStringList shown;
        for (const Box &box : std::as_const(boxes))
            shown << box.caption + "|" + box.text;
        return shown;
    };
    const QString path = weer + "/data/Current/";
    const QString makeIt = "Info|De geselecteerde map : " + path +
                           "\nbevat nog geen database welke noodzakelijk is voor Tarvola."
                           "\nDruk op OK om deze aan te maken.";
    const QString useIt = "Info|De geselecteerde map : " + path +
                          "\nbevat al bestanden welke geschikt zijn voor Tarvola."
                          "\nDruk op OK om toch deze map te gaan gebruiken.";
    QStringList shown;
    {
        const auto refusing = refusal.refuse(disk.get());
        // With the database made, two questions are answered and the registry error goes to the
        // recorder. When making it fails, that failure is itself the third box to answer. The
        // refusal ends with this block.
        shown = move(refusal.databaseMade ? 2 : 3);
    }
    ASSERT_EQ(shown.size(), refusal.databaseMade ? 2 : 3) << shown.join('\n').toStdString();
    EXPECT_EQ(shown[1], makeIt);
    if (refusal.databaseMade) {
        EXPECT_EQ(recorded, QStringList{"Fout| Kan de instelling niet opslaan : (" +
                                        Registry().path() + ") "});
    } else {
        EXPECT_EQ(shown[2], "Info|Tijdens het kopieren is er en fout opgetreden.\n"
                            "Neem kontakt op met uw leverancier.");
        // When space runs out among the normals, an extra message about the file they are read
        // from is recorded. A disk full from the start fails before that point and records
        // nothing.
        EXPECT_EQ(recorded,
                  refusal.normalsCutShort
                      ? QStringList{"Fout|" + LastErrorMessage("Algemene leesfout  ",
                                                               program() + "Normalen.dat")}
                      : QStringList());
    }
    EXPECT_EQ(registryRoot(), root);
    EXPECT_EQ(main->AktDataFolder, akt);
    EXPECT_EQ(main->ProgramSettingsRec->AktueelDataPath, akt);
    EXPECT_EQ(fulldisk::snapshot(akt), current);
    EXPECT_TRUE(main->isVisible());

    // A database made whole is offered for use, anything less is made again; then the move.
    shown = move(3);
    ASSERT_EQ(shown.size(), 3) << shown.join('\n').toStdString();
    // A database cut short must not be offered as usable, so after a failed creation the question
    // is again whether to make one. Only the cases in which the registry refused find a finished
    // database.
    EXPECT_EQ(shown[1], refusal.databaseMade ? useIt : makeIt);
    EXPECT_TRUE(
        shown[2].startsWith("Info|De map met de aktuele bestanden voor Tarvola is gewijzigd"))
        << shown[2].toStdString();
    EXPECT_EQ(recorded, QStringList());
    EXPECT_EQ(registryRoot(), weer);
    EXPECT_EQ(main->AktDataFolder, path);
    EXPECT_TRUE(testsupport::waitFor([&] { return !main->isVisible(); }, 30000));
    Inspect made(path);
    EXPECT_EQ(made.column("pragma integrity_check"), QStringList{"ok"});
    // The old database serves as the measure: the same number of normals and elements shows that
    // nothing is left over from the attempt that was cut short.
    EXPECT_EQ(made.count("Normalen"), Inspect(akt).count("Normalen"));
    EXPECT_EQ(made.count("Elements"), Inspect(akt).count("Elements"));
}

INSTANTIATE_TEST_SUITE_P(Disks, MoveRefused, testing::ValuesIn(kMoveRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

// The window and print settings the user changes in the frame are written when the program
// ends; a disk that refuses them then keeps the older files, and the next end writes them.
class EndOfRun : public Situations
{
protected:
    // One new window per presentation, and the print font of the tables at the size given.
    void change(int fontSize)
    {
        // This action is a switch, so calling change twice in one run would turn the setting back.
        // Tests compare it with the opposite of the earlier value for that reason.
        trigger("mnuMainVensterPresentatie");
        // Armed before the trigger below, because the font dialog is modal and that call does not
        // return until the dialog is closed.
        testsupport::whenModal<QFontDialog>([fontSize](QFontDialog *dialog) {
            QFont font = dialog->currentFont();
            font.setPointSize(fontSize);
            dialog->setCurrentFont(font);
            dialog->accept();
        });
        trigger("mnuMainInstTabelAfdrukken");
    }
    // "&Afsluiten", after which the program frees its frame; what the error box showed.
    QStringList end()
    {
        // Lives through both the closing and the freeing of the frame, so error boxes from either
        // are caught. Afterwards there is no frame, and start() must come before the next trigger.
        BoxRecorder recorder;
        trigger("mnuMainAfsluiten");
        EXPECT_TRUE(testsupport::waitFor([&] { return !main->isVisible(); }, 30000));
        main.reset();
        return recorder.boxes();
    }
    bool newWindowEach()
    {
        return main->findChild<QAction *>("mnuMainVensterPresentatie")->isChecked();
    }
    int printFontSize() { return IniT->GetPresentationSets().TablePrintFont.Size; }
};

class SettingsAtTheEnd : public EndOfRun, public testing::WithParamInterface<fulldisk::Refusal>
{
};

TEST_P(SettingsAtTheEnd, ARefusedDiskKeepsTheOlderFilesAndTheNextEndWritesThem)
{
    const QString init = main->InitFolder;
    const bool each = newWindowEach();
    const int size = printFontSize();
    const QString reason = QString::fromLocal8Bit(std::strerror(GetParam().error));
    // A first undisturbed run and end, so that the snapshot below holds the files as a normal end
    // writes them and later differences come from the refused ends alone.
    ASSERT_TRUE(end().isEmpty());
    const auto before = fulldisk::snapshot(init);
    // Each round starts from the same older files, since the round before was not allowed to
    // change them. That is why the same change can be asked for again every time.
    for (const fulldisk::Call &call : fulldisk::kWriteCalls) {
        SCOPED_TRACE(call.name);
        start();
        change(size + 3);
        QStringList shown;
        {
            fulldisk::RefuseCall refuse(call.kind, GetParam().error);
            shown = end();
            EXPECT_GT(refuse.refused(), 0);
        }
        // With the system's reason.
        for (const char *name : {"program.ini", "presset.ini", "mappres.ini", "comm.ini"})
            EXPECT_TRUE(shown.contains(
                "Fout|" + LastErrorMessage("Filelengte niet OK  ", init + name + ": " + reason)))
                << name << " in " << shown.join('\n').toStdString();
        EXPECT_EQ(fulldisk::snapshot(init), before);
    }
    // With a size of 10 at first, every refused round asked for 13 and lost it, so 10 must be read
    // here. The change is then made once more on a working disk, and the next start must read 13.
    start();
    EXPECT_EQ(newWindowEach(), each);
    EXPECT_EQ(printFontSize(), size);
    change(size + 3);
    EXPECT_EQ(end(), QStringList());
    start();
    EXPECT_EQ(newWindowEach(), !each);
    EXPECT_EQ(printFontSize(), size + 3);
}

INSTANTIATE_TEST_SUITE_P(Disks, SettingsAtTheEnd, testing::ValuesIn(fulldisk::kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

// In the environment of a test that runs again for the run that started it: the folder of that
// run's installation.
constexpr char kInstallationOfTheRun[] = "TARVOLA_TEST_INSTALLATION";

struct Rerun
{
    bool ran = false; // to its end, as the account
    // Says something about the test only when ran is true.
    int code = 0;
    QString output;
};

// The current test alone, in this test binary started anew as the account (this one when none
// is given), on the installation below root.
Rerun rerunAs(const passwd *account, const QString &root)
{
    // Tells which test is running now, so the child is limited to that one by its filter and a
    // caller need not pass a name.
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kInstallationOfTheRun, root);
    // What it draws is not looked at, and an X server may let no other account in.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    if (account) {
        const uid_t uid = account->pw_uid;
        const gid_t gid = account->pw_gid;
        // Runs in the child between fork and exec. The order is fixed: groups first, the user
        // last, because after giving up root the process may no longer change its groups. The ids
        // are copied beforehand, as the account record is shared storage that a later lookup may
        // overwrite.
        child.setChildProcessModifier([uid, gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(125);
        });
    }
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=%1.%2")
             .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    // A backstop only: the run takes seconds.
    const bool finished = child.waitForFinished(600000);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    Rerun rerun;
    rerun.output = QString::fromLocal8Bit(child.readAll());
    // A run that did not start, was stopped by the time limit, crashed or could not change its
    // account does not count as run. The exit code 125 marks the last of these; the test framework
    // itself ends with 0 or 1.
    rerun.ran = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() != 125;
    rerun.code = child.exitCode();
    return rerun;
}

// An init folder that the account running TRV cannot write: the end of the run tells once that
// the settings are not saved, and every settings file stays as it was. The run is made by
// another account than the folder's owner, which owns everything else of the installation;
// where this is not root, by the owner of a folder made read-only.
TEST_F(EndOfRun, AnInitFolderTheAccountCannotWriteIsToldOnceAtTheEnd)
{
    // The same test body plays two parts, told apart by this variable: the first run prepares the
    // installation and starts the second, which does the actual work on it and checks the box.
    const QString installed = qEnvironmentVariable(kInstallationOfTheRun);
    if (!installed.isEmpty()) {
        // The run started below: TRV on that installation instead of this one's.
        ASSERT_TRUE(end().isEmpty());
        // Must come before startIn, which opens the registry to find the folders. The child's own
        // SetUp had pointed this variable at its own installation.
        const testsupport::ScopedEnv registry("TARVOLA_REGISTRY", installed + "/registry.ini");
        startIn(installed);
        const QString init = main->InitFolder;
        change(printFontSize() + 3);
        EXPECT_EQ(end(), QStringList{"Fout|" + LastErrorMessage("Kan de instelling niet opslaan ",
                                                                QDir::cleanPath(init))});
        // Without this return the child would prepare a folder of its own and start another child,
        // and so on.
        return;
    }

    const QString init = main->InitFolder;
    ASSERT_TRUE(end().isEmpty());
    const auto before = fulldisk::snapshot(init);
    const passwd *other = nullptr;
    if (::geteuid() == 0) {
        other = ::getpwnam("nobody");
        if (!other)
            GTEST_SKIP() << "no account but root to run TRV as: root writes into any folder";
        // First everything goes to the other account, then the init folder back to root. In the
        // reverse order the first step would undo the second.
        ASSERT_TRUE(testsupport::giveToAnotherAccount(dir.path()));
        ASSERT_EQ(::chown(QFile::encodeName(init).constData(), 0, 0), 0);
    } else {
        // Read and enter, but no write: no file can be created, renamed or removed in the folder.
        // An owner other than root is held to this.
        ASSERT_EQ(::chmod(QFile::encodeName(init).constData(), 0555), 0);
    }
    testsupport::openUpTo(dir.path());

    // The frame of this run has already ended, so only the child can touch the settings files now.
    // Right afterwards the write permission is given back, before an assertion can leave the test,
    // since the temporary folder cannot be emptied without it.
    const Rerun rerun = rerunAs(other, dir.path());
    ::chmod(QFile::encodeName(init).constData(), 0755);
    if (!rerun.ran)
        GTEST_SKIP() << "this test could not run again as another account: "
                     << rerun.output.trimmed().split('\n').mid(0, 3).join(" | ").toStdString();
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    EXPECT_EQ(rerun.code, 0) << rerun.output.toStdString();
    // The exit code alone is not enough: it is 0 as well when the child skips the test or its
    // filter matches none. The line with OK is printed only for a test that ran and passed.
    EXPECT_TRUE(rerun.output.contains(
        QStringLiteral("[       OK ] %1.%2").arg(test->test_suite_name(), test->name())))
        << rerun.output.toStdString();
    EXPECT_EQ(fulldisk::snapshot(init), before);
}

} // namespace
