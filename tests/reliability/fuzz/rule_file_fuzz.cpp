// "*.rul": the whole records one after another; what is read writes back as the same records.
#include "core/ElementSettingsDef.h"
#include "core/PresentationSets.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

#include <QFile>

FUZZ_TARGET(rule_file)
{
    const FuzzScratch &scratch = FuzzScratch::instance();
    const QByteArray bytes = FuzzScratch::bytes(data, size);
    // The scratch file is needed because the rule reader takes a path, not bytes.
    FUZZ_CHECK(scratch.write(QStringLiteral("in.rul"), bytes));
    PresentationSets::RuleList list;
    const bool read =
        PresentationSets::ReadRuleFile(&list, scratch.folder() + QStringLiteral("/in.rul"));
    const qsizetype whole = bytes.size() / ElementSettingsDef::kSize;
    // A file shorter than one record must be refused and leave the list empty; from one whole
    // record on, the read must succeed whatever the remainder.
    FUZZ_CHECK(read == (whole > 0));
    FUZZ_CHECK(list.Count() == whole);
    if (!read)
        return 0;
    const QString out = scratch.folder() + QStringLiteral("/out.rul");
    FUZZ_CHECK(PresentationSets::WriteRuleFile(&list, out));
    QFile written(out);
    FUZZ_CHECK(written.open(QIODevice::ReadOnly));
    // Only the whole records come back: with two records and a few bytes more, the written file
    // ends after the second record.
    FUZZ_CHECK(written.readAll() == bytes.left(whole * ElementSettingsDef::kSize));
    return 0;
}
