/*
 * Packs, lists, tests and extracts zip archives through libzip and reports the outcome as a Result
 * with a status, counts and a message. Readers open an Archive with openForReading, take directory
 * data from entryAt and contents from readEntry; test drops the blocks, while extractEntry writes
 * them to a temporary file and renames it over the target. Extraction is flat: the folder parts of
 * entry names are dropped. In create the files are only queued, and the packing happens inside
 * zip_close. Observer callbacks follow the progress and can cancel.
 */
#include "platform/zip/ZipArchive.h"

#include "platform/faults/FaultPoint.h"
#include "platform/files/DiskCalls.h"
#include "platform/files/FileHelpers.h"
#include "platform/files/FolderIndex.h"
#include "platform/files/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QVarLengthArray>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace ziparchive {

namespace {

constexpr qint64 kBlock = 64 * 1024;

// Owns a libzip handle and the buffer it may read from. The destructor discards, so changes that
// zip_close has not written are dropped; its body runs before bytes is destroyed, so the buffer
// outlives the handle.
struct Archive
{
    zip_t *handle = nullptr;
    // What the handle reads from, when the archive was read in one go.
    QByteArray bytes;
    Archive() = default;
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;
    ~Archive()
    {
        if (handle)
            zip_discard(handle);
    }
};

struct EntryFile
{
    zip_file_t *handle = nullptr;
    explicit EntryFile(zip_file_t *file) : handle(file) {}
    EntryFile(const EntryFile &) = delete;
    EntryFile &operator=(const EntryFile &) = delete;
    ~EntryFile()
    {
        if (handle)
            zip_fclose(handle);
    }
};

QString libzipText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Tells a cut-off archive from a file of another kind once libzip has found no zip in it: a local
// file header at the front shows that an archive began here. A file that cannot be opened or has
// under four bytes gives false.
bool startsLikeAZip(const QString &path)
{
    // Four bytes need no read buffer.
    QFile file(path);
    char head[4];
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && file.read(head, 4) == 4 &&
           std::memcmp(head, "PK\x03\x04", 4) == 0;
}

Result failure(Status status, const QString &message)
{
    Result result;
    result.status = status;
    result.message = message;
    return result;
}

// An archive up to this size is read in one go: libzip's file source seeks before each of its
// reads, and a small archive is read many times over.
constexpr qint64 kReadWhole = 1024 * 1024;

// Opens the archive for reading; a failure names its cause in the result.
std::optional<Result> openForReading(const QString &path, Archive &archive, bool strict)
{
    // The consistency check makes opening stricter; list goes without it and may still show an
    // archive that extract and test refuse.
    const int flags = ZIP_RDONLY | (strict ? ZIP_CHECKCONS : 0);
    int code = 0;
    // libzip takes an empty buffer, unlike an empty file, for an empty archive; whatever cannot
    // be read here is left to libzip, which says why.
    std::optional<QByteArray> bytes = files::readWhole(path, kReadWhole);
    if (bytes && !bytes->isEmpty()) {
        archive.bytes = std::move(*bytes);
        zip_error_t error;
        zip_error_init(&error);
        // The 0 leaves the bytes with archive; libzip only points into them, so they must not
        // change while the handle is open.
        zip_source_t *source = zip_source_buffer_create(
            archive.bytes.constData(), zip_uint64_t(archive.bytes.size()), 0, &error);
        // A successful open takes over the source; after a failed one it still has to be freed
        // here.
        if (source && !(archive.handle = zip_open_from_source(source, flags, &error)))
            zip_source_free(source);
        code = zip_error_code_zip(&error);
        zip_error_fini(&error);
    } else {
        archive.handle = zip_open(files::NativePath(path).c_str(), flags, &code);
    }
    if (archive.handle)
        return std::nullopt;
    const QString text = path + QStringLiteral(": ") + libzipText(code);
    // An archive cut off after its first entries gives ZIP_ER_NOZIP and so Truncated. Causes
    // without a case of their own all become NotFound, and only the text tells them apart.
    switch (code) {
    case ZIP_ER_NOZIP:
        return failure(startsLikeAZip(path) ? Status::Truncated : Status::NotAZip, text);
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_COMPRESSED_DATA:
        return failure(Status::Corrupt, text);
    default:
        return failure(Status::NotFound, text);
    }
}

// Reads directory data without opening the contents. When libzip cannot give it, a default Entry
// comes back, so positions in a list of entries stay equal to archive indexes.
Entry entryAt(zip_t *handle, zip_uint64_t index)
{
    Entry entry;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(handle, index, 0, &stat) != 0)
        return entry;
    if (stat.valid & ZIP_STAT_NAME)
        entry.name = files::toSlashes(QString::fromUtf8(stat.name));
    if (stat.valid & ZIP_STAT_SIZE)
        entry.size = static_cast<qint64>(stat.size);
    if (stat.valid & ZIP_STAT_COMP_SIZE)
        entry.compressedSize = static_cast<qint64>(stat.comp_size);
    if (stat.valid & ZIP_STAT_MTIME)
        entry.modified = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(stat.mtime));
    if (stat.valid & ZIP_STAT_ENCRYPTION_METHOD)
        entry.isEncrypted = stat.encryption_method != ZIP_EM_NONE;
    entry.isDirectory = entry.name.endsWith(QLatin1Char('/'));
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(handle, index, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX) {
        // Unix archivers keep the file mode in the upper 16 bits: 0xA1FF0000 gives 0xA1FF, octal
        // 120777, a symbolic link. A directory may show by this mode alone, without a closing
        // slash in its name.
        const mode_t mode = static_cast<mode_t>(attributes >> 16);
        entry.isLink = S_ISLNK(mode);
        entry.isDirectory = entry.isDirectory || S_ISDIR(mode);
    }
    return entry;
}

// Refuses absolute paths, a colon as second character as in C:/a.txt, NUL characters and .. as a
// whole part: a/../b.txt fails, while the dots in a..b do not matter to the loop. The last part,
// which becomes the file name on disk, must also satisfy isPlainFileName.
bool isSafeName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;
    if (name.size() >= 2 && name[1] == QLatin1Char(':'))
        return false;
    if (name.contains(QChar(0)))
        return false;
    // Looked at in place: every entry of every archive comes here.
    for (const QStringView part : QStringView(name).tokenize(QLatin1Char('/'))) {
        if (part == QLatin1String(".."))
            return false;
    }
    return files::isPlainFileName(QStringView(name).mid(name.lastIndexOf(QLatin1Char('/')) + 1));
}

// Rounds down: 199 of 200 gives 99. A total of 0, as for an empty entry, counts as finished and
// avoids a division by zero.
int percentOf(qint64 done, qint64 total)
{
    if (total <= 0)
        return 100;
    return static_cast<int>(std::min<qint64>(100, done * 100 / total));
}

bool isCancelled(const Observer &observer)
{
    return observer.cancelled && observer.cancelled();
}

using files::refused;

bool writeAll(int fd, const char *data, qint64 size)
{
    return !refused(faults::FaultKind::Write) && files::writeAll(fd, QByteArrayView(data, size));
}

// The path of a temporary file as the system calls take it.
using NativeName = QVarLengthArray<char, 1100>;

// createTemporary copies these by fixed lengths, 8 for the prefix with its slash and 5 for the
// suffix with its closing NUL, so changing either text means changing those numbers too.
constexpr char kTemporaryPrefix[] = "/.unzip-";
constexpr char kTemporarySuffix[] = ".tmp";

// A name createTemporary makes: the prefix, one to eight hexadecimal digits, the suffix.
bool isTemporaryName(const QString &name)
{
    const QLatin1StringView prefix(kTemporaryPrefix + 1);
    const QLatin1StringView suffix(kTemporarySuffix);
    if (!name.startsWith(prefix) || !name.endsWith(suffix))
        return false;
    // Prefix and suffix cannot overlap, as one ends in a hyphen and the other starts with a dot,
    // so both cuts stay within the name. From .unzip-2a.tmp this leaves 2a; .unzip-.tmp leaves
    // nothing and is refused.
    const QStringView number = QStringView(name).sliced(prefix.size()).chopped(suffix.size());
    return !number.isEmpty() && number.size() <= 8 &&
           std::all_of(number.begin(), number.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
           });
}

// A new file beside the targets, with the modes a new file gets; -1 when none can be made. Its
// name is ".unzip-", a random number in hexadecimal and ".tmp".
int createTemporary(const QString &folder, NativeName &path)
{
    if (refused(faults::FaultKind::Open))
        return -1;
    const files::NativePath native(folder);
    path.resize(native.size() + 8 + 8 + 5);
    std::memcpy(path.data(), native.c_str(), size_t(native.size()));
    std::memcpy(path.data() + native.size(), kTemporaryPrefix, 8);
    char *const number = path.data() + native.size() + 8;
    for (int attempt = 0; attempt < 20; ++attempt) {
        // A 32-bit number has at most 8 hexadecimal digits. to_chars adds no leading zeros and no
        // NUL; the suffix follows the last digit and brings the NUL.
        const auto written =
            std::to_chars(number, number + 8, QRandomGenerator::global()->generate(), 16);
        std::memcpy(written.ptr, kTemporarySuffix, 5);
        // O_EXCL makes the call fail on a name that exists, so no file is overwritten here. Only
        // that case is tried again with a new number; other errors return at once, with errno left
        // for the caller.
        const int fd = ::open(path.data(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool setTime(const char *path, const QDateTime &time)
{
    timespec times[2];
    times[0].tv_sec = static_cast<time_t>(time.toSecsSinceEpoch());
    times[0].tv_nsec = 0;
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, path, times, 0) == 0;
}

// In bytes; the defaults are so large that no entry exceeds them, so an unknown disk size holds
// nothing up.
struct Room
{
    qint64 free = std::numeric_limits<qint64>::max();
    qint64 total = std::numeric_limits<qint64>::max();
};

// What the file system of the folder can still take, and could ever hold; no bound when that
// cannot be told.
Room roomIn(const QString &folder)
{
    struct statvfs fs
    {
    };
    if (::statvfs(files::NativePath(folder).c_str(), &fs) != 0)
        return {};
    const auto frame = static_cast<qint64>(fs.f_frsize);
    return {static_cast<qint64>(fs.f_bavail) * frame, static_cast<qint64>(fs.f_blocks) * frame};
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Where a read of an entry's data ended.
enum class Read { Done, Broken, SinkFailed, Cancelled };

// Shared by the reads of one run: doneBytes grows over all entries, and totalBytes must be set
// before the first read, which already turns it into a percentage.
struct Progress
{
    const Observer &observer;
    qint64 doneBytes = 0;
    qint64 totalBytes = 0;
};

// Reads the entry's data block by block into sink, reporting progress; a damaged entry leaves
// its reason in message.
Read readEntry(zip_file_t *file, const Entry &entry, const QString &shownName, Progress &progress,
               const std::function<bool(const char *, qint64)> &sink, qint64 &entryBytes,
               QString &message)
{
    // One more byte than the entry states is enough to see data past it: a small entry, as most
    // are, needs no full block, and one of a few kilobytes none from the heap.
    const qint64 size = entry.size >= 0 && entry.size < kBlock ? entry.size + 1 : kBlock;
    // For an entry of 100 bytes the block is 101: a sound one gives 100 and then 0, while one with
    // more data goes past 100 and fails the length test below.
    QVarLengthArray<char, 4096> block(size);
    entryBytes = 0;
    for (;;) {
        if (isCancelled(progress.observer))
            return Read::Cancelled;
        const zip_int64_t n = zip_fread(file, block.data(), static_cast<zip_uint64_t>(size));
        if (n < 0) {
            message =
                entry.name + QStringLiteral(": ") + QString::fromUtf8(zip_file_strerror(file));
            return Read::Broken;
        }
        // libzip compares the checksum when the data ends, so the loop has to reach this 0;
        // stopping at the stated size could miss damage.
        if (n == 0)
            break;
        // Data past the stated size is never written, so an archive cannot fill the disk.
        if (entryBytes + n > entry.size) {
            message = entry.name + QStringLiteral(": wrong length");
            return Read::Broken;
        }
        if (!sink(block.constData(), n))
            return Read::SinkFailed;
        entryBytes += n;
        progress.doneBytes += n;
        if (progress.observer.fileStatus)
            progress.observer.fileStatus(shownName, percentOf(entryBytes, entry.size));
        if (progress.observer.overallStatus)
            progress.observer.overallStatus(percentOf(progress.doneBytes, progress.totalBytes));
    }
    if (entryBytes != entry.size) {
        message = entry.name + QStringLiteral(": wrong length");
        return Read::Broken;
    }
    return Read::Done;
}

enum class Written { Done, Unreadable, Refused, Broken, Cancelled };

// Streams one entry into a temporary file and renames it over its target. A call the disk
// refuses leaves its reason in the result's message.
Written extractEntry(zip_t *handle, zip_uint64_t index, const Entry &entry, const QString &name,
                     files::FolderIndex &names, Progress &progress, Result &result)
{
    // Opened before the temporary file is made, so an unreadable entry leaves nothing in the
    // folder.
    EntryFile file(zip_fopen_index(handle, index, 0));
    if (!file.handle)
        return Written::Unreadable;
    const QString &folder = names.folder();
    const auto refusal = [&](int code) {
        result.message = name + QStringLiteral(": ") + systemError(code);
        return Written::Refused;
    };
    NativeName native;
    // The temporary file lies in the target folder, so the rename stays within one file system and
    // the target never shows half-written contents.
    const int fd = createTemporary(folder, native);
    if (fd < 0)
        return refusal(errno);
    qint64 entryBytes = 0;
    int writeError = 0;
    const Read read = readEntry(
        file.handle, entry, name, progress,
        [fd, &writeError](const char *data, qint64 size) {
            const bool written = writeAll(fd, data, size);
            // Kept at once, because later calls such as close may change errno.
            if (!written)
                writeError = errno;
            return written;
        },
        entryBytes, result.message);
    Written outcome = read == Read::Done        ? Written::Done
                      : read == Read::Broken    ? Written::Broken
                      : read == Read::Cancelled ? Written::Cancelled
                                                : refusal(writeError);
    // The file is only passing through: its archive stays until the import is done, so it is
    // not flushed to the disk.
    const bool closeRefused = refused(faults::FaultKind::Close);
    const int closeError = closeRefused ? errno : 0;
    // close comes first in the condition, so the descriptor is released whatever the outcome was.
    // Its failure counts only after a complete read; an earlier failure keeps its own reason.
    if ((::close(fd) != 0 || closeRefused) && outcome == Written::Done)
        outcome = refusal(closeRefused ? closeError : errno);
    if (outcome != Written::Done) {
        ::unlink(native.data());
        return outcome;
    }
    // An existing file of the name in another letter case is replaced, keeping its spelling.
    const QString spelling = names.NameOf(name).value_or(name);
    const files::NativePath target(folder, spelling);
    if (refused(faults::FaultKind::Rename) || ::rename(native.data(), target.c_str()) != 0) {
        // Saved first, as unlink may change errno.
        const int code = errno;
        ::unlink(native.data());
        return refusal(code);
    }
    names.Added(spelling);
    const Observer &observer = progress.observer;
    if (entry.modified.isValid() && !setTime(target.c_str(), entry.modified) && observer.warning)
        observer.warning(name, Warning::TimeNotSet);
    result.bytesOut += entryBytes;
    // Reported here too, since readEntry reports nothing for an empty entry.
    if (observer.fileStatus)
        observer.fileStatus(name, 100);
    return Written::Done;
}

// Element i describes archive index i, by which extract and test open the data. A negative count
// is raised to 0 for reserve, where it would become a huge size_t.
std::vector<Entry> entriesOf(zip_t *handle)
{
    std::vector<Entry> entries;
    const zip_int64_t count = zip_get_num_entries(handle, 0);
    entries.reserve(size_t(std::max<zip_int64_t>(count, 0)));
    for (zip_int64_t i = 0; i < count; ++i)
        entries.push_back(entryAt(handle, static_cast<zip_uint64_t>(i)));
    return entries;
}

void skip(Result &result, const Observer &observer, const QString &name, SkipReason reason)
{
    ++result.skipped;
    if (observer.skipping)
        observer.skipping(name, reason);
}

// Common path of extractAll and extractOne. The archive is opened and its entries read before the
// folder is touched, so one that cannot be opened creates no folder. Skipped entries let the loop
// go on; a refused disk call, damaged data or a cancel ends it, and the files extracted by then
// stay.
Result extract(const QString &archivePath, const std::optional<QString> &only,
               files::FolderIndex &names, bool listFolder, const Observer &observer)
{
    const QString &folder = names.folder();
    Archive archive;
    if (auto failed = openForReading(archivePath, archive, true))
        return *failed;
    const std::vector<Entry> entries = entriesOf(archive.handle);
    // With only, the full name including its folders has to match, in upper or lower case, and
    // several entries may do so.
    const auto wanted = [&](const Entry &entry) {
        return !entry.isDirectory && (!only || entry.name.compare(*only, Qt::CaseInsensitive) == 0);
    };
    Progress progress{observer};
    for (const Entry &entry : entries) {
        if (wanted(entry))
            progress.totalBytes += entry.size;
    }
    if (!files::makePath(folder))
        return failure(Status::WriteFailed, folder + QStringLiteral(": cannot be created"));
    if (listFolder)
        names.Refresh();
    Result result;
    // The folder's time is taken once, after the last file.
    names.Hold();
    const auto release = qScopeGuard([&names] { names.Release(); });
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries[i];
        if (!wanted(entry))
            continue;
        ++result.total;
        // Counted before the checks, so bytesIn includes skipped entries, while bytesOut grows
        // with extracted files only.
        result.bytesIn += entry.compressedSize;
        // Comes before extractedName, which gives nothing for links either and would have them
        // reported as UnsafeName.
        if (entry.isLink) {
            skip(result, observer, entry.name, SkipReason::Link);
            continue;
        }
        const auto name = extractedName(entry);
        if (!name) {
            skip(result, observer, entry.name, SkipReason::UnsafeName);
            continue;
        }
        if (entry.isEncrypted) {
            skip(result, observer, entry.name, SkipReason::Encrypted);
            continue;
        }
        // An entry larger than the whole disk is a lie of the archive; one that only does not
        // fit now meets a full disk.
        const Room room = roomIn(folder);
        // The room is measured anew for this entry, since earlier ones used some up. With a disk
        // of 100 GB and 2 GB free, an entry stating 200 GB is skipped and the run goes on, while
        // one of 3 GB ends it.
        if (entry.size > room.total) {
            skip(result, observer, entry.name, SkipReason::NotWritable);
            continue;
        }
        if (entry.size > room.free) {
            result.status = Status::WriteFailed;
            result.message = *name + QStringLiteral(": ") + systemError(ENOSPC);
            return result;
        }
        switch (extractEntry(archive.handle, i, entry, *name, names, progress, result)) {
        case Written::Done:
            ++result.processed;
            break;
        case Written::Unreadable:
            skip(result, observer, entry.name, SkipReason::Unreadable);
            break;
        case Written::Refused:
            result.status = Status::WriteFailed;
            return result;
        case Written::Broken:
            result.status = Status::Corrupt;
            return result;
        case Written::Cancelled:
            result.status = Status::Cancelled;
            return result;
        }
    }
    // Only wanted entries count in total, so an archive of nothing but directories is Empty, and a
    // name that extractOne cannot find gives NothingToDo.
    if (result.total == 0)
        result.status = only ? Status::NothingToDo : Status::Empty;
    else if (result.skipped > 0)
        result.status = Status::Skipped;
    return result;
}

// State for onCreateProgress. libzip keeps a bare pointer to it, so it has to live until zip_close
// returns. The names follow the archive's index order.
struct CreateProgress
{
    const Observer *observer;
    QStringList names;
};

// libzip writes every entry as an equal share of the whole.
void onCreateProgress(zip_t *, double fraction, void *data)
{
    const auto *state = static_cast<const CreateProgress *>(data);
    const Observer &observer = *state->observer;
    const qsizetype count = state->names.size();
    if (observer.fileStatus && count > 0) {
        // With 4 names a fraction of 0.625 scales to 2.5: index 2, the third file, at 50 percent.
        // At 1.0 it scales to 4, which min brings back to the last index, 3.
        const double scaled = std::clamp(fraction, 0.0, 1.0) * static_cast<double>(count);
        const qsizetype index = std::min<qsizetype>(count - 1, static_cast<qsizetype>(scaled));
        const int percent = static_cast<int>(std::min(100.0, (scaled - index) * 100.0));
        observer.fileStatus(state->names[index], fraction >= 1.0 ? 100 : percent);
    }
    if (observer.overallStatus)
        observer.overallStatus(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100.0));
}

// A result other than 0 makes zip_close stop with ZIP_ER_CANCELLED, which create turns into the
// Cancelled status.
int onCreateCancel(zip_t *, void *data)
{
    return isCancelled(*static_cast<const Observer *>(data)) ? 1 : 0;
}

} // namespace

// Gives the name an entry gets in the target folder: docs/a.txt becomes a.txt, and a name without
// a slash stays whole, as lastIndexOf then gives -1. Since folders are dropped, x/a.txt and
// y/a.txt share one target, and the later replaces the earlier.
std::optional<QString> extractedName(const Entry &entry)
{
    if (entry.isDirectory || entry.isLink || !isSafeName(entry.name))
        return std::nullopt;
    return entry.name.mid(entry.name.lastIndexOf(QLatin1Char('/')) + 1);
}

// Reads directory data only, so damaged contents go unnoticed. processed counts all entries read,
// total leaves directories out, and a cancelled run still returns the entries read so far.
Result list(const QString &archivePath, const Observer &observer)
{
    Archive archive;
    if (auto failed = openForReading(archivePath, archive, false))
        return *failed;
    Result result;
    const zip_int64_t count = zip_get_num_entries(archive.handle, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (isCancelled(observer)) {
            result.status = Status::Cancelled;
            return result;
        }
        result.entries.push_back(entryAt(archive.handle, static_cast<zip_uint64_t>(i)));
        const Entry &entry = result.entries.back();
        if (!entry.isDirectory)
            ++result.total;
        ++result.processed;
        if (observer.listing)
            observer.listing(entry);
    }
    return result;
}

// Runs the entries through readEntry with a sink that drops the data, so decompression, checksum
// and length are checked without writing a file. The first damaged entry ends the run. Directories
// count in total here, unlike in extract, and the entries are handed over only when the loop
// reaches its end.
Result test(const QString &archivePath, const Observer &observer)
{
    Archive archive;
    if (auto failed = openForReading(archivePath, archive, true))
        return *failed;
    std::vector<Entry> entries = entriesOf(archive.handle);
    if (entries.empty())
        return failure(Status::Empty, archivePath + QStringLiteral(": no entries"));
    Progress progress{observer};
    for (const Entry &entry : entries)
        progress.totalBytes += entry.size;
    Result result;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries[i];
        ++result.total;
        result.bytesIn += entry.compressedSize;
        if (entry.isEncrypted) {
            // Data that cannot be read cannot be vouched for.
            skip(result, observer, entry.name, SkipReason::Encrypted);
            continue;
        }
        EntryFile file(zip_fopen_index(archive.handle, i, 0));
        if (!file.handle) {
            result.status = Status::Corrupt;
            result.message =
                entry.name + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(archive.handle));
            return result;
        }
        qint64 entryBytes = 0;
        const Read read = readEntry(
            file.handle, entry, entry.name, progress, [](const char *, qint64) { return true; },
            entryBytes, result.message);
        if (read != Read::Done) {
            result.status = read == Read::Cancelled ? Status::Cancelled : Status::Corrupt;
            return result;
        }
        ++result.processed;
        result.bytesOut += entryBytes;
    }
    if (result.skipped > 0)
        result.status = Status::Skipped;
    result.entries = std::move(entries);
    return result;
}

Result extractAll(const QString &archive, const QString &folder, const Observer &observer)
{
    files::FolderIndex names(folder);
    return extract(archive, std::nullopt, names, true, observer);
}

// For a caller that keeps its own index: it is not refreshed here, so it must match the folder
// beforehand, and extracted files are added to it.
Result extractAll(const QString &archive, files::FolderIndex &folder, const Observer &observer)
{
    return extract(archive, std::nullopt, folder, false, observer);
}

// The entry name is brought to slashes as entryAt does with archive names, so that extract
// compares like with like.
Result extractOne(const QString &archive, const QString &entryName, const QString &folder,
                  const Observer &observer)
{
    files::FolderIndex names(folder);
    return extract(archive, files::toSlashes(entryName), names, true, observer);
}

// Adds files to a new archive or to an existing one, whose other entries stay. libzip reads the
// files only inside zip_close, so they must remain in place until then; a return before that call
// discards the handle and leaves the archive on disk as it was.
Result create(const QString &archivePath, const QStringList &paths, int level,
              const Observer &observer)
{
    Result result;
    result.total = static_cast<int>(paths.size());
    if (paths.isEmpty())
        return failure(Status::NothingToDo, archivePath + QStringLiteral(": no files to pack"));
    int code = 0;
    Archive archive;
    archive.handle = zip_open(files::NativePath(archivePath).c_str(), ZIP_CREATE, &code);
    if (!archive.handle) {
        const QString text = archivePath + QStringLiteral(": ") + libzipText(code);
        if (code == ZIP_ER_NOZIP)
            return failure(startsLikeAZip(archivePath) ? Status::Truncated : Status::NotAZip, text);
        if (code == ZIP_ER_INCONS)
            return failure(Status::Corrupt, text);
        return failure(Status::WriteFailed, text);
    }
    for (const QString &path : paths) {
        const QFileInfo info(path);
        const QString name = info.fileName();
        if (!info.isFile() || !info.isReadable()) {
            skip(result, observer, path, SkipReason::Unreadable);
            continue;
        }
        zip_source_t *source =
            zip_source_file(archive.handle, files::NativePath(path).c_str(), 0, -1);
        if (!source) {
            skip(result, observer, path, SkipReason::Unreadable);
            continue;
        }
        // Entries get the bare file name, and ZIP_FL_OVERWRITE replaces one that has it already,
        // be it from the old archive or from an earlier path. Success hands source to the archive;
        // after a failure it must be freed here.
        const zip_int64_t index = zip_file_add(archive.handle, name.toUtf8().constData(), source,
                                               ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            skip(result, observer, path, SkipReason::Unreadable);
            continue;
        }
        // 0 leaves the level to libzip; 12 becomes 9 and -3 becomes 0.
        zip_set_file_compression(archive.handle, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                 static_cast<zip_uint32_t>(std::clamp(level, 0, 9)));
        result.bytesIn += info.size();
        ++result.processed;
    }
    // Returns before zip_close, so an existing archive keeps its contents.
    if (result.processed == 0) {
        result.status = Status::Skipped;
        result.message = archivePath + QStringLiteral(": none of the files could be read");
        return result;
    }
    CreateProgress progress{&observer, {}};
    // Taken from the archive rather than from paths, because libzip's equal shares also count
    // entries that were there before and leave out skipped files.
    const zip_int64_t count = zip_get_num_entries(archive.handle, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        progress.names << QString::fromUtf8(
            zip_get_name(archive.handle, static_cast<zip_uint64_t>(i), 0));
    zip_register_progress_callback_with_state(archive.handle, 0.01, onCreateProgress, nullptr,
                                              &progress);
    zip_register_cancel_callback_with_state(archive.handle, onCreateCancel, nullptr,
                                            const_cast<Observer *>(&observer));
    if (zip_close(archive.handle) != 0) {
        const int closeCode = zip_error_code_zip(zip_get_error(archive.handle));
        result.status = closeCode == ZIP_ER_CANCELLED ? Status::Cancelled : Status::WriteFailed;
        result.message =
            archivePath + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(archive.handle));
        return result;
    }
    // A successful zip_close has freed the handle, and the destructor would otherwise discard it
    // again. After a failed one it is still valid and left to the destructor.
    archive.handle = nullptr;
    result.bytesOut = QFileInfo(archivePath).size();
    if (result.skipped > 0)
        result.status = Status::Skipped;
    return result;
}

// Removes temporaries that an interrupted extraction left and returns their number; a file that
// cannot be removed is not counted. One still being written has the same kind of name, so no
// extraction into the folder may be running.
int removeLeftTemporaries(const QString &folder)
{
    // QDir takes an empty path for the current directory, which must not be searched.
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    const QDir dir(folder);
    // Names with a leading dot are listed only with Hidden. The pattern also lets through names
    // such as .unzip-notes.tmp, which isTemporaryName then refuses.
    for (const QString &name : dir.entryList({QStringLiteral(".unzip-*.tmp")},
                                             QDir::Files | QDir::Hidden | QDir::System)) {
        if (isTemporaryName(name) && QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}

} // namespace ziparchive
