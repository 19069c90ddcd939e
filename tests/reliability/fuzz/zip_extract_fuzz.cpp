// Zip extraction: whatever the archive holds, nothing is created outside the target folder, and
// inside it only plain files under plain names.
#include "platform/zip/ZipArchive.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Every entry below folder, recursively, links not followed.
QStringList everything(const QString &folder)
{
    QStringList out;
    const QDir dir(folder);
    for (const QFileInfo &entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        out << entry.fileName();
        if (entry.isDir() && !entry.isSymLink()) {
            for (const QString &inner : everything(entry.filePath()))
                out << entry.fileName() + QLatin1Char('/') + inner;
        }
    }
    return out;
}

void checkTarget(const QString &target)
{
    for (const QFileInfo &entry : QDir(target).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot)) {
        FUZZ_CHECK(entry.isFile() && !entry.isSymLink());
    }
}

} // namespace

FUZZ_TARGET(zip_extract)
{
    const FuzzScratch &scratch = FuzzScratch::instance();
    const QString box = scratch.folder() + QStringLiteral("/box");
    const QString target = box + QStringLiteral("/target");
    const QString one = box + QStringLiteral("/one");
    QDir(box).removeRecursively();
    FUZZ_CHECK(QDir().mkpath(target));
    FUZZ_CHECK(scratch.write(QStringLiteral("box/in.zip"), FuzzScratch::bytes(data, size)));
    const QStringList before = everything(scratch.folder());

    const QString archive = box + QStringLiteral("/in.zip");
    const ziparchive::Result listed = ziparchive::list(archive);
    ziparchive::test(archive);
    const ziparchive::Result all = ziparchive::extractAll(archive, target);
    FUZZ_CHECK(all.processed + all.skipped <= all.total);
    if (!listed.entries.empty())
        ziparchive::extractOne(archive, listed.entries.front().name, one);

    checkTarget(target);
    checkTarget(one);
    QStringList after = everything(scratch.folder());
    after.removeIf([](const QString &path) {
        return path.startsWith(QLatin1String("box/target/")) ||
               path.startsWith(QLatin1String("box/one/")) || path == QLatin1String("box/one");
    });
    FUZZ_CHECK(after == before);
    return 0;
}
