/*
 * Supplies the import tests with a table of importers and a fixture around a fresh store. Each
 * entry pairs a call to one of the module's import methods with functions that make its provider
 * files, so a parameterised test can run the same steps for different kinds of data. A test writes
 * an item into the inbox with put, hands the returned index path to the entry's import, and checks
 * the outcome through m_db or the files in the folder.
 */
#include "tests/core/ImportTestSupport.h"

#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"

#include <QDir>

using Item = ProviderDataSet::Item;

// The order counts: suites take the first four entries as those that store files and index 5 as
// the ensemble. Being a function-local static, the table is built at the first call, so another
// file's namespace-scope table can copy an entry before main.
const std::array<Importer, 6> &importers()
{
    static const std::array<Importer, 6> all{{
        {"radar", "DlRadar",
         [](double now) { return ProviderDataSet::radar(DataKind::RadarDl, now, 100); },
         [](TNimbarDbModule &m, const QString &i, const QString &f) {
             return m.ImportRadar(i, f, DataKind::RadarDl);
         },
         // A measured picture ends the forecast pictures.
         [](double now) {
             return ProviderDataSet::radar(DataKind::RadarDl, AddMinutes(now, -10), 101);
         }},
        {"satellite", "Sat",
         [](double now) { return ProviderDataSet::satellite(DataKind::SatEuropeInfrared, now); },
         [](TNimbarDbModule &m, const QString &i, const QString &f) {
             return m.ImportSatellite(i, f, DataKind::SatEuropeInfrared);
         },
         [](double now) {
             return ProviderDataSet::satellite(DataKind::SatEuropeInfrared, AddDays(now, -8));
         }},
        {"chart", "Charts",
         [](double now) {
             // The run is a literal and does not follow now, unlike the issue time.
             return ProviderDataSet::chart(DataKind::ChartPressure, now, 2024031000);
         },
         [](TNimbarDbModule &m, const QString &i, const QString &f) {
             return m.ImportChart(i, f, DataKind::ChartPressure);
         },
         // An older run.
         [](double now) {
             return ProviderDataSet::chart(DataKind::ChartPressure, AddHours(now, -6), 2024030912);
         }},
        {"text", "TextLng",
         [](double now) { return ProviderDataSet::text(DataKind::LongTexts, 2, now); },
         [](TNimbarDbModule &m, const QString &i, const QString &f) {
             return m.ImportText(i, f, DataKind::LongTexts);
         },
         [](double now) {
             return ProviderDataSet::text(DataKind::LongTexts, 2, AddDays(now, -8));
         }},
        {"station_data", "ObsRk",
         [](double now) {
             // A single record, as tests expect one row in the table after this import.
             return ProviderDataSet::stationData(DataKind::ObsRk, "2403aa", now,
                                                 StationDataWriter::series({6260}, now, 1, 24));
         },
         [](TNimbarDbModule &m, const QString &i, const QString &f) {
             return m.ImportStationData(i, f, DataKind::ObsRk);
         },
         // An earlier issue with the valid time of item(now) among others.
         [](double now) {
             return ProviderDataSet::stationData(
                 DataKind::ObsRk, "2403aa", AddDays(now, -1),
                 StationDataWriter::series({6260, 6280}, AddHours(now, -12), 24, 1));
         }},
        {"ensemble", "Eps",
         [](double now) {
             return ProviderDataSet::ensemble("1006aa", now,
                                              EnsembleWriter::plume(6260, 7, now, 0));
         },
         [](TNimbarDbModule &m, const QString &i, const QString &f) { return m.ImportEps(i, f); },
         [](double now) {
             const double issue = AddDays(now, -4);
             return ProviderDataSet::ensemble("1006aa", issue,
                                              EnsembleWriter::plume(6260, 7, issue, 10));
         }},
    }};
    return all;
}

// Set during start-up, so the entries above take now as an argument instead of reading it while
// the table is built.
const double ImportTest::kNow = *EncodeDateTime(2024, 3, 10, 12, 0, 0, 0);

// Null when the folder or the database cannot be made, so callers assert on it. The module gets
// the clock's address: the clock must outlive it.
std::unique_ptr<TNimbarDbModule> ImportTest::makeStore(const QString &folder, const QString &shared,
                                                       const TSysInfo &clock)
{
    if (!QDir().mkpath(folder))
        return nullptr;
    auto module = std::make_unique<TNimbarDbModule>(folder, shared, QStringLiteral("NimbdAkt"));
    if (!module->CreateDatabase(folder).ok())
        return nullptr;
    module->OpenDatabase(folder, QStringLiteral("NimbdAkt"));
    module->SetSysInfo(&clock);
    return module;
}

void ImportTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(QDir().mkpath(inbox()));
    m_module = makeStore(data(), m_dir.path(), m_sysInfo);
    ASSERT_TRUE(m_module);
    // Opened last, as the database must exist by then.
    m_db = std::make_unique<Inspect>(data());
}

QString ImportTest::folderOf(int dataKind) const
{
    const auto *def = m_module->FetchFileDefOf(dataKind);
    return def ? def->Folder : QString();
}

// EXPECT, since ASSERT cannot be used in a function that returns a value; after a failed write the
// path is still returned.
QString ImportTest::put(const ProviderDataSet::Item &item)
{
    EXPECT_TRUE(ProviderDataSet::write(item, inbox()));
    return inbox() + item.indexName;
}

QStringList ImportTest::filesIn(const QString &folder)
{
    // Without Hidden, names with a leading dot, such as left-over copies, would be missed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
