#pragma once

#include "client/transport/FtpFileList.h"
#include "platform/socket/FtpErrorInfo.h"

#include <QDate>
#include <QString>

#include <optional>

// Reads the text of a LIST reply in the UNIX ("-rw-r--r-- 1 owner group 10240 Mar 03 10:15 x")
// or the DOS ("03-03-24  10:15AM  10240 x") layout. Names stay data: nothing here touches a file.
class FtpListingParser
{
public:
    // today gives the year of UNIX entries that show a time instead of a year.
    explicit FtpListingParser(QDate today = QDate::currentDate()) : m_today(today) {}

    // The entries keyed by name; nothing when a line cannot be read (a size that is not a number,
    // a line too short, two names that differ only in letter case).
    std::optional<FtpFileList> ParseDirectoryListing(const QString &text);

    // The 1-based position of the month name of a UNIX date, 0 when the line shows none.
    static int GetDateStartPosition(const QString &line);

    // A listing date as days since 1899-12-30; what could be built (0 when nothing) when the text
    // cannot be read wholly, which is recorded in dateError().
    double GetDateX(const QString &dateText);

    // The last date that could not be read, if any.
    const std::optional<FtpErrorInfo> &dateError() const { return m_dateError; }

private:
    bool parseLine(QString line, FtpFileList &files);

    QDate m_today;
    std::optional<FtpErrorInfo> m_dateError;
};
