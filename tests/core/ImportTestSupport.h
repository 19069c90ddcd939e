#pragma once

#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "tests/core/DatabaseTestSupport.h"
#include "tests/fixtures/ProviderDataSet.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <ostream>

// One importer with a file of its kind: item(now) is a file to import at now, earlier(now) one
// that item(now) supersedes (its rows, and the file it names, go when item(now) comes).
struct Importer
{
    const char *name;
    const char *table;
    std::function<ProviderDataSet::Item(double now)> item;
    std::function<db::Result(TNimbarDbModule &, const QString &, const QString &)> import;
    std::function<ProviderDataSet::Item(double now)> earlier;
};
inline void PrintTo(const Importer &importer, std::ostream *out)
{
    *out << importer.name;
}
// Radar, satellite, chart and text (the importers that store files), station data, ensembles.
const std::array<Importer, 6> &importers();

// A weather database made in a temporary data folder, the module on it importing with a clock
// the test sets, a folder for unpacked provider files, and the boxes recorded.
class ImportTest : public testing::Test
{
public:
    // 10 March 2024 12:00.
    static const double kNow;

    // A new weather database in folder and the module on it, importing by clock.
    static std::unique_ptr<TNimbarDbModule> makeStore(const QString &folder, const QString &shared,
                                                      const TSysInfo &clock);

protected:
    void SetUp() override;

    QString data() const { return m_dir.filePath(QStringLiteral("data")); }
    QString inbox() const { return m_dir.filePath(QStringLiteral("TmpData")) + u'/'; }
    // The picture or text folder of a kind.
    QString folderOf(int dataKind) const;
    // Writes the item's files into the inbox; the index path.
    QString put(const ProviderDataSet::Item &item);
    // The names in a folder, hidden ones too (a left-over temporary copy shows).
    static QStringList filesIn(const QString &folder);

    QTemporaryDir m_dir;
    double m_now = kNow;
    TSysInfo m_sysInfo{[this] { return m_now; }};
    BoxRecorder m_recorder;
    std::unique_ptr<TNimbarDbModule> m_module;
    std::unique_ptr<Inspect> m_db;
};
