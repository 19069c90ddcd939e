// The index record of a fetched file: its data file is always a plain name inside the folder it
// came to, whatever the record names.
#include "core/ImportInfoRecord.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"
#include "tests/reliability/fuzz/ImportFuzzStore.h"

#include <QDir>
#include <QFileInfo>

FUZZ_TARGET(index_record)
{
    ImportFuzzStore &store = ImportFuzzStore::instance();
    const QString folder = store.inbox() + QStringLiteral("in");
    // Runs for the first input only; later ones reuse the folders, the file and the result.
    static const bool made = QDir().mkpath(folder + QStringLiteral("/Sub")) &&
                             FuzzScratch::instance().write("TmpData/in/Data.DAT", "x");
    FUZZ_CHECK(made);
    const QByteArray bytes = FuzzScratch::bytes(data, size);
    static const QString name = QStringLiteral("fz.inf");
    const std::optional<ImportInfoRecord> record = ImportInfoRecord::Read(store.place(name, bytes));
    // Length alone decides whether there is a record: one byte under kSize gives none, and bytes
    // beyond it are no reason to refuse.
    FUZZ_CHECK(record.has_value() == (bytes.size() >= ImportInfoRecord::kSize));
    if (!record)
        return 0;
    FUZZ_CHECK(record->FileName.size() <= 16 && record->InfoString.size() <= 36);
    QString error;
    const std::optional<ImportInfoRecord::Located> located =
        record->Locate(store.sysInfo(), folder, &error);
    // The message is the other half of the answer: empty when the data file was located, filled
    // when it was not.
    FUZZ_CHECK(located.has_value() == error.isEmpty());
    if (const std::optional<QString> path = record->DataPath(folder)) {
        const QFileInfo place(*path);
        // Both sides are resolved first, so links in the path do not matter. A path such as
        // in/Sub/x fails, as its parent is Sub.
        FUZZ_CHECK(QFileInfo(place.absolutePath()).canonicalFilePath() ==
                   QFileInfo(folder).canonicalFilePath());
        // These two names stand for folders, so neither can be a data file.
        FUZZ_CHECK(place.fileName() != QLatin1String("..") &&
                   place.fileName() != QLatin1String("."));
    }
    return 0;
}
