/*
 * Tests how presentation sets, rule lists and fonts are laid out in bytes and what is left of them
 * when a file is damaged. The store tests open a store, change its sets, let it go so that it
 * writes presset.ini, then read that file at fixed offsets or open it again. The file is a block
 * of 6336 bytes with fonts and table sets, then six rule lists with a count each, then the
 * ensemble entries with theirs. The helpers make rules and entries that can be recognised, so
 * misplaced data shows.
 */
#include "tests/core/SettingsFixture.h"

#include <QBuffer>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

using namespace settingstest;

namespace {

// The parts fill it exactly: a font of 56, two pairs of 8, table sets of 6 * 268 up to 1680, areas
// of 6 * 764 up to 6264, four numbers of 4 and a last font of 56 make 6336.
constexpr qsizetype kBlock = 6336;
constexpr qsizetype kRule = 52;
// Table types in the order the file stores their sets and lists.
constexpr int kFileOrder[] = {2, 3, 4, 17, 21, 20};

qsizetype tableSet(int index)
{
    // One set is 268 bytes: 12 for three numbers, 50 elements of 4 bytes, and a font of 56 at
    // offset 212. The index is the place in kFileOrder, not the table type: type 20 has index 5
    // and starts at 72 + 1340 = 1412.
    return 72 + 268 * index;
}

// A rule that tells where it came from: its element is the table type * 100 + number, its
// reserved bytes are set and its value is a NaN with a payload.
ElementSettingsDef rule(int type, int number)
{
    QByteArray bytes(kRule, '\0');
    for (qsizetype i = 0; i < kRule; ++i)
        bytes[i] = static_cast<char>(i * 7 + type + number);
    put32(bytes, 0, type * 100 + number);
    // These are the bits of a signalling NaN. Code that converts the value instead of copying it
    // may change them, and a NaN does not equal itself, so the tests compare bytes.
    put32(bytes, 8, static_cast<std::int32_t>(0x7FA00001));
    return ElementSettingsDef::FromBytes(bytes);
}

void addRules(PresentationSets::RuleList *list, int type, int count)
{
    // Numbering starts at 0 on each call: type 2 with count 3 gives elements 200, 201 and 202.
    for (int i = 0; i < count; ++i)
        list->PushBack(new ElementSettingsDef(rule(type, i)));
}

// The elements of a list's rules, in order.
std::vector<int> ruleElements(const PresentationSets::RuleList *list)
{
    std::vector<int> elements;
    for (int i = 0; i < list->Count(); ++i)
        elements.push_back(list->GetAt(i)->Rule1ElementSource);
    return elements;
}

QByteArray ensembleEntries(int count)
{
    QByteArray entries;
    for (int i = 0; i < count; ++i)
        entries += QByteArray(12, static_cast<char>('a' + i));
    return entries;
}

} // namespace

TEST_F(Settings, FirstStartSavesTheBuiltInPresentationSets)
{
    {
        auto store = open();
        // No presset.ini was there to read, which leaves -1; a store that read one at opening
        // reports 0, as at the end of this test. The file is written when the store is destroyed
        // at the end of this block.
        EXPECT_EQ(store->EpsLastStation, -1);
        EXPECT_EQ(store->EpsLastElement, -1);
    }
    const QByteArray bytes = readFile(file("presset.ini"));
    // The block, six empty list counts and one ensemble count make 6364 bytes, of which the last
    // 28 are zero.
    ASSERT_EQ(bytes.size(), kBlock + 6 * 4 + 4);
    EXPECT_EQ(bytes.mid(kBlock), QByteArray(28, '\0'));

    for (qsizetype pair : {56, 64}) {
        EXPECT_EQ(get32(bytes, pair), -1) << pair;
        EXPECT_EQ(get32(bytes, pair + 4), 1) << pair;
    }
    for (int i = 0; i < 6; ++i) {
        const qsizetype at = tableSet(i);
        const int type = kFileOrder[i];
        EXPECT_EQ(get32(bytes, at), -1) << type;
        EXPECT_EQ(get32(bytes, at + 4), 1) << type;
        EXPECT_EQ(get32(bytes, at + 8), 50) << type;
        const auto builtIn = PresentationSets::BuiltInElements(type);
        for (int e = 0; e < 50; ++e)
            EXPECT_EQ(get32(bytes, at + 12 + 4 * e), builtIn[static_cast<size_t>(e)]) << type;
    }
    // The loop compares the file with the program's own table; these literals pin single elements,
    // so a change in that table is noticed too. 12 + 8 is element 2 of type 2, and 12 + 4 * 21 is
    // element 21 of type 4.
    EXPECT_EQ(get32(bytes, tableSet(0) + 12 + 8), 159);
    EXPECT_EQ(get32(bytes, tableSet(2) + 12 + 4 * 21), 4);
    EXPECT_EQ(get32(bytes, tableSet(3) + 12 + 4), 14);
    EXPECT_EQ(get32(bytes, tableSet(4) + 12), 45);
    EXPECT_EQ(get32(bytes, tableSet(5) + 12 + 4 * 13), 0);
    for (int area = 0; area < 6; ++area) {
        const qsizetype at = 1680 + 764 * area;
        EXPECT_EQ(get32(bytes, at), -1) << area;
        EXPECT_EQ(get32(bytes, at + 4), 1) << area;
        EXPECT_EQ(bytes.mid(at + 8, 756), QByteArray(756, '\0')) << area;
    }
    EXPECT_EQ(get32(bytes, 6264), -1);
    EXPECT_EQ(get32(bytes, 6268), -1);
    EXPECT_EQ(get32(bytes, 6272), 0);
    EXPECT_EQ(get32(bytes, 6276), 0);

    // The default font record: charset at 0, colour at 4, height at 8, pitch at 12, size at 16 and
    // the name from 24. Height -11 belongs to size 8 at 96 dots per inch: 8 * 96 / 72 = 10.67,
    // rounded.
    QByteArray font(56, '\0');
    put32(font, 0, 1);
    put32(font, 4, static_cast<std::int32_t>(0x80000008));
    put32(font, 8, -11);
    put32(font, 16, 8);
    putText(font, 24, "MS Sans Serif");
    for (qsizetype at : {qsizetype(0), tableSet(0) + 212, tableSet(5) + 212, qsizetype(6280)})
        EXPECT_EQ(bytes.mid(at, 56), font) << at;

    EXPECT_EQ(open()->EpsLastStation, 0);
    EXPECT_TRUE(reports.errors.isEmpty());
}

// Every list holds rules of its own type and a different count, so a list that lands under
// another type, or in another place of the file, shows.
TEST_F(Settings, PresentationSetsWrittenByTheProgramReadBackAndSaveByteForByte)
{
    const int types[] = {2, 3, 4, 17, 20, 21};
    {
        auto store = open();
        PresentationSets &sets = store->GetPresentationSets();
        // Here 20 comes before 21, while the file has 21 first: type 20 gets five rules and type
        // 21 six, so swapping the two would be seen.
        for (int i = 0; i < 6; ++i)
            addRules(sets.GetRuleList(types[i]), types[i], i + 1);
        sets.SetEpsDispList(ensembleEntries(2));
        sets.GetTableSet(20)->Elements[0] = 99;
        sets.ForecastTableFont.Name = "Courier New";
        sets.ForecastTableFont.Pitch = FontRecord::PitchFixed;
        sets.ObsTableFont.Bold = true;
        sets.TablePrintFont.Size = 10;
    }
    const QByteArray written = readFile(file("presset.ini"));
    // The place of a list depends on the counts before it, so they are walked: after type 2 with
    // one rule the next count is at 6336 + 4 + 52 = 6392.
    qsizetype at = kBlock;
    for (int type : kFileOrder) {
        const int count = get32(written, at);
        const int index = static_cast<int>(std::find(std::begin(types), std::end(types), type) -
                                           std::begin(types));
        ASSERT_EQ(count, index + 1) << type;
        EXPECT_EQ(get32(written, at + 4), type * 100) << type;
        at += 4 + count * kRule;
    }
    EXPECT_EQ(get32(written, at), 2);
    EXPECT_EQ(written.mid(at + 4), ensembleEntries(2));
    EXPECT_EQ(get32(written, 6272), 2);
    EXPECT_EQ(get32(written, tableSet(5) + 12), 99);
    EXPECT_EQ(written.mid(tableSet(0) + 212 + 24, 12), QByteArray("Courier New\0", 12));
    // Types 3 and 4 are written with the same font, and so are 21 and 20. Byte 20 of a font is
    // Bold, checked for type 17.
    EXPECT_EQ(written.mid(tableSet(1) + 212, 56), written.mid(tableSet(2) + 212, 56));
    EXPECT_EQ(written[tableSet(3) + 212 + 20], 1);
    EXPECT_EQ(written.mid(tableSet(4) + 212, 56), written.mid(tableSet(5) + 212, 56));

    auto store = open();
    PresentationSets &sets = store->GetPresentationSets();
    for (int i = 0; i < 6; ++i) {
        std::vector<int> expected;
        for (int n = 0; n <= i; ++n)
            expected.push_back(types[i] * 100 + n);
        EXPECT_EQ(ruleElements(sets.GetRuleList(types[i])), expected) << types[i];
    }
    EXPECT_EQ(sets.GetRuleList(4)->GetAt(1)->ToBytes(), rule(4, 1).ToBytes());
    EXPECT_EQ(sets.EpsDispList(), ensembleEntries(2));
    EXPECT_EQ(sets.GetTableSet(20)->Elements[0], 99);
    EXPECT_EQ(sets.ForecastTableFont.Name, "Courier New");
    EXPECT_EQ(sets.TablePrintFont.Size, 10);
    EXPECT_EQ(store->EpsLastStation, 0);
    store.reset();
    EXPECT_EQ(readFile(file("presset.ini")), written);
    EXPECT_TRUE(reports.errors.isEmpty());
}

TEST_F(Settings, PresentationSetsFileHoldsOnlyWhatIsThere)
{
    {
        auto store = open();
        addRules(store->GetPresentationSets().GetRuleList(2), 2, 3);
        store->GetPresentationSets().GetTableSet(21)->ElementCount = 13;
    }
    QByteArray bytes = readFile(file("presset.ini"));
    EXPECT_EQ(bytes.size(), 6336 + 4 + 3 * 52 + 5 * 4 + 4);
    EXPECT_EQ(get32(bytes, tableSet(4) + 8), 13);

    // The block alone: its sets, no entries whatever its count says, the lists as they were.
    bytes.truncate(kBlock);
    put32(bytes, 6272, 5);
    put32(bytes, tableSet(1) + 12, 77);
    ASSERT_TRUE(writeFile(file("block.ini"), bytes));
    auto store = open();
    PresentationSets &sets = store->GetPresentationSets();
    // 13 was saved, but after reading the count is 50 again.
    EXPECT_EQ(sets.GetTableSet(21)->ElementCount, 50);
    // These two rules and the entry exist in memory alone. Loading the bare block keeps the lists
    // of types 2 and 17 and clears the entry.
    addRules(sets.GetRuleList(17), 17, 2);
    sets.SetEpsDispList(ensembleEntries(1));
    ASSERT_TRUE(store->LoadPresentationSets(file("block.ini")));
    EXPECT_EQ(sets.GetTableSet(3)->Elements[0], 77);
    EXPECT_EQ(ruleElements(sets.GetRuleList(2)), std::vector<int>({200, 201, 202}));
    EXPECT_EQ(ruleElements(sets.GetRuleList(17)), std::vector<int>({1700, 1701}));
    EXPECT_EQ(sets.EpsDispCount(), 0);
    EXPECT_TRUE(reports.errors.isEmpty());
}

struct DamageCase
{
    const char *name;
    // What is done to a file of two rules per list and two ensemble entries.
    std::function<void(QByteArray &)> damage;
    bool reported;
    // False when the block is too short: the built-in sets stay and the file is gone after
    // opening. Otherwise the block is used even if what follows it is damaged.
    bool blockUsed;
    // How many of its rules each list, in file order, holds afterwards.
    std::array<int, 6> rules;
    int entries;
};

void PrintTo(const DamageCase &c, std::ostream *os)
{
    *os << c.name;
}

class DamagedPresentationSets : public Settings, public testing::WithParamInterface<DamageCase>
{
};

TEST_P(DamagedPresentationSets, ReadWhatTheFileHolds)
{
    const DamageCase &c = GetParam();
    {
        auto store = open();
        PresentationSets &sets = store->GetPresentationSets();
        for (int type : kFileOrder)
            addRules(sets.GetRuleList(type), type, 2);
        sets.SetEpsDispList(ensembleEntries(2));
        // Built in, this element is 16, so 88 afterwards shows that the block was read from the
        // file.
        sets.GetTableSet(2)->Elements[0] = 88;
    }
    QByteArray bytes = readFile(file("presset.ini"));
    // Six lists of 4 + 104 bytes, the ensemble count and two entries bring the file to 7012 bytes.
    // The offsets in damageCases rest on this layout, so the test stops if it differs.
    ASSERT_EQ(bytes.size(), kBlock + 6 * (4 + 2 * kRule) + 4 + 24);
    c.damage(bytes);
    ASSERT_TRUE(writeFile(file("presset.ini"), bytes));

    auto store = open();
    PresentationSets &sets = store->GetPresentationSets();
    if (c.reported)
        EXPECT_EQ(reports.errors,
                  QStringList({LastErrorMessage("Filelengte niet OK  ", file("presset.ini"))}));
    else
        EXPECT_TRUE(reports.errors.isEmpty()) << reports.errors.join('\n').toStdString();
    // Checked while the store is open, because destroying it would write the file anew.
    EXPECT_EQ(QFileInfo::exists(file("presset.ini")), c.blockUsed);
    EXPECT_EQ(sets.GetTableSet(2)->Elements[0], c.blockUsed ? 88 : 16);
    EXPECT_EQ(store->EpsLastStation, c.blockUsed ? 0 : -1);
    for (int i = 0; i < 6; ++i) {
        const int type = kFileOrder[i];
        std::vector<int> own;
        for (int n = 0; n < c.rules[size_t(i)]; ++n)
            own.push_back(type * 100 + n);
        EXPECT_EQ(ruleElements(sets.GetRuleList(type)), own) << type;
    }
    EXPECT_EQ(sets.EpsDispList(), ensembleEntries(c.entries));
}

// Offsets in the undamaged file: list i's count at kBlock + 108 i, the ensemble count at 6984.
constexpr qsizetype kList = 4 + 2 * kRule;
constexpr qsizetype kEntries = kBlock + 6 * kList;
// Rules are kept one by one, entries all or none. In rule_count_past_the_end the last list claims
// 7: its two rules fit, then 28 bytes are left, fewer than 52, so reading ends with two rules and
// no entries. Three claimed entries need 36 bytes where 24 exist, so none is kept. A count that is
// too high, or a cut after the block, passes without a report; a negative count is reported and
// ends the reading. 0x7FFFFFFF * 12 does not fit in 32 bits, so that size cannot be worked out in
// an int.
const DamageCase damageCases[] = {
    {"block_one_byte_short", [](QByteArray &b) { b.truncate(kBlock - 1); }, true, false, {}, 0},
    {"negative_rule_count",
     [](QByteArray &b) { put32(b, kBlock + 2 * kList, -1); },
     true,
     true,
     {2, 2},
     0},
    {"rule_count_past_the_end",
     [](QByteArray &b) { put32(b, kBlock + 5 * kList, 7); },
     false,
     true,
     {2, 2, 2, 2, 2, 2},
     0},
    {"cut_inside_a_rule",
     [](QByteArray &b) { b.truncate(kBlock + 4 * kList + 4 + kRule + 30); },
     false,
     true,
     {2, 2, 2, 2, 1},
     0},
    {"ends_before_a_count",
     [](QByteArray &b) { b.truncate(kBlock + 5 * kList + 2); },
     false,
     true,
     {2, 2, 2, 2, 2},
     0},
    {"ends_before_the_ensemble_count",
     [](QByteArray &b) { b.truncate(kEntries); },
     false,
     true,
     {2, 2, 2, 2, 2, 2},
     0},
    {"negative_ensemble_count",
     [](QByteArray &b) { put32(b, kEntries, -2); },
     true,
     true,
     {2, 2, 2, 2, 2, 2},
     0},
    {"ensemble_count_past_the_end",
     [](QByteArray &b) { put32(b, kEntries, 3); },
     false,
     true,
     {2, 2, 2, 2, 2, 2},
     0},
    {"cut_inside_an_entry", [](QByteArray &b) { b.chop(5); }, false, true, {2, 2, 2, 2, 2, 2}, 0},
    {"huge_ensemble_count",
     [](QByteArray &b) { put32(b, kEntries, 0x7FFFFFFF); },
     false,
     true,
     {2, 2, 2, 2, 2, 2},
     0},
    {"ensemble_count_zero",
     [](QByteArray &b) { put32(b, kEntries, 0); },
     false,
     true,
     {2, 2, 2, 2, 2, 2},
     0},
    {"bytes_after_the_entries",
     [](QByteArray &b) { b += "rest"; },
     false,
     true,
     {2, 2, 2, 2, 2, 2},
     2},
};
INSTANTIATE_TEST_SUITE_P(Files, DamagedPresentationSets, testing::ValuesIn(damageCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Settings, InstalledPresentationSetsAreTakenWhenTheUserHasNone)
{
    {
        auto store = open();
        // The built-in value is 45, so 321 marks the installed sets and 5 below the user's own.
        store->GetPresentationSets().GetTableSet(4)->Elements[3] = 321;
        addRules(store->GetPresentationSets().GetRuleList(20), 20, 2);
    }
    const QByteArray installed = readFile(file("presset.ini"));
    const QString program = dir.filePath("program");
    ASSERT_TRUE(QDir().mkpath(program));
    ASSERT_TRUE(writeFile(program + "/PRESSET.400", installed));

    // With a "presset.ini" of the user's own, the installed sets stay unused.
    {
        auto store = open();
        store->GetPresentationSets().GetTableSet(4)->Elements[3] = 5;
        EXPECT_FALSE(store->LoadInstalledPresentationSets(program));
        EXPECT_EQ(store->GetPresentationSets().GetTableSet(4)->Elements[3], 5);
    }

    ASSERT_TRUE(QFile::remove(file("presset.ini")));
    {
        auto store = open();
        EXPECT_EQ(store->GetPresentationSets().GetTableSet(4)->Elements[3], 45);
        EXPECT_TRUE(store->LoadInstalledPresentationSets(program));
        EXPECT_EQ(store->GetPresentationSets().GetTableSet(4)->Elements[3], 321);
        EXPECT_EQ(store->GetPresentationSets().GetRuleList(20)->Count(), 2);
        // Unlike a presset.ini read at opening, installed sets leave this at -1.
        EXPECT_EQ(store->EpsLastStation, -1);
    }
    EXPECT_EQ(readFile(file("presset.ini")), installed);
    EXPECT_TRUE(QFileInfo::exists(program + "/PRESSET.400"));
    EXPECT_TRUE(reports.errors.isEmpty());
}

TEST(ElementSettingsDef, FieldsSitAtTheirOffsets)
{
    // The second rule repeats the first 16 bytes further on: element at 0 and 16, function at 4
    // and 20, flag at 5 and 21, value at 8 and 24, destination at 12 and 28.
    QByteArray bytes(52, '\0');
    put32(bytes, 0, 16);
    put8(bytes, 4, 3);
    put8(bytes, 5, 1);
    // Bytes 6, 7, 23, 35, 42 and 51 belong to no field checked below. They get values so that the
    // last comparison fails if ToBytes writes zeros there.
    put8(bytes, 6, 0xA6);
    put8(bytes, 7, 0xA7);
    qToLittleEndian(2.5f, bytes.data() + 8);
    put32(bytes, 12, 7);
    put32(bytes, 16, 48);
    put8(bytes, 20, 5);
    put8(bytes, 21, 0);
    put8(bytes, 23, 0xB7);
    qToLittleEndian(-1.25f, bytes.data() + 24);
    put32(bytes, 28, 9);
    put8(bytes, 32, 1);
    put8(bytes, 33, 1);
    put8(bytes, 35, 0xC3);
    put32(bytes, 36, static_cast<std::int32_t>(0x80000008));
    put8(bytes, 40, 1);
    put8(bytes, 42, 0xD2);
    put32(bytes, 44, 0x0000FFFF);
    put8(bytes, 48, 1);
    put8(bytes, 49, 0);
    put8(bytes, 50, 1);
    put8(bytes, 51, 0xE3);

    const ElementSettingsDef d = ElementSettingsDef::FromBytes(bytes);
    EXPECT_EQ(d.Rule1ElementSource, 16);
    EXPECT_EQ(d.Rule1Function, 3);
    EXPECT_EQ(d.Rule1IsValue, 1);
    EXPECT_EQ(d.Rule1ValueDest, 2.5f);
    EXPECT_EQ(d.Rule1ElementDest, 7);
    EXPECT_EQ(d.Rule2ElementSource, 48);
    EXPECT_EQ(d.Rule2Function, 5);
    EXPECT_EQ(d.Rule2IsValue, 0);
    EXPECT_EQ(d.Rule2ValueDest, -1.25f);
    EXPECT_EQ(d.Rule2ElementDest, 9);
    EXPECT_EQ(d.CombinedRule, 1);
    EXPECT_EQ(d.FontColorOn, 1);
    EXPECT_EQ(d.FontColor, 0x80000008u);
    EXPECT_EQ(d.BackColorOn, 1);
    EXPECT_EQ(d.BackColor, 0x0000FFFFu);
    EXPECT_EQ(d.Bold, 1);
    EXPECT_EQ(d.Italic, 0);
    EXPECT_EQ(d.Underline, 1);
    EXPECT_EQ(d.ToBytes(), bytes);
}

struct RuleFileCase
{
    const char *name;
    qsizetype size;
    bool read;
    int rules;
};

class RuleFiles : public testing::TestWithParam<RuleFileCase>
{
};

// The list already holds one rule; a read appends to it.
TEST_P(RuleFiles, ReadTheWholeRecordsTheyHold)
{
    const RuleFileCase &c = GetParam();
    QTemporaryDir dir;
    QByteArray bytes;
    for (int i = 0; i < 3; ++i)
        bytes += rule(3, i).ToBytes();
    bytes.truncate(c.size);
    const QString path = dir.filePath("regels.rul");
    ASSERT_TRUE(writeFile(path, bytes));

    PresentationSets::RuleList list;
    // This rule, element 900, sits at index 0, so the rules read from the file start at index 1.
    addRules(&list, 9, 1);
    EXPECT_EQ(PresentationSets::ReadRuleFile(&list, path), c.read);
    std::vector<int> expected = {900};
    QByteArray read;
    for (int i = 0; i < c.rules; ++i) {
        expected.push_back(300 + i);
        read += list.GetAt(i + 1)->ToBytes();
    }
    EXPECT_EQ(ruleElements(&list), expected);
    EXPECT_EQ(read, bytes.left(c.rules * kRule));
}

// A record takes 52 bytes. Of 130 the last 26 are half a rule, which is dropped while the call
// still succeeds; an empty file gives false and adds nothing.
const RuleFileCase ruleFileCases[] = {
    {"empty", 0, false, 0},
    {"one_rule", 52, true, 1},
    {"two_rules", 104, true, 2},
    {"two_rules_and_half_of_one", 130, true, 2},
};
INSTANTIATE_TEST_SUITE_P(Sizes, RuleFiles, testing::ValuesIn(ruleFileCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RuleFile, WritesTheRecordsAndNothingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("regels.rul");
    PresentationSets::RuleList list;
    EXPECT_FALSE(PresentationSets::ReadRuleFile(&list, path));
    EXPECT_FALSE(PresentationSets::ReadRuleFile(nullptr, path));

    addRules(&list, 17, 2);
    ASSERT_TRUE(PresentationSets::WriteRuleFile(&list, path));
    EXPECT_EQ(readFile(path), rule(17, 0).ToBytes() + rule(17, 1).ToBytes());

    PresentationSets::RuleList empty;
    // Neither call touches the file, as its 104 bytes show: an empty list does not wipe what was
    // saved.
    EXPECT_FALSE(PresentationSets::WriteRuleFile(&empty, path));
    EXPECT_FALSE(PresentationSets::WriteRuleFile(nullptr, path));
    EXPECT_EQ(readFile(path).size(), 104);

    PresentationSets::RuleList back;
    ASSERT_TRUE(PresentationSets::ReadRuleFile(&back, path));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.GetAt(0)->ToBytes() + back.GetAt(1)->ToBytes(), readFile(path));
}

TEST(RuleRecords, StopAtTheirLimit)
{
    PresentationSets::RuleList list;
    addRules(&list, 2, 3);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    // The limit caps the records written: two of three, so 104 bytes. With limit 0 nothing is
    // written and the answer is false.
    EXPECT_TRUE(PresentationSets::WriteRuleRecords(&list, &buffer, 2));
    EXPECT_FALSE(PresentationSets::WriteRuleRecords(&list, &buffer, 0));
    EXPECT_EQ(bytes.size(), 104);

    buffer.seek(0);
    PresentationSets::RuleList back;
    EXPECT_TRUE(PresentationSets::ReadRuleRecords(&back, &buffer, 1));
    EXPECT_EQ(ruleElements(&back), std::vector<int>({200}));
    // Goes on where the first read stopped and finds one record of the five allowed, which is
    // enough for true; the next read, at the end, gives false.
    EXPECT_TRUE(PresentationSets::ReadRuleRecords(&back, &buffer, 5));
    EXPECT_EQ(ruleElements(&back), std::vector<int>({200, 201}));
    EXPECT_FALSE(PresentationSets::ReadRuleRecords(&back, &buffer, 5));
}

TEST(FontRecord, GoesThroughAQFontAndComesBackByteForByte)
{
    QByteArray bytes(56, '\0');
    put32(bytes, 0, 238);
    put32(bytes, 4, 0x00112233);
    put32(bytes, 8, -13);
    put32(bytes, 12, FontRecord::PitchVariable);
    put32(bytes, 16, 10);
    put8(bytes, 20, 1);
    put8(bytes, 22, 2);
    // The bytes after the name's terminating zero, and the underline byte of 2 instead of 1, have
    // no place in a QFont but must come back unchanged.
    putText(bytes, 24, QByteArray("Arial\0oud", 9));
    const FontRecord stored = FontRecord::FromBytes(bytes);

    const QFont font = FontFromRecord(stored);
    EXPECT_EQ(font.family(), "Arial");
    EXPECT_EQ(font.pointSize(), 10);
    EXPECT_TRUE(font.bold());
    EXPECT_FALSE(font.italic());
    EXPECT_TRUE(font.underline());
    // FontToRecord updates an existing record. Charset and colour have no counterpart in a QFont,
    // so they have to come from what the record already holds.
    FontRecord back = stored;
    FontToRecord(font, &back);
    EXPECT_EQ(back.ToBytes(), bytes);

    QFont larger = font;
    larger.setPointSize(12);
    larger.setItalic(true);
    larger.setFamily("Courier New");
    larger.setFixedPitch(true);
    FontToRecord(larger, &back);
    EXPECT_EQ(back.Size, 12);
    // The height follows the size: 12 * 96 / 72 = 16, stored as a negative number.
    EXPECT_EQ(back.Height, -16);
    EXPECT_TRUE(back.Italic);
    EXPECT_EQ(back.Pitch, FontRecord::PitchFixed);
    EXPECT_EQ(back.Name, "Courier New");
    EXPECT_EQ(back.Charset, 238);
    EXPECT_EQ(back.Color, 0x00112233u);
    EXPECT_TRUE(FontFromRecord(back).fixedPitch());

    // A font stored by its pixel height only.
    FontRecord pixels = FontRecord::Default();
    // Size 0 makes the height count: -15 becomes a pixel size of 15. Converting back must not fill
    // in a point size, since the bytes have to stay the same.
    pixels.Size = 0;
    pixels.Height = -15;
    EXPECT_EQ(FontFromRecord(pixels).pixelSize(), 15);
    const QByteArray pixelBytes = pixels.ToBytes();
    FontToRecord(FontFromRecord(pixels), &pixels);
    EXPECT_EQ(pixels.ToBytes(), pixelBytes);
}
