#pragma once

#include "core/TNbDbShareMod.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>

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
    const QString &put(const QString &indexName, const QByteArray &data, char separator = '|');
    // Replaces the file of that name in the inbox with the bytes; its path.
    const QString &place(const QString &name, const QByteArray &bytes);
    // The rows of a table, which the target's import wrote (nothing else writes it between
    // empty and count).
    qint64 count(db::Database &database, const QString &table);
    // Empties a table, so that what one input stored does not reach the next.
    void empty(db::Database &database, const QString &table);

private:
    ImportFuzzStore();

    // A file of the inbox: its path, kept open for writing, and the bytes last written to it.
    struct Placed
    {
        QString path;
        int fd = -1;
        QByteArray bytes;
        bool sized = false; // the file holds no more than bytes
    };
    Placed &placed(const QString &name);
    void write(Placed &file, const QByteArray &bytes);

    // The statements of a table, kept prepared from one input to the next, and how many rows
    // it held when last counted (nothing before the first count).
    struct Kept
    {
        std::unique_ptr<db::Query> remove;
        std::unique_ptr<db::Query> count;
        std::optional<qint64> rows;
    };
    Kept &kept(db::Database &database, const QString &table);

    TSysInfo m_sysInfo{[] { return kNow; }};
    QString m_inbox;
    int m_inboxFd = -1; // the inbox, open for the files' names
    std::unique_ptr<TNimbarDbModule> m_module;
    std::unique_ptr<TNbDbShareMod> m_shared;
    std::map<QString, Placed> m_placed;
    // The index records by their separator.
    std::map<char, QByteArray> m_records;
    std::map<std::pair<db::Database *, QString>, Kept> m_kept;
};
