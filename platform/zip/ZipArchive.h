#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace files {
class FolderIndex;
}

// Zip archives: list, test, extract all or one entry, create or update. Entries are extracted
// and stored by their file name alone; no entry is ever written outside its target folder.
namespace ziparchive {

enum class Status {
    Ok,
    NotFound,    // the archive is missing or cannot be read
    NotAZip,     // the file is no zip archive
    Truncated,   // the archive ends before its directory
    Corrupt,     // an entry or the directory is damaged
    Empty,       // the archive holds no entries
    NothingToDo, // nothing to extract or to pack
    Skipped,     // done, but entries or files were left out
    WriteFailed, // a file or the archive could not be written
    Cancelled,
};

// Why an entry or a file was left out.
enum class SkipReason {
    UnsafeName, // absolute, with "..", or no plain file name at its end
    Link,
    Encrypted,
    Unreadable,
    NotWritable, // larger than the whole disk
};

enum class Warning {
    TimeNotSet, // the extracted file kept the time of its writing
};

struct Entry
{
    QString name; // as stored, with "/" separators
    qint64 size = 0;
    qint64 compressedSize = 0;
    QDateTime modified;
    bool isDirectory = false;
    bool isLink = false;
    bool isEncrypted = false;
};

// What an operation reports while it runs, on the thread that runs it; any member may be empty.
struct Observer
{
    std::function<void(const Entry &)> listing;
    std::function<void(const QString &name, int percent)> fileStatus;
    std::function<void(int percent)> overallStatus;
    std::function<void(const QString &name, SkipReason reason)> skipping;
    std::function<void(const QString &name, Warning warning)> warning;
    // Asked between blocks; true stops the operation.
    std::function<bool()> cancelled;
};

struct Result
{
    Status status = Status::Ok;
    QString message; // what went wrong, empty when nothing did
    int total = 0;   // entries (folders not counted) or files to pack
    int processed = 0;
    int skipped = 0;
    qint64 bytesIn = 0;
    qint64 bytesOut = 0;
    std::vector<Entry> entries; // filled by list(), and by test() when it reads to the end

    bool ok() const { return status == Status::Ok; }
};

Result list(const QString &archive, const Observer &observer = {});

// Reads every entry and checks its data; an archive that cannot be read through fails.
Result test(const QString &archive, const Observer &observer = {});

// Extracts every entry under its file name into folder (created when missing), replacing a file
// of that name in any letter case; each file is written beside its target first and keeps the
// entry's time. Unsafe entries and links are skipped. When the disk refuses a write (or has no
// room left for an entry) the extraction ends with WriteFailed, the reason in the message, and
// no half-written file under an entry's name.
Result extractAll(const QString &archive, const QString &folder, const Observer &observer = {});
// The same into the index's folder, which is not listed: the index tells the names there and
// learns each file written. For the caller that unpacks many archives into one folder.
Result extractAll(const QString &archive, files::FolderIndex &folder,
                  const Observer &observer = {});
// The same for the one entry whose stored name equals entryName without regard to case.
Result extractOne(const QString &archive, const QString &entryName, const QString &folder,
                  const Observer &observer = {});

// Adds the files under their file names, replacing entries of the same name, at the given
// deflate level (0-9). The archive is created when missing and written through a temporary file.
Result create(const QString &archive, const QStringList &files, int level = 9,
              const Observer &observer = {});

// The file name an entry is extracted under; nothing for a folder, a link or an unsafe name.
std::optional<QString> extractedName(const Entry &entry);

// Removes what extractions into folder were writing when their process ended: the temporary
// files that only an extraction makes, by their exact name. The number removed.
int removeLeftTemporaries(const QString &folder);

} // namespace ziparchive
