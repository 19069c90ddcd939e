/*
 * Tests the plain-text quick print from imported station data to finished lines. Each test imports
 * forecast records, may write an element list file, and calls build(), which takes the first
 * forecast run and its first place and returns the text. Lines are then found by element name and
 * compared by character position: 25 for the name, nine steps of 6, and 10 for the unit, 89
 * together. Display settings and list files must be in place before build(), which reads them anew
 * on each call.
 */
#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/ProgramSettings.h"
#include "core/TElementsInfo.h"
#include "core/TInit.h"
#include "core/WeatherTexts.h"
#include "platform/record/RecordCodec.h"
#include "presentations/DirtyPrintText.h"
#include "tests/fixtures/StationDataWriter.h"
#include "tests/presentations/PresentationData.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QLocale>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Record = StationDataWriter::Record;

// The quick print's text of a database filled through the station-data importer, in a Dutch
// locale, with the catalogue on the database's element rows.
class QuickPrintText : public PresentationData
{
protected:
    void SetUp() override
    {
        PresentationData::SetUp();
        // The default locale belongs to the whole process, so it is kept here for TearDown to
        // restore; otherwise later tests would print decimal commas too.
        m_previousLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
        makeStations({{3, "Drenthe"}, {7, "Noord-Holland"}});
        m_display = ProgramSettings::Defaults(m_sysInfo);
        // As the value table below shows, 1 gives m/s for wind speed and 2 gives km/uur for gusts.
        m_display.WindSpeedUnit = 1;
        m_display.GustUnit = 2;
        m_display.WindDirectionUnit = 1;
        ASSERT_TRUE(QDir().mkpath(initFolder()));
        m_init = std::make_unique<TInit>(initFolder(), data(), m_sysInfo, nullptr);
    }
    void TearDown() override { QLocale::setDefault(m_previousLocale); }

    QString initFolder() const { return m_dir.filePath(QStringLiteral("init")); }

    void importForecasts(int dataKind, const QList<Record> &records, double issue = kNow)
    {
        const auto item =
            ProviderDataSet::stationData(dataKind, QStringLiteral("0112aa"), issue, records);
        ASSERT_TRUE(m_module->ImportStationData(put(item), inbox(), dataKind).ok());
    }

    // count records of station 3 from 15:00, three hours apart (daily: days apart).
    static QList<Record> steps(int count, int hoursApart = 3)
    {
        return StationDataWriter::series({3}, AddHours(kNow, 3), count, hoursApart);
    }

    static void set(Record &record, int element, double value)
    {
        // Values are stored by column and not by element number, so the number has to be mapped
        // first.
        record.values[size_t(StationDataWriter::column(element))] = value;
    }

    // The element list file of a block type, 50 numbers of which these come first.
    void writeElementFile(int type, const QList<int> &elements)
    {
        // 50 numbers of 4 bytes each make 200 bytes. With two elements, bytes 0 to 7 are filled
        // and the rest stay zero.
        QByteArray bytes(200, '\0');
        RecordWriter writer(bytes);
        for (int i = 0; i < elements.size(); ++i)
            writer.setI32(4 * i, elements[i]);
        ASSERT_TRUE(testsupport::writeFile(initFolder() + QStringLiteral("/Table%1t.ini").arg(type),
                                           bytes));
    }

    // Empty when there is no run, or no place for the first run. The element catalogue is created
    // here and not in SetUp, so that units changed by a test take effect.
    QStringList build()
    {
        TElementsInfo elements(*m_module, m_display);
        DirtyPrintText text(
            {m_module.get(), m_init.get(), &elements, &m_display, m_stations.get()});
        const auto runs = text.ForecastRuns();
        const auto places =
            runs.isEmpty() ? QList<DirtyPrintText::Place>{} : text.Places(runs.first().fileTime);
        if (places.isEmpty())
            return {};
        return text.BuildText(runs.first().fileTime, places.first().station, runs.first().text,
                              places.first().text);
    }

    QString nameOf(int element)
    {
        TElementsInfo elements(*m_module, m_display);
        ElementInfo info;
        EXPECT_TRUE(elements.GetElement(element, info)) << element;
        // Cut to 25 characters and padded to 25, exactly as wide as the name column, so the result
        // can be compared with the start of a line.
        return info.NameText().left(25).leftJustified(25);
    }

    // The line of the element in the first block.
    std::optional<QString> lineOf(const QStringList &text, int element)
    {
        // The first match wins. An element in both blocks is thus found in the upper one, but one
        // that only the lower block has is found there.
        const QString name = nameOf(element);
        for (const QString &line : text) {
            if (line.startsWith(name))
                return line;
        }
        return std::nullopt;
    }

    QLocale m_previousLocale;
    ProgramSettings m_display;
    std::unique_ptr<TInit> m_init;
};

TEST_F(QuickPrintText, BothBlocksOfTheBuiltInListsMatchTheGoldenText)
{
    QList<Record> mid = steps(5);
    set(mid[0], 7, 12.34);
    set(mid[1], 69, 123);
    set(mid[2], 7, StationDataWriter::kMissing);
    set(mid[2], 5, StationDataWriter::kMissing);
    importForecasts(DataKind::MidForecasts, mid);
    importForecasts(DataKind::MidForecasts,
                    StationDataWriter::series({7}, AddHours(kNow, 3), 2, 3));
    importForecasts(DataKind::LongForecasts, steps(4, 24));

    const QStringList text = build();
    const QString golden = QString::fromUtf8(testsupport::readFile(
        testsupport::sourceDir() + "/tests/presentations/golden/dirty-print.txt"));
    // The golden file was read before this point, so a run that rewrites it still compares with
    // the old content; a changed text passes only on the next run.
    if (qEnvironmentVariableIsSet("TARVOLA_WRITE_GOLDEN"))
        testsupport::writeFile(testsupport::sourceDir() +
                                   "/tests/presentations/golden/dirty-print.txt",
                               (text.join('\n') + '\n').toUtf8());
    EXPECT_EQ(text.join('\n') + '\n', golden);

    EXPECT_EQ(text[2], "Aangemaakt: zondag 10 mrt 2024 12:00" + QString(31, ' ') + "Bron: Corvell");
    EXPECT_EQ(text[1], "3-uurlijkse verwachting voor Drenthe");
    // Element lines: five columns, four missing steps, the unit from character 80.
    int elementLines = 0;
    for (const QString &line : text) {
        // Full-width lines that don't start with a dash are the element lines; headings are
        // shorter and separators are all dashes.
        if (line.size() == DirtyPrintText::kWidth && !line.startsWith('-')) {
            ++elementLines;
            EXPECT_EQ(line.at(78), ' ') << line.toStdString();
        }
    }
    // 12 of the 3-hourly list (16 left out), 21 of the daily one.
    EXPECT_EQ(elementLines, 12 + 21);
    const auto temperature = lineOf(text, 7);
    ASSERT_TRUE(temperature);
    // Step n, counted from 0, starts at 25 + 6n. The third, set to missing, is blank at 37, and
    // the four steps without a record fill 55 to 78 with spaces.
    EXPECT_EQ(temperature->mid(25, 6), "  12,3");
    EXPECT_EQ(temperature->mid(25 + 2 * 6, 6), "      ");
    EXPECT_EQ(temperature->mid(25 + 5 * 6, 4 * 6), QString(24, ' '));
}

// One 3-hourly record with one stored value, the element alone in the block's list.
struct ValueCase
{
    const char *name;
    int element;
    double stored; // kMissing for an empty value
    int windUnit;
    int gustUnit;
    const char *printed;
    const char *unit = nullptr; // the unit column when checked
};

const double kMissing = StationDataWriter::kMissing;

const ValueCase valueCases[] = {
    {"float_in_the_dutch_locale", 7, 12.34, 1, 1, "  12,3"},
    {"empty_float", 7, kMissing, 1, 1, "      "},
    {"integer", 9, 57, 1, 1, "    57"},
    {"empty_text_element", 5, kMissing, 1, 1, "      "},
    {"wind_speed_zero_in_beaufort", 69, 0, 3, 1, "     0", "Bft"},
    {"wind_speed_in_beaufort", 69, 55, 3, 1, "     4", "Bft"},
    {"wind_speed_in_m_s", 69, 123, 1, 1, "  12,3", "m/s"},
    {"small_wind_speed_keeps_one_digit", 69, 4, 1, 1, "   0,4", "m/s"},
    {"gust_zero_in_km_h", 78, 0, 1, 2, "     0", "km/uur"},
    {"gust_in_km_h", 78, 100, 1, 2, "    36", "km/uur"},
    {"sunshine_in_tenths", 56, 35, 1, 1, "   3,5"},
    {"coded_range", 141, 1520, 1, 1, " 15-20"},
    {"cloud_cover_as_integer", 4, 6, 1, 1, "     6"},
};

class QuickPrintValue : public QuickPrintText, public testing::WithParamInterface<ValueCase>
{
};

TEST_P(QuickPrintValue, PrintsTheStoredValueInSixCharacters)
{
    const ValueCase &c = GetParam();
    m_display.WindSpeedUnit = c.windUnit;
    m_display.GustUnit = c.gustUnit;
    QList<Record> mid = steps(1);
    set(mid[0], c.element, c.stored);
    importForecasts(DataKind::MidForecasts, mid);
    // Written after m_init was created, which works because the list is not read until the text is
    // built. With a single element in it, the printed line can't be mistaken for another.
    writeElementFile(3, {c.element});

    const QStringList text = build();
    const auto line = lineOf(text, c.element);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->size(), DirtyPrintText::kWidth);
    EXPECT_EQ(line->mid(25, 6), QString::fromUtf8(c.printed));
    // One record fills only the first of the nine steps, so the other eight must be spaces.
    EXPECT_EQ(line->mid(31, 8 * 6), QString(8 * 6, ' '));
    if (c.unit) {
        EXPECT_EQ(line->mid(79), QString::fromUtf8(c.unit).rightJustified(10));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, QuickPrintValue, testing::ValuesIn(valueCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(QuickPrintText, WeatherTypesAreNeverPrintedAndLeaveNoBlankLine)
{
    QList<Record> mid = steps(2);
    importForecasts(DataKind::MidForecasts, mid);
    // Of these five, 16 (listed twice) and 150 must vanish, leaving 7 and 9 on neighbouring lines.
    writeElementFile(3, {16, 150, 7, 16, 9});
    const QStringList text = build();
    ASSERT_GE(text.size(), 10);
    // 10 March 2024 is a Sunday, so both steps show "zo", right-aligned in six characters after
    // the 25-character name column.
    EXPECT_EQ(text[4], "Dag" + QString(22, ' ') + "    zo    zo");
    EXPECT_EQ(text[5], "Uur" + QString(22, ' ') + " 15:00 18:00");
    EXPECT_EQ(text[6], "");
    EXPECT_TRUE(text[7].startsWith(nameOf(7)));
    EXPECT_TRUE(text[8].startsWith(nameOf(9)));
    EXPECT_EQ(text[9], "");
    EXPECT_EQ(text[10], "");
    EXPECT_EQ(text[11], QString(89, '-'));
}

TEST_F(QuickPrintText, AnElementFileCutShortFallsBackToTheBuiltInList)
{
    importForecasts(DataKind::MidForecasts, steps(1));
    // 12 bytes instead of the 200 expected. The user is told once, and elements 138 and 57 can
    // only come from the built-in list.
    ASSERT_TRUE(testsupport::writeFile(initFolder() + "/Table3t.ini", QByteArray(12, '\1')));
    const QStringList text = build();
    EXPECT_TRUE(lineOf(text, 138));
    EXPECT_TRUE(lineOf(text, 57));
    ASSERT_EQ(m_recorder.boxes().size(), 1);
    EXPECT_TRUE(m_recorder.boxes().first().contains("Filelengte niet OK"))
        << m_recorder.boxes().first().toStdString();
}

TEST_F(QuickPrintText, NoForecastRunsGiveNoText)
{
    // Nothing was imported, so the list of runs is empty and build() must return before it asks
    // for a first run.
    EXPECT_TRUE(build().isEmpty());
}

} // namespace
