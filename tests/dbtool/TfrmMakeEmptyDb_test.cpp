/*
 * Drives the tool's window as a user does: click the button, answer the folder dialog, then look
 * at the button, the boxes shown and the database in the chosen folder. Dialogs and message boxes
 * block the click that opens them, so whatever answers them is set up before the click. Two
 * channels of messages are kept apart: boxes holds what goes through the error sink, while
 * MessageBoxCloser or a whenModal handler catches real message boxes. The tests cover a first and
 * a repeated run, damaged files, cancelling, a table that cannot be used and a refused write.
 */
#include "core/Errorhandling.h"
#include "core/TSysInfo.h"
#include "core/WeatherSchema.h"
#include "dbtool/TfrmMakeEmptyDb.h"
#include "tests/dbtool/DbtoolTestSupport.h"
#include "tests/fixtures/NormalenWriter.h"
#include "tests/support/DamagedDatabase.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <ostream>

#include <unistd.h>

using testsupport::MessageBoxCloser;

namespace {

// Types the folder into the dialog's name field and confirms, as a user would.
void pick(QFileDialog *dialog, const QString &folder)
{
    dialog->setDirectory(QFileInfo(folder).path());
    // "fileNameEdit" is the object name inside Qt's own dialog. A native dialog has no such child,
    // which is why SetUpTestSuite turns native dialogs off.
    if (auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit"))
        edit->setText(folder);
    // QFileDialog makes accept() protected. It is public in QDialog, and being virtual it still
    // runs the file dialog's own version.
    static_cast<QDialog *>(dialog)->accept();
}

// The temporary folder itself serves as the program folder and holds a Normalen.dat with two
// records and a 5-byte tail. The chosen folder lies inside it, exists beforehand and is empty.
class MakeEmptyDbWindow : public testing::Test
{
protected:
    static void SetUpTestSuite() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(chosen()));
        ASSERT_TRUE(NormalenWriter::write(dir.filePath("Normalen.dat"),
                                          NormalenWriter::season(6260, 44927.0, 2), 5));
        previous =
            SetErrorSink([this](const QString &, const QString &message) { boxes << message; });
    }
    void TearDown() override { SetErrorSink(previous); }

    // The space in the name makes every path below it contain one.
    QString chosen() const { return dir.filePath("Mijn data"); }

    // Clicks "Select Map" and picks folder in the dialog, or cancels it when folder is empty.
    QString clickAndChoose(TfrmMakeEmptyDb &window, const QString &folder)
    {
        QString title;
        // Must come before the click, which does not return until the dialog is closed. For the
        // same reason the handler may write to title by reference: it is still in scope when the
        // dialog is answered.
        testsupport::whenModal<QFileDialog>(
            [&title, folder](QFileDialog *dialog) {
                title = dialog->windowTitle();
                testsupport::keepScreenshot(dialog, "fixtrvdb-dialog");
                if (folder.isEmpty()) {
                    dialog->reject();
                    return;
                }
                pick(dialog, folder);
            },
            5000);
        window.btnSelectDir->click();
        return title;
    }

    QTemporaryDir dir;
    QStringList boxes;
    ErrorSink previous;
};

} // namespace

TEST_F(MakeEmptyDbWindow, ANewUserMakesADatabaseInTheChosenFolder)
{
    TfrmMakeEmptyDb window(dir.path());
    window.show();
    EXPECT_EQ(window.windowTitle(), "Fix TRV Db");
    EXPECT_EQ(window.size(), QSize(186, 57));
    EXPECT_EQ(window.btnSelectDir, window.findChild<QPushButton *>("btnSelectDir"));
    EXPECT_EQ(window.btnSelectDir->text(), "Select Map");
    EXPECT_EQ(window.btnSelectDir->geometry(), QRect(16, 16, 153, 25));
    EXPECT_TRUE(window.btnSelectDir->isEnabled());
    EXPECT_NE(SysInfo, nullptr);
    testsupport::keepScreenshot(&window, "fixtrvdb-window");

    EXPECT_EQ(clickAndChoose(window, chosen()), "Selecteer de map. Huidige map:\n");
    EXPECT_FALSE(window.btnSelectDir->isEnabled());
    testsupport::keepScreenshot(&window, "fixtrvdb-after");

    EXPECT_TRUE(QFileInfo(chosen() + "/" + db::Database::kFileName).isFile());
    for (const QString &sub : WeatherSchema::DataFolders())
        EXPECT_TRUE(QFileInfo(chosen() + "/" + sub).isDir()) << sub.toStdString();
    FolderDb db(chosen());
    // count() takes whatever may follow "from", so a where clause can be passed along with the
    // table name.
    EXPECT_EQ(db.count("sqlite_master where type = 'table'"), 16);
    EXPECT_EQ(db.count("Elements"), 62);
    EXPECT_EQ(db.count("Normalen"), 2);
    EXPECT_EQ(boxes, QStringList());
    window.close();
    // SysInfo exists as long as the window is open; closing the window clears it.
    EXPECT_EQ(SysInfo, nullptr);
}

TEST_F(MakeEmptyDbWindow, ASecondRunOnTheSameFolderKeepsEveryRow)
{
    {
        TfrmMakeEmptyDb first(dir.path());
        first.show();
        clickAndChoose(first, chosen());
    }
    {
        FolderDb db(chosen());
        ASSERT_TRUE(db.execute("insert into ObsRo (FileTime, Station, Dtg) values (1, 260, 2)"));
        // Leaves 25 of the 62 rows. A run that filled Elements again would bring the count back
        // up, so 25 afterwards proves the table was left alone.
        ASSERT_TRUE(db.execute("delete from Elements where Element > 100"));
    }
    // Every table is present on the second run, so this shows that missing folders are made even
    // when there is no table to make.
    ASSERT_TRUE(QDir(chosen() + "/Charts").removeRecursively());
    TfrmMakeEmptyDb second(dir.path());
    second.show();
    clickAndChoose(second, chosen());
    FolderDb db(chosen());
    EXPECT_EQ(db.count("ObsRo"), 1);
    EXPECT_EQ(db.count("Elements"), 25); // not rebuilt: the table existed
    EXPECT_EQ(db.count("Normalen"), 2);
    EXPECT_TRUE(QFileInfo(chosen() + "/Charts").isDir());
}

namespace {

// How a disk fault left the grower's database file, on which no connection is open.
struct Damage
{
    // spoil works on the closed file and checks itself with ASSERT, which only leaves the lambda.
    // The caller therefore wraps it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    const char *name;
    std::function<void(const QString &file)> spoil;
};
void PrintTo(const Damage &damage, std::ostream *out)
{
    *out << damage.name;
}

const Damage damages[] = {
    {"cut_to_half",
     [](const QString &file) {
         ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), QFileInfo(file).size() / 2), 0);
     }},
    // A bad block inside the table: its length and its schema as they were.
    {"page_spoiled_inside",
     [](const QString &file) {
         QString error;
         ASSERT_TRUE(damageddb::spoilPageInside(file, "ObsRo", &error)) << error.toStdString();
     }},
    // The same, with the last fetch's rows still in the -wal when the program stopped.
    {"page_spoiled_inside_rows_in_wal",
     [](const QString &file) {
         QString error;
         ASSERT_TRUE(damageddb::spoilPageInside(file, "ObsRo", &error)) << error.toStdString();
         ASSERT_TRUE(damageddb::commitIntoWal(
             file, {damageddb::stationRows("ObsRk", 3000, 45361.5)}, &error))
             << error.toStdString();
         // Proves that the rows really are still in the -wal. Had they been moved into the main
         // file, this case would test the same as the one before it.
         ASSERT_GT(QFileInfo(file + "-wal").size(), 100000);
     }},
};

class DamagedDbWindow : public MakeEmptyDbWindow, public testing::WithParamInterface<Damage>
{
};

} // namespace

// The tool keeps the damaged file with its -wal, byte for byte, under a new name beside the new
// one, never over an earlier one, makes the whole empty database in its place and tells where
// the old data now are, each time it is run on such a file.
TEST_P(DamagedDbWindow, IsKeptAsideAsItWasAndTheUserToldWhereTheOldDataAre)
{
    const QString file = chosen() + "/" + db::Database::kFileName;
    const QString mark = TNimbarDbModule::NewDatabaseMarkIn(chosen());
    // The second round finds the first name taken and must move on to ".beschadigd.2". It spoils
    // the new database which the window made in the first round, after the mark left by that round
    // is removed.
    for (const QString &aside : {file + ".beschadigd", file + ".beschadigd.2"}) {
        // TRV took the work folder into the last one.
        ASSERT_TRUE(!QFileInfo::exists(mark) || QFile::remove(mark));
        {
            TNimbarDbModule module(" ", dir.path(), "NimbdAkt");
            ASSERT_TRUE(MakeEmptyDatabase(module, chosen() + "/", dir.path()).ok());
        }
        QString error;
        ASSERT_TRUE(
            damageddb::execute(file, {damageddb::stationRows("ObsRo", 600, 45361.5)}, &error))
            << error.toStdString();
        // With no -wal before the damage, one found afterwards can only come from the case's spoil
        // function.
        ASSERT_FALSE(QFileInfo::exists(file + "-wal"));
        ASSERT_NO_FATAL_FAILURE(GetParam().spoil(file));
        // Both files are read before the window opens, as the tool's own reading may touch the
        // -wal. A negative size in log stands for a file that is not there.
        const damageddb::Bytes damaged = damageddb::bytesOf(file);
        const damageddb::Bytes log = damageddb::bytesOf(file + "-wal");

        TfrmMakeEmptyDb window(dir.path());
        window.show();
        // Has to exist before the click, because the tool's message box would otherwise wait for
        // an answer.
        const MessageBoxCloser messageBoxes;
        clickAndChoose(window, chosen());

        EXPECT_EQ(messageBoxes.texts,
                  QStringList{"De database was beschadigd. De oude gegevens staan nu in:\n" +
                              aside + "\nEr is een nieuwe, lege database gemaakt:\n" + file});
        EXPECT_EQ(boxes, QStringList());
        EXPECT_FALSE(window.btnSelectDir->isEnabled());
        EXPECT_EQ(damageddb::bytesOf(aside), damaged);
        // Where there was none, SQLite's reading of the file left an empty one.
        if (log.size >= 0)
            EXPECT_EQ(damageddb::bytesOf(aside + "-wal"), log);
        else
            EXPECT_LE(damageddb::bytesOf(aside + "-wal").size, 0);
        FolderDb db(chosen());
        EXPECT_EQ(db.scalar("pragma integrity_check").toString(), "ok");
        EXPECT_EQ(db.count("sqlite_master where type = 'table'"), 16);
        EXPECT_EQ(db.count("Elements"), 62);
        EXPECT_EQ(db.count("Normalen"), 2);
        // The damaged file held rows in ObsRo, and in one case in ObsRk too. Zero here means that
        // none were carried over: the old data are only in the file set aside.
        EXPECT_EQ(db.count("ObsRo"), 0);
        EXPECT_EQ(db.count("ObsRk"), 0);
        EXPECT_TRUE(QFileInfo::exists(mark));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DamagedDbWindow, testing::ValuesIn(damages),
                         [](const auto &info) { return std::string(info.param.name); });

// The empty folder name makes clickAndChoose reject the dialog. The button ends up disabled as
// after a successful run; only a failure enables it again.
TEST_F(MakeEmptyDbWindow, CancellingMakesNothingAndLeavesTheButtonDisabled)
{
    TfrmMakeEmptyDb window(dir.path());
    window.show();
    clickAndChoose(window, QString());
    EXPECT_FALSE(window.btnSelectDir->isEnabled());
    EXPECT_TRUE(QDir(chosen()).isEmpty());
}

TEST_F(MakeEmptyDbWindow, AFailureIsShownAndTheButtonMayBeTriedAgain)
{
    {
        FolderDb db(chosen());
        // Sat exists but has a single column, so the run cannot open it as its own table and must
        // fail with its name in the message.
        ASSERT_TRUE(db.execute("create table Sat (Name TEXT)"));
    }
    TfrmMakeEmptyDb window(dir.path());
    window.show();
    QString shown;
    testsupport::whenModal<QFileDialog>(
        [this, &shown](QFileDialog *dialog) {
            pick(dialog, chosen());
            // Set up from within the dialog's handler, because the box appears later in the same
            // click, once the folder has been accepted.
            testsupport::whenModal<QMessageBox>(
                [&shown](QMessageBox *box) {
                    shown = box->text();
                    box->accept();
                },
                5000);
        },
        5000);
    window.btnSelectDir->click();
    EXPECT_TRUE(shown.contains("Sat")) << shown.toStdString();
    EXPECT_TRUE(window.btnSelectDir->isEnabled());
    EXPECT_EQ(FolderDb(chosen()).count("Sat"), 0);
    // SQLite stores the statement with CREATE TABLE in capitals and the rest as typed, so this
    // text is the table made above, unchanged.
    EXPECT_EQ(FolderDb(chosen()).scalar("select sql from sqlite_master where name = 'Sat'"),
              "CREATE TABLE Sat (Name TEXT)");
}

TEST_F(MakeEmptyDbWindow, ARefusedNormalShowsItsOneBoxAndTheNextTryMakesTheWholeDatabase)
{
    refusingvfs::RefusingVfs vfs;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("undisturbed")));
    // An undisturbed run with the same two normals counts the writes, giving the place where the
    // commit of the normals begins. The count only fits the run below if both do the same work.
    const normalswrites::CommitWrites normals =
        normalswrites::normalsCommit(vfs, dir.filePath("undisturbed/"), dir.path() + "/", 2);
    TfrmMakeEmptyDb window(dir.path());
    window.show();
    const MessageBoxCloser messageBoxes;

    // Lets normals.first writes through and refuses the next one, once. That is the first write of
    // the commit holding the normals, after the tables before it were made.
    vfs.refuse(refusingvfs::Call::Write, SQLITE_FULL, normals.first, 1);
    clickAndChoose(window, chosen());
    vfs.allow();
    EXPECT_EQ(boxes, QStringList{" Algemene leesfout  : (" + dir.filePath("Normalen.dat") + ") "});
    // The failure has already been told through the error sink, so the window must not add a
    // message box of its own.
    EXPECT_EQ(messageBoxes.texts, QStringList());
    EXPECT_TRUE(window.btnSelectDir->isEnabled());
    EXPECT_FALSE(db::Database::fileExistsIn(chosen()));

    boxes.clear();
    // Same window and same button: the failed run must leave nothing behind, in the folder or in
    // the window, that hinders a full run.
    clickAndChoose(window, chosen());
    EXPECT_FALSE(window.btnSelectDir->isEnabled());
    EXPECT_EQ(boxes, QStringList());
    EXPECT_EQ(messageBoxes.texts, QStringList());
    FolderDb db(chosen());
    EXPECT_EQ(db.count("sqlite_master where type = 'table'"), 16);
    EXPECT_EQ(db.count("Elements"), 62);
    EXPECT_EQ(db.count("Normalen"), 2);
}
