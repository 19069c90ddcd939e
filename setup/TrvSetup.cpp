#include "setup/TrvSetup.h"

#include "core/Zonoponder.h"
#include "platform/files/FileHelpers.h"
#include "tests/fixtures/NormalenWriter.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/fixtures/SampleMaps.h"
#include "tests/fixtures/StationFileWriter.h"
#include "tests/fixtures/SymbolBitmapWriter.h"

#include <QColor>
#include <QDate>
#include <QFileInfo>

const QStringList TrvSetup::kSampleFiles = {
    QStringLiteral("NlStat.dat"), QStringLiteral("WWsymbols"),  QStringLiteral("Normalen.dat"),
    QStringLiteral("NlCity.dat"), QStringLiteral("DlCity.dat"), QStringLiteral("GbCity.dat"),
    QStringLiteral("Overlays")};

namespace {

constexpr int kWeatherSymbols = 100;
constexpr int kWindArrows = 18;

// The sample station table: the stations whose sunrise and sunset the NL sun map writes, and
// those of the national observations (the provider's sample data and the normals), under
// made-up names on a grid over the land of the sample NL map.
const QList<StationFileWriter::Record> &sampleStations()
{
    static const QList<StationFileWriter::Record> stations = [] {
        QList<std::int32_t> numbers(Zonoponder::kStations.begin(), Zonoponder::kStations.end());
        for (const int national : ProviderDataSet::nationalStations(12))
            numbers << national;
        numbers << 6235 << 6380;
        // Map points inside the coast, the borders and south of the lake, and the places' map
        // to degrees x 100 + minutes (longitude counted west).
        constexpr int kColumns = 8, kLeft = 205, kTop = 215, kStepX = 34, kStepY = 25;
        constexpr int kOffsetX = 21, kOffsetY = -88;
        const auto packed = [](int minutes) {
            const int sign = minutes < 0 ? -1 : 1;
            return sign * ((sign * minutes / 60) * 100 + sign * minutes % 60);
        };
        QList<StationFileWriter::Record> records;
        for (int i = 0; i < numbers.size(); ++i) {
            const int mapX = kLeft + kStepX * (i % kColumns);
            const int mapY = kTop + kStepY * (i / kColumns);
            const int longitude = -200 - 235 * (mapX - 40) / 480;
            const int latitude = 3215 - 170 * (mapY - 40) / 480;
            records << StationFileWriter::Record{
                numbers[i], "Meetpunt " + QByteArray::number(numbers[i]), packed(longitude),
                packed(latitude), mapX + kOffsetX,
                // Stored before the table's scale of 8 / 6, so that it lands on mapY.
                ((mapY + kOffsetY) * 6 + 7) / 8};
        }
        return records;
    }();
    return stations;
}

// A symbol's colour: the weather codes run through the hues, the arrows are one blue.
QColor symbolColour(int code)
{
    return QColor::fromHsv((code * 37) % 360, 160, 200);
}

} // namespace

TrvSetup::TrvSetup(Registry &registry, const QString &programFolder, const QString &userDataFolder)
    : m_registry(registry), m_programFolder(files::folderWithSlash(programFolder)),
      m_userDataFolder(userDataFolder)
{
}

TrvSetup::Report TrvSetup::Run()
{
    Report report;
    // First, so that the weather database takes its normals from the sample Normalen.dat.
    layInSamples(report);
    const Report account = AccountSetup(m_registry, m_programFolder, m_userDataFolder).Run();
    report.dataRoot = account.dataRoot;
    report.laidIn << account.laidIn;
    report.failures << account.failures;
    return report;
}

void TrvSetup::layInSamples(Report &report)
{
    const QString stations = m_programFolder + QStringLiteral("NlStat.dat");
    if (!QFileInfo::exists(stations)) {
        if (StationFileWriter::write(stations, sampleStations()))
            report.laidIn << stations;
        else
            report.failures << QStringLiteral("Kan niet schrijven: ") + stations;
    }

    const QString symbols = m_programFolder + QStringLiteral("WWsymbols/");
    int made = 0;
    bool failed = false;
    for (int code = 0; code < kWeatherSymbols + kWindArrows; ++code) {
        const bool arrow = code >= kWeatherSymbols;
        const QString name = arrow ? SymbolBitmapWriter::arrowName(code - kWeatherSymbols)
                                   : SymbolBitmapWriter::weatherName(code);
        if (QFileInfo::exists(symbols + name))
            continue;
        if (SymbolBitmapWriter::write(symbols, name,
                                      arrow ? QColor(0x20, 0x40, 0xC0) : symbolColour(code)))
            ++made;
        else
            failed = true;
    }
    if (made > 0)
        report.laidIn << symbols + QStringLiteral(" (%1 symbolen)").arg(made);
    if (failed)
        report.failures << QStringLiteral("Kan niet schrijven: ") + symbols;

    const QString normals = m_programFolder + QStringLiteral("Normalen.dat");
    if (!QFileInfo::exists(normals)) {
        const double firstDay = QDate(1899, 12, 30).daysTo(QDate(2000, 1, 1));
        QList<NormalenWriter::Record> records;
        for (const StationFileWriter::Record &station : sampleStations())
            records << NormalenWriter::season(station.number, firstDay, 366);
        if (NormalenWriter::write(normals, records))
            report.laidIn << normals;
        else
            report.failures << QStringLiteral("Kan niet schrijven: ") + normals;
    }

    report.laidIn << SampleMaps::layIn(m_programFolder, &report.failures);
}
