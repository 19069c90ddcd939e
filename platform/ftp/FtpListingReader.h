#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Reads the lines of an FTP LIST reply, UNIX "ls -l" (with a month name or an ISO date) or DOS
// style, by their fields rather than by fixed columns, as real servers pad and overflow their
// columns in many ways.
namespace ftplisting {

struct Entry
{
    QString name;
    // The name's bytes as the server sent them, for asking for the file.
    QByteArray rawName;
    // None when the line gives no usable size: a field that is no number, or a negative one (a
    // server's 32-bit count past 2 GiB).
    std::optional<std::int64_t> size;
    bool directory = false;
    // The time as the server lists it, a local time of the server's clock.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

// The date the listing is read on, for UNIX lines that give a time of day instead of a year:
// such a line lies within the last half year.
struct Today
{
    int year = 1970, month = 1, day = 1;
};

enum class LineKind { Entry, Ignored, Unreadable };

struct Line
{
    LineKind kind = LineKind::Unreadable;
    Entry entry;
};

// One line without its line end. "total n" lines and blank lines are Ignored.
Line readLine(const QByteArray &line, const Today &today);

struct Listing
{
    std::vector<Entry> entries;
    // The lines that could not be read, as they stood.
    std::vector<QByteArray> unreadable;
};

// A whole reply; names are UTF-8 when their bytes are valid UTF-8, else Windows-1252.
Listing read(const QByteArray &reply, const Today &today);

} // namespace ftplisting
