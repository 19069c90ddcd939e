/*
 * Imports forecast texts through the fixture's module and compares what stays behind in the
 * database table, in the folder and in the recorded message boxes. A case first imports its stored
 * texts, then the text under test, so clean-up by age runs against rows and files that a real
 * import made. Expected rows and files come from the same items that were imported, picked by
 * index. A last test checks the time columns on their own.
 */
#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "tests/core/ImportTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>

#include <vector>

namespace {

using Item = ProviderDataSet::Item;

// A forecast text, issued hours from now.
struct Text
{
    int kind;
    int region;
    // Negative values lie in the past: -8 * 24 is eight days before now.
    std::int64_t hours;
    bool upFolder = false;
};

Item itemOf(const Text &t, double now)
{
    Item item = ProviderDataSet::text(t.kind, t.region, AddHours(now, t.hours));
    // Changes the name in the record alone, after the item is built, so the data stays that of an
    // ordinary text.
    if (t.upFolder)
        item.record.fileName = "../" + item.record.fileName;
    return item;
}

struct TextCase
{
    const char *name;
    std::vector<Text> stored;
    Text text;
    int importedKind;      // the kind the importer is given
    std::vector<int> kept; // in the checked table: indexes into stored, -1 the text
    int checkedKind;
    int boxes = 0;
};

// In the seven-day case, stored text 0 is eight days old and goes, while text 1, exactly seven
// days old, stays beside the new one: {1, -1}.
const TextCase textCases[] = {
    {"short_range_text_with_its_region", {}, {0, 7, 0}, 0, {-1}, 0},
    {"any_other_kind_is_long_range", {}, {1, 3, 0}, 5, {-1}, 1},
    {"same_text_twice", {{0, 7, 0}}, {0, 7, 0}, 0, {-1}, 0},
    {"texts_older_than_seven_days_leave_with_their_files",
     {{0, 7, -8 * 24}, {0, 7, -7 * 24}},
     {0, 7, 0},
     0,
     {1, -1},
     0},
    {"short_range_import_leaves_long_range_texts", {{1, 7, -8 * 24}}, {0, 7, 0}, 0, {0}, 1},
    {"name_leaving_the_folder_is_a_read_error", {}, {0, 7, 0, true}, 0, {}, 0, 1},
};

class TextImport : public ImportTest, public testing::WithParamInterface<TextCase>
{
};

} // namespace

TEST_P(TextImport, KeepsTheRowsAndFilesItShould)
{
    const TextCase &c = GetParam();
    std::vector<Item> stored;
    for (const Text &t : c.stored) {
        stored.push_back(itemOf(t, m_now));
        EXPECT_TRUE(m_module->ImportText(put(stored.back()), inbox(), t.kind).ok());
    }
    const Item item = itemOf(c.text, m_now);
    // The import reports ok even for the refused name; that failure shows up as a message box,
    // counted at the end.
    EXPECT_TRUE(m_module->ImportText(put(item), inbox(), c.importedKind).ok());

    QStringList rows;
    QStringList files;
    for (int i : c.kept) {
        const Item &kept = i < 0 ? item : stored[size_t(i)];
        rows << QStringLiteral("%1:%2:%3")
                    .arg(kept.record.fileName)
                    .arg(kept.record.kindWord)
                    .arg(kept.record.infoString);
        files << kept.record.fileName;
    }
    rows.sort();
    files.sort();
    const QString table = c.checkedKind == 0 ? "TextSrt" : "TextLng";
    EXPECT_EQ(m_db->column("select FileName || ':' || Regio || ':' || InfoString from " + table +
                           " order by 1"),
              rows);
    EXPECT_EQ(filesIn(folderOf(c.checkedKind)), files);
    for (int i : c.kept) {
        const Item &kept = i < 0 ? item : stored[size_t(i)];
        EXPECT_EQ(testsupport::readFile(folderOf(c.checkedKind) + kept.record.fileName), kept.data);
    }
    if (c.text.upFolder) {
        EXPECT_FALSE(QFileInfo::exists(folderOf(0) + item.record.fileName));
    }
    EXPECT_EQ(m_recorder.boxes().size(), c.boxes);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextImport, testing::ValuesIn(textCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ImportTest, TextRowsTakeTheirTimesFromTheIndexRecord)
{
    // Two hours before now, so a time taken from the clock could not pass for the issue time.
    const double issue = AddHours(m_now, -2);
    const Item item = ProviderDataSet::text(DataKind::LongTexts, 12, issue);
    EXPECT_TRUE(m_module->ImportText(put(item), inbox(), DataKind::LongTexts).ok());
    EXPECT_EQ(m_db->rows("select InsertTime, FileTime, Regio, VersionNo from TextLng"),
              (QList<QVariantList>{{issue, issue, 12, 1}}));
}
