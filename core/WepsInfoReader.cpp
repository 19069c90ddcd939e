#include "core/WepsInfoReader.h"

#include "core/ImportSession.h"
#include "core/SeparatedFields.h"
#include "core/TNbDbShareMod.h"
#include "platform/text/Cp1252.h"

namespace {

// The statements an import keeps, each in a query of its own (TNbDbShareMod::ImportQuery).
enum KeptQuery { InsertQuery, RemoveQuery };

constexpr int kFields = 3;

} // namespace

WepsInfoReader::WepsInfoReader(TNbDbShareMod &module) : m_module(module) {}

db::Result WepsInfoReader::ImportEpsInfo(const QString &path, char separator)
{
    ImportSession session(m_module.TableEpsInfo);
    if (!session.opened().ok())
        return session.opened();
    QString error;
    const std::optional<QByteArray> text = ImportSession::ReadDataFile(path, &error);
    if (!text)
        return session.Commit();
    // Kept from one file to the next, so that their statements stay prepared.
    db::Query &insert = m_module.ImportQuery(InsertQuery);
    db::Query &remove = m_module.ImportQuery(RemoveQuery);
    insert.useSql(QStringLiteral("insert into EpsInfo values(:id,:type,:name);"));
    remove.useSql(QStringLiteral("delete from EpsInfo where id = :id and type = :type;"));
    db::Result read = insert.prepare();
    if (read.ok())
        read = remove.prepare();
    // As QIODevice::readLine splits them: each line with its "\n", the last one maybe without.
    // The lines before a read that failed are stored, then the failure ends the file.
    for (qsizetype at = 0; read.ok() && at < text->size();) {
        qsizetype end = text->indexOf('\n', at);
        end = end < 0 ? text->size() : end + 1;
        const QByteArrayView line = QByteArrayView(*text).sliced(at, end - at);
        if (db::Result stored = storeLine(insert, remove, line, separator); stored.refused)
            read = stored; // the disk or the database refused: the file is to come again
        at = end;
    }
    if (read.ok() && !error.isEmpty())
        read = db::Result::failure(error);
    return session.Finish(path, read);
}

db::Result WepsInfoReader::storeLine(db::Query &insert, db::Query &remove, QByteArrayView line,
                                     char separator)
{
    // A fourth field makes the line unusable, as do too few.
    const auto fields = SeparatedFields::Split(line, separator);
    if (!fields || fields->size() != kFields)
        return {};
    const QString name = cp1252::decode((*fields)[2].data(), (*fields)[2].size());
    // A name the column cannot take must not cost the name already stored.
    const int nameIndex = m_module.TableEpsInfo.definition().fieldIndex(QStringLiteral("name"));
    if (name.size() > m_module.TableEpsInfo.definition().fields[nameIndex].size)
        return {};
    const int id = SeparatedFields::ToInt((*fields)[0]);
    const int type = SeparatedFields::ToInt((*fields)[1]);
    remove.setParam(QStringLiteral("id"), id);
    remove.setParam(QStringLiteral("type"), type);
    insert.setParam(QStringLiteral("id"), id);
    insert.setParam(QStringLiteral("type"), type);
    insert.setParam(QStringLiteral("name"), name);
    if (db::Result removed = remove.exec(); !removed.ok())
        return removed;
    return ImportSession::Write(insert, m_module.TableEpsInfo);
}
