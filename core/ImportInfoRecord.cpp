/*
 * Reads the fixed-size index record and works out from it the time and path of its data file. Read
 * fetches the bytes and Decode turns them into fields; Locate then combines FileTime and DataPath,
 * and gives a reason when either has no result.
 */
#include "core/ImportInfoRecord.h"

#include "core/TSysInfo.h"
#include "platform/files/FileHelpers.h"
#include "platform/record/RecordCodec.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// A bare descriptor: QFile looks at the file twice before it reads, for every index file.
// Without blocking, so that a named pipe cannot hang the import.
std::optional<ImportInfoRecord> ImportInfoRecord::Read(const QString &indexPath)
{
    const int fd =
        ::open(QFile::encodeName(indexPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char bytes[kSize];
    qsizetype got = 0;
    // One read may return fewer bytes than asked for, so it repeats until the record is full. End
    // of file and errors both leave got short, which Decode turns into nothing.
    while (got < kSize) {
        const ssize_t n = ::read(fd, bytes + got, size_t(kSize - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    return Decode(QByteArrayView(bytes, got));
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
    // The word and Separator overlap at offset 12; the kind of file decides which of them has a
    // meaning.
    record.KindWord = reader.i32(12);
    record.Separator = char(reader.u8(12));
    record.FileName = reader.text(28, 16);
    record.InfoString = reader.text(44, 36);
    return record;
}

std::optional<double> ImportInfoRecord::FileTime(const TSysInfo &sysInfo) const
{
    // The decimal digits are split: 20240315 gives 2024, 3 and 15, and 93005 gives 9:30:05.
    return sysInfo.EncodeDateTime(Date / 10000, Date / 100 % 100, Date % 100, Time / 10000 % 100,
                                  Time / 100 % 100, Time % 100, 0);
}

std::optional<QString> ImportInfoRecord::DataPath(const QString &folder) const
{
    const auto path = files::safeJoin(folder, FileName);
    if (!path)
        return std::nullopt;
    // The name on the disk may differ in case. If no entry matches, the joined path is returned
    // all the same, so a result does not prove that the file exists.
    if (const auto existing = files::findEntry(folder, FileName))
        return existing;
    return path;
}

// error must not be null, and is written only on failure. The time is checked first, so a record
// wrong in both reports its date.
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
