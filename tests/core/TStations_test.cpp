/*
 * Writes small station files and reads them back through TStations, which loads the file on
 * construction and afterwards answers lookups by number. An error sink installed for each test
 * collects the messages, so that silence can be checked as well as a report. The cases cover field
 * conversion, files that end in the middle of a record, letter case and a missing file.
 */
#include "core/Errorhandling.h"
#include "core/TStations.h"
#include "tests/fixtures/StationFileWriter.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class StationTable : public testing::Test
{
protected:
    void SetUp() override
    {
        // The sink captures this fixture, so TearDown has to put the previous one back before the
        // fixture is destroyed.
        previous =
            SetErrorSink([this](const QString &, const QString &message) { boxes << message; });
    }
    void TearDown() override { SetErrorSink(previous); }

    QString path() const { return dir.filePath("NlStat.dat"); }

    QTemporaryDir dir;
    QStringList boxes;
    ErrorSink previous;
};

// Number, name, two further numbers and the map position. 6260 occurs twice, so that a lookup has
// to choose.
const QList<StationFileWriter::Record> kStations{
    {6260, "De Bilt", 510, 5211, 120, 300},
    {6310, "Vlissingen", 335, 5127, 20, 301},
    {6270, QByteArray("Leeuwarden"), 547, 5313, 140, -301},
    // The whole name field is used, without a terminator.
    {6380, QByteArray(40, 'M'), 546, 5055, 170, 600},
    {6290, "Hoogeveen \xE9\xE9n", 1, 2, 3, 4},
    {6260, "Tweede De Bilt", 0, 0, 0, 0},
};

TEST_F(StationTable, LookupGivesTheFirstStationOfTheNumber)
{
    ASSERT_TRUE(StationFileWriter::write(path(), kStations));
    const TStations stations(dir.path() + "\\");
    EXPECT_EQ(stations.Count(), 6);
    EXPECT_EQ(boxes, QStringList());

    const auto bilt = stations.Lookup(6260);
    ASSERT_TRUE(bilt);
    EXPECT_EQ(bilt->Name, "De Bilt");
    EXPECT_EQ(bilt->FirstNumber, 510);
    EXPECT_EQ(bilt->SecondNumber, 5211);
    EXPECT_EQ(bilt->MapX, 120);
    EXPECT_EQ(bilt->MapY, 400);

    // The stored map y times 8 / 6, truncated towards zero.
    EXPECT_EQ(stations.Lookup(6310)->MapY, 401);
    // 301 * 8 / 6 is 401.33, so the negative value tells truncation from rounding down, which
    // would give -402.
    EXPECT_EQ(stations.Lookup(6270)->MapY, -401);
    EXPECT_EQ(stations.Lookup(6380)->Name, QString(40, 'M'));
    EXPECT_EQ(stations.Lookup(6380)->MapY, 800);
    // The file holds é as the single byte E9, so the name has to be decoded as Latin text and not
    // as UTF-8.
    EXPECT_EQ(stations.Lookup(6290)->Name, QString::fromUtf8("Hoogeveen één"));
    EXPECT_FALSE(stations.Lookup(9999));
    EXPECT_FALSE(stations.Lookup(0));
}

// A record takes 76 bytes: two make 152, 8 more add nothing, and 75 fall one short of the first.
struct SizeCase
{
    const char *name;
    int records;
    int tailBytes;
    int count;
};

class FileSizes : public StationTable, public testing::WithParamInterface<SizeCase>
{
};

TEST_P(FileSizes, CountOnlyWholeRecords)
{
    ASSERT_TRUE(StationFileWriter::write(path(), kStations.mid(0, GetParam().records),
                                         GetParam().tailBytes));
    const TStations stations(dir.path());
    EXPECT_EQ(stations.Count(), GetParam().count);
    EXPECT_EQ(boxes, QStringList());
    // 6310 is the second record, so it is found only if both were read.
    EXPECT_EQ(bool(stations.Lookup(6310)), GetParam().count >= 2);
}

const SizeCase sizeCases[] = {
    {"two_records_152", 2, 0, 2},
    {"two_and_a_bit_160", 2, 8, 2},
    {"short_of_one_record", 0, 75, 0},
    {"empty", 0, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Rows, FileSizes, testing::ValuesIn(sizeCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StationTable, TheFileIsFoundWhateverItsLetterCase)
{
    ASSERT_TRUE(StationFileWriter::write(dir.filePath("NLSTAT.DAT"), kStations.mid(0, 1)));
    const TStations stations(dir.path() + "/");
    EXPECT_EQ(stations.Count(), 1);
    EXPECT_EQ(boxes, QStringList());
}

TEST_F(StationTable, AMissingFileIsReportedAndEveryLookupFails)
{
    const TStations stations(dir.path());
    // Exactly one message, raised during construction; the object stays usable and empty.
    EXPECT_EQ(boxes, QStringList{LastErrorMessage("File niet aanwezig:  ", path())});
    EXPECT_EQ(stations.Count(), 0);
    EXPECT_FALSE(stations.Lookup(6260));
}

} // namespace
