#pragma once

#include "core/TNbDbShareMod.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The weather and shared databases the importer targets write, made once per process in the
// scratch folder, with a fixed clock and the index and data files of one fetched file.
class ImportFuzzStore
{
public:
    // 10 March 2024 12:00, the clock of every import.
    static const double kNow;
    static constexpr const char *kDataFile = "fz.dat";

    static ImportFuzzStore &instance();

    TNimbarDbModule &module() { return *m_module; }
    TNbDbShareMod &shared() { return *m_shared; }
    const TSysInfo &sysInfo() const { return m_sysInfo; }
    // Where the fetched files wait, ending in "/".
    const QString &inbox() const { return m_inbox; }

    // Writes an index record named indexName for kDataFile, whose kind word's first byte is
    // separator, and the data file; the index path.
    QString put(const QString &indexName, const QByteArray &data, char separator = '|') const;
    static qint64 count(db::Database &database, const QString &table);
    // Empties a table, so that what one input stored does not reach the next.
    static void empty(db::Database &database, const QString &table);

private:
    ImportFuzzStore();

    TSysInfo m_sysInfo{[] { return kNow; }};
    QString m_inbox;
    std::unique_ptr<TNimbarDbModule> m_module;
    std::unique_ptr<TNbDbShareMod> m_shared;
};
