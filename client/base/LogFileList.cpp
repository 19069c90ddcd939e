/*
 * Lists the files of the log folder and turns their times into the Dutch text shown beside them.
 * Read collects the files, has HPX_SortArrayFile order them by a numeric day count, and only then
 * makes the display rows. The time therefore goes from date to day count and back to a date before
 * it becomes text.
 */
#include "client/base/LogFileList.h"

#include "client/base/modMain.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace {

const QDate kDayZero(1899, 12, 30);
constexpr double kMsecsPerDay = 86400000.0;

} // namespace

QString LogFileList::Folder(modMain &main)
{
    return main.CheckDir(main.LocalPath(QStringLiteral("log")));
}

std::vector<LogFileList::Row> LogFileList::Read(modMain &main)
{
    const QString folder = Folder(main);
    // Hidden files (a leading ".") and folders are left out, as the platform's listing does.
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::vector<FileListEntry> entries;
    for (const QFileInfo &file : files) {
        FileListEntry entry;
        entry.FileName = file.fileName();
        entry.FileTime = DayCount(file.lastModified());
        entries.push_back(entry);
    }
    std::vector<Row> rows;
    // The sort refuses an empty list with a message, so an empty folder must return before it.
    if (entries.empty())
        return rows;
    // Order 1 is descending and key 3 is FileTime: newest first.
    HPX_SortArrayFile(main, entries, 1, 3);
    for (const FileListEntry &entry : entries) {
        // Path is joined without adding a separator, so Folder must return a text that ends in
        // one.
        rows.push_back(
            {DateTimeText(FromDayCount(entry.FileTime)), entry.FileName, folder + entry.FileName});
    }
    return rows;
}

QString LogFileList::MissingText(const QString &path)
{
    return QStringLiteral("Het bestand '") + path + QStringLiteral("' bestaat niet.");
}

QString LogFileList::DateTimeText(const QDateTime &moment)
{
    const QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
    return dutch.toString(moment, QStringLiteral("d MMMM yyyy H:mm:ss"));
}

double LogFileList::DayCount(const QDateTime &moment)
{
    // 1900-01-01 06:00 is two days after day zero plus a quarter day: 2.25.
    return kDayZero.daysTo(moment.date()) + moment.time().msecsSinceStartOfDay() / kMsecsPerDay;
}

QDateTime LogFileList::FromDayCount(double days)
{
    // Floor keeps the fraction positive before day zero too: -0.25 becomes day -1 and 0.75, which
    // is 18:00 on 1899-12-29.
    const double whole = std::floor(days);
    int msecs = static_cast<int>(std::lround((days - whole) * kMsecsPerDay));
    qint64 day = static_cast<qint64>(whole);
    // Rounding can reach a full day, which is no valid time of day; it is carried over as midnight
    // of the next day.
    if (msecs >= 86400000) {
        msecs -= 86400000;
        ++day;
    }
    return QDateTime(kDayZero.addDays(day), QTime::fromMSecsSinceStartOfDay(msecs));
}
