#include "core/Errorhandling.h"
#include "core/TSysInfo.h"
#include "core/WeatherSchema.h"
#include "dbtool/TfrmMakeEmptyDb.h"
#include "tests/dbtool/DbtoolTestSupport.h"
#include "tests/fixtures/NormalenWriter.h"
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

#include <unistd.h>

namespace {

// Types the folder into the dialog's name field and confirms, as a user would.
void pick(QFileDialog *dialog, const QString &folder)
{
    dialog->setDirectory(QFileInfo(folder).path());
    if (auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit"))
        edit->setText(folder);
    static_cast<QDialog *>(dialog)->accept();
}

// Any message box the window opens, closed and kept, so that a test sees what a user was told.
class MessageBoxCloser
{
public:
    MessageBoxCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->accept();
            }
        });
        m_timer.start(10);
    }

    QStringList texts;

private:
    QTimer m_timer;
};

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

    QString chosen() const { return dir.filePath("Mijn data"); }

    // Clicks "Select Map" and picks folder in the dialog, or cancels it when folder is empty.
    QString clickAndChoose(TfrmMakeEmptyDb &window, const QString &folder)
    {
        QString title;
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
    EXPECT_EQ(db.count("sqlite_master where type = 'table'"), 16);
    EXPECT_EQ(db.count("Elements"), 62);
    EXPECT_EQ(db.count("Normalen"), 2);
    EXPECT_EQ(boxes, QStringList());
    window.close();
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
        ASSERT_TRUE(db.execute("delete from Elements where Element > 100"));
    }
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

// A disk fault cut the grower's database to half its length: the tool keeps the damaged file
// under a new name beside the new one, never over an earlier one, and makes the whole empty
// database in its place, each time it is run on such a file.
TEST_F(MakeEmptyDbWindow, ADatabaseCutToHalfIsKeptAsideAndAnEmptyOneMadeInItsPlace)
{
    const QString file = chosen() + "/" + db::Database::kFileName;
    QList<QByteArray> cut;
    for (int run = 0; run < 2; ++run) {
        {
            TNimbarDbModule module(" ", dir.path(), "NimbdAkt");
            ASSERT_TRUE(MakeEmptyDatabase(module, chosen() + "/", dir.path()).ok());
        }
        {
            FolderDb db(chosen());
            for (int station = 0; station < 400; ++station)
                ASSERT_TRUE(db.execute(QStringLiteral("insert into ObsRo (FileTime, Station, "
                                                      "Dtg, El7) values (45000, %1, 45000.5, 7)")
                                           .arg(station)));
        }
        ASSERT_FALSE(QFileInfo::exists(file + "-wal"));
        const qint64 size = QFileInfo(file).size();
        ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), size / 2), 0);
        cut << testsupport::readFile(file);

        TfrmMakeEmptyDb window(dir.path());
        window.show();
        const MessageBoxCloser messageBoxes;
        clickAndChoose(window, chosen());

        EXPECT_EQ(messageBoxes.texts, QStringList());
        EXPECT_EQ(boxes, QStringList());
        EXPECT_FALSE(window.btnSelectDir->isEnabled());
        FolderDb db(chosen());
        EXPECT_EQ(db.scalar("pragma integrity_check").toString(), "ok");
        EXPECT_EQ(db.count("sqlite_master where type = 'table'"), 16);
        EXPECT_EQ(db.count("Elements"), 62);
        EXPECT_EQ(db.count("Normalen"), 2);
        EXPECT_EQ(db.count("ObsRo"), 0);
    }
    EXPECT_EQ(testsupport::readFile(file + ".beschadigd"), cut.value(0));
    EXPECT_EQ(testsupport::readFile(file + ".beschadigd.2"), cut.value(1));
}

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
        ASSERT_TRUE(db.execute("create table Sat (Name TEXT)"));
    }
    TfrmMakeEmptyDb window(dir.path());
    window.show();
    QString shown;
    testsupport::whenModal<QFileDialog>(
        [this, &shown](QFileDialog *dialog) {
            pick(dialog, chosen());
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
    EXPECT_EQ(FolderDb(chosen()).scalar("select sql from sqlite_master where name = 'Sat'"),
              "CREATE TABLE Sat (Name TEXT)");
}

TEST_F(MakeEmptyDbWindow, ARefusedNormalShowsItsOneBoxAndTheNextTryMakesTheWholeDatabase)
{
    refusingvfs::RefusingVfs vfs;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("undisturbed")));
    const normalswrites::CommitWrites normals =
        normalswrites::normalsCommit(vfs, dir.filePath("undisturbed/"), dir.path() + "/", 2);
    TfrmMakeEmptyDb window(dir.path());
    window.show();
    const MessageBoxCloser messageBoxes;

    vfs.refuse(refusingvfs::Call::Write, SQLITE_FULL, normals.first, 1);
    clickAndChoose(window, chosen());
    vfs.allow();
    EXPECT_EQ(boxes, QStringList{" Algemene leesfout  : (" + dir.filePath("Normalen.dat") + ") "});
    EXPECT_EQ(messageBoxes.texts, QStringList());
    EXPECT_TRUE(window.btnSelectDir->isEnabled());
    EXPECT_FALSE(db::Database::fileExistsIn(chosen()));

    boxes.clear();
    clickAndChoose(window, chosen());
    EXPECT_FALSE(window.btnSelectDir->isEnabled());
    EXPECT_EQ(boxes, QStringList());
    EXPECT_EQ(messageBoxes.texts, QStringList());
    FolderDb db(chosen());
    EXPECT_EQ(db.count("sqlite_master where type = 'table'"), 16);
    EXPECT_EQ(db.count("Elements"), 62);
    EXPECT_EQ(db.count("Normalen"), 2);
}
