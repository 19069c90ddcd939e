// Zip extraction: whatever the archive holds, nothing is created outside the target folder, and
// inside it only plain files under plain names.
#include "platform/zip/ZipArchive.h"
#include "tests/reliability/FolderSnapshot.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

#include <QDir>
#include <QFileInfo>

namespace {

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
    static const QString box = scratch.folder() + QStringLiteral("/box");
    static const QString target = box + QStringLiteral("/target");
    static const QString one = box + QStringLiteral("/one");
    static const QString archive = box + QStringLiteral("/in.zip");
    static const QStringList targets = {QStringLiteral("box/target"), QStringLiteral("box/one")};
    // What the input before extracted goes; nothing else of the box can have changed.
    QDir(target).removeRecursively();
    QDir(one).removeRecursively();
    FUZZ_CHECK(QDir().mkpath(target));
    FUZZ_CHECK(scratch.write(QStringLiteral("box/in.zip"), FuzzScratch::bytes(data, size)));
    const auto before = FolderSnapshot::take(scratch.folder(), targets);

    const ziparchive::Result listed = ziparchive::list(archive);
    ziparchive::test(archive);
    const ziparchive::Result all = ziparchive::extractAll(archive, target);
    FUZZ_CHECK(all.processed + all.skipped <= all.total);
    if (!listed.entries.empty())
        ziparchive::extractOne(archive, listed.entries.front().name, one);

    checkTarget(target);
    checkTarget(one);
    FUZZ_CHECK(FolderSnapshot::take(scratch.folder(), targets) == before);
    return 0;
}
