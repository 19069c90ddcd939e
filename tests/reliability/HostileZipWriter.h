#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>

// Writes zip archives byte by byte, so that a test can make every one a hostile sender may send:
// names with "..", a drive, a NUL or nothing at all, the same name twice, links, sizes that lie,
// sizes past 4 GB, and directories cut short. Entries are stored or deflated as given.
class HostileZipWriter
{
public:
    struct Entry
    {
        QByteArray name; // the stored bytes, written as they are
        QByteArray data; // the entry's content, before deflating
        bool deflate = false;
        // A link entry: its data is the link's target.
        bool link = false;
        // The uncompressed size the directory states, instead of the true one.
        std::optional<std::uint64_t> statedSize = std::nullopt;
    };

    // At most 65535 entries.
    static QByteArray archive(const QList<Entry> &entries);
    // The archive of the entries cut inside its central directory.
    static QByteArray withDirectoryCut(const QList<Entry> &entries);
};
