#pragma once

#include "client/base/HPX_SortArrayFile.h"

#include <QDateTime>
#include <QString>

#include <vector>

class modMain;

// The files of the client's log folder as the log viewer lists them: every plain file that is
// not hidden, newest first, files of the same time in the folder's own order.
class LogFileList
{
public:
    struct Row
    {
        QString DateTimeText; // "29 september 2004 23:59:59"
        QString FileName;
        QString Path;
    };

    // The log folder below the program folder, made when it is missing.
    static QString Folder(modMain &main);
    static std::vector<Row> Read(modMain &main);
    // The warning for a listed file that is gone.
    static QString MissingText(const QString &path);

    // "d mmmm yyyy h:nn:ss" with the month's Dutch name.
    static QString DateTimeText(const QDateTime &moment);
    // A moment as days since 1899-12-30, the time of day as the fraction, and back.
    static double DayCount(const QDateTime &moment);
    static QDateTime FromDayCount(double days);
};
