/*
 * Checks DataSet, a cursor with typed fields over a database query, against a real table filled by
 * SampleQuery. The tests add rows and fields first and then call Open, which reads the records,
 * computes calculated fields and stands on the first record. From there they follow the cursor,
 * the display texts, bookmarks and the events that listeners hear. Rows come back in Dtg order,
 * which is the order in which fill makes them.
 */
#include "presentations/components/DataSet.h"

#include "core/DateTimeHelpers.h"
#include "tests/presentations/components/SampleQuery.h"

#include <QLocale>

#include <gtest/gtest.h>

using db::FieldType;

namespace {

// Makes Dutch the default locale for the lifetime of the object, so that expected texts don't
// depend on the machine that runs the test.
class DutchLocale
{
public:
    DutchLocale() { QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands)); }
    ~DutchLocale() { QLocale::setDefault(m_saved); }

private:
    // Initialized before the constructor body runs, so it holds the locale that was the default
    // until then.
    QLocale m_saved;
};

double at(int day, int hour, int minute = 0)
{
    return *EncodeDateTime(2026, 12, day, hour, minute, 0, 0);
}

class DataSetTest : public testing::Test
{
protected:
    // Row i gets hour i of the 15th as its Dtg, i in El16, 5.4 + i in El1 and 10 * i in El2, with
    // cStation null. As i serves as an hour, rows may be 24 at most.
    void fill(int rows)
    {
        for (int i = 0; i < rows; ++i)
            samples.insert({at(1, 0), 6260, at(15, i), i, 5.4 + i, 10 * i, QVariant()});
    }

    // Declared before dataSet, which works on its query, so that the query outlives the data set.
    testsupport::SampleQuery samples;
    DataSet dataSet{samples.query()};
};

struct DisplayRow
{
    const char *name;
    FieldType type;
    const char *format;
    QVariant stored;
    const char *expected;
};

class DisplayText : public testing::TestWithParam<DisplayRow>
{
};

TEST_P(DisplayText, FollowsTheFormatAndTheLocalesDecimalSign)
{
    const DutchLocale dutch;
    const DisplayRow &row = GetParam();
    testsupport::SampleQuery samples;
    // The stored value goes only into the column that matches its type and the others stay null,
    // so reading the wrong column would give an empty text. The order is that of the table:
    // FileTime, Station, Dtg, El16, El1, El2, cStation.
    samples.insert({row.type == FieldType::DateTime ? row.stored : QVariant(), 1, 0.0, QVariant(),
                    row.type == FieldType::Float ? row.stored : QVariant(),
                    row.type == FieldType::Integer ? row.stored : QVariant(),
                    row.type == FieldType::String ? row.stored : QVariant()});
    const char *column = row.type == FieldType::DateTime  ? "FileTime"
                         : row.type == FieldType::Float   ? "El1"
                         : row.type == FieldType::Integer ? "El2"
                                                          : "cStation";
    DataSet dataSet(samples.query());
    DataSetField &field = dataSet.AddField(column, row.type, 20, row.format);
    ASSERT_TRUE(dataSet.Open().ok());
    EXPECT_EQ(field.DisplayText().toStdString(), row.expected);
    EXPECT_EQ(field.IsNull(), row.stored.isNull());
}

// An empty format means the general form of the type: 3.0 shows as "3" and a whole number gets no
// thousands separators. With "0.0", 5.46 rounds to "5,5", and -0.04 rounds to zero and loses its
// minus sign. A null shows as an empty text whatever the format.
const DisplayRow displayRows[] = {
    {"one_decimal", FieldType::Float, "0.0", 5.4, "5,4"},
    {"one_decimal_rounds", FieldType::Float, "0.0", 5.46, "5,5"},
    {"negative_rounding_to_zero", FieldType::Float, "0.0", -0.04, "0,0"},
    {"general_float", FieldType::Float, "", 12.25, "12,25"},
    {"general_whole_float", FieldType::Float, "", 3.0, "3"},
    {"optional_decimals", FieldType::Float, "0.##", 2.5, "2,5"},
    {"integer", FieldType::Integer, "", 1234567, "1234567"},
    {"date_and_time", FieldType::DateTime, "ddd d mmm yyyy hh:nn", at(15, 9, 5),
     "di 15 dec 2026 09:05"},
    {"date_default", FieldType::DateTime, "", *EncodeDate(2026, 12, 15), "15-12-2026"},
    {"text", FieldType::String, "", QStringLiteral("Eelde °"), "Eelde °"},
    {"null_float", FieldType::Float, "0.0", QVariant(), ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, DisplayText, testing::ValuesIn(displayRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DataSetTest, CalculatedFieldsGetTheirValueForEveryRowAndKeepTheirSource)
{
    fill(3);
    DataSetField &el16 = dataSet.AddField("El16", FieldType::Integer);
    DataSetField &text = dataSet.AddCalculatedField("cEl16", FieldType::String, 60, &el16);
    int calls = 0;
    // The handler is set before Open, which calls it once per record. It looks up "cel16" for a
    // field added as "cEl16", so field names are found regardless of case.
    dataSet.OnCalcFields = [&](DataSet &rows) {
        ++calls;
        rows.FindField("cel16")->SetValue(
            QStringLiteral("code %1").arg(rows.FindField("El16")->AsInteger()));
    };
    ASSERT_TRUE(dataSet.Open().ok());
    // Counted before the loop below moves the cursor: the three calls come from Open alone.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(text.Tag(), &el16);
    EXPECT_EQ(el16.Tag(), nullptr);
    QStringList seen;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        seen << text.DisplayText();
    EXPECT_EQ(seen, QStringList({"code 0", "code 1", "code 2"}));
    // Outside the handler a calculated value cannot be changed.
    text.SetValue(QStringLiteral("other"));
    EXPECT_EQ(text.DisplayText(), QStringLiteral("code 2"));
}

TEST_F(DataSetTest, OpenFailsWhenTheQueryLacksAPersistentField)
{
    fill(1);
    dataSet.AddField("El99", FieldType::Integer);
    const db::Result result = dataSet.Open();
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains("El99"));
    EXPECT_FALSE(dataSet.Active());
}

// Moving past the last record sets Eof but leaves the cursor on that record, so after the loop
// RecNo, which counts from 0, is 2. Prior on the first record does the same with Bof and leaves
// RecNo at 0. This is what lets both loops visit each of the three records once.
TEST_F(DataSetTest, NavigationStopsAtBothEndsWithEofAndBof)
{
    fill(3);
    DataSetField &el16 = dataSet.AddField("El16", FieldType::Integer);
    ASSERT_TRUE(dataSet.Open().ok());
    EXPECT_TRUE(dataSet.Bof());
    EXPECT_FALSE(dataSet.Eof());
    QList<int> down, up;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        down << el16.AsInteger();
    EXPECT_EQ(dataSet.RecNo(), 2);
    for (dataSet.Last(); !dataSet.Bof(); dataSet.Prior())
        up << el16.AsInteger();
    EXPECT_EQ(dataSet.RecNo(), 0);
    EXPECT_EQ(down, QList<int>({0, 1, 2}));
    EXPECT_EQ(up, QList<int>({2, 1, 0}));
}

TEST_F(DataSetTest, AnEmptyDataSetIsAtBothEnds)
{
    DataSetField &el16 = dataSet.AddField("El16", FieldType::Integer);
    ASSERT_TRUE(dataSet.Open().ok());
    // Moving in an empty data set has to be harmless, and a field without a current record reads
    // as null with an empty text.
    dataSet.Last();
    EXPECT_TRUE(dataSet.Bof());
    EXPECT_TRUE(dataSet.Eof());
    EXPECT_TRUE(el16.IsNull());
    EXPECT_EQ(el16.DisplayText(), QString());
}

TEST_F(DataSetTest, ABookmarkReturnsToItsRecordUntilTheDataSetIsOpenedAgain)
{
    fill(4);
    DataSetField &el16 = dataSet.AddField("El16", FieldType::Integer);
    ASSERT_TRUE(dataSet.Open().ok());
    dataSet.MoveTo(2);
    const DataSet::Bookmark mark = dataSet.GetBookmark();
    dataSet.Last();
    EXPECT_TRUE(dataSet.GotoBookmark(mark));
    EXPECT_EQ(el16.AsInteger(), 2);
    ASSERT_TRUE(dataSet.Open().ok());
    // The second Open makes older bookmarks invalid. GotoBookmark then refuses and leaves the
    // cursor on record 0, where Open put it.
    EXPECT_FALSE(dataSet.GotoBookmark(mark));
    EXPECT_EQ(dataSet.RecNo(), 0);
}

// Moves between DisableControls and the matching EnableControls send nothing at once. The calls
// nest, so with two disables the first enable stays silent and the second sends a single
// DataSetChange in place of one RecordChange per move.
TEST_F(DataSetTest, NestedDisableControlsTellsTheListenersOnceAtTheLastEnable)
{
    fill(5);
    dataSet.AddField("El16", FieldType::Integer);
    ASSERT_TRUE(dataSet.Open().ok());
    std::vector<DataSet::Event> heard;
    const int id = dataSet.AddListener([&](DataSet::Event e) { heard.push_back(e); });
    dataSet.Next();
    ASSERT_EQ(heard, std::vector<DataSet::Event>({DataSet::Event::RecordChange}));
    heard.clear();

    dataSet.DisableControls();
    dataSet.DisableControls();
    dataSet.Last();
    dataSet.Prior();
    dataSet.EnableControls();
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(dataSet.ControlsDisabled());
    dataSet.EnableControls();
    EXPECT_EQ(heard, std::vector<DataSet::Event>({DataSet::Event::DataSetChange}));

    heard.clear();
    // Nothing moved between these calls, so the last enable has nothing to report.
    dataSet.DisableControls();
    dataSet.EnableControls();
    dataSet.EnableControls(); // one too many is harmless
    EXPECT_TRUE(heard.empty());
    // The listener refers to the local heard, while dataSet belongs to the fixture and lives
    // longer. Left in place, it would write to a destroyed vector when the data set announces its
    // end.
    dataSet.RemoveListener(id);
}

TEST(DataSetLifetime, ListenersHearTheDataSetGo)
{
    testsupport::SampleQuery samples;
    bool gone = false;
    {
        DataSet dataSet(samples.query());
        // Each event overwrites gone, so it ends up true only if Destroyed is the last one heard.
        dataSet.AddListener([&](DataSet::Event e) { gone = e == DataSet::Event::Destroyed; });
    }
    EXPECT_TRUE(gone);
}

} // namespace
