/*
 * Tests the import of ensemble identifier names from a separated text file into the EpsInfo table.
 * Each case writes its files in turn to one path, imports each through the same TNbDbShareMod,
 * then reads the rows back with SQL and compares them with its list. A second test covers a
 * missing file and a table that cannot be opened.
 */
#include "core/TNbDbShareMod.h"
#include "tests/core/DatabaseTestSupport.h"
#include "tests/fixtures/EnsembleWriter.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct WepsCase
{
    const char *name;
    std::vector<QByteArray> files; // imported in this order
    QStringList rows;              // "id type name"
};

// Defined before the table because the rows copy these bytes, and such objects in one file are
// initialised in order of definition.
const QByteArray kBilt = EnsembleWriter::wepsInfo({{260, 1, "De Bilt"}});

// A field counts once a separator closes it: a closed extra makes a fourth field and the line is
// dropped, an unclosed one leaves three and the line is stored. A dropped line is no error; the
// import still returns ok. Expected rows are listed by id, then type, as the query sorts them.
const WepsCase wepsCases[] = {
    {"three_fields_store_a_row", {kBilt}, {"260 1 De Bilt"}},
    {"same_id_and_type_replace_the_name",
     {kBilt + "260|1|Bilthoven|\r\n270|1|Leeuwarden|\r\n260|2|Temperatuur|\r\n"},
     {"260 1 Bilthoven", "260 2 Temperatuur", "270 1 Leeuwarden"}},
    {"fourth_field_stores_nothing", {"260|1|De Bilt|extra|\r\n"}, {}},
    {"too_few_fields_store_nothing", {"260|1|\r\n260|De Bilt"}, {}},
    {"text_after_the_last_separator_is_ignored", {"260|1|De Bilt|extra\r\n"}, {"260 1 De Bilt"}},
    {"name_too_long_keeps_the_stored_one",
     {kBilt, "260|1|" + QByteArray(31, 'x') + "|\r\n"},
     {"260 1 De Bilt"}},
    {"name_in_windows_1252", {"6|1|Z\xFCrich|\r\n"}, {QString::fromUtf8("6 1 Zürich")}},
    {"blanks_before_numbers", {" 260| 1|De Bilt|\r\n"}, {"260 1 De Bilt"}},
};

class WepsInfo : public testing::TestWithParam<WepsCase>
{
protected:
    QTemporaryDir dir;
    BoxRecorder recorder;
};

} // namespace

TEST_P(WepsInfo, StoresTheNamesOfTheEnsembleIdentifiers)
{
    const QString common = dir.filePath("common");
    ASSERT_TRUE(QDir().mkpath(common));
    TNbDbShareMod share(common, dir.path(), "NimbdShare");
    const QString path = dir.filePath("wepsinfo.dat");
    for (const QByteArray &bytes : GetParam().files) {
        ASSERT_TRUE(testsupport::writeFile(path, bytes));
        const db::Result result = share.ImportEpsInfo(path, '|');
        EXPECT_TRUE(result.ok()) << result.error.toStdString();
    }
    EXPECT_FALSE(share.TableEpsInfo.isOpen());
    Inspect db(common);
    EXPECT_EQ(db.column("select id || ' ' || type || ' ' || name from EpsInfo order by id, type"),
              GetParam().rows);
    // The first import made the table, after its box.
    EXPECT_EQ(recorder.boxes(),
              QStringList{"Fout| Tabel niet aanwezig : (" + common + "/EpsInfo.DB) "});
}

INSTANTIATE_TEST_SUITE_P(Cases, WepsInfo, testing::ValuesIn(wepsCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(WepsInfoFailures, AMissingFileIsQuietAnUnopenableTableReachesTheCaller)
{
    QTemporaryDir dir;
    BoxRecorder recorder;
    TNbDbShareMod share(dir.path(), dir.path(), "NimbdShare");
    EXPECT_TRUE(share.ImportEpsInfo(dir.filePath("wepsinfo.dat"), '|').ok());
    EXPECT_EQ(recorder.boxes().size(), 1); // the table made, nothing read

    // Without a folder the table cannot be opened, so the import fails before the absence of the
    // file could matter.
    TNbDbShareMod unconnected(QString(), dir.path(), "NimbdShare");
    const db::Result result = unconnected.ImportEpsInfo(dir.filePath("wepsinfo.dat"), '|');
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains("EpsInfo")) << result.error.toStdString();
}
