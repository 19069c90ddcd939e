#include "dbtool/MakeEmptyDatabase.h"

#include "core/Errorhandling.h"
#include "core/TNimbarDbModule.h"
#include "platform/db/Table.h"
#include "platform/files/FileHelpers.h"
#include "platform/record/RecordCodec.h"

#include <QFile>

namespace {

const QString kNormalenFile = QStringLiteral("Normalen.dat");
constexpr qsizetype kNormalenRecord = 20;

} // namespace

db::Result MakeEmptyDatabase(TNimbarDbModule &module, const QString &targetFolder,
                             const QString &programFolder)
{
    const db::Result made =
        module.MakeTables(targetFolder, false, [&](const db::Table &designed, db::Table &table) {
            if (&designed == &module.TableElements)
                return module.WriteElementRows(table);
            if (&designed == &module.TableNormalen)
                ImportNormalen(module, table, programFolder);
            return db::Result{};
        });
    if (made.ok())
        TNimbarDbModule::MakeDataFolders(targetFolder);
    return made;
}

void ImportNormalen(TNimbarDbModule &module, db::Table &table, const QString &programFolder)
{
    if (!table.isOpen())
        return;
    const QString path =
        files::findEntry(programFolder, kNormalenFile)
            .value_or(files::toSlashes(programFolder) + QLatin1Char('/') + kNormalenFile);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    for (;;) {
        const QByteArray bytes = file.read(kNormalenRecord);
        if (bytes.size() < kNormalenRecord) {
            if (file.error() != QFileDevice::NoError)
                ShowLastError(QStringLiteral("Algemene leesfout  "), path);
            return;
        }
        const RecordReader record(bytes);
        table.append();
        table.setValue(QStringLiteral("Station"), record.i32(0));
        table.setValue(QStringLiteral("Dtg"), record.f64(4));
        table.setValue(QStringLiteral("El45"), double(record.f32(12)));
        table.setValue(QStringLiteral("El46"), double(record.f32(16)));
        if (!table.post().ok() || !module.FlushTable(&table).ok()) {
            table.cancel();
            ShowLastError(QStringLiteral("Algemene leesfout  "), path);
            return;
        }
        TNimbarDbModule::PassMessages();
    }
}
