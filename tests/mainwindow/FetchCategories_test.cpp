/*
 * Checks the steps that go by a file's name: finding an archive's kind with its log line and
 * remote folder, ordering index files for import, and looking up the importer for a base name. The
 * first two run from tables, each row becoming a test named after its name field. The rows spell
 * out the expected texts and folder codes, so a change to one in the program needs the same change
 * here.
 */
#include "mainwindow/IndexDispatch.h"
#include "mainwindow/IndexOrder.h"
#include "mainwindow/TBaseCommThread.h"
#include "tests/mainwindow/RecordingOwner.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct KindCase
{
    // Becomes part of the test's name, so GoogleTest takes only letters, digits and underscores,
    // and no name twice.
    const char *name;
    const char *fileName;
    TCommDataKind kind;
    const char *line;
    const char *folder; // the server without its optional folders
    int code;
    const char *folderPresent; // with them
    int codePresent;
};

// Has to stay in the namespace of KindCase, where GoogleTest finds it by argument-dependent
// lookup; otherwise a failure prints raw bytes.
void PrintTo(const KindCase &c, std::ostream *out)
{
    *out << c.fileName;
}

class FetchCategory : public testing::TestWithParam<KindCase>
{
};

} // namespace

TEST_P(FetchCategory, IsFoundByItsBaseNameAndLogged)
{
    const KindCase &c = GetParam();
    RecordingOwner owner;
    TBaseCommThread channel(&owner, nullptr);
    // The call returns the kind and also logs the search line, read from the owner after
    // deliver(). Comparing the whole list catches a second line too.
    EXPECT_EQ(channel.ClassifyFileName(QString::fromLatin1(c.fileName)), c.kind);
    owner.deliver();
    EXPECT_EQ(owner.lines(0), QStringList{QString::fromLatin1(c.line)});

    // The flags matter only for optional folders: ep0106nl goes from "" and 1 to "eps/" and 10,
    // while a radar archive keeps "radarnl/" and 5.
    const RemoteFolder bare = CommDataKinds::FolderOf(c.kind, {});
    EXPECT_EQ(bare.folder, QLatin1String(c.folder));
    EXPECT_EQ(bare.code, c.code);
    const RemoteFolder full = CommDataKinds::FolderOf(c.kind, {true, true, true, true});
    EXPECT_EQ(full.folder, QLatin1String(c.folderPresent));
    EXPECT_EQ(full.code, c.codePresent);
}

// Path and extension are dropped, at either kind of slash, and the log keeps the case:
// "C:\data\eps/Ep0106nl.zip" becomes Ep0106nl. A name of no kind is logged too, with two spaces
// where the kind's text would stand.
INSTANTIATE_TEST_SUITE_P(
    Names, FetchCategory,
    testing::Values(
        KindCase{"radar_archive", "R8240915.zip", cdkRadarNl,
                 "Zoeken naar neerslagbeeld nl (R8240915)", "radarnl/", 5, "radarnl/", 5},
        KindCase{"forecast_radar", "r1999999", cdkForecastRadarNl,
                 "Zoeken naar verwachte neerslagbeelden nl (r1999999)", "radarnl/", 5, "radarnl/",
                 5},
        // The eight-character names are compared as written.
        KindCase{"forecast_radar_capital", "R1999999", cdkRadarNl,
                 "Zoeken naar neerslagbeeld nl (R1999999)", "radarnl/", 5, "radarnl/", 5},
        KindCase{"forecast_radar_gb", "rg999999.zip", cdkForecastRadarGb,
                 "Zoeken naar verwachte neerslagbeelden gb (rg999999)", "radargb/", 7, "radargb/",
                 7},
        KindCase{"ensemble", "ep0106nl", cdkEps, "Zoeken naar eps (ep0106nl)", "", 1, "eps/", 10},
        KindCase{"ensemble_in_a_path", "C:\\data\\eps/Ep0106nl.zip", cdkEps,
                 "Zoeken naar eps (Ep0106nl)", "", 1, "eps/", 10},
        KindCase{"text", "Wk0108aa.zip", cdkTextShort, "Zoeken naar tekst korte termijn (Wk0108aa)",
                 "", 1, "text/", 2},
        KindCase{"national_observations", "ol0100zz.zip", cdkObservations,
                 "Zoeken naar waarnemingen (ol0100zz)", "", 1, "obs/", 4},
        KindCase{"monthly_table", "tm1012bb.zip", cdkTableMid,
                 "Zoeken naar tabel middellange termijn (tm1012bb)", "", 1, "table/", 3},
        KindCase{"messages", "wmessage.zip", cdkMessages, "Zoeken naar berichten (wmessage)", "", 1,
                 "", 1},
        KindCase{"chart", "rr110000.zip", cdkChartPrecipitation6h,
                 "Zoeken naar neerslagkaarten (6-uurlijks) (rr110000)", "charts/", 8, "charts/", 8},
        KindCase{"none", "xx123456.zip", cdkNone, "Zoeken naar  (xx123456)", ".", 0, ".", 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FetchCategoryNames, AreEmptyOutsideTheKinds)
{
    EXPECT_EQ(TBaseCommThread::DataKindName(15), "satellietbeeld infrarood");
    EXPECT_EQ(TBaseCommThread::DataKindName(21), "eps");
    // 22 lies directly above 21, which still has a name.
    for (int kind : {-1, 0, 22, 1000})
        EXPECT_EQ(TBaseCommThread::DataKindName(kind), "") << kind;
}

namespace {

struct OrderCase
{
    const char *name;
    QStringList names;
    QStringList ftp;
    QStringList client;
};

void PrintTo(const OrderCase &c, std::ostream *out)
{
    *out << c.name;
}

class IndexOrdering : public testing::TestWithParam<OrderCase>
{
};

} // namespace

TEST_P(IndexOrdering, OnBothRoads)
{
    // Order changes the list it is given, so each road needs its own copy of the names.
    QStringList ftp = GetParam().names;
    IndexOrder::Order(ftp, ImportRoad::Ftp);
    EXPECT_EQ(ftp, GetParam().ftp);
    QStringList client = GetParam().names;
    IndexOrder::Order(client, ImportRoad::Client);
    EXPECT_EQ(client, GetParam().client);
}

// Within a prefix the first two digits normally ascend, as 05 before 12 and 01 before 10. Where 20
// or 30 meets 01 the high numbers come first, giving 30, 31, 01, 02. The roads differ in two ways:
// "ep" goes last on Ftp but first on Client, and "WK" and "wk" form one group on Ftp but two on
// Client.
INSTANTIATE_TEST_SUITE_P(
    Table, IndexOrdering,
    testing::Values(
        OrderCase{"month_turned",
                  {"wk0208nl.inf", "wk3108nl.inf", "wk0108nl.inf", "wk3008nl.inf"},
                  {"wk3008nl.inf", "wk3108nl.inf", "wk0108nl.inf", "wk0208nl.inf"},
                  {"wk3008nl.inf", "wk3108nl.inf", "wk0108nl.inf", "wk0208nl.inf"}},
        OrderCase{"within_one_month",
                  {"wk1208nl.inf", "wk0508nl.inf"},
                  {"wk0508nl.inf", "wk1208nl.inf"},
                  {"wk0508nl.inf", "wk1208nl.inf"}},
        OrderCase{"first_and_tenth_days_only",
                  {"tk1012aa.inf", "tk0112aa.inf", "tk0912aa.inf"},
                  {"tk0112aa.inf", "tk0912aa.inf", "tk1012aa.inf"},
                  {"tk0112aa.inf", "tk0912aa.inf", "tk1012aa.inf"}},
        OrderCase{"each_prefix_its_own_group",
                  {"ob3008aa.inf", "wk0108aa.inf", "ob3108aa.inf", "wk2008aa.inf", "ob0108aa.inf"},
                  {"ob3008aa.inf", "ob3108aa.inf", "ob0108aa.inf", "wk2008aa.inf", "wk0108aa.inf"},
                  {"ob3008aa.inf", "ob3108aa.inf", "ob0108aa.inf", "wk2008aa.inf", "wk0108aa.inf"}},
        OrderCase{"ensembles",
                  {"wk3008aa.inf", "ep0108aa.inf", "wk0108aa.inf", "ob0108aa.inf"},
                  {"ob0108aa.inf", "wk3008aa.inf", "wk0108aa.inf", "ep0108aa.inf"},
                  {"ep0108aa.inf", "ob0108aa.inf", "wk3008aa.inf", "wk0108aa.inf"}},
        // The client groups by the prefix as written.
        OrderCase{"prefix_case",
                  {"WK3008AA.INF", "wk0108aa.inf"},
                  {"WK3008AA.INF", "wk0108aa.inf"},
                  {"wk0108aa.inf", "WK3008AA.INF"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(IndexDispatchTable, FindsAPrefixInAnyCaseAndNothingForAnUnknownOne)
{
    const IndexDispatch::Entry *text = IndexDispatch::Find("WK1012aa");
    ASSERT_NE(text, nullptr);
    // The text stops at the open bracket because the base name and the closing bracket follow it
    // in the log.
    EXPECT_STREQ(text->logText, "Verwerken tekst korte termijn (");
    const IndexDispatch::Entry *radar = IndexDispatch::Find("R8101150");
    ASSERT_NE(radar, nullptr);
    EXPECT_EQ(radar->importer, IndexDispatch::Importer::Radar);
    EXPECT_EQ(IndexDispatch::Find("xx1012aa"), nullptr);
    // A name too short to hold the "wk" prefix gives null instead of a partial match, so callers
    // check the result before using it.
    EXPECT_EQ(IndexDispatch::Find("w"), nullptr);
}
