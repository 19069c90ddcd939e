#pragma once

#include "core/TStations.h"
#include "tests/core/ImportTestSupport.h"

#include <QList>
#include <QString>

#include <memory>

// A weather database filled through the importers from generated provider files, with a station
// table of its own, for the presentations that read it.
class PresentationData : public ImportTest
{
protected:
    void SetUp() override;

    // A station table of these numbers and names beside the database.
    void makeStations(const QList<std::pair<int, QByteArray>> &stations);
    // A forecast text of each region, issued at issue, through the text importer.
    void importTexts(int dataKind, const QList<int> &regions, double issue);
    // The file name a region's text of that issue was stored under.
    static QString textFileName(int dataKind, int region, double issue);

    std::unique_ptr<TStations> m_stations;
};
