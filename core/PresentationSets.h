#pragma once

#include "core/ElementSettingsDef.h"
#include "core/FontRecord.h"
#include "core/TLinkedList.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

class QIODevice;

// What the table and text presentations remember: per table type its elements and rules, the
// four presentation fonts and the ensemble window's saved display entries. Stored together in
// "presset.ini": a 6336-byte block, the six rule lists and the ensemble entries. Bytes of the
// block that nothing here uses are carried, so a file written here reads back and saves again
// byte for byte.
class PresentationSets
{
public:
    static constexpr qsizetype kBlockSize = 6336;
    static constexpr int kElementSlots = 50;
    static constexpr qsizetype kEnsembleEntrySize = 12;
    static const QString kFileName;
    // The sets an installation ships, taken when the user has no "presset.ini" yet.
    static const QString kInstalledFileName;

    using RuleList = TLinkedList<ElementSettingsDef>;
    using ElementList = std::array<std::int32_t, kElementSlots>;

    // Table types (presentation types); the file's table sets and rule lists run in this order.
    static constexpr std::array<int, 6> kTableTypes = {2, 3, 4, 17, 21, 20};

    struct TableSet
    {
        std::array<std::int32_t, 2> Pair{-1, 1};
        std::int32_t ElementCount = kElementSlots;
        // Unused entries 0.
        ElementList Elements{};
    };

    enum class ReadResult {
        Loaded,
        // Fewer than a block's bytes: the built-in sets are in use.
        ShortBlock,
        // A count below zero: the block and what came before it are in use.
        NegativeCount,
    };

    // The built-in sets, the class library's default fonts and empty rule lists.
    PresentationSets();
    PresentationSets(const PresentationSets &) = delete;
    PresentationSets &operator=(const PresentationSets &) = delete;

    // Reads a whole "presset.ini" from the open file. A rule list is replaced only when its
    // count arrives, by the whole rules that follow, up to the count; what the file ends before
    // stays as it is, and ensemble entries the file cannot hold all are dropped. A negative
    // count ends the reading there with nothing taken from it.
    ReadResult Read(QIODevice *file);
    // The built-in sets (no ensemble entries); fonts and rule lists stay as they are.
    void UseBuiltInSets();
    // The whole file as Read takes it, with the fonts copied into the block.
    QByteArray ToBytes();

    // The elements a table of the type can show, in their built-in order (unused entries 0).
    static ElementList BuiltInElements(int tableType);

    // Per table type (2, 3, 4, 17, 20, 21); null for any other.
    TableSet *GetTableSet(int tableType);
    RuleList *GetRuleList(int tableType);
    // The forecast table font for 2, 3 and 4, the observation table font for 17, 20 and 21.
    FontRecord *TableFont(int tableType);

    FontRecord ForecastTextFont = FontRecord::Default();
    FontRecord ForecastTableFont = FontRecord::Default();
    FontRecord ObsTableFont = FontRecord::Default();
    FontRecord TablePrintFont = FontRecord::Default();

    // The ensemble window's entries, 12 bytes each, kept without looking inside.
    const QByteArray &EpsDispList() const { return m_ensemble; }
    int EpsDispCount() const { return static_cast<int>(m_ensemble.size() / kEnsembleEntrySize); }
    // Whole entries only: bytes after the last whole entry are dropped.
    void SetEpsDispList(const QByteArray &entries);

    // Appends a copy of each 52-byte record read, up to atMost or a short read; true when at
    // least one was read.
    static bool ReadRuleRecords(RuleList *list, QIODevice *file, qint64 atMost);
    // Writes the first atMost records; true when at least one was written and none fell short.
    static bool WriteRuleRecords(const RuleList *list, QIODevice *file, qint64 atMost);
    // A "*.rul" file: the records one after another, nothing else. Reading appends to the list
    // and ignores bytes after the last whole record; false when the file cannot be opened or
    // holds no whole record.
    static bool ReadRuleFile(RuleList *list, const QString &path);
    // Replaces the file; an empty list leaves any old file as it is and gives false.
    static bool WriteRuleFile(const RuleList *list, const QString &path);

private:
    static int indexOf(int tableType);
    void readBlock(const QByteArray &block);
    ReadResult readListsAndEntries(QIODevice *file);

    QByteArray m_block;
    std::array<TableSet, 6> m_tableSets;
    std::array<RuleList, 6> m_rules;
    QByteArray m_ensemble;
};
