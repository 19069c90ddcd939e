#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// One fetch request, or one entry of a remote listing. It never leaves the program, so it is a
// plain record rather than the stored layout.
struct FileInfo
{
    static constexpr int kMaxName = 259;

    // A request: a file name or pattern, possibly with date placeholders. A listing entry: the
    // name as listed, in lower case. Longer names are cut to kMaxName.
    QString name;
    // Listing entry: bytes; none when the listing gave no usable size.
    std::optional<std::int64_t> size = 0;
    std::uint64_t modified = 0; // listing entry: Windows file time, UTC
    std::int32_t hourStep = 0;  // request: 0 = name as given, n = placeholders from n-hour slots
    std::int32_t rounds = 1;    // request: time steps the search may go back
    bool directory = false;     // listing entry
    // Listing entry: the name's bytes exactly as the server listed them, to ask for the file.
    QByteArray remoteName;

    void setName(const QString &text) { name = text.left(kMaxName); }
};
