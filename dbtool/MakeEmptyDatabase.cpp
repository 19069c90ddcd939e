#include "dbtool/MakeEmptyDatabase.h"

#include "core/Errorhandling.h"
#include "core/TNimbarDbModule.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/files/FileHelpers.h"
#include "platform/record/RecordCodec.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kNormalenFile = QStringLiteral("Normalen.dat");
constexpr qsizetype kNormalenRecord = 20;

QString databaseFile(const QString &folder)
{
    return QFileInfo(db::Database::filePath(folder)).absoluteFilePath();
}

// The module's own connection lets go of the folder's file, if it holds it.
void disconnectFrom(TNimbarDbModule &module, const QString &folder)
{
    if (!module.NimbarDatabase.folder().trimmed().isEmpty() &&
        databaseFile(module.NimbarDatabase.folder()) == databaseFile(folder))
        module.NimbarDatabase.disconnect();
}

// Unlinking needs no room, unlike dropping the tables, so it also works on a full disk.
void removeDatabase(TNimbarDbModule &module, const QString &folder)
{
    disconnectFrom(module, folder);
    db::Database::removeFileIn(folder);
}

} // namespace

db::Result MakeEmptyDatabase(TNimbarDbModule &module, const QString &targetFolder,
                             const QString &programFolder, bool *failureShown, QString *setAside)
{
    if (failureShown)
        *failureShown = false;
    if (setAside)
        setAside->clear();
    // All sixteen tables live in the one file: one the disk damaged is kept under a new name,
    // and the empty tables take its place.
    if (db::Database::isDamagedIn(targetFolder)) {
        disconnectFrom(module, targetFolder);
        // TRV then imports what its work folder keeps into the new file. A mark that stays
        // where nothing was set aside only has that done once more.
        if (db::Result marked = TNimbarDbModule::MarkNewDatabase(targetFolder); !marked.ok())
            return marked;
        if (db::Result aside = db::Database::setAsideFileIn(targetFolder, setAside); !aside.ok())
            return aside;
    }
    // A file that cannot be read is not taken for an empty one.
    const bool fromNothing =
        db::Database::tablesIn(targetFolder).value_or(QStringList{QString()}).isEmpty();
    bool shown = false;
    const db::Result made =
        module.MakeTables(targetFolder, false, [&](const db::Table &designed, db::Table &table) {
            db::Result filled;
            if (&designed == &module.TableElements) {
                filled = module.WriteElementRows(table);
            } else if (&designed == &module.TableNormalen) {
                filled = ImportNormalen(module, table, programFolder);
                shown = !filled.ok();
            }
            // A disk that stays full may refuse this too; then only the file's removal helps.
            if (!filled.ok())
                table.deleteTable();
            return filled;
        });
    if (failureShown)
        *failureShown = shown;
    if (!made.ok()) {
        if (fromNothing)
            removeDatabase(module, targetFolder);
        return made;
    }
    TNimbarDbModule::MakeDataFolders(targetFolder);
    return made;
}

db::Result ImportNormalen(TNimbarDbModule &module, db::Table &table, const QString &programFolder)
{
    if (!table.isOpen())
        return {};
    const QString path =
        files::findEntry(programFolder, kNormalenFile)
            .value_or(files::toSlashes(programFolder) + QLatin1Char('/') + kNormalenFile);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // One commit on the disk for all the rows, not one each: a file of thousands of records.
    db::Transaction rows(*table.activeDatabase());
    // The box comes after the rollback, so that the database is not held while it shows.
    const auto failed = [&](const db::Result &why) {
        rows.rollback();
        ShowLastError(QStringLiteral("Algemene leesfout  "), path);
        return why;
    };
    if (!rows.begun().ok())
        return failed(rows.begun());
    for (;;) {
        const QByteArray bytes = file.read(kNormalenRecord);
        if (bytes.size() < kNormalenRecord) {
            if (file.error() != QFileDevice::NoError)
                return failed(
                    db::Result::failure(path + QStringLiteral(": ") + file.errorString()));
            if (db::Result committed = rows.commit(); !committed.ok())
                return failed(committed);
            return {};
        }
        const RecordReader record(bytes);
        table.append();
        table.setValue(QStringLiteral("Station"), record.i32(0));
        table.setValue(QStringLiteral("Dtg"), record.f64(4));
        table.setValue(QStringLiteral("El45"), double(record.f32(12)));
        table.setValue(QStringLiteral("El46"), double(record.f32(16)));
        db::Result stored = table.post();
        if (stored.ok())
            stored = module.FlushTable(&table);
        if (!stored.ok()) {
            table.cancel();
            return failed(stored);
        }
        TNimbarDbModule::PassMessages();
    }
}
