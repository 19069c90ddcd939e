#pragma once

#include "platform/db/Query.h"
#include "platform/db/Result.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <set>
#include <tuple>

class TNimbarDbModule;
class TSysInfo;

// Stores fetched ensemble forecasts in Eps: every line of the data file is one curve of one
// element at one station with 61 values six hours apart, keyed by issue, model run, station,
// element, curve and source; a line replaces the row with the same key.
class EpsImporter
{
public:
    EpsImporter(TNimbarDbModule &module, const TSysInfo &sysInfo);

    // Imports the index file in one transaction and returns the errors of opening Eps, of the
    // age-based removal and of the commit; an index or data file that cannot be used is shown
    // as "Algemene leesfout  " with the index path and changes nothing. A line that cannot be
    // stored is passed over without a message.
    db::Result ImportEps(const QString &indexPath, const QString &folder);

    // "yyyy-mm-dd hh:nn", or ten digits yyyymmddhh (minute 0); nothing for an impossible date
    // or time.
    static std::optional<double> ParseEpsDateTime(QByteArrayView text);

    static constexpr int kKeepDays = 3;
    static constexpr int kValues = 61;

private:
    // A line's key without its issue: model run, station, element, curve and source.
    using Key = std::tuple<double, int, int, int, int>;
    using Keys = std::set<Key>;
    struct Line
    {
        Key key;
        // NaN for an empty field: a value read is always finite.
        std::array<double, kValues> values;
    };
    // The model run of the line before, whose text most lines repeat.
    struct LastRun
    {
        QByteArrayView text;
        double modelDtg = 0;
    };

    db::Result storeFile(db::Query &insert, db::Query &lookup, db::Query &remove,
                         const QString &dataPath, double fileTime, char separator);
    // False for a line that cannot be stored; fields is room for its fields.
    static bool parseLine(QByteArrayView text, char separator, QList<QByteArrayView> &fields,
                          LastRun &run, Line &line);
    // stored holds the keys of the issue that have a row; the line's delete runs for them only.
    // With track, stored follows the line's delete and insert.
    db::Result storeLine(db::Query &insert, db::Query &remove, const Line &line, Keys &stored,
                         bool track);
    // The keys of the rows of this issue of these model runs and stations.
    db::Result StoredKeys(db::Query &query, double fileTime, const std::set<double> &modelDtgs,
                          const std::set<int> &stations, Keys *keys);
    db::Result DeleteOldEps(db::Query &query, double limit);

    TNimbarDbModule &m_module;
    const TSysInfo &m_sysInfo;
};
