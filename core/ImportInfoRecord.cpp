#include "core/ImportInfoRecord.h"

#include "core/TSysInfo.h"
#include "platform/files/FileHelpers.h"
#include "platform/record/RecordCodec.h"

#include <QFile>

std::optional<ImportInfoRecord> ImportInfoRecord::Read(const QString &indexPath)
{
    QFile file(indexPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return Decode(file.read(kSize));
}

std::optional<ImportInfoRecord> ImportInfoRecord::Decode(QByteArrayView bytes)
{
    if (bytes.size() < kSize)
        return std::nullopt;
    const RecordReader reader(bytes);
    ImportInfoRecord record;
    record.VersionNo = reader.i32(0);
    record.Date = reader.i32(4);
    record.Time = reader.i32(8);
    record.KindWord = reader.i32(12);
    record.Separator = char(reader.u8(12));
    record.FileName = reader.text(28, 16);
    record.InfoString = reader.text(44, 36);
    return record;
}

std::optional<double> ImportInfoRecord::FileTime(const TSysInfo &sysInfo) const
{
    return sysInfo.EncodeDateTime(Date / 10000, Date / 100 % 100, Date % 100, Time / 10000 % 100,
                                  Time / 100 % 100, Time % 100, 0);
}

std::optional<QString> ImportInfoRecord::DataPath(const QString &folder) const
{
    const auto path = files::safeJoin(folder, FileName);
    if (!path)
        return std::nullopt;
    if (const auto existing = files::findEntry(folder, FileName))
        return existing;
    return path;
}

std::optional<ImportInfoRecord::Located>
ImportInfoRecord::Locate(const TSysInfo &sysInfo, const QString &folder, QString *error) const
{
    const auto fileTime = FileTime(sysInfo);
    if (!fileTime) {
        *error = QStringLiteral("impossible date or time %1 %2").arg(Date).arg(Time);
        return std::nullopt;
    }
    const auto dataPath = DataPath(folder);
    if (!dataPath) {
        *error = QStringLiteral("not a plain file name: %1").arg(FileName);
        return std::nullopt;
    }
    return Located{*fileTime, *dataPath};
}
