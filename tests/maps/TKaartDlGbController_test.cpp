/*
 * Runs the radar films of the map controllers against a generated database and radar files written
 * by the tests. One suite covers what Germany and Great Britain have of their own, such as
 * scaling, click offset and the fixed class colour; the other runs shared film cases for the three
 * countries. A trait struct per controller supplies its table, files and settings block, and the
 * typed suites repeat their tests for each controller. A test stores frames with frame(), takes a
 * controller from make() and loads its list, in which entry 0 is the newest frame.
 */
#include "maps/TKaartDlController.h"
#include "maps/TKaartGbController.h"
#include "maps/TKaartNlController.h"
#include "tests/maps/MapFilmFixture.h"

namespace {

using namespace filmtest;

// Pure red as an image pixel, 0xAARRGGBB. The palettes keep red in the low byte instead, so the
// same colour is 0x000000FF there.
constexpr QRgb kRed = 0xFFFF0000;

// A country's values as the tests see them.
struct Country
{
    const char *name;
    QString table;
    int pictureKind;
    MapSettings::Map block;
    // The place-table point a click at (100, 100) at zoom 1 searches around.
    int searchX;
    // SetScale's divisor.
    float base;
};

// Left without a body, so that a suite over a controller with no specialisation does not compile.
template <typename Controller> struct CountryOf;
template <> struct CountryOf<TKaartDlController>
{
    // A click at 100 is searched 40 lower for Germany, at 60, but only 5 lower for Great Britain,
    // at 95.
    static Country get() { return {"Dl", "DlRadar", 25, MapSettings::Dl, 60, 600.0f}; }
    static QByteArray file(int seed, bool forecast) { return RadarFileWriter::dl(seed, forecast); }
};
template <> struct CountryOf<TKaartGbController>
{
    static Country get() { return {"Gb", "GbRadar", 26, MapSettings::Gb, 95, 550.0f}; }
    static QByteArray file(int seed, bool forecast) { return RadarFileWriter::gb(seed, forecast); }
};

template <typename Controller> class CountryFilm : public Film
{
protected:
    void SetUp() override
    {
        Film::SetUp();
        // Place 0 on the Germany search point, place 1 on the Great Britain one.
        CityFileWriter::Record dl{"D0", "Zestig", "", 60, 60};
        CityFileWriter::Record gb{"G0", "Vijfennegentig", "", 95, 95};
        ASSERT_TRUE(CityFileWriter::write(dir.filePath("program/Country.dat"), {dl, gb}));
        // One place per search point, so the index found tells which country's offset was used.
        countryPlaces = std::make_unique<TCity>(dir.filePath("program"), "Country.dat", 1.0f, 1.0f);
        ASSERT_EQ(countryPlaces->Count(), 2);
    }

    // The controller is given the fixture's box, bitmap and map master before its settings and
    // sizes are applied; the fixture keeps owning the master and the places. ApplyMapSettings
    // takes the block as it is at that moment, so a test changes block() before make() or applies
    // the settings again.
    std::unique_ptr<Controller> make()
    {
        RadarFilmContext c = context();
        c.Places = countryPlaces.get();
        auto film = std::make_unique<Controller>(&module, 21, 16, c);
        film->PaintBox = &box;
        film->MemBitMap = &bitmap;
        film->MapMaster = master.get();
        film->ApplyMapSettings();
        film->InitSizes();
        return film;
    }

    // Gives the record itself, not a copy, so that a test changes the current settings through it.
    MapSettings::Block &block()
    {
        return settings->GetMapSettings(TInit::Current)->Blocks[std::size_t(country.block)];
    }

    // Stores one frame as the film looks it up: the bytes in the folder of the picture kind, and a
    // row that names the file. Version 100 stands for a measured frame and 101 for a forecast; the
    // caller must pass bytes of the matching kind.
    void frame(double time, int version, const QString &name, const QByteArray &bytes)
    {
        const QString folder = module.FetchFileDefOf(country.pictureKind)->Folder;
        QDir().mkpath(folder);
        // Folder and name are joined without a separator, so Folder has to end in one.
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        insert(country.table, {"InsertTime", "FileTime", "VersionNo", "FileName"},
               {time, time, version, name});
    }

    const Country country = CountryOf<Controller>::get();
    std::unique_ptr<TCity> countryPlaces;
};

using Controllers = ::testing::Types<TKaartDlController, TKaartGbController>;
TYPED_TEST_SUITE(CountryFilm, Controllers);

TYPED_TEST(CountryFilm, StretchingScalesByTheCountrysBaseAndZoomOutStopsAtTheLimit)
{
    auto c = this->make();
    EXPECT_EQ(c->ZoomX, 1.0f);
    EXPECT_EQ(c->ZoomY, 1.0f);
    ASSERT_TRUE(c->ZoomIn(2.0f));
    EXPECT_FALSE(c->ZoomOut(2.0f));
    // The map is 550 wide at zoom 1, so zoom 2 makes it 1100 and puts the centre at 550. The
    // refused ZoomOut has left all of that in place.
    EXPECT_EQ(this->box.Size(), QSize(1100, 1100));
    EXPECT_EQ(c->ZoomFactor, 2.0f);
    EXPECT_EQ(c->CentreX, 550.0f);
    c->ResetZoom(-1);
    this->box.SetParent(QSize(600, 450));
    c->SetStretched(true);
    // With a parent of 600 by 450, Germany gets 600 / 600 = 1 and 450 / 600 = 0.75; Great Britain
    // divides by 550 and gets about 1.09 and 0.82.
    EXPECT_FLOAT_EQ(c->ZoomX, 600.0f / this->country.base);
    EXPECT_FLOAT_EQ(c->ZoomY, 450.0f / this->country.base);
    // Stretched, zooming out is refused as well and changes nothing.
    EXPECT_FALSE(c->ZoomOut(2.0f));
    EXPECT_TRUE(c->Stretched);
}

TYPED_TEST(CountryFilm, AClickSearchesAroundTheCountrysOffsetPoint)
{
    auto c = this->make();
    // x and y go in as the click and come back as the point of the place found, so they must be
    // set again before the next search.
    int x = 100, y = 100, index = -1;
    ASSERT_TRUE(c->FindPlaceAt(x, y, index));
    // Place 0 lies at (60, 60), place 1 at (95, 95).
    EXPECT_EQ(index, this->country.searchX == 60 ? 0 : 1);
    // trunc((place + 39) x 1) for Germany, trunc((place + 4) x 1) for Great Britain.
    EXPECT_EQ(x, 99);
    EXPECT_EQ(y, 99);
    EXPECT_EQ(c->MarkerX, 100.0f);
    c->ZoomIn(2.0f);
    x = 200, y = 200;
    ASSERT_TRUE(c->FindPlaceAt(x, y, index));
    // At zoom 2 a click at 200 is the same map point as 100 before. Germany returns (60 + 39) x 2
    // and Great Britain (95 + 4) x 2, both 198.
    EXPECT_EQ(x, 198);
}

TYPED_TEST(CountryFilm, ClassSevenIsRedWhateverTheSettingsHold)
{
    // Class 7 gets another colour in the settings, which must not come through; class 1 shows that
    // an ordinary class does follow them.
    this->block().Palette[7] = kBorder;
    this->block().Palette[1] = kLayer;
    this->block().ShowForecast = true;
    const double last = this->at(2024, 5, 3, 11, 0);
    // The only frame is a forecast one hour ahead, so the red counted below can come from no other
    // frame.
    this->frame(AddMinutes(last, 60), 101, "f.dat", CountryOf<TypeParam>::file(3, true));
    auto c = this->make();
    EXPECT_EQ(c->ClassPalette()[7], 0x000000FFu);
    EXPECT_EQ(c->ClassPalette()[1], kLayer);
    ASSERT_TRUE(c->LoadList());
    ASSERT_EQ(c->Count(), 1);
    c->ShowNewest();
    double time = 0;
    bool forecast = false;
    ASSERT_EQ(c->Draw(550, 550, time, forecast), 1);
    EXPECT_TRUE(forecast);
    EXPECT_EQ(time, AddMinutes(last, 60));
    int red = 0;
    // Read again after the second Draw, so the later count relies on this reference following the
    // box's own image.
    const QImage &shown = this->box.Visible();
    for (int py = 0; py < shown.height(); ++py)
        for (int px = 0; px < shown.width(); ++px)
            red += shown.pixel(px, py) == kRed;
    EXPECT_GT(red, 0);
    // A measured frame has no class 7: no red.
    this->block().ShowForecast = false;
    this->frame(last, 100, "m.dat", CountryOf<TypeParam>::file(3, false));
    // Applying the settings also renews the list: the forecast drops out and the measured frame
    // comes in, so the count is 1 again.
    c->ApplyMapSettings();
    ASSERT_EQ(c->Count(), 1);
    ASSERT_EQ(c->Draw(550, 550, time, forecast), 1);
    EXPECT_FALSE(forecast);
    red = 0;
    for (int py = 0; py < shown.height(); ++py)
        for (int px = 0; px < shown.width(); ++px)
            red += shown.pixel(px, py) == kRed;
    EXPECT_EQ(red, 0);
}

TYPED_TEST(CountryFilm, AFramesLayerHoldsTheObsLoValuesOfExactlyItsTime)
{
    this->block().ShowForecast = false;
    const double last = this->at(2024, 5, 3, 11, 0);
    const double older = AddMinutes(last, -15);
    this->frame(last, 100, "a.dat", CountryOf<TypeParam>::file(1, false));
    this->frame(older, 100, "b.dat", CountryOf<TypeParam>::file(2, false));
    // The only observation that fits a frame in both table and time. The frame 15 minutes earlier
    // keeps its picture but gets no layer.
    this->observe("ObsLo", 1, last, 16, 61);
    // A minute off, and the table of the NL film, give no layer.
    this->observe("ObsLo", 1, AddMinutes(older, 1), 16, 61);
    this->observe("ObsRo", 1, older, 16, 61);
    auto c = this->make();
    ASSERT_TRUE(c->LoadList());
    ASSERT_EQ(c->Count(), 2);
    EXPECT_EQ(c->List->GetEntry(0)->FileTime, last);
    ASSERT_NE(c->List->GetEntry(0)->Layer, nullptr);
    EXPECT_EQ(c->List->GetEntry(0)->Layer->Count(), 1);
    EXPECT_EQ(c->List->GetEntry(1)->Layer, nullptr);
    EXPECT_NE(c->List->GetEntry(1)->Picture, nullptr);
}

TYPED_TEST(CountryFilm, NewerMeasuredFramesComeInFront)
{
    this->block().ShowForecast = false;
    const double last = this->at(2024, 5, 3, 10, 0);
    this->frame(last, 100, "a.dat", CountryOf<TypeParam>::file(1, false));
    auto c = this->make();
    ASSERT_TRUE(c->LoadList());
    this->frame(AddMinutes(last, 5), 100, "b.dat", CountryOf<TypeParam>::file(2, false));
    // A forecast is not taken in by the newer-frame query.
    this->frame(AddMinutes(last, 10), 101, "c.dat", CountryOf<TypeParam>::file(2, true));
    // The list already holds the 10:00 frame, so this adds to it instead of loading from nothing.
    // The forecast of 10:10 is later than the 10:05 frame and would stand at index 0 if it were
    // taken in.
    ASSERT_TRUE(c->CheckNewImages());
    ASSERT_EQ(c->Count(), 2);
    EXPECT_EQ(c->List->GetEntry(0)->FileTime, AddMinutes(last, 5));
    EXPECT_EQ(c->PeriodEnd, AddMinutes(last, 5));
}

// The radar-film cases the three countries share, as one table over them.
template <typename Controller> struct FilmOf;
// The Dutch film takes its observations from ObsRo where the other two use ObsLo, and its measured
// and forecast files come from two separate writers.
template <> struct FilmOf<TKaartNlController>
{
    static constexpr const char *table = "NlRadar";
    static constexpr int pictureKind = 24;
    static constexpr MapSettings::Map block = MapSettings::Nl;
    static constexpr const char *observations = "ObsRo";
    static QByteArray file(int seed, bool forecast)
    {
        return forecast ? RadarFileWriter::nlForecast(seed) : RadarFileWriter::nlMeasured(seed);
    }
};
template <> struct FilmOf<TKaartDlController>
{
    static constexpr const char *table = "DlRadar";
    static constexpr int pictureKind = 25;
    static constexpr MapSettings::Map block = MapSettings::Dl;
    static constexpr const char *observations = "ObsLo";
    static QByteArray file(int seed, bool forecast) { return RadarFileWriter::dl(seed, forecast); }
};
template <> struct FilmOf<TKaartGbController>
{
    static constexpr const char *table = "GbRadar";
    static constexpr int pictureKind = 26;
    static constexpr MapSettings::Map block = MapSettings::Gb;
    static constexpr const char *observations = "ObsLo";
    static QByteArray file(int seed, bool forecast) { return RadarFileWriter::gb(seed, forecast); }
};

template <typename Controller> class EachCountryFilm : public Film
{
protected:
    using Of = FilmOf<Controller>;

    void SetUp() override
    {
        Film::SetUp();
        MapSettings::Block &b = block();
        // The counts in the tests rest on these two settings: they store 10 or 12 frames to go
        // over the six, or 4 to stay below.
        b.ImageCount = 6;
        b.ShowForecast = false;
    }

    MapSettings::Block &block()
    {
        return settings->GetMapSettings(TInit::Current)->Blocks[std::size_t(Of::block)];
    }

    // Wired in the same order as in CountryFilm, but with the places of the shared context left as
    // they are.
    std::unique_ptr<Controller> make()
    {
        auto film = std::make_unique<Controller>(&module, 21, 16, context());
        film->PaintBox = &box;
        film->MemBitMap = &bitmap;
        film->MapMaster = master.get();
        film->ApplyMapSettings();
        film->InitSizes();
        return film;
    }

    void frame(double time, int version, const QString &name, int seed)
    {
        const QString folder = module.FetchFileDefOf(Of::pictureKind)->Folder;
        QDir().mkpath(folder);
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The version picks the content: 101 writes a forecast file, any other number a measured
        // one.
        file.write(Of::file(seed, version == 101));
        insert(Of::table, {"InsertTime", "FileTime", "VersionNo", "FileName"},
               {time, time, version, name});
        // A measured frame gets an observation of exactly its own time, and with it a layer. A
        // forecast gets none, which the newest-mode test relies on when it expects a null Layer.
        if (version == 100)
            observe(Of::observations, 1, time, 16, 61);
    }

    // n measured frames 5 minutes apart ending at last.
    void frames(int n, double last)
    {
        // Frame 0 is the newest: ten frames ending at 11:00 run from m0.dat at 11:00 back to
        // m9.dat at 10:15, each with its index as seed.
        for (int i = 0; i < n; ++i)
            frame(AddMinutes(last, -5 * i), 100, QStringLiteral("m%1.dat").arg(i), i);
    }

    // Keeps the order of the list, so comparing the result checks the sorting as well as the
    // choice of frames.
    static std::vector<double> times(const Controller &c)
    {
        std::vector<double> out;
        for (int i = 0; i < c.Count(); ++i)
            out.push_back(c.List->GetEntry(i)->FileTime);
        return out;
    }
};

using AllControllers = ::testing::Types<TKaartNlController, TKaartDlController, TKaartGbController>;
TYPED_TEST_SUITE(EachCountryFilm, AllControllers);

TYPED_TEST(EachCountryFilm, NewestModeTakesTheCountNewestFirstWithForecastsInFront)
{
    const double last = this->at(2024, 5, 3, 11, 0);
    this->frames(10, last);
    auto c = this->make();
    ASSERT_TRUE(c->LoadList());
    std::vector<double> expected;
    // Of the ten frames from 10:15 to 11:00, the six from 10:35 on are expected.
    for (int i = 0; i < 6; ++i)
        expected.push_back(AddMinutes(last, -5 * i));
    EXPECT_EQ(this->times(*c), expected);
    // The newest frame has index 0, so 5 is the oldest of the six: a freshly loaded film starts at
    // its oldest frame.
    EXPECT_EQ(c->FrameIndex, 5);
    EXPECT_EQ(c->PeriodEnd, last);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NE(c->List->GetEntry(i)->Picture, nullptr);
        EXPECT_NE(c->List->GetEntry(i)->Layer, nullptr);
    }

    for (int i = 1; i <= 2; ++i)
        this->frame(AddMinutes(last, 5 * i), 101, QStringLiteral("f%1.dat").arg(i), i);
    this->block().ShowForecast = true;
    c->ApplyMapSettings();
    // Forecasts come on top of ImageCount: six measured frames and those of 11:05 and 11:10 make
    // 8. They count neither for MeasuredCount nor for PeriodEnd, which stays at 11:00.
    ASSERT_EQ(c->Count(), 8);
    for (int i = 0; i < 2; ++i) {
        const auto *entry = c->List->GetEntry(i);
        EXPECT_EQ(entry->VersionNo, 101);
        EXPECT_EQ(entry->Layer, nullptr);
        ASSERT_NE(entry->Picture, nullptr);
        EXPECT_TRUE(entry->Picture->Forecast());
    }
    EXPECT_EQ(c->PeriodEnd, last);
    EXPECT_EQ(c->MeasuredCount, 6);
    EXPECT_FALSE(c->Busy);
}

TYPED_TEST(EachCountryFilm, UpToATimeASmallerCountTrimsALargerOneReloads)
{
    this->frames(12, this->at(2024, 5, 3, 10, 30));
    auto c = this->make();
    c->SetPeriod(false, this->at(2024, 5, 3, 10, 7), 6, false);
    // 10:07 falls back to 10:05, the time of the last frame not after it. Six frames from there
    // reach back to 9:40.
    EXPECT_EQ(c->PeriodEnd, this->at(2024, 5, 3, 10, 5));
    ASSERT_TRUE(c->LoadList());
    ASSERT_EQ(c->Count(), 6);
    EXPECT_EQ(c->List->GetEntry(0)->FileTime, this->at(2024, 5, 3, 10, 5));
    // With the table emptied, the counts show where the frames come from. Going to 4 only cuts the
    // loaded list and still works; going to 8 has to query again and finds nothing.
    this->execute(QStringLiteral("delete from ") + QLatin1String(TestFixture::Of::table));
    c->SetPeriod(false, c->PeriodEnd, 4, false);
    ASSERT_EQ(c->Count(), 4);
    EXPECT_EQ(c->FrameIndex, 3);
    c->SetPeriod(false, c->PeriodEnd, 8, false);
    EXPECT_EQ(c->Count(), 0);
    EXPECT_EQ(c->MeasuredCount, 0);
}

TYPED_TEST(EachCountryFilm, StepsWrapAndNewMeasuredFramesComeInFront)
{
    const double last = this->at(2024, 5, 3, 11, 0);
    this->frames(4, last);
    auto c = this->make();
    // On a film that has not been loaded yet this call loads the list, so no LoadList comes first.
    ASSERT_TRUE(c->CheckNewImages());
    ASSERT_EQ(c->Count(), 4);
    c->ShowNewest();
    c->StepNewer();
    // A newer step from index 0 wraps round to the oldest frame, index 3, and an older step from
    // there wraps back to 0.
    EXPECT_EQ(c->FrameIndex, 3);
    c->StepOlder();
    EXPECT_EQ(c->FrameIndex, 0);
    // No row was added since the load, so there is nothing to take in and the answer is false.
    EXPECT_FALSE(c->CheckNewImages());
    const double next = AddMinutes(last, 5);
    this->frame(next, 100, "n.dat", 7);
    EXPECT_TRUE(c->CheckNewImages());
    // Five is still within the ImageCount of six, so the new frame joins the four without pushing
    // one out.
    ASSERT_EQ(c->Count(), 5);
    EXPECT_EQ(c->List->GetEntry(0)->FileTime, next);
    EXPECT_EQ(c->PeriodEnd, next);
}

} // namespace
