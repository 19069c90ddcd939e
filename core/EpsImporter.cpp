#include "core/EpsImporter.h"

#include "core/DateTimeHelpers.h"
#include "core/ImportInfoRecord.h"
#include "core/ImportSession.h"
#include "core/SeparatedFields.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The statements an import keeps, each in a query of its own (TNimbarDbModule::ImportQuery).
enum KeptQuery { InsertQuery, OldRowsQuery, LookupQuery, RemoveQuery };

constexpr int kKeyFields = 5;

// The key columns, then the values, as the statements name their parameters.
const std::array<QString, kKeyFields + 1> kKeys{
    QStringLiteral("filetime"),   QStringLiteral("model_dtg"), QStringLiteral("stat_id"),
    QStringLiteral("element_id"), QStringLiteral("curve_id"),  QStringLiteral("bron_id")};

// Made once: the statements are set for every file.
const QString &insertSql()
{
    static const QString sql = [] {
        QString text = QStringLiteral("insert into Eps values(:filetime, :model_dtg, :stat_id, "
                                      ":element_id, :curve_id, :bron_id, ");
        for (int i = 0; i < EpsImporter::kValues; ++i)
            text += QStringLiteral(":value_%1%2")
                        .arg(i * 6)
                        .arg(QLatin1String(i + 1 < EpsImporter::kValues ? "," : ");"));
        return text;
    }();
    return sql;
}

const QString &deleteSql()
{
    static const QString sql = [] {
        QString text = QStringLiteral("delete from Eps where ");
        for (int i = 0; i < kKeyFields + 1; ++i)
            text += QStringLiteral("%1 = :%1%2")
                        .arg(kKeys[i], QLatin1String(i < kKeyFields ? " and " : ";"));
        return text;
    }();
    return sql;
}

// The whole number at from (up to to), read like atoi; 0 beyond the text.
int numberAt(QByteArrayView text, qsizetype from, qsizetype to = -1)
{
    if (from >= text.size())
        return 0;
    const qsizetype end = to < 0 || to > text.size() ? text.size() : to;
    return SeparatedFields::ToInt(text.sliced(from, end - from));
}

} // namespace

EpsImporter::EpsImporter(TNimbarDbModule &module, const TSysInfo &sysInfo)
    : m_module(module), m_sysInfo(sysInfo)
{
}

std::optional<double> EpsImporter::ParseEpsDateTime(QByteArrayView text)
{
    if (text.contains('-')) {
        return EncodeDateTime(numberAt(text, 0), numberAt(text, 5), numberAt(text, 8),
                              numberAt(text, 11), numberAt(text, 14), 0, 0);
    }
    return EncodeDateTime(numberAt(text, 0, 4), numberAt(text, 4, 6), numberAt(text, 6, 8),
                          numberAt(text, 8), 0, 0, 0);
}

db::Result EpsImporter::ImportEps(const QString &indexPath, const QString &folder)
{
    ImportSession session(m_module.TableEps);
    if (!session.opened().ok())
        return session.opened();
    // Kept from one file to the next, one for each statement, so that each stays prepared.
    db::Query &insert = m_module.ImportQuery(m_module.TableEps, InsertQuery);
    db::Query &old = m_module.ImportQuery(m_module.TableEps, OldRowsQuery);
    db::Query &lookup = m_module.ImportQuery(m_module.TableEps, LookupQuery);
    db::Query &remove = m_module.ImportQuery(m_module.TableEps, RemoveQuery);
    const auto closed = qScopeGuard([&] {
        for (db::Query *query : {&remove, &lookup, &old, &insert})
            query->close();
    });
    if (db::Result removed = DeleteOldEps(old, AddDays(m_sysInfo.Now(), -kKeepDays)); !removed.ok())
        return removed;

    return session.StoreIndexed(
        indexPath, folder, m_sysInfo,
        [&](const ImportInfoRecord &record, const ImportInfoRecord::Located &data) {
            const db::Result stored =
                storeFile(insert, lookup, remove, data.dataPath, data.fileTime, record.Separator);
            return stored.unread ? session.Unreadable(data.dataPath, stored.error) : stored;
        });
}

db::Result EpsImporter::storeFile(db::Query &insert, db::Query &lookup, db::Query &remove,
                                  const QString &dataPath, double fileTime, char separator)
{
    QString error;
    const std::optional<QByteArray> read = ImportSession::ReadDataFile(dataPath, &error);
    if (!read)
        return {};
    if (!error.isEmpty())
        return db::Result::unreadable(error);
    const QByteArray &text = *read;
    insert.useSql(insertSql());
    if (db::Result prepared = insert.prepare(); !prepared.ok())
        return prepared;
    // The issue is the same for every line; a parameter keeps its value until set again.
    insert.setParam(0, fileTime);
    // The lines are read first, so that the rows of the file's model runs and stations can be
    // looked up once: a line's delete runs only for a key that has a row.
    std::vector<Line> lines;
    std::set<double> modelDtgs;
    std::set<int> stations;
    QList<QByteArrayView> fields;
    fields.reserve(80);
    LastRun run;
    // As QIODevice::readLine splits them: each line with its "\n", the last one maybe without.
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = text.indexOf('\n', at);
        end = end < 0 ? text.size() : end + 1;
        Line &line = lines.emplace_back();
        if (!parseLine(QByteArrayView(text).sliced(at, end - at), separator, fields, run, line)) {
            lines.pop_back();
        } else if (const Line *before = lines.size() > 1 ? &lines[lines.size() - 2] : nullptr;
                   !before || std::get<0>(before->key) != std::get<0>(line.key) ||
                   std::get<1>(before->key) != std::get<1>(line.key)) {
            // Most lines have the model run and station of the line before.
            modelDtgs.insert(std::get<0>(line.key));
            stations.insert(std::get<1>(line.key));
        }
        at = end;
    }
    Keys stored;
    if (db::Result read = StoredKeys(lookup, fileTime, modelDtgs, stations, &stored); !read.ok())
        return read;
    remove.useSql(deleteSql());
    if (db::Result prepared = remove.prepare(); !prepared.ok())
        return prepared;
    remove.setParam(0, fileTime);
    // A key the file holds once needs a delete only for a row stored before; stored follows
    // the rows written only when a key comes again, for its later line.
    std::vector<Key> keys;
    keys.reserve(lines.size());
    for (const Line &line : lines)
        keys.push_back(line.key);
    std::sort(keys.begin(), keys.end());
    const bool repeats = std::adjacent_find(keys.cbegin(), keys.cend()) != keys.cend();
    for (const Line &line : lines) {
        // A line the table does not take is passed over; a database that refuses the write
        // ends the file, which is then stored whole or not at all.
        if (db::Result done = storeLine(insert, remove, line, stored, repeats); done.refused)
            return done;
    }
    TNimbarDbModule::FlushTable(&m_module.TableEps);
    TNimbarDbModule::PassMessages();
    return {};
}

bool EpsImporter::parseLine(QByteArrayView text, char separator, QList<QByteArrayView> &fields,
                            LastRun &run, Line &line)
{
    if (!SeparatedFields::Split(text, separator, fields) || fields.size() < kKeyFields)
        return false;
    if (fields[0] != run.text || run.text.isNull()) {
        const auto modelDtg = ParseEpsDateTime(fields[0]);
        if (!modelDtg)
            return false;
        run = {fields[0], *modelDtg};
    }
    line.key = {run.modelDtg, SeparatedFields::ToInt(fields[1]), SeparatedFields::ToInt(fields[2]),
                SeparatedFields::ToInt(fields[3]), SeparatedFields::ToInt(fields[4])};
    const int given = std::min<int>(kValues, int(fields.size()) - kKeyFields);
    for (int i = 0; i < given; ++i) {
        bool ok = true;
        const std::optional<double> value = SeparatedFields::ToFloat(fields[kKeyFields + i], &ok);
        if (!ok)
            return false;
        line.values[i] = value.value_or(std::numeric_limits<double>::quiet_NaN());
    }
    std::fill(line.values.begin() + given, line.values.end(),
              std::numeric_limits<double>::quiet_NaN());
    return true;
}

// Every value is set anew for each line, so that a short line never keeps the values of the
// line before it.
db::Result EpsImporter::storeLine(db::Query &insert, db::Query &remove, const Line &line,
                                  Keys &stored, bool track)
{
    const auto &[modelDtg, station, element, curve, source] = line.key;
    if (!stored.empty() && stored.contains(line.key)) {
        remove.setParam(1, modelDtg);
        remove.setParam(2, station);
        remove.setParam(3, element);
        remove.setParam(4, curve);
        remove.setParam(5, source);
        if (db::Result done = remove.exec(); !done.ok())
            return done;
        if (track)
            stored.erase(line.key);
    }
    insert.setParam(1, modelDtg);
    insert.setParam(2, station);
    insert.setParam(3, element);
    insert.setParam(4, curve);
    insert.setParam(5, source);
    for (int i = 0; i < kValues; ++i) {
        const double value = line.values[i];
        insert.setParam(kKeyFields + 1 + i, std::isnan(value) ? QVariant() : QVariant(value));
    }
    if (db::Result done = ImportSession::Write(insert, m_module.TableEps); !done.ok())
        return done;
    if (track)
        stored.insert(line.key);
    return {};
}

db::Result EpsImporter::StoredKeys(db::Query &query, double fileTime,
                                   const std::set<double> &modelDtgs, const std::set<int> &stations,
                                   Keys *keys)
{
    if (modelDtgs.empty())
        return {};
    const auto list = [](std::size_t count) {
        QString text = QStringLiteral("?");
        for (std::size_t i = 1; i < count; ++i)
            text += QStringLiteral(", ?");
        return text;
    };
    // Model runs and stations narrow the search in the key's index; with very many of them the
    // whole issue is read instead.
    constexpr std::size_t kMostParameters = 500;
    const bool narrow = modelDtgs.size() + stations.size() <= kMostParameters;
    QString sql = QStringLiteral(
        "select model_dtg, stat_id, element_id, curve_id, bron_id from Eps where FileTime = ?");
    if (narrow)
        sql += QStringLiteral(" and model_dtg in (%1) and stat_id in (%2)")
                   .arg(list(modelDtgs.size()), list(stations.size()));
    query.useSql(sql);
    int at = 0;
    query.setParam(at++, fileTime);
    if (narrow) {
        for (double modelDtg : modelDtgs)
            query.setParam(at++, modelDtg);
        for (int station : stations)
            query.setParam(at++, station);
    }
    if (db::Result read = query.open(); !read.ok())
        return read;
    // An empty field equals nothing.
    for (query.first(); !query.eof(); query.next()) {
        bool complete = true;
        for (int c = 0; c < 5; ++c)
            complete = complete && !query.value(c).isNull();
        if (complete)
            keys->insert({query.value(0).toDouble(), query.value(1).toInt(), query.value(2).toInt(),
                          query.value(3).toInt(), query.value(4).toInt()});
    }
    query.close();
    return {};
}

db::Result EpsImporter::DeleteOldEps(db::Query &query, double limit)
{
    static const QString sql = QStringLiteral("delete from Eps where FileTime < :TestTime");
    query.useSql(sql);
    query.setParam(QStringLiteral("TestTime"), limit);
    return ImportSession::Write(query, m_module.TableEps);
}
