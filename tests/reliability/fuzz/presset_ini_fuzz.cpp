// "presset.ini": whatever is read, what is saved from it reads back and saves again byte for byte.
#include "core/PresentationSets.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

#include <QBuffer>

namespace {

// Takes the bytes by value because QBuffer works on the array it is pointed at: the caller's copy
// stays as it was and can be compared with the result afterwards.
QByteArray readAndSave(PresentationSets &sets, QByteArray bytes,
                       PresentationSets::ReadResult *result)
{
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    *result = sets.Read(&file);
    return sets.ToBytes();
}

} // namespace

FUZZ_TARGET(presset_ini)
{
    PresentationSets first;
    PresentationSets::ReadResult result;
    const QByteArray saved = readAndSave(first, FuzzScratch::bytes(data, size), &result);
    for (int type : PresentationSets::kTableTypes) {
        // The result of the first read is not checked, as arbitrary bytes may fail to load; the
        // sets must have every table type even then.
        const PresentationSets::TableSet *set = first.GetTableSet(type);
        FUZZ_CHECK(set && first.GetRuleList(type) && first.TableFont(type));
    }
    FUZZ_CHECK(first.EpsDispList().size() % PresentationSets::kEnsembleEntrySize == 0);
    PresentationSets second;
    PresentationSets::ReadResult again;
    // Saving must settle after one round: the second save equals the first.
    FUZZ_CHECK(readAndSave(second, saved, &again) == saved);
    FUZZ_CHECK(again == PresentationSets::ReadResult::Loaded);
    return 0;
}
