#pragma once

#include "core/TNbDbShareMod.h"
#include "core/TSysInfo.h"
#include "tests/fixtures/EnsembleWriter.h"
#include "tests/presentations/GraphDbFixture.h"

#include <QFile>

#include <cmath>
#include <optional>

// A weather database whose Eps the ensemble importer fills from generated ensemble files, and
// a shared database with EpsInfo from a generated "wepsinfo.dat".
class EpsDb : public GraphDb
{
protected:
    using Curve = EnsembleWriter::Curve;
    using Values = QList<std::optional<double>>;

    void SetUp() override
    {
        GraphDb::SetUp();
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/common"));
        share = std::make_unique<TNbDbShareMod>(dir.path() + "/common", QString(),
                                                QStringLiteral("NimbdShare"));
    }
    void TearDown() override { share.reset(); }

    // The same value at every step.
    static Values flat(double value) { return Values(EnsembleWriter::kValues, value); }
    static Values rising(double from, double by)
    {
        Values values;
        for (int k = 0; k < EnsembleWriter::kValues; ++k)
            values << from + k * by;
        return values;
    }

    static Curve curve(int station, int element, int curveId, const Values &values, double modelRun,
                       int source = 1)
    {
        return Curve{
            EnsembleWriter::digitsDtg(modelRun), station, element, curveId, source, values};
    }

    // One ensemble file of the run issued at issue through the importer.
    void importEps(double issue, const QList<Curve> &curves)
    {
        const QString stem = QStringLiteral("%1aa").arg(++m_epsFiles, 4, 10, QLatin1Char('0'));
        const auto item = ProviderDataSet::ensemble(stem, issue, curves);
        const QString inbox = dir.path() + "/epsinbox" + QString::number(m_epsFiles) + "/";
        QDir().mkpath(inbox);
        ASSERT_TRUE(ProviderDataSet::write(item, inbox));
        const db::Result result = FetchedImport::importItem(module, item, inbox);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
    }

    void importNames(const QList<EnsembleWriter::Name> &names)
    {
        const QString path = dir.path() + "/wepsinfo.dat";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(EnsembleWriter::wepsInfo(names));
        file.close();
        const db::Result result = share->ImportEpsInfo(path, '|');
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
    }

    // Runs lie within the importer's three days.
    const double run = std::floor(TSysInfo::SystemNow()) - 1;
    std::unique_ptr<TNbDbShareMod> share;

private:
    int m_epsFiles = 0;
};
