/*
 * Converts table settings, fonts, rule lists and ensemble entries to one byte record and back, and
 * reads or writes rule lists on their own. Read fills m_block, decodes the table sets and fonts
 * from it, then takes the lists and entries that follow; ToBytes puts the members back into
 * m_block and appends the rest in the same order. A table type's position in kTableTypes ties this
 * together: it selects the entry in m_tableSets and m_rules, the set in the block and the list in
 * the file. The public fonts hold the current values, and the block catches up with them in
 * ToBytes.
 */
#include "core/PresentationSets.h"

#include "platform/files/AtomicFile.h"
#include "platform/record/RecordCodec.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>

const QString PresentationSets::kFileName = QStringLiteral("presset.ini");
const QString PresentationSets::kInstalledFileName = QStringLiteral("presset.400");

namespace {

namespace at {
// Byte offsets into the block, except TableSetCount, TableSetElements and TableSetFont, which
// count from the start of a set. The parts join up: six sets of 268 bytes from 72 end at 1680, and
// six areas of 764 bytes from there end at 6264. A changed size would shift what follows and make
// existing files unreadable.
enum : qsizetype {
    ForecastTextFont = 0,
    FirstPair = 56,
    SecondPair = 64,
    TableSets = 72,
    TableSetSize = 268,
    TableSetCount = 8,
    TableSetElements = 12,
    TableSetFont = 212,
    Reserved = 1680,
    ReservedSize = 764,
    LastPair = 6264,
    EnsembleCount = 6272,
    Unused = 6276,
    TablePrintFont = 6280,
};
} // namespace at

qsizetype tableSetStart(size_t index)
{
    // Type 4 has index 2, so its set starts at 72 + 2 * 268 = 608 and its font at 608 + 212 = 820.
    return at::TableSets + static_cast<qsizetype>(index) * at::TableSetSize;
}

void setPair(RecordWriter &w, qsizetype offset, std::int32_t first, std::int32_t second)
{
    w.setI32(offset, first);
    w.setI32(offset + 4, second);
}

// Reads a signed 32-bit count; nothing when the file ends before its four bytes.
std::optional<std::int32_t> readCount(QIODevice *file)
{
    const QByteArray bytes = file->read(4);
    if (bytes.size() < 4)
        return std::nullopt;
    return qFromLittleEndian<std::int32_t>(bytes.constData());
}

// Whether the rest of the file holds that many records.
bool fits(QIODevice *file, std::int32_t count, qsizetype recordSize)
{
    // Dividing the bytes left, rather than multiplying the count, keeps a huge count from
    // overflowing. With 30 bytes left and records of 12, a count of 2 fits and 3 does not.
    return count >= 0 && count <= file->bytesAvailable() / recordSize;
}

QByteArray countBytes(std::int32_t count)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(count, bytes.data());
    return bytes;
}

PresentationSets::ElementList elementList(std::initializer_list<std::int32_t> elements)
{
    // std::copy checks no bounds, so a list may hold at most kElementSlots entries; the longest,
    // for type 4, has 22. The braces zero the slots behind it.
    PresentationSets::ElementList list{};
    std::copy(elements.begin(), elements.end(), list.begin());
    return list;
}

} // namespace

PresentationSets::PresentationSets()
{
    UseBuiltInSets();
}

PresentationSets::ElementList PresentationSets::BuiltInElements(int tableType)
{
    switch (tableType) {
    case 2:
        return elementList({16, 23, 159, 7, 48, 8, 9, 43, 5, 69, 78, 57, 4});
    case 3:
        return elementList({16, 23, 138, 7, 48, 8, 9, 43, 5, 69, 78, 57, 4});
    case 4:
        return elementList({16,  23,  141, 45,  46,  134, 128, 129, 162, 135, 136,
                            156, 130, 132, 133, 131, 163, 164, 165, 153, 56,  4});
    case 17:
        return elementList({16, 14, 7, 48, 8, 9, 43, 5, 69, 78, 57, 4});
    case 20:
    case 21:
        return elementList({45, 46, 134, 162, 135, 136, 166, 156, 163, 164, 153, 56, 4});
    default:
        return ElementList{};
    }
}

int PresentationSets::indexOf(int tableType)
{
    // The order is not numeric: type 21 gives 4 and type 20 gives 5. Reordering kTableTypes would
    // attach stored sets and lists to the wrong types.
    const auto found = std::find(kTableTypes.begin(), kTableTypes.end(), tableType);
    return found == kTableTypes.end() ? -1 : static_cast<int>(found - kTableTypes.begin());
}

PresentationSets::TableSet *PresentationSets::GetTableSet(int tableType)
{
    // The pointer leads into this object's own array, so it stays valid across Read, which
    // replaces the contents in place.
    const int index = indexOf(tableType);
    return index < 0 ? nullptr : &m_tableSets[static_cast<size_t>(index)];
}

PresentationSets::RuleList *PresentationSets::GetRuleList(int tableType)
{
    const int index = indexOf(tableType);
    return index < 0 ? nullptr : &m_rules[static_cast<size_t>(index)];
}

FontRecord *PresentationSets::TableFont(int tableType)
{
    // The types of a group share one font object, so a change made through type 2 also shows in 3
    // and 4.
    switch (tableType) {
    case 2:
    case 3:
    case 4:
        return &ForecastTableFont;
    case 17:
    case 20:
    case 21:
        return &ObsTableFont;
    default:
        return nullptr;
    }
}

void PresentationSets::SetEpsDispList(const QByteArray &entries)
{
    // Integer division rounds down to whole entries: 30 bytes give 30 / 12 * 12 = 24.
    m_ensemble = entries.left(entries.size() / kEnsembleEntrySize * kEnsembleEntrySize);
}

void PresentationSets::UseBuiltInSets()
{
    // A fresh block also drops the unused bytes carried from an earlier Read. Its font areas stay
    // zero until ToBytes copies the font members in.
    m_block = QByteArray(kBlockSize, '\0');
    RecordWriter w(m_block);
    setPair(w, at::FirstPair, -1, 1);
    setPair(w, at::SecondPair, -1, 1);
    for (qsizetype area = 0; area < 6; ++area)
        setPair(w, at::Reserved + area * at::ReservedSize, -1, 1);
    setPair(w, at::LastPair, -1, -1);
    for (size_t i = 0; i < m_tableSets.size(); ++i) {
        m_tableSets[i] = TableSet{};
        m_tableSets[i].Elements = BuiltInElements(kTableTypes[i]);
    }
    m_ensemble.clear();
}

void PresentationSets::readBlock(const QByteArray &block)
{
    m_block = block;
    const RecordReader r(m_block);
    const auto font = [&r](qsizetype offset) {
        return FontRecord::FromBytes(r.bytes(offset, FontRecord::kSize));
    };
    for (size_t i = 0; i < m_tableSets.size(); ++i) {
        const qsizetype start = tableSetStart(i);
        TableSet &set = m_tableSets[i];
        set.Pair = {r.i32(start), r.i32(start + 4)};
        // The count stored in the set is not read: all 50 slots are taken, and unused ones are
        // recognised by their 0.
        set.ElementCount = kElementSlots;
        for (size_t e = 0; e < set.Elements.size(); ++e)
            set.Elements[e] = r.i32(start + at::TableSetElements + 4 * static_cast<qsizetype>(e));
    }
    // Each font takes the last of its records in the block.
    ForecastTextFont = font(at::ForecastTextFont);
    // In kTableTypes order, type 4 is the last forecast set and type 20 the last observation set.
    // ToBytes writes the shared font into each set of a group, so the records agree in a file
    // written here.
    ForecastTableFont = font(tableSetStart(static_cast<size_t>(indexOf(4))) + at::TableSetFont);
    ObsTableFont = font(tableSetStart(m_tableSets.size() - 1) + at::TableSetFont);
    TablePrintFont = font(at::TablePrintFont);
}

PresentationSets::ReadResult PresentationSets::Read(QIODevice *file)
{
    const QByteArray block = file->read(kBlockSize);
    if (block.size() < kBlockSize) {
        UseBuiltInSets();
        return ReadResult::ShortBlock;
    }
    readBlock(block);
    return readListsAndEntries(file);
}

PresentationSets::ReadResult PresentationSets::readListsAndEntries(QIODevice *file)
{
    // Cleared before the first count is read, so that an early return leaves no entries from a
    // previous file.
    m_ensemble.clear();
    for (RuleList &list : m_rules) {
        const auto count = readCount(file);
        if (!count)
            return ReadResult::Loaded;
        if (*count < 0)
            return ReadResult::NegativeCount;
        // A count past the end takes the rules up to it: one damaged byte costs no rule before.
        list.Clear();
        // With a count of 3 but only 120 bytes left, two rules of 52 bytes are added and the
        // remaining 16 bytes are used up. The next readCount then finds nothing, and the later
        // lists keep their rules.
        ReadRuleRecords(&list, file, *count);
    }
    const auto count = readCount(file);
    if (!count || *count == 0)
        return ReadResult::Loaded;
    if (*count < 0)
        return ReadResult::NegativeCount;
    // Entries that are not all there are none, read or not.
    if (fits(file, *count, kEnsembleEntrySize))
        m_ensemble = file->read(qint64(*count) * kEnsembleEntrySize);
    if (m_ensemble.size() < qint64(*count) * kEnsembleEntrySize)
        m_ensemble.clear();
    return ReadResult::Loaded;
}

QByteArray PresentationSets::ToBytes()
{
    // Writing into m_block itself keeps the bytes no member covers, and is why this method is not
    // const.
    RecordWriter w(m_block);
    const auto font = [&w](qsizetype offset, const FontRecord &record) {
        w.setBytes(offset, record.ToBytes());
    };
    font(at::ForecastTextFont, ForecastTextFont);
    for (size_t i = 0; i < m_tableSets.size(); ++i) {
        const qsizetype start = tableSetStart(i);
        const TableSet &set = m_tableSets[i];
        setPair(w, start, set.Pair[0], set.Pair[1]);
        w.setI32(start + at::TableSetCount, set.ElementCount);
        for (size_t e = 0; e < set.Elements.size(); ++e)
            w.setI32(start + at::TableSetElements + 4 * static_cast<qsizetype>(e), set.Elements[e]);
        // TableFont has a case for each type in kTableTypes; a type added there without one would
        // give a null pointer here.
        font(start + at::TableSetFont, *TableFont(kTableTypes[i]));
    }
    // The count is stored twice, here and in front of the entries; Read goes by the second.
    w.setI32(at::EnsembleCount, EpsDispCount());
    w.setI32(at::Unused, 0);
    font(at::TablePrintFont, TablePrintFont);

    QByteArray bytes = m_block;
    QBuffer out(&bytes);
    // Append starts writing behind the block; without it the lists would overwrite the block from
    // offset 0. With empty lists and no entries the result is 6336 + 6 * 4 + 4 = 6364 bytes.
    out.open(QIODevice::WriteOnly | QIODevice::Append);
    for (const RuleList &list : m_rules) {
        out.write(countBytes(list.Count()));
        WriteRuleRecords(&list, &out, list.Count());
    }
    out.write(countBytes(EpsDispCount()));
    out.write(m_ensemble);
    return bytes;
}

bool PresentationSets::ReadRuleRecords(RuleList *list, QIODevice *file, qint64 atMost)
{
    if (!list || !file)
        return false;
    qint64 read = 0;
    while (read < atMost) {
        const QByteArray bytes = file->read(ElementSettingsDef::kSize);
        if (bytes.size() < ElementSettingsDef::kSize)
            break;
        if (list->PushBack(new ElementSettingsDef(ElementSettingsDef::FromBytes(bytes))) < 0)
            break;
        ++read;
    }
    return read > 0;
}

bool PresentationSets::WriteRuleRecords(const RuleList *list, QIODevice *file, qint64 atMost)
{
    if (!list || !file)
        return false;
    // A larger atMost is cut to the list's length; an empty list gives 0 and so false.
    const qint64 count = std::min<qint64>(atMost, list->Count());
    for (qint64 i = 0; i < count; ++i) {
        const ElementSettingsDef *rule = list->GetAt(static_cast<int>(i));
        if (!rule || file->write(rule->ToBytes()) < ElementSettingsDef::kSize)
            return false;
    }
    return count > 0;
}

bool PresentationSets::ReadRuleFile(RuleList *list, const QString &path)
{
    QFile file(path);
    if (!list || !file.open(QIODevice::ReadOnly))
        return false;
    // A file of 130 bytes gives 130 / 52 = 2 records, and the last 26 bytes are not read.
    return ReadRuleRecords(list, &file, file.size() / ElementSettingsDef::kSize);
}

bool PresentationSets::WriteRuleFile(const RuleList *list, const QString &path)
{
    if (!list || list->Count() == 0)
        return false;
    // The records are gathered in memory first, so the file on disk is only replaced once all of
    // them have been written out.
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    return WriteRuleRecords(list, &out, list->Count()) && files::saveAtomically(path, bytes);
}
