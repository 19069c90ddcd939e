// The picture-sequence controller on a real weather database with JPEG files written by the
// fixtures: loading, failures, stepping, counts, newer pictures, the period, aborting, zoom
// and painting.
#include "core/DateTimeHelpers.h"
#include "core/Errorhandling.h"
#include "core/MapSettings.h"
#include "core/TInit.h"
#include "core/TJpgController.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "platform/db/Query.h"
#include "tests/core/DatabaseTestSupport.h"
#include "tests/fixtures/PictureWriter.h"
#include "tests/support/ImagePaintBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The fixed clock of these tests, 12:20 on 10 March 2024. It makes the starting period
// predictable: cut to the full hour it gives 12:00.
const double kNow = *EncodeDateTime(2024, 3, 10, 12, 20, 0, 0);

double at(int hour, int minute)
{
    return *EncodeDateTime(2024, 3, 10, hour, minute, 0, 0);
}

// The ways in which a picture row can be made to fail. Most spoil the file or leave it out;
// UpFolder and Backslash spoil the name stored in the row instead.
enum class Spoil { None, Missing, Corrupt, Cut, EmptyFile, Huge, UpFolder, Backslash };

// Gives each test a fresh database and picture folder in a temporary directory, a fixed clock and
// screen, a paint box kept in memory and a recorder for message boxes.
class JpgControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(data()));
        m_module = std::make_unique<TNimbarDbModule>(data(), QString(), "NimbdCur");
        // The database has to be created before it can be opened under the same folder and name. A
        // failed ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(m_module->CreateDatabase(data()).ok());
        m_module->OpenDatabase(data(), "NimbdCur");
        ASSERT_TRUE(m_module->NimbarDatabase.isConnected());
        // The zoom limits depend on this width: the smallest box is a quarter of it, 1920 / 4 =
        // 480 pixels.
        m_sysInfo.SetScreenSize(1920, 1080);
    }

    QString data() const { return m_dir.filePath("data"); }
    // The definition is used without a check, so the type must be one the module knows.
    QString folderOf(int type) const { return m_module->FetchFileDefOf(type)->Folder; }

    // A picture row of the type at time t with its file; the path the row names.
    QString add(int type, double t, Spoil spoil = Spoil::None, int version = 1)
    {
        const DateTimeParts p = DecodeDateTime(t);
        // Type, day, hour and minute, the last three with two digits: type 10 at 11:30 on the 10th
        // gives 10101130.jpg. Rows of different type or time thus get different files.
        QString name = QString("%1%2%3%4.jpg")
                           .arg(type)
                           .arg(p.day, 2, 10, QChar('0'))
                           .arg(p.hour, 2, 10, QChar('0'))
                           .arg(p.minute, 2, 10, QChar('0'));
        // The last argument is the minute of the day, 660 for 11:00, so each time passes its own
        // value.
        QByteArray bytes = PictureWriter::jpeg(48, 36, p.hour * 60 + p.minute);
        switch (spoil) {
        case Spoil::Corrupt:
            // Begins like a JPEG file, so a look at the first bytes alone would not reveal that no
            // picture follows.
            bytes = QByteArray("\xFF\xD8\xFF\xE0 this is no picture", 22);
            break;
        case Spoil::Cut:
            bytes = bytes.left(bytes.size() / 2);
            break;
        case Spoil::EmptyFile:
            bytes.clear();
            break;
        case Spoil::Huge:
            // The small file now claims 20000 x 20000 pixels, which is 400 million, or about 1.6
            // GB at four bytes each. The load has to fail without ending the whole run.
            bytes = PictureWriter::withFrameSize(bytes, 20000, 20000);
            break;
        case Spoil::UpFolder:
            name = "../" + name;
            break;
        case Spoil::Backslash:
            name = "sub\\" + name;
            break;
        case Spoil::None:
        case Spoil::Missing:
            break;
        }
        // In these three cases only the row exists. The path is still returned, because the error
        // box is expected to name it.
        if (spoil != Spoil::Missing && spoil != Spoil::UpFolder && spoil != Spoil::Backslash) {
            QFile file(folderOf(type) + name);
            // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not
            // compile in a function that returns a QString.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        insert(type, t, name, version);
        return folderOf(type) + name;
    }

    // Writes only the row. Types from 12 up go into Charts and lower ones into Sat, so the type
    // picks the table. A failed ASSERT leaves this function but does not stop the calling test.
    void insert(int type, double t, const QString &name, int version)
    {
        db::Query query(m_module->NimbarDatabase);
        query.setSql(QString("insert into %1 (VersionNo, FileTime, FileName, InfoString, Type) "
                             "values (?, ?, ?, ?, ?)")
                         .arg(type >= 12 ? "Charts" : "Sat"));
        // The values are bound by position and must keep the order of the column list above.
        const QVariantList values{version, t, name, QString("beeld"), type};
        for (int i = 0; i < values.size(); ++i)
            ASSERT_TRUE(query.setParam(i, values[i]).ok());
        ASSERT_TRUE(query.exec().ok()) << query.lastError().toStdString();
    }

    // Clears Sat only, so it serves tests with a type below 12; rows in Charts would stay.
    void emptyTables() { ASSERT_TRUE(m_module->NimbarDatabase.execute("delete from Sat").ok()); }

    // The controller only borrows the paint box through a raw pointer. The box belongs to the
    // fixture, so it outlives the controllers the tests hold as locals.
    std::unique_ptr<TJpgController> controller(int type)
    {
        auto made = std::make_unique<TJpgController>(m_module.get(), type, m_sysInfo);
        made->PaintBox = &m_box;
        return made;
    }

    // The times in index order. Index 0 is the newest picture, so the result compares directly
    // with what addHourly returns.
    static std::vector<double> times(const TJpgController &c)
    {
        std::vector<double> list;
        for (int i = 0; i < c.Count(); ++i)
            list.push_back(c.Images->GetEntry(i)->FileTime);
        return list;
    }

    // n pictures, hourly, the newest at 11:00.
    std::vector<double> addHourly(int type, int n)
    {
        // For n = 3 this adds 11:00, 10:00 and 9:00 and returns them in that order. Up to 12
        // pictures stay on the same day.
        std::vector<double> newestFirst;
        for (int i = 0; i < n; ++i) {
            const double t = AddHours(at(11, 0), -i);
            add(type, t);
            newestFirst.push_back(t);
        }
        return newestFirst;
    }

    // The text the recorder should hold for one error box: the caption Fout, a bar, and the
    // message built for this path.
    static QString box(const QString &text, const QString &path)
    {
        return "Fout|" + LastErrorMessage(text, path);
    }

    // Declared before the module, so destroyed after it: the module with its open database is gone
    // before the directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<TNimbarDbModule> m_module;
    TSysInfo m_sysInfo{[] { return kNow; }};
    // The box starts at 720 x 576 inside a window of 800 x 600; the zoom and stretch tests count
    // from these two sizes.
    ImagePaintBox m_box{QSize(720, 576), QSize(800, 600)};
    // Collects the message boxes, so a test can compare their texts and order, or show that none
    // appeared.
    BoxRecorder m_boxes;
};

TEST_F(JpgControllerTest, StartsEmptyInNewestModeOnTheFullHour)
{
    const auto c = controller(10);
    EXPECT_EQ(c->Count(), 0);
    EXPECT_EQ(c->MaxImages, 10);
    EXPECT_TRUE(c->NewestMode);
    EXPECT_FALSE(c->Loaded);
    EXPECT_EQ(c->PeriodTime, at(12, 0));
    EXPECT_FLOAT_EQ(c->ScaleX, 1.0f);
    EXPECT_FLOAT_EQ(c->ScaleY, 1.0f);
    // The query object exists before any load; only a controller without a module has none.
    ASSERT_NE(c->Query, nullptr);
}

TEST_F(JpgControllerTest, LoadsTheNewestPicturesUpToMaxImagesOldestShownFirst)
{
    const std::vector<double> added = addHourly(10, 12);
    // Newer than all pictures of type 10, so it would come first in the list if the load did not
    // select by type.
    add(11, at(11, 30)); // another type in the same table
    const auto c = controller(10);
    ASSERT_TRUE(c->LoadList());
    EXPECT_TRUE(c->Loaded);
    EXPECT_EQ(c->Count(), 10);
    // Index 0 is the newest picture, so 9 is the oldest of the ten and the film starts there.
    EXPECT_EQ(c->Index, 9);
    EXPECT_EQ(times(*c), std::vector<double>(added.begin(), added.begin() + 10));
    // In newest mode the load moves the period from 12:00 to the time of the newest picture,
    // 11:00.
    EXPECT_EQ(c->PeriodTime, added[0]);
    EXPECT_FALSE(c->Busy);
    EXPECT_TRUE(m_boxes.boxes().isEmpty());

    // The picture drawn at its own size is the decoded file.
    const TJpgImage *oldest = c->Images->GetEntry(9)->Picture;
    // The page has the size of the picture, so nothing is scaled and the pixels can be compared
    // exactly.
    QImage page(oldest->Bitmap().size(), QImage::Format_RGB32);
    double fileTime = 0;
    std::int32_t version = 0;
    {
        // The painter lives in its own block because it must be finished before the page is read.
        QPainter painter(&page);
        ASSERT_TRUE(c->PaintTo(painter, page.rect(), fileTime, version));
    }
    EXPECT_EQ(fileTime, added[9]);
    EXPECT_EQ(version, 1);
    EXPECT_EQ(page, oldest->Bitmap());
}

TEST_F(JpgControllerTest, FailingPicturesAreReportedOneBoxEachAndTakeTheirRow)
{
    std::vector<double> good;
    QStringList failing;
    for (int i = 0; i < 10; ++i) {
        const double t = AddHours(at(11, 0), -i);
        // The third and seventh newest rows fail, at 9:00 and 5:00, so good pictures lie before,
        // between and after them.
        const Spoil spoil = i == 2 ? Spoil::Missing : i == 6 ? Spoil::Corrupt : Spoil::None;
        const QString path = add(10, t, spoil);
        if (spoil == Spoil::None)
            good.push_back(t);
        else
            failing << box("Algemene leesfout  ", path);
    }
    // It must not step in for a failed picture: ten rows are read, two fail and eight pictures
    // remain.
    add(10, AddHours(at(11, 0), -10)); // the eleventh row is past the allowance
    const auto c = controller(10);
    ASSERT_TRUE(c->LoadList());
    // The boxes come in reading order, newest row first, one for each failure.
    EXPECT_EQ(m_boxes.boxes(), failing);
    EXPECT_EQ(c->Count(), 8);
    EXPECT_EQ(times(*c), good);
    EXPECT_EQ(c->Index, 7);
}

struct SpoilCase
{
    const char *name;
    Spoil spoil;
    const char *message;
};

// Two messages occur. An empty file and an impossible picture size fail over the buffer; the other
// cases are reported as read errors.
const SpoilCase spoilCases[] = {
    {"missing_file", Spoil::Missing, "Algemene leesfout  "},
    {"not_a_jpeg", Spoil::Corrupt, "Algemene leesfout  "},
    {"cut_short", Spoil::Cut, "Algemene leesfout  "},
    {"empty_file", Spoil::EmptyFile, "Kan buffer niet allocceren  "},
    {"claims_20000_square", Spoil::Huge, "Kan buffer niet allocceren  "},
    {"name_leaves_the_folder", Spoil::UpFolder, "Algemene leesfout  "},
    {"name_with_a_backslash", Spoil::Backslash, "Algemene leesfout  "},
};

class JpgControllerSpoilt : public JpgControllerTest, public testing::WithParamInterface<SpoilCase>
{
};

TEST_P(JpgControllerSpoilt, OneBoxWithThePathAndTheLoadGoesOn)
{
    add(12, at(11, 0));
    // The spoilt row lies between two good ones, so the picture of 9:00 shows that loading went on
    // after the failure. Type 12 takes the test through the Charts table.
    const QString path = add(12, at(10, 0), GetParam().spoil);
    add(12, at(9, 0));
    const auto c = controller(12);
    ASSERT_TRUE(c->LoadList());
    EXPECT_EQ(m_boxes.boxes(), QStringList{box(GetParam().message, path)});
    EXPECT_EQ(times(*c), (std::vector<double>{at(11, 0), at(9, 0)}));
}

INSTANTIATE_TEST_SUITE_P(Files, JpgControllerSpoilt, testing::ValuesIn(spoilCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(JpgControllerTest, NothingToLoad)
{
    add(10, at(11, 0));
    // No rows of the type, a type that names no table, and no module.
    const auto none = controller(11);
    EXPECT_FALSE(none->LoadList());
    EXPECT_FALSE(none->Loaded);
    // Even a type without a table gives a usable controller; only its load answers false.
    const auto unknown = controller(20);
    EXPECT_FALSE(unknown->LoadList());
    EXPECT_EQ(unknown->Count(), 0);
    TJpgController noModule(nullptr, 10, m_sysInfo);
    EXPECT_FALSE(noModule.LoadList());
    EXPECT_EQ(noModule.Query, nullptr);
    EXPECT_FALSE(noModule.GetNewImages());
    // None of these cases counts as an error for the user, so no box may appear.
    EXPECT_TRUE(m_boxes.boxes().isEmpty());
}

TEST_F(JpgControllerTest, StepsWrapAroundBothWays)
{
    addHourly(10, 4);
    const auto c = controller(10);
    ASSERT_TRUE(c->LoadList());
    c->NewestImage();
    EXPECT_EQ(c->Index, 0);
    // Next means forward in time, so the index goes down: from 0 it wraps to 3 and then falls to
    // 2. PreviousImage raises it, and from 3 wraps to 0.
    c->NextImage(); // from the newest on to the oldest
    EXPECT_EQ(c->Index, 3);
    c->NextImage();
    EXPECT_EQ(c->Index, 2);
    c->OldestImage();
    c->PreviousImage(); // from the oldest back to the newest
    EXPECT_EQ(c->Index, 0);
    c->PreviousImage();
    EXPECT_EQ(c->Index, 1);

    // Set by hand to act as a running load. Steps are ignored meanwhile, since the list may be
    // changing.
    c->Busy = true;
    c->NextImage();
    c->PreviousImage();
    c->OldestImage();
    EXPECT_EQ(c->Index, 1);
    c->Busy = false;
}

TEST_F(JpgControllerTest, LowerCountTrimsAtOnceHigherCountReloads)
{
    QTemporaryDir init;
    ASSERT_TRUE(init.isValid());
    TInit settings(init.path(), data(), m_sysInfo, nullptr);
    // The controller reads its picture count through these settings, so writing to this record and
    // calling ApplyImageCountSetting is all a change takes.
    MapSettings *map = settings.GetMapSettings(TInit::Current);
    ASSERT_NE(map, nullptr);
    const std::vector<double> added = addHourly(10, 7);
    TJpgController c(m_module.get(), 10, m_sysInfo, &settings);
    ASSERT_TRUE(c.LoadList());
    ASSERT_EQ(c.Count(), 7);

    // The table goes empty: a trim that queried would find nothing.
    emptyTables();
    map->SatPictureCount = 5;
    c.ApplyImageCountSetting();
    EXPECT_EQ(c.MaxImages, 5);
    EXPECT_EQ(times(c), std::vector<double>(added.begin(), added.begin() + 5));
    // Trimming drops pictures from the old end and puts the index on the oldest one left.
    EXPECT_EQ(c.Index, 4);

    // The rows must return first, because a higher count reads the table again. Only 7 rows exist,
    // so a limit of 8 yields 7 pictures.
    addHourly(10, 7);
    map->SatPictureCount = 8;
    c.ApplyImageCountSetting();
    EXPECT_EQ(c.MaxImages, 8);
    EXPECT_EQ(times(c), added);
    EXPECT_EQ(c.Index, 6);

    // Before a first load only the count is kept.
    TJpgController fresh(m_module.get(), 10, m_sysInfo, &settings);
    map->SatPictureCount = 3;
    fresh.ApplyImageCountSetting();
    EXPECT_EQ(fresh.MaxImages, 3);
    // Applying the count must not start a load by itself; the later LoadList is what uses the 3.
    EXPECT_EQ(fresh.Count(), 0);
    ASSERT_TRUE(fresh.LoadList());
    EXPECT_EQ(fresh.Count(), 3);
}

class JpgControllerNewer : public JpgControllerTest, public testing::WithParamInterface<int>
{
};

// Runs for a type of each table, since both are searched for newer pictures.
TEST_P(JpgControllerNewer, NewerPicturesGoInFrontAndTheOldestLeave)
{
    const int type = GetParam();
    const std::vector<double> added = addHourly(type, 10);
    const auto c = controller(type);
    ASSERT_TRUE(c->LoadList());
    // Puts the index on 0, so that the 9 expected further on proves that the arrival of pictures
    // moved it to the oldest.
    c->NewestImage();
    EXPECT_FALSE(c->GetNewImages());

    add(type, at(11, 30));
    add(type, at(12, 0));
    ASSERT_TRUE(c->GetNewImages());
    std::vector<double> want{at(12, 0), at(11, 30)};
    // Two new pictures push out two old ones: 12:00 and 11:30, then the eight from 11:00 down to
    // 4:00, which is again ten.
    want.insert(want.end(), added.begin(), added.begin() + 8);
    EXPECT_EQ(times(*c), want);
    EXPECT_EQ(c->Index, 9);
    EXPECT_FALSE(c->GetNewImages());

    // "Up to" films look for nothing newer.
    add(type, at(12, 10));
    // The row of 12:10 is there to be found, so the false below comes from the mode and not from a
    // lack of pictures.
    c->NewestMode = false;
    EXPECT_FALSE(c->GetNewImages());
    EXPECT_EQ(c->Count(), 10);
}

INSTANTIATE_TEST_SUITE_P(Types, JpgControllerNewer, testing::Values(11, 13), [](const auto &info) {
    return info.param == 11 ? std::string("satellite_11") : std::string("chart_13");
});

TEST_F(JpgControllerTest, AnEmptyListIsLoadedWholeByTheMinuteTick)
{
    const auto c = controller(10);
    EXPECT_FALSE(c->GetNewImages());
    addHourly(10, 3);
    // With nothing in the list there is no newest time to compare with, so the tick does a full
    // load and puts the index on the oldest picture.
    EXPECT_TRUE(c->GetNewImages());
    EXPECT_EQ(c->Count(), 3);
    EXPECT_EQ(c->Index, 2);
}

TEST_F(JpgControllerTest, PeriodEndsOnItsFullHour)
{
    for (const double t : {at(13, 0), at(14, 0), at(14, 5), at(15, 0)})
        add(10, t);
    const auto c = controller(10);
    ASSERT_TRUE(c->LoadList());
    ASSERT_EQ(c->Count(), 4);

    // 14:37 is cut to 14:00, so the picture of 14:05 stays out although it lies before the time
    // asked for.
    c->SetPeriod(false, at(14, 37), 10);
    EXPECT_FALSE(c->NewestMode);
    EXPECT_EQ(times(*c), (std::vector<double>{at(14, 0), at(13, 0)}));
    EXPECT_EQ(c->PeriodTime, at(14, 0));
    EXPECT_EQ(c->Index, 1);

    // The same hour again changes nothing: no query (the table is empty by now).
    emptyTables();
    // 14:10 also cuts to 14:00. A query would now find nothing, so the count of 2 shows that the
    // list was left alone.
    c->SetPeriod(false, at(14, 10), 10);
    EXPECT_EQ(c->Count(), 2);
    // Back to the newest: loaded anew.
    c->SetPeriod(true, at(14, 10), 10);
    EXPECT_TRUE(c->NewestMode);
    // The empty table makes the reload visible: a list that was merely kept would still hold 2.
    EXPECT_EQ(c->Count(), 0);
}

TEST_F(JpgControllerTest, PeriodBeforeTheFirstLoadIsOnlyKept)
{
    for (const double t : {at(9, 0), at(10, 0), at(11, 0)})
        add(10, t);
    const auto c = controller(10);
    // Cut to 10:00 with room for one picture. Nothing is loaded yet, but the next LoadList has to
    // respect both values, which leaves out 9:00 and 11:00.
    c->SetPeriod(false, at(10, 59), 1);
    EXPECT_EQ(c->Count(), 0);
    EXPECT_EQ(c->MaxImages, 1);
    EXPECT_EQ(c->PeriodTime, at(10, 0));
    ASSERT_TRUE(c->LoadList());
    EXPECT_EQ(times(*c), std::vector<double>{at(10, 0)});
}

TEST_F(JpgControllerTest, AbortFromAnEventEndsTheLoadAfterThatRow)
{
    addHourly(10, 10);
    const auto c = controller(10);
    bool busyInEvent = false;
    // Starts at -1, so the 0 expected later proves that the event ran and that the inner load was
    // refused.
    int refusedLoad = -1;
    // A queued call runs only when events are processed. Nothing does that here before LoadList,
    // so the lambda runs in the middle of the load, as a click by the user would.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            busyInEvent = c->Busy;
            refusedLoad = c->LoadFromDatabase(); // a second load stays out
            // Unless it is refused, this would throw away the picture that the running load has
            // just added.
            c->TrimList(0);                      // and so does a trim
            c->AbortLoad = true;
        },
        Qt::QueuedConnection);
    // An aborted load still counts as a success, because the pictures read so far are kept.
    EXPECT_TRUE(c->LoadList());
    EXPECT_TRUE(busyInEvent);
    EXPECT_EQ(refusedLoad, 0);
    EXPECT_EQ(c->Count(), 1);
    EXPECT_FALSE(c->Busy);
    // The flag has to be cleared at the end, or it could cut short the next load too.
    EXPECT_FALSE(c->AbortLoad);
}

TEST_F(JpgControllerTest, ReloadReadsTheTableAgainUnderTheBusyCursor)
{
    addHourly(10, 2);
    const auto c = controller(10);
    c->Reload(); // not loaded yet: nothing
    EXPECT_EQ(c->Count(), 0);
    ASSERT_TRUE(c->LoadList());
    add(10, at(12, 0));
    c->Reload();
    EXPECT_EQ(c->Count(), 3);
    EXPECT_EQ(c->Index, 2);
    // Null means that no override cursor is left, so each one set during the reload was also taken
    // back.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(JpgControllerTest, ZoomStepsAndTheirLimits)
{
    const auto c = controller(10);
    // Stores the current box size as the one ResetZoom returns to. The centre is half the size:
    // 360 and 288.
    c->StoreInitialView();
    EXPECT_EQ(c->CenterX, 360);
    EXPECT_EQ(c->CenterY, 288);

    // Each size is 1.2 times the one before with the fraction dropped, so the cuts add up: 576
    // gives 691, and 691 gives 829. Multiplying the first size by a power of 1.2 would not always
    // give these numbers.
    const std::vector<QSize> steps{{864, 691},   {1036, 829},  {1243, 994},
                                   {1491, 1192}, {1789, 1430}, {2146, 1716},
                                   {2575, 2059}, {3090, 2470}, {3708, 2964}};
    for (const QSize &size : steps) {
        ASSERT_TRUE(c->ZoomIn(1.2f));
        EXPECT_EQ(m_box.Size(), size);
        if (size.width() == 864) {
            EXPECT_EQ(c->CenterX, 432);
            // Half of 691, with the fraction dropped.
            EXPECT_EQ(c->CenterY, 345);
        }
    }
    // 3708 x 1.2 would be 4449 pixels wide, which is past the upper limit. A refused step leaves
    // the box as it was.
    EXPECT_FALSE(c->ZoomIn(1.2f)); // 4449 wide
    EXPECT_EQ(m_box.Size(), QSize(3708, 2964));

    c->ResetZoom();
    EXPECT_EQ(m_box.Size(), QSize(720, 576));
    EXPECT_EQ(c->CenterX, 360);
    // A quarter of the 1920-pixel screen is 480.
    ASSERT_TRUE(c->ZoomOut(1.2f));
    EXPECT_EQ(m_box.Size(), QSize(600, 480));
    EXPECT_EQ(c->CenterX, 300);
    ASSERT_TRUE(c->ZoomOut(1.2f));
    EXPECT_EQ(m_box.Size(), QSize(500, 400));
    // 500 / 1.2 is about 416, below the 480 allowed, so the box stays at 500 x 400.
    EXPECT_FALSE(c->ZoomOut(1.2f));
    EXPECT_EQ(m_box.Size(), QSize(500, 400));
    // In and out again come back to the same size.
    ASSERT_TRUE(c->ZoomIn(1.2f));
    EXPECT_EQ(m_box.Size(), QSize(600, 480));
}

TEST_F(JpgControllerTest, StretchedFillsTheWindowAndRefusesZoom)
{
    const auto c = controller(10);
    c->StoreInitialView();
    // Zoomed to 864 x 691 first, so that the 720 x 576 after stretching proves a return to the
    // stored view and not to the last zoom.
    ASSERT_TRUE(c->ZoomIn(1.2f));
    c->SetStretched(true);
    EXPECT_TRUE(c->Stretched);
    EXPECT_TRUE(m_box.FillsParent());
    EXPECT_EQ(m_box.Size(), QSize(800, 600));
    // Stretched, the scales follow the window: 800 / 640 = 1.25 across and 600 / 350, about 1.71,
    // down. Without stretching they are 1.
    EXPECT_FLOAT_EQ(c->ScaleX, 1.25f);
    EXPECT_FLOAT_EQ(c->ScaleY, 600.0f / 350.0f);
    EXPECT_FALSE(c->ZoomIn(1.2f));
    EXPECT_FALSE(c->ZoomOut(1.2f));
    c->ResetZoom();
    // ResetZoom has no effect while stretched; otherwise the box would go back to 720 x 576 and no
    // longer fill the window.
    EXPECT_EQ(m_box.Size(), QSize(800, 600));

    c->SetStretched(false);
    EXPECT_FALSE(m_box.FillsParent());
    EXPECT_EQ(m_box.Size(), QSize(720, 576));
    EXPECT_FLOAT_EQ(c->ScaleX, 1.0f);
    EXPECT_EQ(c->CenterX, 360);
}

TEST_F(JpgControllerTest, AnEmptyListPaintsLightGrey)
{
    const auto c = controller(10);
    // Markers to show that painting without a picture writes neither the time nor the version.
    double fileTime = -1;
    std::int32_t version = -1;
    EXPECT_FALSE(c->Paint(fileTime, version));
    EXPECT_EQ(m_box.Image().pixel(0, 0), qRgb(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(m_box.Image().pixel(719, 575), qRgb(0xC0, 0xC0, 0xC0));

    QImage page(100, 80, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        EXPECT_FALSE(c->PaintTo(painter, QRect(10, 10, 50, 40), fileTime, version));
    }
    EXPECT_EQ(page.pixel(10, 10), qRgb(0xC0, 0xC0, 0xC0));
    // The rectangle starts at 10,10 and is 50 x 40, so its last pixel is 59,49. Pixel 60,50 is the
    // first outside it and must stay white.
    EXPECT_EQ(page.pixel(59, 49), qRgb(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(page.pixel(60, 50), qRgb(255, 255, 255));
    EXPECT_EQ(fileTime, -1);
    EXPECT_EQ(version, -1);
}

TEST_F(JpgControllerTest, PaintDrawsTheVisiblePartOfTheStretchedPicture)
{
    add(10, at(11, 0), Spoil::None, 7);
    const auto c = controller(10);
    ASSERT_TRUE(c->LoadList());
    c->StoreInitialView();
    // Three steps make the box 1243 x 994, larger than the 800 x 600 window, so only a part of it
    // can be seen.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(c->ZoomIn(1.2f));
    const QSize size = m_box.Size();
    m_box.SetVisibleTopLeft(QPoint(300, 200));
    double fileTime = 0;
    std::int32_t version = 0;
    ASSERT_TRUE(c->Paint(fileTime, version));
    EXPECT_EQ(fileTime, at(11, 0));
    EXPECT_EQ(version, 7);

    // What a page of the paint box's size shows, in the visible part only.
    QImage whole(size, QImage::Format_RGB32);
    {
        QPainter painter(&whole);
        ASSERT_TRUE(c->PaintTo(painter, whole.rect(), fileTime, version));
    }
    // Covers x from 300 to 1099 and y from 200 to 799, wholly inside the box.
    const QRect visible(QPoint(300, 200), QSize(800, 600));
    int differing = 0;
    // Every seventh pixel in both directions is enough to notice a shifted or wrongly scaled part,
    // and keeps the test quick.
    for (int y = 0; y < size.height(); y += 7) {
        for (int x = 0; x < size.width(); x += 7) {
            const QRgb got = m_box.Image().pixel(x, y);
            if (!visible.contains(x, y)) {
                // White here means untouched: Paint may not spend work on pixels outside the
                // visible part.
                ASSERT_EQ(got, qRgb(255, 255, 255)) << x << "," << y;
                continue;
            }
            const QRgb want = whole.pixel(x, y);
            // Drawing a part and drawing the whole may round differently while scaling, so a
            // difference of up to 2 is accepted.
            if (std::abs(qRed(got) - qRed(want)) > 2 || std::abs(qBlue(got) - qBlue(want)) > 2)
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST(TJpgImage, DrawsSmoothlyStretchedAndNothingWithoutAPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Tx.jpg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PictureWriter::jpeg(8, 8, 1, {.grey = true, .quality = 100}));
    // Closed before loading, so that all bytes have reached the file.
    file.close();

    QImage target(64, 64, QImage::Format_RGB32);
    // Red, so that a Draw without a picture can be seen to leave the target alone.
    target.fill(Qt::red);
    const TJpgImage empty;
    {
        QPainter painter(&target);
        empty.Draw(painter, target.rect());
    }
    EXPECT_EQ(target.pixel(32, 32), qRgb(255, 0, 0));

    TJpgImage picture;
    ASSERT_TRUE(picture.Load(path));
    ASSERT_EQ(picture.Bitmap().size(), QSize(8, 8));
    {
        QPainter painter(&target);
        picture.Draw(painter, target.rect());
    }
    // Bilinear: neighbouring target pixels inside one source pixel differ.
    int steps = 0;
    for (int x = 1; x < 64; ++x)
        steps += target.pixel(x, 20) != target.pixel(x - 1, 20);
    // Eight source pixels over 64 target pixels give at most 7 changes along a line if each is
    // simply repeated. More than 16 is possible only with values blended in between.
    EXPECT_GT(steps, 16);
    // In a grey picture red equals blue, while the earlier fill has 255 and 0, so this also shows
    // that the fill was painted over.
    EXPECT_EQ(qRed(target.pixel(40, 40)), qBlue(target.pixel(40, 40)));
}

} // namespace
