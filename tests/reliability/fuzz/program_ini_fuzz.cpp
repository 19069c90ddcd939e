// "program.ini": a record read from a file writes back byte for byte, but for the "\" of its paths,
// which are written as "/".
#include "core/ProgramSettings.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

namespace {

// The record with "/" for "\" in a path field: the field is written anew, up to its last byte.
QByteArray withSlashes(QByteArray record, qsizetype offset)
{
    constexpr qsizetype kPathLength = 256;
    QByteArray field = record.mid(offset, kPathLength);
    field.truncate(field.indexOf('\0') < 0 ? kPathLength : field.indexOf('\0'));
    if (!field.contains('\\'))
        return record;
    field.replace('\\', '/');
    field.truncate(kPathLength - 1);
    field.resize(kPathLength, '\0');
    record.replace(offset, kPathLength, field);
    return record;
}

} // namespace

FUZZ_TARGET(program_ini)
{
    const QByteArray bytes = FuzzScratch::bytes(data, size);
    // The store reads only whole records; what follows the record is not read.
    if (bytes.size() < ProgramSettings::kSize)
        return 0;
    const ProgramSettings settings = ProgramSettings::FromBytes(bytes);
    FUZZ_CHECK(settings.ToBytes() ==
               withSlashes(withSlashes(bytes.left(ProgramSettings::kSize), 0), 256));
    settings.WindSpeedUnitText();
    settings.GustUnitText();
    settings.CloudUnitText(true);
    settings.CloudUnitText(false);
    return 0;
}
