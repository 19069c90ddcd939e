/*
 * Turns sets of fetch choices into the ordered list of wanted file names and follows that list to
 * where it is fetched. A case starts from settings with everything off, switches on a few choices,
 * and has FetchJobBuilder build the list against a frozen clock and a freshly created database.
 * The later tests push such a list through FetchRequestRouter, which either holds requests until
 * HandOver gives them to the FTP thread or passes names straight to a client channel. The last
 * test checks how user settings become the connection that HandOver needs. Order counts
 * throughout, because lists are compared element by element.
 */
#include "core/DateTimeHelpers.h"
#include "core/FetchSettings.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "core/UserSettings.h"
#include "mainwindow/FetchJobBuilder.h"
#include "mainwindow/TFtpCommThread.h"
#include "tests/core/DatabaseTestSupport.h"
#include "tests/fixtures/FetchChoices.h"
#include "tests/mainwindow/RecordingOwner.h"
#include "tests/support/Canary.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

// Stands outside the unnamed namespace because googletest finds PrintTo by argument-dependent
// lookup, next to WantedFile. Inside it, a failed comparison would no longer print owner and name
// this way.
void PrintTo(const WantedFile &file, std::ostream *os)
{
    *os << file.ownerType << ' ' << file.name.toStdString();
}

namespace {

// The result of EncodeDateTime is dereferenced without a check, so pass only dates and times that
// exist.
double at(int year, int month, int day, int hour, int minute)
{
    return *EncodeDateTime(year, month, day, hour, minute, 0, 0);
}

// owner + prefix + each part + tail.
std::vector<WantedFile> named(int owner, const QString &prefix, const QStringList &parts,
                              const QString &tail)
{
    std::vector<WantedFile> out;
    for (const QString &part : parts)
        out.push_back({owner, prefix + part + tail});
    return out;
}

// The left list is taken by value and extended, so the operands of the caller stay as they were
// and several lists can be chained in one expression.
std::vector<WantedFile> operator+(std::vector<WantedFile> a, const std::vector<WantedFile> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One row of the table. The choices are applied on top of settings with everything off, so a row
// must switch on the main switch as well as the choice under it.
struct BuildCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char *label;
    double now;
    // Copied into the user settings in this order. In the rows below region 1 belongs with owner 8
    // and letters aa, region 3 with owner 10 and ac, and region 27 with owner 34 and ba: the owner
    // is the region plus 7, and the first letter moves on after 26 regions.
    std::vector<int> regions;
    std::function<void(FetchSettings &)> choose;
    std::vector<WantedFile> expected;
};

// Year and month in two digits each, with both end months included: 2 months of 2023, 12 of 2024
// and 2 of 2025 make 16.
const QStringList kNov23ToFeb25 = {"2311", "2312", "2401", "2402", "2403", "2404", "2405", "2406",
                                   "2407", "2408", "2409", "2410", "2411", "2412", "2501", "2502"};

// Fifteen June 2024, 10:20: radar stamps step back from 10:15, observations from 10:00,
// satellite pictures from 09:00.
const double kJune15 = at(2024, 6, 15, 10, 20);

// Must stay below the two constants it uses: objects at namespace scope in one source file are
// initialised from top to bottom, so a table placed above them would read them before they have
// their values.
const BuildCase kBuildCases[] = {
    {"RegionalForecastsInRegionOrder",
     kJune15,
     {1, 27},
     [](FetchSettings &f) {
         // All five names of region 1 come before the first name of region 27, so the region is
         // the outer loop and the kind of forecast the inner one.
         f.OphVerwachtingen = true;
         f.OphVerwRegionaal = true;
     },
     named(8, "", {"Wk", "Wl", "Tk", "Tm", "Tl"}, "????aa.*") +
         named(34, "", {"Wk", "Wl", "Tk", "Tm", "Tl"}, "????ba.*")},
    {"RegionalObservationsMonthByMonthAcrossYearEnds",
     kJune15,
     {1},
     [](FetchSettings &f) {
         f.OphWaargenomenweer = true;
         f.OphWgwRegionaal = true;
         // The day within the month plays no part: a start on the 20th still asks for the whole of
         // 2311, and an end on the 3rd still asks for 2502.
         f.ObsPeriodStart = at(2023, 11, 20, 0, 0);
         f.ObsPeriodEnd = at(2025, 2, 3, 0, 0);
     },
     named(8, "Or", kNov23ToFeb25, "aa.zip")},
    {"PressureChartsFromThe15th",
     kJune15,
     {},
     [](FetchSettings &f) {
         // Ten days, counted from the day of the clock, with just the day of the month in the
         // name.
         f.OphVerwachtingen = true;
         f.OphVerwLuchtdrukkaarten = true;
     },
     named(6, "Pp", {"15", "16", "17", "18", "19", "20", "21", "22", "23", "24"}, "1200.zip")},
    {"ChartsOnThe30thOfA30DayMonthRunIntoTheNext",
     at(2024, 6, 30, 23, 59),
     {},
     [](FetchSettings &f) {
         // One minute before midnight still counts as the 30th. The next day is 01, not 31, so the
         // days must be stepped as dates and not as numbers.
         f.OphVerwachtingen = true;
         f.OphVerwTempMaxkaarten = true;
     },
     named(6, "Tx", {"30", "01", "02", "03", "04", "05", "06", "07", "08", "09"}, "1800.zip")},
    {"FourChartsOfADayInTheirOrder",
     at(2024, 2, 29, 8, 0),
     {},
     [](FetchSettings &f) {
         f.OphVerwachtingen = true;
         f.OphVerwLuchtdrukkaarten = true;
         f.OphVerwNeerslagkaarten24 = true;
         f.OphVerwTempMinkaarten = true;
         f.OphVerwTempMaxkaarten = true;
     },
     [] {
         // The list is grouped by day and then by kind, Pp, Pr, Tn, Tx, which the helper for a
         // single prefix can't express. The days run from 29 February of a leap year into March.
         std::vector<WantedFile> out;
         for (const QString dd : {"29", "01", "02", "03", "04", "05", "06", "07", "08", "09"})
             out = out + std::vector<WantedFile>{{6, "Pp" + dd + "1200.zip"},
                                                 {6, "Pr" + dd + "0000.zip"},
                                                 {6, "Tn" + dd + "0600.zip"},
                                                 {6, "Tx" + dd + "1800.zip"}};
         return out;
     }()},
    {"SixHourPrecipitationChartsOverTwoAndAHalfDays",
     kJune15,
     {},
     [](FetchSettings &f) {
         // The clock's 10:20 goes back to the six-hour step at 06, and ten steps follow from
         // there: 1506, 1512, 1518, 1600 and so on up to 1712, which is 54 hours after the first.
         f.OphVerwachtingen = true;
         f.OphVerwNeerslagkaarten06 = true;
     },
     named(6, "Rr",
           {"1506", "1512", "1518", "1600", "1606", "1612", "1618", "1700", "1706", "1712"},
           "00.zip")},
    {"HourlyAndNationalObservations",
     kJune15,
     {3},
     [](FetchSettings &f) {
         // The hourly name is a pattern per region under the region's owner. The national one has
         // its own owner, 683, and carries day 15 followed by 00 although the clock says 10:20.
         f.OphWaargenomenweer = true;
         f.OphWgwUurlijks = true;
         f.OphWgwLandelijk = true;
     },
     {{10, "Ob????ac.zip"}, {683, "Ol1500zz.zip"}}},
    {"FiveMinutesTimesTwelveIsOneHourOfSymbols",
     kJune15,
     {},
     [](FetchSettings &f) {
         f.OphNeerslagbeelden = true;
         f.OphNslWaarnemingen = true;
         f.OphNslRecent = true;
         // 12 pictures of 5 minutes cover 60 minutes, so one hour of symbols is enough: the one of
         // 10:00 on the 15th.
         f.OphNslInterval = 5;
         f.OphNslRecentAantal = 12;
     },
     {{683, "Ob1510zz.zip"}}},
    {"FifteenMinutesTimesSixIsTwoHoursOfSymbols",
     kJune15,
     {},
     [](FetchSettings &f) {
         f.OphNeerslagbeelden = true;
         f.OphNslWaarnemingen = true;
         f.OphNslRecent = true;
         // 6 pictures of 15 minutes cover 90 minutes. The 1.5 hours are rounded up to 2, which
         // gives the hours 09 and 10, oldest first.
         f.OphNslInterval = 15;
         f.OphNslRecentAantal = 6;
     },
     {{683, "Ob1509zz.zip"}, {683, "Ob1510zz.zip"}}},
    {"SymbolsOfAPeriodEndAtItsEnd",
     kJune15,
     {},
     [](FetchSettings &f) {
         f.OphNeerslagbeelden = true;
         f.OphNslWaarnemingen = true;
         // With OphNslRecent left off, the count comes from OphNslTijdvakAantal and the end from
         // RadarPeriodEnd instead of the clock. 18 times 10 minutes is 3 hours, and an end at
         // 07:50 belongs to hour 07, so the hours are 05, 06 and 07 of the 2nd.
         f.OphNslInterval = 10;
         f.OphNslTijdvakAantal = 18;
         f.RadarPeriodEnd = at(2024, 6, 2, 7, 50);
     },
     {{683, "Ob0205zz.zip"}, {683, "Ob0206zz.zip"}, {683, "Ob0207zz.zip"}}},
    {"RecentNlPicturesOldestFirstWithTheForecastPattern",
     kJune15,
     {},
     [](FetchSettings &f) {
         f.OphNeerslagbeelden = true;
         f.OphNeerslagbeeldenNl = true;
         f.OphNslRecent = true;
         f.OphNslVerwachtebeelden = true;
         // Three steps of 15 minutes ending at 10:15 give 09:45, 10:00 and 10:15, written as day,
         // hour and minute. The forecast pattern comes after the pictures.
         f.OphNslInterval = 15;
         f.OphNslRecentAantal = 3;
     },
     {{2, "R1150945.zip"}, {2, "R1151000.zip"}, {2, "R1151015.zip"}, {2, "R1999999.*"}}},
    {"HighResolutionNlPictures",
     kJune15,
     {},
     [](FetchSettings &f) {
         f.OphNeerslagbeelden = true;
         f.OphNeerslagbeeldenNl = true;
         // Changes the prefix from R1 to R8 for the pictures and the forecast pattern alike.
         f.bNlHighres = true;
         f.OphNslRecent = true;
         f.OphNslVerwachtebeelden = true;
         f.OphNslInterval = 15;
         f.OphNslRecentAantal = 1;
     },
     {{2, "R8151015.zip"}, {2, "R8999999.*"}}},
    {"FiveMinutePicturesAskTheFiveMinuteForecasts",
     kJune15,
     {},
     [](FetchSettings &f) {
         f.OphNeerslagbeelden = true;
         f.OphNeerslagbeeldenNl = true;
         f.OphNslRecent = true;
         f.OphNslVerwachtebeelden = true;
         // The interval also picks the forecast pattern: 5 minutes asks for R1888888, where 15
         // minutes asks for R1999999.
         f.OphNslInterval = 5;
         f.OphNslRecentAantal = 2;
     },
     {{2, "R1151010.zip"}, {2, "R1151015.zip"}, {2, "R1888888.*"}}},
    {"DlAndGbPicturesWithTheirForecastFiles",
     kJune15,
     {},
     [](FetchSettings &f) {
         f.OphNeerslagbeelden = true;
         // Each country's forecast file follows its own pictures, before the next country begins.
         // These are full names ending in .zip, unlike the open pattern of the NL pictures.
         f.OphNeerslagbeeldenDl = true;
         f.OphNeerslagbeeldenGb = true;
         f.OphNslRecent = true;
         f.OphNslVerwachtebeelden = true;
         f.OphNslInterval = 15;
         f.OphNslRecentAantal = 2;
     },
     {{3, "Rd151000.zip"},
      {3, "Rd151015.zip"},
      {3, "Rd999999.zip"},
      {4, "Rg151000.zip"},
      {4, "Rg151015.zip"},
      {4, "Rg999999.zip"}}},
    {"APeriodOfPicturesHasNoForecastFiles",
     kJune15,
     {},
     [](FetchSettings &f) {
         f.OphNeerslagbeelden = true;
         f.OphNeerslagbeeldenNl = true;
         // Has no effect here, since forecasts go with recent pictures and OphNslRecent is off.
         // The end of 07:50 goes back to the quarter hour 07:45, and three pictures reach back to
         // 07:15.
         f.OphNslVerwachtebeelden = true;
         f.OphNslInterval = 15;
         f.OphNslTijdvakAantal = 3;
         f.RadarPeriodEnd = at(2024, 6, 2, 7, 50);
     },
     {{2, "R1020715.zip"}, {2, "R1020730.zip"}, {2, "R1020745.zip"}}},
    {"SatellitePicturesVisibleThenInfrared",
     kJune15,
     {},
     [](FetchSettings &f) {
         f.OphSatellietbeelden = true;
         f.OphSatVis = true;
         // The two kinds have separate counts. Both end at 09:00, so two visible pictures are
         // 08:00 and 09:00 and one infrared picture is 09:00.
         f.OphSatVisAantal = 2;
         f.OphSatIr = true;
         f.OphSatIrAantal = 1;
     },
     {{5, "Ev150800.zip"}, {5, "Ev150900.zip"}, {5, "Ei150900.zip"}}},
    {"EnsemblesPerRegion",
     kJune15,
     {1, 27},
     [](FetchSettings &f) { f.OphEps = true; },
     {{8, "Ep????aa.*"}, {34, "Ep????ba.*"}}},
    {"KindsInTheirOrder",
     kJune15,
     {1},
     [](FetchSettings &f) {
         // The choices are set in the reverse of the expected order, which makes plain that the
         // builder fixes the order: forecasts, observations, radar, satellite, ensembles.
         f.OphEps = true;
         f.OphSatellietbeelden = true;
         f.OphSatVis = true;
         f.OphSatVisAantal = 1;
         f.OphNeerslagbeelden = true;
         f.OphNeerslagbeeldenGb = true;
         f.OphNslRecent = true;
         f.OphNslInterval = 15;
         f.OphNslRecentAantal = 1;
         f.OphWaargenomenweer = true;
         f.OphWgwLandelijk = true;
         f.OphVerwachtingen = true;
         f.OphVerwLuchtdrukkaarten = true;
     },
     named(6, "Pp", {"15", "16", "17", "18", "19", "20", "21", "22", "23", "24"}, "1200.zip") +
         std::vector<WantedFile>{
             {683, "Ol1500zz.zip"}, {4, "Rg151015.zip"}, {5, "Ev150900.zip"}, {8, "Ep????aa.*"}}},
    {"MainSwitchesOffAskNothing",
     kJune15,
     {1},
     [](FetchSettings &f) {
         // These choices stand under the four main switches, which stay off. The region is filled
         // in, so the empty list can't come from a lack of regions.
         f.OphVerwRegionaal = true;
         f.OphVerwLuchtdrukkaarten = true;
         f.OphWgwUurlijks = true;
         f.OphNeerslagbeeldenNl = true;
         f.OphNslInterval = 15;
         f.OphNslRecentAantal = 4;
         f.OphSatVis = true;
         f.OphSatVisAantal = 2;
     },
     {}},
};

// Gives each test its own database in a temporary folder, so tests don't see each other's data.
class FetchJob : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // module that was not set up.
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(data()));
        module = std::make_unique<TNimbarDbModule>(data(), dir.path(), "NimbdAkt");
        ASSERT_TRUE(module->CreateDatabase(data()).ok());
        module->OpenDatabase(data(), "NimbdAkt");
    }

    QString data() const { return dir.filePath("data"); }

    // Everything off: each case switches on what it asks for.
    static FetchSettings nothingChosen()
    {
        // The defaults are taken for a fixed day, so the outcome doesn't depend on the day the
        // tests run.
        FetchSettings f = FetchSettings::Defaults(at(2024, 6, 15, 0, 0));
        FetchChoices::chooseEveryKind(f, false);
        return f;
    }

    static UserSettings userWith(const std::vector<int> &regions)
    {
        UserSettings user = UserSettings::Defaults();
        // Must match the number of entries written below. There is no bounds check on Regions, so
        // a test has to keep its list within that array.
        user.RegionCount = int(regions.size());
        for (std::size_t i = 0; i < regions.size(); ++i)
            user.Regions[i] = std::int16_t(regions[i]);
        return user;
    }

    std::vector<WantedFile> build(const FetchSettings &f, const UserSettings &user, double now)
    {
        // The clock returns the same moment on each call, so names can't shift while the list is
        // being built.
        const TSysInfo clock([now] { return now; });
        auto query = module->CreateQuery();
        return FetchJobBuilder::Build(f, user, *module, query.get(), clock);
    }

    // Declared before the module because members are destroyed in reverse order: the module goes
    // first, and then the folder with its database is removed.
    QTemporaryDir dir;
    std::unique_ptr<TNimbarDbModule> module;
};

class BuildTable : public FetchJob, public testing::WithParamInterface<BuildCase>
{
};

TEST_P(BuildTable, NamesAndOwnersInTheOrderAsked)
{
    const BuildCase &c = GetParam();
    FetchSettings f = nothingChosen();
    c.choose(f);
    // Compares length, owners, names and order in one go.
    EXPECT_EQ(build(f, userWith(c.regions), c.now), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BuildTable, testing::ValuesIn(kBuildCases),
                         [](const auto &info) { return std::string(info.param.label); });

// Halves go up: 6 times 5 minutes is 0.5 and gives 1, and 6 times 15 is 1.5 and gives 2. The
// results 7 for 7.5 hours and 12 for 12.5 therefore come from the precision, and moving the sum to
// double would change which files are asked for.
TEST(ObservationHours, RoundsInSinglePrecision)
{
    // 18 pictures of 25 minutes are 7.5 hours exactly; in single precision a little less.
    struct Case
    {
        int count, interval, hours;
    };
    for (const Case c :
         {Case{12, 5, 1}, Case{6, 15, 2}, Case{5, 5, 0}, Case{6, 5, 1}, Case{18, 10, 3},
          Case{3, 7, 0}, Case{0, 15, 0}, Case{18, 25, 7}, Case{30, 25, 12}})
        EXPECT_EQ(FetchJobBuilder::ObservationHours(c.count, c.interval), c.hours)
            << c.count << " x " << c.interval;
}

TEST_F(FetchJob, NoRegionsForARegionalKindAsksNothing)
{
    EXPECT_EQ(FetchJobBuilder::kNoRegionsMessage,
              "Er zijn geen regio's geselecteerd voor de verwachtingen en/of waarnemingen.\n"
              "Ga naar instellingen ophalen om uw keuze te maken.");
    // The two observation choices are set without their main switch, and they still count as
    // needing a region.
    const std::function<void(FetchSettings &)> regional[] = {
        [](FetchSettings &f) { f.OphVerwRegionaal = true; },
        [](FetchSettings &f) { f.OphEps = true; },
        [](FetchSettings &f) { f.OphWgwUurlijks = true; },
        [](FetchSettings &f) { f.OphWgwRegionaal = true; },
    };
    for (const auto &choose : regional) {
        FetchSettings f = nothingChosen();
        f.OphVerwachtingen = true;
        // Charts need no region, yet the list below is empty: one regional choice without regions
        // stops the whole job and not just its own part.
        f.OphVerwLuchtdrukkaarten = true;
        choose(f);
        EXPECT_TRUE(FetchJobBuilder::MissingRegions(f, userWith({})));
        EXPECT_EQ(build(f, userWith({}), kJune15), std::vector<WantedFile>{});
        EXPECT_FALSE(FetchJobBuilder::MissingRegions(f, userWith({5})));
    }
    // Without a regional choice the empty region list doesn't matter, and the ten charts are asked
    // for as usual.
    FetchSettings charts = nothingChosen();
    charts.OphVerwachtingen = true;
    charts.OphVerwLuchtdrukkaarten = true;
    EXPECT_FALSE(FetchJobBuilder::MissingRegions(charts, userWith({})));
    EXPECT_EQ(build(charts, userWith({}), kJune15).size(), 10u);
}

// A client program that writes down what it is given.
class RecordingClient : public TFetchClientChannel
{
public:
    void ClearOldTaskFiles() override { calls << "ClearOldTaskFiles"; }
    void AddFile(int ownerType, const QString &name) override
    {
        calls << QStringLiteral("AddFile %1 %2").arg(ownerType).arg(name);
    }
    void StartFetch() override { calls << "StartFetch"; }
    void StartSettings() override { calls << "StartSettings"; }
    // One list for all four methods, so the order of calls across methods is recorded too.
    QStringList calls;
};

TEST_F(FetchJob, TheFtpQueueGetsOneRequestPerNameAndTheClientNone)
{
    FetchSettings f = nothingChosen();
    f.OphVerwachtingen = true;
    f.OphVerwRegionaal = true;
    f.OphEps = true;
    // Five regional forecasts and one ensemble pattern for region 1.
    const std::vector<WantedFile> job = build(f, userWith({1}), kJune15);
    ASSERT_EQ(job.size(), 6u);

    RecordingOwner owner;
    TFtpCommThread thread(&owner, module.get());
    RecordingClient client;
    FetchRequestRouter ftp(&thread, &client);
    // The requests wait in the router until HandOver, even though a client is present. The last
    // argument, 1, is what the requests show as their rounds further on.
    for (const WantedFile &file : job)
        ftp.QueueFetchRequest(file.ownerType, file.name, 1);
    EXPECT_EQ(thread.Requests().Count(), 0) << "nothing crosses before the hand-over";
    ftp.HandOver(FetchJobBuilder::ConnectionOf(userWith({1}), "127.0.0.1:2121"));
    ASSERT_EQ(thread.Requests().Count(), 6);
    for (int i = 0; i < 6; ++i) {
        const FileInfo *request = thread.Requests().GetAt(i);
        EXPECT_EQ(request->name, job[std::size_t(i)].name);
        EXPECT_EQ(request->rounds, 1);
        EXPECT_EQ(request->hourStep, 0);
        EXPECT_EQ(request->size, 0);
        EXPECT_EQ(request->modified, 0u);
        EXPECT_FALSE(request->directory);
    }
    EXPECT_EQ(client.calls, QStringList());

    // Without a thread and with 0 as last argument, each name reaches the client at once. Nothing
    // is left pending, and neither HandOver nor StartFetch is involved.
    FetchRequestRouter toClient(nullptr, &client);
    for (const WantedFile &file : job)
        toClient.QueueFetchRequest(file.ownerType, file.name, 0);
    EXPECT_TRUE(toClient.Pending().empty());
    EXPECT_EQ(client.calls, QStringList({"AddFile 8 Wk????aa.*", "AddFile 8 Wl????aa.*",
                                         "AddFile 8 Tk????aa.*", "AddFile 8 Tm????aa.*",
                                         "AddFile 8 Tl????aa.*", "AddFile 8 Ep????aa.*"}));
    // A client channel beside an FTP thread still makes no request.
    FetchRequestRouter both(&thread, &client);
    both.QueueFetchRequest(8, "Ep????aa.*", 2);
    EXPECT_TRUE(both.Pending().empty());
    // Stopped while the owner and the module, whose pointers it was given, still exist.
    thread.Stop();
}

TEST(FetchConnection, TakesTheServerAndTheUsersConnection)
{
    UserSettings user = UserSettings::Defaults();
    user.UserCode = "boer";
    user.PassWord = canary::kFtpPassword;
    // The folder and the proxy name are filled in while their switches are off. The switches
    // decide: both fields of the connection stay empty.
    user.UseCopyFolder = false;
    user.CopyFolder = "/kopie";
    user.useProxy = false;
    user.ProxyServerName = "proxy.example";
    user.isPassive = true;
    user.CableLanConnection = true;
    TFtpCommThread::Connection c = FetchJobBuilder::ConnectionOf(user, "ftp.example:2121");
    EXPECT_EQ(c.host, "ftp.example:2121");
    EXPECT_EQ(c.user, "boer");
    EXPECT_EQ(c.password, canary::kFtpPassword);
    EXPECT_EQ(c.copyFolder, "");
    EXPECT_EQ(c.proxyHost, "");
    EXPECT_TRUE(c.passive);
    EXPECT_TRUE(c.direct);

    // The same user with the switches turned over, so the stored folder and proxy now come
    // through. The server text is taken as given, with or without a port.
    user.UseCopyFolder = true;
    user.useProxy = true;
    user.ProxyServerUserCode = "wacht";
    user.ProxyServerPassWord = canary::kProxyPassword;
    user.ProxyServerPort = 8021;
    user.ProxyType = 3;
    user.CableLanConnection = false;
    c = FetchJobBuilder::ConnectionOf(user, "ftp.example");
    EXPECT_EQ(c.copyFolder, "/kopie");
    EXPECT_EQ(c.proxyHost, "proxy.example");
    EXPECT_EQ(c.proxyUser, "wacht");
    EXPECT_EQ(c.proxyPassword, canary::kProxyPassword);
    EXPECT_EQ(c.proxyPort, 8021);
    EXPECT_EQ(c.proxyType, 3);
    EXPECT_FALSE(c.direct);
}

} // namespace
