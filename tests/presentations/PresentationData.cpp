/*
 * Gives presentation tests their data by running generated forecast texts through the importer and
 * by writing a station file for a table of their own.
 */
#include "tests/presentations/PresentationData.h"

#include "tests/fixtures/StationFileWriter.h"

#include <QDir>

void PresentationData::SetUp()
{
    ImportTest::SetUp();
}

void PresentationData::makeStations(const QList<std::pair<int, QByteArray>> &stations)
{
    const QString folder = m_dir.filePath(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QList<StationFileWriter::Record> records;
    for (const auto &[number, name] : stations)
        records << StationFileWriter::Record{number, name, 0, 0, 10, 10};
    // TStations gets the folder and not the file, so the file must bear kFileName and exist before
    // the table is made.
    ASSERT_TRUE(StationFileWriter::write(folder + "/" + TStations::kFileName, records));
    m_stations = std::make_unique<TStations>(folder);
}

void PresentationData::importTexts(int dataKind, const QList<int> &regions, double issue)
{
    for (int region : regions) {
        const auto item = ProviderDataSet::text(dataKind, region, issue);
        ASSERT_TRUE(m_module->ImportText(put(item), inbox(), dataKind).ok());
    }
}

QString PresentationData::textFileName(int dataKind, int region, double issue)
{
    // Generated anew from the same inputs, so it matches importTexts for an equal kind, region and
    // issue.
    return ProviderDataSet::text(dataKind, region, issue).record.fileName;
}
