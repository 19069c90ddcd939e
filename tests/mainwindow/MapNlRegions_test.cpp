// The region selection on the NL map against a real "user.ini" in a temporary init folder:
// the clicks, the close question and its save, and what the map draws of the selection.
#include "core/TCity.h"
#include "core/TMapMaster.h"
#include "core/TMemBitMap.h"
#include "mainwindow/TfrmInstellingenCommBronnen.h"
#include "mainwindow/TfrmInstellingenCommOphalen.h"
#include "mainwindow/TfrmMapNlPresentatie.h"
#include "platform/colour/ColorRef.h"
#include "tests/core/MapTestSupport.h"
#include "tests/core/SettingsFixture.h"
#include "tests/fixtures/CityFileWriter.h"
#include "tests/fixtures/OverlayWriter.h"
#include "tests/mainwindow/InstalledTrv.h"
#include "tests/support/Canary.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/Screenshots.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace settingstest;

namespace {

// Distinct colours, so that one pixel tells land, sea and place marks apart. kOther fills the
// colour slots that these tests do not look for.
constexpr std::uint32_t kLand = colorref::make(0, 174, 0);
constexpr std::uint32_t kWater = colorref::make(70, 70, 255);
constexpr std::uint32_t kPlace = colorref::make(250, 250, 10);
constexpr std::uint32_t kOther = colorref::make(98, 98, 98);
constexpr std::uint32_t kBlack = 0;

// The places of the generated NL place table, by index.
enum Place { Centrum, Oost, West, Nergens, Groot, Vol };

// The region is unsigned here, while a settings record keeps it as std::int16_t: 40000 lies above
// 32767 and is held there as 40000 - 65536 = -25536. 65535 counts as no region.
struct Site
{
    const char *name;
    std::int16_t x, y;
    std::uint16_t region;
};
// About 60 map units apart, all in view around the first.
const Site kSites[] = {
    {"Centrum", 300, 200, 3},     {"Oost", 360, 200, 5},      {"West", 240, 200, 3},
    {"Nergens", 300, 260, 65535}, {"Groot", 300, 140, 40000}, {"Vol", 360, 260, 120},
};

// Every message box shown meanwhile, answered with one button.
class Answers
{
public:
    struct Box
    {
        QString text;
        QString title;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton byDefault;
    };

    // Must exist before the call that opens a box: that call does not return until the box is
    // answered, and the box's own event loop is what lets this timer fire. Boxes that follow one
    // another are each answered while the object lives.
    explicit Answers(QMessageBox::StandardButton answer)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            QPushButton *byDefault = box->defaultButton();
            // Recorded before the click, as the click closes the box.
            shown.push_back({box->text(), box->windowTitle(), box->icon(), box->standardButtons(),
                             byDefault ? box->standardButton(byDefault) : QMessageBox::NoButton});
            // A box that does not offer the wanted button gets Ok, so a box with only Ok cannot
            // hold up a test that answers Cancel.
            box->button(box->standardButtons() & answer ? answer : QMessageBox::Ok)->click();
        });
        m_timer.start(10);
    }

    std::vector<Box> shown;

private:
    QTimer m_timer;
};

// The window works on the Edited copy of the user settings. The tests compare that copy with
// Current and with the bytes of "user.ini" to see how far a choice has got.
class Regions : public Settings
{
protected:
    void SetUp() override
    {
        Settings::SetUp();
        const QString program = dir.filePath("program");
        ASSERT_TRUE(QDir().mkpath(program));
        QList<CityFileWriter::Record> records;
        for (const Site &site : kSites) {
            CityFileWriter::Record r{"P", site.name, "", site.x, site.y};
            r.region = site.region;
            records << r;
        }
        ASSERT_TRUE(CityFileWriter::write(program + "/NlCity.dat", records));
        places = std::make_unique<TCity>(program, "NlCity.dat", 1.0f, 1.0f);
        // The Place values index both kSites and this table, so both must hold the same places in
        // the same order.
        ASSERT_EQ(places->Count(), int(std::size(kSites)));

        // "user.ini" as an earlier run left it, its passwords in the protected store.
        {
            // Scoped, so the first store is gone before the file is opened again: Current is then
            // what was read back, not what stayed in memory.
            std::unique_ptr<TInit> first = open();
            UserSettings &user = *first->GetUserSettings(TInit::Current);
            user.UserCode = "boer";
            user.PassWord = QString::fromLatin1(canary::kUserPassword);
            ASSERT_TRUE(first->WriteUserSettings(TInit::Current));
        }
        store = open();
        ASSERT_EQ(current().UserCode, "boer");
        store->CopyUserSettings(TInit::Current, TInit::Edited);
        atStart = readFile(file("user.ini"));
        // The checks by offset rest on this size: 45 two-byte regions from 525 to 615, the
        // four-byte count up to 619, and 24 more bytes to 643.
        ASSERT_EQ(atStart.size(), 643);

        MapSettings::Block &nl = store->GetMapSettings(TInit::Current)->Blocks[MapSettings::Nl];
        nl.Colours = {kLand, kWater, kOther, kOther, kOther, kOther, kPlace, kOther};
        nl.PlaceIndex = Centrum;
        // A sea in the west; the other overlay files are not laid in.
        const OverlayWriter::Scale nlUnits{8, 6, -169, 630};
        // The sea reaches no further east than x = 180, while the westernmost place lies at 240.
        // The ground around the places is therefore land, which the pixel checks count on.
        const QPolygon sea({QPoint(0, 0), QPoint(180, 0), QPoint(150, 550), QPoint(0, 550)});
        ASSERT_TRUE(QDir().mkpath(program + "/Overlays"));
        ASSERT_TRUE(OverlayWriter::write(program + "/Overlays/NlWater.dat",
                                         OverlayWriter::polygons({nlUnits.toFile(sea)})));
        master = std::make_unique<TMapMaster>(program, store.get());
    }

    void TearDown() override
    {
        // The window goes first, while the store, the place table and the bitmap it was given by
        // pointer still exist.
        map.reset();
        Settings::TearDown();
    }

    UserSettings &current() { return *store->GetUserSettings(TInit::Current); }
    UserSettings &edited() { return *store->GetUserSettings(TInit::Edited); }

    // Call it after the starting regions are set, since Cancel puts back the list held at opening.
    // The fixture keeps ownership of the window.
    TfrmMapNlPresentatie *openMap()
    {
        MapWindowServices services;
        services.MemBitMap = &bitmap;
        services.MapMaster = master.get();
        services.Context.Settings = store.get();
        services.Context.Clock = &sysInfo;
        services.Context.Places = places.get();
        map =
            std::make_unique<TfrmMapNlPresentatie>(false, 22, "Kaart Nederland", nullptr, services);
        map->show();
        QCoreApplication::sendPostedEvents(map.get());
        QCoreApplication::processEvents();
        return map.get();
    }

    // A paint-box point at the map point of the place table's units.
    QPoint pointOf(int x, int y) const
    {
        // Read anew on each call, because a click on a place recentres the map and moves the
        // offsets. A point worked out before such a click is stale after it.
        const TKaartNlController &c = *map->Controller();
        return QPoint(int((x - c.OffsetX) * c.ZoomX * c.ZoomFactor),
                      int((y - c.OffsetY) * c.ZoomY * c.ZoomFactor));
    }
    QPoint pointOf(Place place) const { return pointOf(kSites[place].x, kSites[place].y); }

    void click(Place place, Qt::KeyboardModifiers keys = {},
               Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(map->PaintBox, button, keys, pointOf(place));
    }

    // The chosen regions of a record, as numbers of their codes.
    static std::vector<int> chosen(const UserSettings &user)
    {
        std::vector<int> list;
        // The clamp keeps a bad count from reading past the 45 entries. The cast undoes the signed
        // storage, so -25536 comes back as 40000.
        for (int i = 0; i < std::clamp(user.RegionCount, 0, 45); ++i)
            list.push_back(std::uint16_t(user.Regions[std::size_t(i)]));
        return list;
    }
    static void choose(UserSettings &user, const std::vector<int> &regions)
    {
        // Cleared first, so nothing of a longer earlier list stays behind past the count.
        user.Regions.fill(0);
        for (std::size_t i = 0; i < regions.size(); ++i)
            user.Regions[i] = std::int16_t(regions[i]);
        user.RegionCount = std::int32_t(regions.size());
    }

    std::unique_ptr<TInit> store;
    std::unique_ptr<TCity> places;
    std::unique_ptr<TMapMaster> master;
    TMemBitMap bitmap{1200, 1200};
    std::unique_ptr<TfrmMapNlPresentatie> map;
    QByteArray atStart;
};

// Only the place is required: {Centrum} is a plain left click, {Oost, Ctrl} one with Ctrl held.
struct Click
{
    Place place;
    Qt::KeyboardModifiers keys = {};
    Qt::MouseButton button = Qt::LeftButton;
};

// The Edited list before the map opens, the clicks in order, the list expected after them, and
// whether the window then counts its regions as changed. The clicks may not be empty, as the test
// looks at the last one.
struct ClickCase
{
    const char *name;
    std::vector<int> before;
    std::vector<Click> clicks;
    std::vector<int> after;
    bool changed;
};

// Regions is already a test fixture, so only the parameter part is added; TestWithParam would
// bring in testing::Test a second time.
class Clicks : public Regions, public testing::WithParamInterface<ClickCase>
{
};

// firstRegions(100, 45) gives 100 to 144, a full list that holds the 120 of Vol but not the 5 of
// Oost.
std::vector<int> firstRegions(int from, int count)
{
    std::vector<int> list;
    for (int i = 0; i < count; ++i)
        list.push_back(from + i);
    return list;
}

std::vector<int> without(std::vector<int> list, int region)
{
    std::erase(list, region);
    return list;
}

} // namespace

TEST_P(Clicks, ChangeTheEditedRegionsAndCentreOnTheClickedPlace)
{
    const ClickCase &c = GetParam();
    choose(edited(), c.before);
    openMap();
    for (const Click &click : c.clicks)
        this->click(click.place, click.keys, click.button);
    EXPECT_EQ(chosen(edited()), c.after);
    // The flag follows the clicks and not the outcome: a hit sets it even where the list ends as
    // it began.
    EXPECT_EQ(map->RegionsChanged, c.changed);
    // Entries past the count stay zero.
    for (std::size_t i = chosen(edited()).size(); i < 45; ++i)
        EXPECT_EQ(edited().Regions[i], 0) << i;
    const Click &last = c.clicks.back();
    if (last.button == Qt::LeftButton) {
        EXPECT_EQ(map->PlaceIndex, int(last.place));
        EXPECT_EQ(map->Controller()->PlaceName, kSites[last.place].name);
    }
    // Nothing is current or stored before the close.
    EXPECT_EQ(chosen(current()), std::vector<int>{});
    EXPECT_EQ(readFile(file("user.ini")), atStart);
}

constexpr auto Ctrl = Qt::ControlModifier;
// Ctrl toggles the region, not the place: Centrum gives {3}, Oost {3, 5}, and West, also of region
// 3, takes it away to leave {5}. In the unsigned row the stored -25536 has to match 40000, or
// Groot would be added instead of removed. A plain click on Nergens does not replace the list as
// one on Oost does. With 45 held, a new region is dropped, while one already held can still go.
INSTANTIATE_TEST_SUITE_P(
    Regions, Clicks,
    testing::Values(
        ClickCase{
            "ctrl_adds_and_takes_away", {}, {{Centrum}, {Oost, Ctrl}, {West, Ctrl}}, {5}, true},
        ClickCase{"plain_click_keeps_only_its_own",
                  {},
                  {{Centrum}, {Oost, Ctrl}, {Vol, Ctrl}, {Groot, Ctrl}, {Oost}},
                  {5},
                  true},
        ClickCase{"codes_compare_unsigned", {40000, 3}, {{Groot, Ctrl}}, {3}, true},
        ClickCase{"no_region_only_marks_changed", {3, 5}, {{Nergens}}, {3, 5}, true},
        ClickCase{"forty_sixth_is_ignored",
                  firstRegions(100, 45),
                  {{Oost, Ctrl}},
                  firstRegions(100, 45),
                  true},
        ClickCase{"full_list_still_takes_away",
                  firstRegions(100, 45),
                  {{Vol, Ctrl}},
                  without(firstRegions(100, 45), 120),
                  true},
        ClickCase{"other_buttons_do_nothing",
                  {3},
                  {{Oost, Ctrl, Qt::RightButton}, {Oost, Ctrl, Qt::MiddleButton}},
                  {3},
                  false}),
    [](const testing::TestParamInfo<ClickCase> &info) { return std::string(info.param.name); });

// A count of -3 is taken as 0, so 5 lands in slot 0 over the 3 and the count becomes 1. A count of
// 1000 is taken as 45: the list is then 5, 3 and 43 zeros, and taking 5 away leaves 44 with 3
// moved up to the front.
TEST_F(Regions, AStoredCountOutsideTheRecordIsReadClamped)
{
    edited().Regions[0] = 3;
    edited().RegionCount = -3;
    openMap();
    click(Oost, Ctrl);
    EXPECT_EQ(chosen(edited()), std::vector<int>{5});
    EXPECT_EQ(edited().RegionCount, 1);

    choose(edited(), {5, 3});
    edited().RegionCount = 1000;
    click(Oost, Ctrl);
    EXPECT_EQ(edited().RegionCount, 44);
    EXPECT_EQ(edited().Regions[0], 3);
}

// A miss differs from a hit on a place without a region: that hit leaves the list alone too, but
// marks it as changed.
TEST_F(Regions, AClickBesideEveryPlaceChangesNothing)
{
    choose(edited(), {3});
    openMap();
    const QPoint beside = pointOf(339, 228); // 28 units from Oost, 60 from Centrum
    const float x = map->Controller()->CentreX;
    QTest::mouseClick(map->PaintBox, Qt::LeftButton, Ctrl, beside);
    EXPECT_EQ(chosen(edited()), std::vector<int>{3});
    EXPECT_FALSE(map->RegionsChanged);
    EXPECT_EQ(map->Controller()->CentreX, x);
    EXPECT_EQ(map->PlaceIndex, int(Centrum));
}

// The Edited list {7} differs from the empty Current one, yet nothing is asked: the question hangs
// on RegionsChanged, not on comparing the two.
TEST_F(Regions, ACloseWithoutClicksAsksNothingAndChangesNothing)
{
    choose(edited(), {7});
    openMap();
    QPointer<TfrmMapNlPresentatie> window(map.get());
    bool closed = false;
    QObject::connect(map.get(), &TfrmMapNlPresentatie::closed, [&closed] { closed = true; });
    // Present although no box is expected: should one appear, it is answered and counted instead
    // of blocking the test.
    Answers answers(QMessageBox::Ok);
    EXPECT_TRUE(map->close());
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_TRUE(closed);
    EXPECT_EQ(chosen(edited()), std::vector<int>{7});
    EXPECT_EQ(chosen(current()), std::vector<int>{});
    EXPECT_EQ(readFile(file("user.ini")), atStart);
}

TEST_F(Regions, CancelPutsBackExactlyTheListHeldAtOpening)
{
    choose(edited(), {7, 3});
    edited().Regions[44] = 99; // past the count, carried as it is
    // All 45 entries are kept, not just the two counted ones, so the comparison also covers the 99
    // in the last slot.
    const std::array<std::int16_t, 45> held = edited().Regions;
    openMap();
    click(Oost);
    click(Groot, Ctrl);
    ASSERT_EQ(chosen(edited()), (std::vector<int>{5, 40000}));
    Answers answers(QMessageBox::Cancel);
    EXPECT_TRUE(map->close());
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(edited().Regions, held);
    EXPECT_EQ(edited().RegionCount, 2);
    EXPECT_EQ(chosen(current()), std::vector<int>{});
    EXPECT_EQ(readFile(file("user.ini")), atStart);
    EXPECT_FALSE(map->isVisible());
}

// The question comes before the window's refusal. Cancel has by then put the list back and cleared
// RegionsChanged, so once the load is over the second close goes through without asking.
TEST_F(Regions, AfterACloseTheMapRefusedTheNextCloseAsksNothing)
{
    openMap();
    click(Oost);
    Answers answers(QMessageBox::Cancel);
    // A load in progress: the map's own close query refuses.
    map->Loading = true;
    EXPECT_FALSE(map->close());
    EXPECT_EQ(answers.shown.size(), 1u);
    EXPECT_TRUE(map->isVisible());
    EXPECT_FALSE(map->RegionsChanged);
    map->Loading = false;
    EXPECT_TRUE(map->close());
    EXPECT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(chosen(edited()), std::vector<int>{});
}

// Edited differs from Current in both the regions and the user name. Ok must carry over the
// regions alone, so Current and the file keep "boer" although Edited says "anders".
TEST_F(Regions, OkStoresOnlyTheRegionsAtOnceAndLeavesWhatTheUserCancelledOut)
{
    // The user settings dialog edits the same copy: a name typed there and cancelled.
    {
        TfrmInstellingenCommBronnen user(*store);
        user.InitForm();
        user.frmInstCommBronnenCvUserCode->setText("anders");
        user.frmInstCommBbtnAnnuleren->click();
    }
    ASSERT_EQ(edited().UserCode, "anders");
    openMap();
    click(Centrum);
    click(Groot, Ctrl);
    Answers answers(QMessageBox::Ok);
    EXPECT_TRUE(map->close());

    ASSERT_EQ(answers.shown.size(), 1u);
    const Answers::Box &box = answers.shown[0];
    EXPECT_EQ(box.text, "Wilt u de geselecteerde regio's bewaren?");
    EXPECT_EQ(box.title, "Bevestig");
    EXPECT_EQ(box.icon, QMessageBox::Question);
    EXPECT_EQ(box.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.byDefault, QMessageBox::Cancel);

    EXPECT_EQ(chosen(current()), (std::vector<int>{3, 40000}));
    EXPECT_EQ(current().UserCode, "boer");
    const QByteArray bytes = readFile(file("user.ini"));
    ASSERT_EQ(bytes.size(), 643);
    // Little-endian pairs: 3 is 03 00, 40000 is 0x9C40 and so 40 9c, and the third slot is empty.
    // The other 42 slots fill 531 to 615.
    EXPECT_EQ(bytes.mid(525, 6), QByteArray::fromHex("0300409c0000"));
    EXPECT_EQ(bytes.mid(531, 84), QByteArray(84, '\0'));
    EXPECT_EQ(get32(bytes, 615), 2);
    EXPECT_EQ(bytes.left(5), QByteArray("boer\0", 5));
    // Beside the regions the file is as it was, its password field zero.
    EXPECT_EQ(bytes.left(525), atStart.left(525));
    // Together with the check before it, this leaves only the 94 bytes from 525 to 619 free to
    // differ.
    EXPECT_EQ(bytes.mid(619), atStart.mid(619));
    EXPECT_EQ(bytes.mid(32, 32), QByteArray(32, '\0'));
    EXPECT_FALSE(everythingWritten().contains(canary::kUserPassword));

    // The window points to the store, so it goes first. Opening anew shows that the regions come
    // from disk and that the save left the protected password in place.
    map.reset();
    store.reset();
    store = open();
    EXPECT_EQ(chosen(current()), (std::vector<int>{3, 40000}));
    EXPECT_EQ(current().PassWord, QString::fromLatin1(canary::kUserPassword));
}

// A failed write does not undo the step from Edited to Current: the choice holds for this run
// though it is not on disk.
TEST_F(Regions, AFailedSaveShowsTheSettingsBoxAndTheRegionsStayCurrent)
{
    ASSERT_TRUE(QFile::remove(file("user.ini")));
    // A folder in the file's place: the save fails whoever runs the test.
    ASSERT_TRUE(QDir().mkpath(file("user.ini")));
    openMap();
    click(Oost);
    Answers answers(QMessageBox::Ok);
    EXPECT_TRUE(map->close());
    // First the question, then the error; both get the same Ok.
    ASSERT_EQ(answers.shown.size(), 2u);
    EXPECT_EQ(answers.shown[1].text, " Kan de instelling niet opslaan : (" +
                                         QDir::toNativeSeparators(file("user.ini")) + ") ");
    EXPECT_EQ(answers.shown[1].title, "Fout");
    EXPECT_EQ(answers.shown[1].icon, QMessageBox::Critical);
    EXPECT_EQ(chosen(current()), std::vector<int>{5});
}

// Oost is clicked last, so it is the one drawn black, though its region is chosen as well.
TEST_F(Regions, TheChosenRegionsPlacesAreMarkedAndTheClickedPlaceIsBlackWithItsName)
{
    openMap();
    click(Centrum);
    click(Groot, Ctrl);
    click(Oost, Ctrl);
    ASSERT_EQ(chosen(edited()), (std::vector<int>{3, 40000, 5}));
    QCoreApplication::processEvents();

    const QImage picture = map->PaintBox->grab().toImage();
    const auto shown = [&picture](QPoint at) { return maptest::pixel(picture, at.x(), at.y()); };
    const auto blackAround = [&picture](QPoint at) {
        int black = 0;
        for (int x = at.x() - 4; x <= at.x() + 4; ++x) {
            for (int y = at.y() - 4; y <= at.y() + 4; ++y)
                black += maptest::pixel(picture, x, y) == kBlack;
        }
        return black;
    };
    // Both places of region 3 and the one of 40000 in the place colour, radius 3.
    for (Place place : {Centrum, West, Groot}) {
        SCOPED_TRACE(kSites[place].name);
        const QPoint at = pointOf(place);
        // The samples go 3 to the left and up but only 2 to the right and down, and the outer ones
        // lie at 5, so the exact rim is left open.
        for (QPoint in : {QPoint(0, 0), QPoint(-3, 0), QPoint(2, 0), QPoint(0, -3), QPoint(0, 2)})
            EXPECT_EQ(shown(at + in), kPlace) << in.x() << "," << in.y();
        for (QPoint out : {QPoint(-5, 0), QPoint(5, 0), QPoint(0, -5), QPoint(0, 5)})
            EXPECT_EQ(shown(at + out), kLand) << out.x() << "," << out.y();
        EXPECT_EQ(blackAround(at), 0);
    }
    // Places of no chosen region are not drawn.
    for (Place place : {Nergens, Vol})
        EXPECT_EQ(shown(pointOf(place)), kLand) << kSites[place].name;

    // The clicked place: its circle of radius 3 in black (the map's place mark lies inside
    // it), its name in black to the right.
    const QPoint oost = pointOf(Oost);
    EXPECT_EQ(shown(oost + QPoint(-3, 0)), kBlack);
    EXPECT_EQ(shown(oost + QPoint(0, -3)), kBlack);
    EXPECT_EQ(shown(oost + QPoint(-5, 0)), kLand);
    int black = 0;
    // The strip starts 6 pixels right of the place, clear of the circle. The shape of the name
    // depends on the font, so more than 10 black pixels are enough.
    for (int x = oost.x() + 6; x < oost.x() + 60; ++x) {
        for (int y = oost.y() - 12; y <= oost.y() + 12; ++y)
            black += maptest::pixel(picture, x, y) == kBlack;
    }
    EXPECT_GT(black, 10);
    testsupport::keepScreenshot(map.get(), "TfrmMapNlPresentatie_regions");
}

// The fetch settings of an installed TRV: the region map on the frame's own place table.
class RegionsInTrv : public InstalledTrv
{
};

// The callback is registered before the button is clicked, as that click does not return until the
// modal map has closed.
TEST_F(RegionsInTrv, TheRegionButtonChoosesOnTheInstalledMapAndSavesUserIni)
{
    ASSERT_NO_FATAL_FAILURE(startTrv());
    TfrmInstellingenCommOphalen dialog(*IniT, *SysInfo, main.get());
    dialog.InitForm();
    dialog.show();
    // Stays -1 if the callback never ran, which the check after the click catches.
    int place = -1;
    testsupport::whenModal<TfrmMapNlPresentatie>([&place](TfrmMapNlPresentatie *map) {
        // The place the map opened on, from the installed map settings.
        place = map->PlaceIndex;
        const TKaartNlController &c = *map->Controller();
        QTest::mouseClick(map->PaintBox, Qt::LeftButton, {},
                          QPoint(int(c.MarkerX * c.ZoomX * c.ZoomFactor),
                                 int(c.MarkerY * c.ZoomY * c.ZoomFactor)));
        Answers answers(QMessageBox::Ok);
        map->close();
        EXPECT_EQ(answers.shown.size(), 1u);
    });
    dialog.frmInstCommCvSelectRegionBtn1->click();
    ASSERT_GE(place, 0);
    const std::uint16_t region = main->NlCity->GetRegion(place)->Region;
    // A place without a region would leave the list as it was, so the checks below need a real
    // one.
    ASSERT_NE(region, 65535);
    const QByteArray bytes = readFile(QDir(IniT->InitFolder()).filePath("user.ini"));
    ASSERT_EQ(bytes.size(), 643);
    // A plain click leaves just its own region, so it sits in the first slot with a count of 1.
    EXPECT_EQ(qFromLittleEndian<std::uint16_t>(bytes.constData() + 525), region);
    EXPECT_EQ(get32(bytes, 615), 1);
    EXPECT_EQ(IniT->GetUserSettings(TInit::Current)->RegionCount, 1);
}
