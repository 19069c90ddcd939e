#include "core/EpsImporter.h"

#include "core/DateTimeHelpers.h"
#include "core/ImportInfoRecord.h"
#include "core/ImportSession.h"
#include "core/SeparatedFields.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"

#include <QFile>

#include <array>

namespace {

constexpr int kKeyFields = 5;

// The key columns, then the values, as the statements name their parameters.
const std::array<QString, kKeyFields + 1> kKeys{
    QStringLiteral("filetime"),   QStringLiteral("model_dtg"), QStringLiteral("stat_id"),
    QStringLiteral("element_id"), QStringLiteral("curve_id"),  QStringLiteral("bron_id")};

QString insertSql()
{
    QString sql = QStringLiteral("insert into Eps values(:filetime, :model_dtg, :stat_id, "
                                 ":element_id, :curve_id, :bron_id, ");
    for (int i = 0; i < EpsImporter::kValues; ++i)
        sql += QStringLiteral(":value_%1%2")
                   .arg(i * 6)
                   .arg(QLatin1String(i + 1 < EpsImporter::kValues ? "," : ");"));
    return sql;
}

QString deleteSql()
{
    QString sql = QStringLiteral("delete from Eps where ");
    for (int i = 0; i < kKeyFields + 1; ++i)
        sql += QStringLiteral("%1 = :%1%2")
                   .arg(kKeys[i], QLatin1String(i < kKeyFields ? " and " : ";"));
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
    std::unique_ptr<db::Query> insert = m_module.CreateQuery();
    std::unique_ptr<db::Query> remove = m_module.CreateQuery();
    if (db::Result removed = DeleteOldEps(*remove, AddDays(m_sysInfo.Now(), -kKeepDays));
        !removed.ok())
        return removed;

    const db::Result stored = session.StoreIndexed(
        indexPath, folder, m_sysInfo,
        [&](const ImportInfoRecord &record, const ImportInfoRecord::Located &data) {
            return storeFile(*insert, *remove, data.dataPath, data.fileTime, record.Separator);
        });
    m_module.FreeQuery(std::move(remove));
    m_module.FreeQuery(std::move(insert));
    return stored;
}

db::Result EpsImporter::storeFile(db::Query &insert, db::Query &remove, const QString &dataPath,
                                  double fileTime, char separator)
{
    QFile file(dataPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    insert.setSql(insertSql());
    remove.setSql(deleteSql());
    if (db::Result prepared = insert.prepare(); !prepared.ok())
        return prepared;
    if (db::Result prepared = remove.prepare(); !prepared.ok())
        return prepared;
    // While the table held no row of this issue before the file, only a key the file has
    // stored already can have a row to replace.
    std::optional<Keys> stored;
    bool held = true;
    if (db::Result read = HoldsIssue(fileTime, &held); !read.ok())
        return read;
    if (!held)
        stored.emplace();
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (line.isEmpty() && file.error() != QFileDevice::NoError)
            return db::Result::failure(file.errorString());
        storeLine(insert, remove, fileTime, line, separator, stored ? &*stored : nullptr);
    }
    TNimbarDbModule::FlushTable(&m_module.TableEps);
    TNimbarDbModule::PassMessages();
    return {};
}

// Every parameter is set anew for each line, so that a short line never keeps the values of
// the line before it. A write that ends the transaction fails every later statement and the
// commit, so the file is still stored whole or not at all.
bool EpsImporter::storeLine(db::Query &insert, db::Query &remove, double fileTime,
                            QByteArrayView line, char separator, Keys *stored)
{
    const auto fields = SeparatedFields::Split(line, separator);
    if (!fields || fields->size() < kKeyFields)
        return false;
    const auto modelDtg = ParseEpsDateTime((*fields)[0]);
    if (!modelDtg)
        return false;
    const std::array<QVariant, kKeyFields + 1> key{fileTime,
                                                   *modelDtg,
                                                   SeparatedFields::ToInt((*fields)[1]),
                                                   SeparatedFields::ToInt((*fields)[2]),
                                                   SeparatedFields::ToInt((*fields)[3]),
                                                   SeparatedFields::ToInt((*fields)[4])};
    const Key stable{*modelDtg, key[2].toInt(), key[3].toInt(), key[4].toInt(), key[5].toInt()};
    const bool mayBeStored = !stored || stored->contains(stable);
    for (int i = 0; i < kKeyFields + 1; ++i) {
        insert.setParam(i, key[i]);
        if (mayBeStored)
            remove.setParam(i, key[i]);
    }
    for (int i = 0; i < kValues; ++i) {
        const int field = kKeyFields + i;
        bool ok = true;
        const auto value =
            field < fields->size() ? SeparatedFields::ToFloat((*fields)[field], &ok) : std::nullopt;
        if (!ok)
            return false;
        insert.setParam(kKeyFields + 1 + i, value ? QVariant(*value) : QVariant());
    }
    if (mayBeStored) {
        if (!remove.exec().ok())
            return false;
        if (stored)
            stored->erase(stable);
    }
    if (!ImportSession::Write(insert, m_module.TableEps).ok())
        return false;
    if (stored)
        stored->insert(stable);
    return true;
}

db::Result EpsImporter::HoldsIssue(double fileTime, bool *held)
{
    std::unique_ptr<db::Query> query = m_module.CreateQuery();
    query->setSql(QStringLiteral("select 1 from Eps where FileTime = :FileTime limit 1"));
    query->setParam(QStringLiteral("FileTime"), fileTime);
    if (db::Result read = query->open(); !read.ok())
        return read;
    *held = query->recordCount() > 0;
    m_module.FreeQuery(std::move(query));
    return {};
}

db::Result EpsImporter::DeleteOldEps(db::Query &query, double limit)
{
    query.setSql(QStringLiteral("delete from Eps where FileTime < :TestTime"));
    query.setParam(QStringLiteral("TestTime"), limit);
    return ImportSession::Write(query, m_module.TableEps);
}
