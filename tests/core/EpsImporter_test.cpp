/*
 * Checks the import of ensemble curves into the Eps table and the field readers for separated
 * text. A curve is turned into a line of data, put() places the data and its index in the inbox,
 * ImportEps works from the index, and the test reads the stored rows back by SQL. Table rows
 * describe usable, damaged and repeated input, with the spoiling done before or after put() as
 * each kind requires. The closing tests compare SeparatedFields with a reference reader instead of
 * with written-out results.
 */
#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/SeparatedFields.h"
#include "core/Standard.h"
#include "tests/core/ImportTestSupport.h"

#include <QFile>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using Item = ProviderDataSet::Item;
using Curve = EnsembleWriter::Curve;

// A curve whose value at step i is base + i / 10.
Curve curve(const char *modelDtg, int station, int curveId, double base, int values = 61)
{
    // The fixed 7 and 1 are read back below as element_id and bron_id.
    Curve c{modelDtg, station, 7, curveId, 1, {}};
    // The 61 values stand for steps of six hours, so index 1 is value_6 and index 60 is value_360.
    // With base 5 these are 5.1 and 11.
    for (int i = 0; i < values; ++i)
        c.values << base + i / 10.0;
    return c;
}

QByteArray line(const Curve &c, char separator = '|')
{
    return EnsembleWriter::line(c, separator);
}

// Works on its own copy, so the caller's curve stays whole. A missing value leaves the field empty
// between its separators.
Curve withValue(Curve c, int step, std::optional<double> value)
{
    c.values[step] = value;
    return c;
}

// Ways to damage an otherwise good delivery: an index cut to 79 bytes, a file name that points out
// of the folder, or a data file that is gone.
enum class EpsSpoil { None, Short79, UpFolder, NoDataFile };

struct EpsCase
{
    const char *name;
    std::vector<QByteArray> lines;
    // "station curve model value_0 value_6 value_360" per row, "-" for an empty column.
    QStringList rows;
    // The members from here on have defaults, so most rows of the table stop after the expected
    // rows.
    char separator = '|';
    EpsSpoil spoil = EpsSpoil::None;
    int boxes = 0;
    // A second import of the same files runs over rows that are already stored, which must replace
    // them and not double them.
    int imports = 1;
};

// Must stand above the case table: both are built at start-up, and within one source file that
// happens in order of definition.
const QByteArray kFull = line(curve("2024031000", 101, 0, 5));

// The values written with sixteen decimals: 1100 characters and more.
QByteArray longLine()
{
    QByteArray text = "2024031000|101|7|0|1|";
    // A value takes 19 characters with its separator, or 20 from 10 upwards: 50 * 19 + 11 * 20 =
    // 1170, which is past 1023 even without the key fields.
    for (int i = 0; i < 61; ++i)
        text += QByteArray::number(5 + i / 10.0, 'f', 16) + '|';
    return text + "\r\n";
}

// A field counts only once a separator closes it: in the row with 60 values the trailing 99 would
// be the value for hour 360, but it stays out and the column is empty. An unusable line is dropped
// by itself and the lines after it are still stored. When a key occurs twice the later line wins,
// so base 7 replaces base 5. A short line leaves its missing columns empty instead of keeping
// values from the line before.
const EpsCase epsCases[] = {
    {"line_with_every_field_stores_one_row", {kFull}, {"101 0 202403100000 5 5.1 11"}},
    {"empty_value_fields_store_empty_columns",
     {line(withValue(withValue(curve("2024031000", 101, 0, 5), 0, {}), 60, {}))},
     {"101 0 202403100000 - 5.1 -"}},
    {"text_after_the_last_separator_is_ignored",
     {line(curve("2024031000", 101, 0, 5, 60)).trimmed() + "99\r\n"},
     {"101 0 202403100000 5 5.1 -"}},
    {"fields_after_the_last_value_are_ignored",
     {kFull.trimmed() + "1|2|3|\r\n"},
     {"101 0 202403100000 5 5.1 11"}},
    {"dashed_and_ten_digit_model_dates",
     {line(curve("2024-03-10 00:00", 101, 0, 5)), line(curve("2024031000", 102, 0, 5)),
      line(curve("2024-03-10 06:30", 103, 0, 5)), line(curve("2024031006", 104, 0, 5))},
     {"101 0 202403100000 5 5.1 11", "102 0 202403100000 5 5.1 11", "103 0 202403100630 5 5.1 11",
      "104 0 202403100600 5 5.1 11"}},
    {"month_13_skips_its_line_silently",
     {line(curve("2024131000", 101, 0, 5)), line(curve("2024031000", 101, 1, 6))},
     {"101 1 202403100000 6 6.1 12"}},
    {"short_line_takes_nothing_from_the_line_before",
     {kFull, line(curve("2024031000", 101, 1, 8, 2))},
     {"101 0 202403100000 5 5.1 11", "101 1 202403100000 8 8.1 -"}},
    {"too_few_key_fields_skip_the_line",
     {"2024031000|101|7|0|\r\n", kFull},
     {"101 0 202403100000 5 5.1 11"}},
    {"over_long_field_skips_its_line",
     {kFull.left(kFull.indexOf("|5|") + 1) + QByteArray(300, '5') + "|\r\n",
      line(curve("2024031000", 101, 1, 6))},
     {"101 1 202403100000 6 6.1 12"}},
    {"line_over_1023_characters_is_one_line", {longLine()}, {"101 0 202403100000 5 5.1 11"}},
    {"value_that_is_not_a_number_skips_its_line",
     {QByteArray(kFull).replace("|5.1|", "|5,1|"), line(curve("2024031000", 101, 1, 6))},
     {"101 1 202403100000 6 6.1 12"}},
    {"separator_comes_from_the_index",
     {line(curve("2024031000", 101, 0, 5), ';')},
     {"101 0 202403100000 5 5.1 11"},
     ';'},
    {"same_file_twice_keeps_each_curve_once",
     {kFull, line(curve("2024031000", 101, 1, 6))},
     {"101 0 202403100000 5 5.1 11", "101 1 202403100000 6 6.1 12"},
     '|',
     EpsSpoil::None,
     0,
     2},
    {"key_twice_in_a_new_issue_keeps_the_later_line",
     {kFull, line(curve("2024031000", 101, 1, 6)), line(curve("2024031000", 101, 0, 7))},
     {"101 0 202403100000 7 7.1 13", "101 1 202403100000 6 6.1 12"}},
    {"key_twice_over_stored_rows_keeps_the_later_line",
     {kFull, line(curve("2024031000", 101, 1, 6)), line(curve("2024031000", 101, 0, 7))},
     {"101 0 202403100000 7 7.1 13", "101 1 202403100000 6 6.1 12"},
     '|',
     EpsSpoil::None,
     0,
     2},
    {"index_of_79_bytes_stores_nothing", {kFull}, {}, '|', EpsSpoil::Short79},
    {"missing_data_file_stores_nothing", {kFull}, {}, '|', EpsSpoil::NoDataFile},
    {"name_leaving_the_folder_is_a_read_error", {kFull}, {}, '|', EpsSpoil::UpFolder, 1},
};

// ImportTest is already a googletest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EpsImport : public ImportTest, public testing::WithParamInterface<EpsCase>
{
};

} // namespace

TEST_P(EpsImport, StoresEveryUsableLine)
{
    const EpsCase &c = GetParam();
    // No curves are passed, because the lines of the case are added as raw bytes and may be
    // malformed.
    Item item = ProviderDataSet::ensemble("1006aa", kNow, {}, c.separator);
    for (const QByteArray &text : c.lines)
        item.data += text;
    // These two spoilers change what put() is going to write, so they have to come before it.
    if (c.spoil == EpsSpoil::Short79)
        item.indexLength = 79;
    if (c.spoil == EpsSpoil::UpFolder)
        item.record.fileName = "../" + item.record.fileName;
    const QString index = put(item);
    // The data file exists only after put(), so it can be removed only here.
    if (c.spoil == EpsSpoil::NoDataFile)
        QFile::remove(inbox() + item.record.fileName);
    for (int i = 0; i < c.imports; ++i) {
        const db::Result result = m_module->ImportEps(index, inbox());
        // Success is expected for the spoiled cases too; their trouble shows in the empty table
        // and, for the name that leaves the folder, in one message box.
        EXPECT_TRUE(result.ok()) << result.error.toStdString();
    }

    QStringList rows;
    // The ordering makes the result comparable as a list, whatever order the rows were stored in.
    for (const QVariantList &row :
         m_db->rows("select stat_id, curve_id, model_dtg, value_0, value_6, value_360, "
                    "FileTime, element_id, bron_id from Eps order by stat_id, curve_id")) {
        const DateTimeParts p = DecodeDateTime(row[2].toDouble());
        // An SQL null becomes "-", which keeps an empty column apart from a stored 0.
        const auto value = [](const QVariant &v) {
            return v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble());
        };
        // Each arg() fills the lowest marker still open, so the order of the calls matters. The
        // padding to two digits turns 2024, 3, 10, 6 and 30 into 202403100630.
        rows << QStringLiteral("%1 %2 %3%4%5%6%7 %8 %9 %10")
                    .arg(row[0].toInt())
                    .arg(row[1].toInt())
                    .arg(p.year)
                    .arg(p.month, 2, 10, QLatin1Char('0'))
                    .arg(p.day, 2, 10, QLatin1Char('0'))
                    .arg(p.hour, 2, 10, QLatin1Char('0'))
                    .arg(p.minute, 2, 10, QLatin1Char('0'))
                    .arg(value(row[3]), value(row[4]), value(row[5]));
        EXPECT_EQ(row[6].toDouble(), kNow); // the issue comes from the index record
        EXPECT_EQ(row[7].toInt(), 7);
        EXPECT_EQ(row[8].toInt(), 1);
    }
    // Compares the full list, so a surplus or missing row fails as well as a wrong value.
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(m_recorder.boxes().size(), c.boxes);
}

INSTANTIATE_TEST_SUITE_P(Cases, EpsImport, testing::ValuesIn(epsCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ImportTest, EnsemblesKeepThreeDays)
{
    const auto importAt = [&](std::int64_t minutes, int station) {
        const double issue = AddMinutes(kNow, minutes);
        // The clock moves along with the issue, so each file is new at the moment it is imported.
        m_now = issue;
        const Item item = ProviderDataSet::ensemble(QString("%1aa").arg(station), issue,
                                                    {curve("2024031000", station, 0, 5)});
        ASSERT_TRUE(m_module->ImportEps(put(item), inbox()).ok());
    };
    // Three days are 4320 minutes. After the import at kNow the issue of 4321 minutes ago is gone,
    // while the one exactly three days old remains.
    importAt(-3 * 24 * 60 - 1, 101);
    importAt(-3 * 24 * 60, 102);
    importAt(0, 103);
    EXPECT_EQ(m_db->column("select stat_id from Eps order by FileTime"),
              (QStringList{"102", "103"}));
}

TEST_F(ImportTest, AGeneratedPlumeStoresEveryCurve)
{
    const QList<Curve> curves = EnsembleWriter::plume(6260, 14, AddHours(kNow, -12), 50);
    const Item item = ProviderDataSet::ensemble("1012aa", kNow, curves);
    ASSERT_TRUE(m_module->ImportEps(put(item), inbox()).ok());
    // Asking for 50 gives 51 curves, numbered from 0, so the curve at index 50 is the last one.
    EXPECT_EQ(m_db->count("Eps"), 51);
    // Index 60 is hour 360. Should the row be absent, value(0) yields an empty variant and the
    // check fails without reading past the end.
    EXPECT_EQ(m_db->rows("select value_360 from Eps where curve_id = 50").value(0).value(0),
              QVariant(*curves[50].values[60]));
}

// The key fields are read as TextToInt reads their Latin-1 text.
TEST(SeparatedFields, ToIntReadsAsTextToInt)
{
    // The list covers Latin-1 blanks such as \xA0 and \x85, trailing text, a lone sign and numbers
    // on and beyond both ends of a 32-bit int. Some literals are split because a hex escape would
    // otherwise take in the digit after it.
    for (const QByteArray &field :
         {QByteArray("101"), QByteArray("  -7x "), QByteArray("+12"), QByteArray("-"),
          QByteArray(""), QByteArray("\t\xA0 42\xA0"),
          QByteArray("\x85"
                     "5"),
          QByteArray("99999999999"), QByteArray("-2147483648"), QByteArray("-99999999999"),
          QByteArray("2147483648"), QByteArray("1 2"),
          QByteArray("\xE9"
                     "3"),
          QByteArray("0042")}) {
        EXPECT_EQ(SeparatedFields::ToInt(field), TextToInt(QString::fromLatin1(field)))
            << field.toStdString();
    }
}

// The value fields are read as from_chars reads them, a "+" before the number allowed: the
// same double, to the sign of a zero, or the same error.
TEST(SeparatedFields, ToFloatReadsAsFromChars)
{
    const auto fromChars = [](QByteArrayView field, bool *ok) -> std::optional<double> {
        const QByteArrayView text = field.trimmed();
        *ok = true;
        // A blank field is valid and means no value, so ok stays true. Only a malformed field
        // combines no value with ok false.
        if (text.isEmpty())
            return std::nullopt;
        const char *begin = text.data();
        const char *end = begin + text.size();
        // from_chars accepts no leading plus, so one is skipped. It is kept before a minus and
        // when it stands alone, so that "+-5" and "+" still fail; "++5" fails on its second plus.
        if (*begin == '+' && end - begin > 1 && begin[1] != '-')
            ++begin;
        double value = 0;
        // The number must use up the whole field, which rejects "5.1x" and "5,1". The finite check
        // is needed because from_chars also reads "inf" and "nan".
        const auto [stop, error] = std::from_chars(begin, end, value);
        *ok = error == std::errc() && stop == end && std::isfinite(value);
        return *ok ? std::optional(value) : std::nullopt;
    };
    // Covers signs, exponents, blanks and digit strings longer than a double can hold, such as
    // 9007199254740993, which is 2^53 + 1 and has to be rounded.
    QList<QByteArray> fields{"5",
                             "5.1",
                             "-5.1",
                             "+5.1",
                             "+-5",
                             "-+5",
                             "++5",
                             "5.",
                             ".5",
                             "-.5",
                             "1.2.3",
                             "1e5",
                             "1E-3",
                             "-0",
                             "+0",
                             "-0.0",
                             "00012.50",
                             " 6.12 ",
                             "\t7\r",
                             "6 .12",
                             "inf",
                             "nan",
                             "-",
                             "+",
                             "",
                             " ",
                             "5,1",
                             "0x10",
                             "1e400",
                             "5.1x",
                             "0.30000000000000004",
                             "9007199254740992",
                             "9007199254740993",
                             "900719925474099.3",
                             "1.0000000000000000000001",
                             "0.0000000000000000000001",
                             "0.00000000000000000000001",
                             "12345678901234567890"};
    // Values as the provider and the generators write them, in every length of digits.
    std::uint64_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        // Unsigned arithmetic wraps around by definition, and the seed is fixed, so every run
        // tests the same values.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift leaves 53 bits; taking off 2^52 gives both signs and a whole number that a
        // double holds exactly. The divisor runs from 10^0 to 10^23.
        const double value = double(std::int64_t(seed >> 11) - (std::int64_t(1) << 52)) /
                             std::pow(10.0, double((seed >> 3) % 24));
        // Seventeen significant digits are enough to restore any double, while the shorter forms
        // give other numbers that must still be read alike.
        fields << QByteArray::number(value, 'g', 10) << QByteArray::number(value, 'f', 2)
               << QByteArray::number(value, 'g', 17) << QByteArray::number(value, 'f', 16);
    }
    for (const QByteArray &field : fields) {
        bool ok = false;
        bool expectedOk = false;
        const std::optional<double> read = SeparatedFields::ToFloat(field, &ok);
        const std::optional<double> expected = fromChars(field, &expectedOk);
        ASSERT_EQ(ok, expectedOk) << field.toStdString();
        ASSERT_EQ(read.has_value(), expected.has_value()) << field.toStdString();
        if (read) {
            // Compares the bits because -0.0 == 0.0 is true for doubles and would hide a lost
            // sign.
            ASSERT_EQ(std::bit_cast<std::uint64_t>(*read), std::bit_cast<std::uint64_t>(*expected))
                << field.toStdString();
        }
    }
}
