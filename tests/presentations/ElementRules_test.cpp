/*
 * Checks conditional cell styling from several sides: the text shown for a rule, whether it holds
 * for a row of values, what it does to a canvas, how an editor's contents become a rule record,
 * and which rules an import takes. Small helpers make the records and a lookup from element number
 * to value, so only the text tests need a weather database, for the catalogue's captions. The
 * function codes used throughout are 1 for >, 2 for >=, 3 for <, 4 for <= and 5 for =.
 */
#include "core/ProgramSettings.h"
#include "core/TElementsInfo.h"
#include "presentations/ElementRuleBuilder.h"
#include "presentations/ElementRuleEvaluator.h"
#include "presentations/ElementRuleImport.h"
#include "presentations/ElementRuleTexts.h"
#include "presentations/components/CellCanvas.h"
#include "tests/core/WeatherDbFixture.h"

#include <gtest/gtest.h>

#include <map>

namespace {

constexpr int kTemperature = 7; // real
constexpr int kDewPoint = 8;    // real
constexpr int kWind = 69;       // integer

// The second condition's value flag is set although the rule is not combined, because
// Builder::Build writes an uncombined rule that way too. The function code is narrowed to eight
// bits.
ElementRule valueRule(int element, int function, float constant)
{
    ElementRule r;
    r.Rule1ElementSource = element;
    r.Rule1Function = static_cast<std::int8_t>(function);
    r.Rule1IsValue = 1;
    r.Rule1ValueDest = constant;
    r.Rule2IsValue = 1;
    return r;
}

// Starts from a value rule with constant 0 and clears the flag, so that the right side comes from
// the other element.
ElementRule elementRule(int element, int function, int other)
{
    ElementRule r = valueRule(element, function, 0);
    r.Rule1IsValue = 0;
    r.Rule1ElementDest = other;
    return r;
}

// Works on its own copy of the rule, so a caller's rule stays uncombined and the call can wrap
// valueRule directly.
ElementRule combined(ElementRule r, int element, int function, float constant)
{
    r.CombinedRule = 1;
    r.Rule2ElementSource = element;
    r.Rule2Function = static_cast<std::int8_t>(function);
    r.Rule2IsValue = 1;
    r.Rule2ValueDest = constant;
    return r;
}

// The lambda keeps its own copy of the map, so the lookup outlives the temporary row passed in. An
// element absent from the map gives nullopt, a missing value, which differs from a stored 0.
ElementRuleEvaluator::ValueOf values(std::map<int, float> row)
{
    return [row](int element) -> std::optional<float> {
        const auto it = row.find(element);
        if (it == row.end())
            return std::nullopt;
        return it->second;
    };
}

class RuleTexts : public WeatherDb
{
protected:
    // The base runs first so that its module is ready when the catalogue is made from it.
    void SetUp() override
    {
        WeatherDb::SetUp();
        catalogue = std::make_unique<TElementsInfo>(module, display);
    }
    // Declared before the catalogue that is made from it, so it is destroyed later.
    ProgramSettings display;
    std::unique_ptr<TElementsInfo> catalogue;
    const QLocale dutch{QLocale::Dutch, QLocale::Netherlands};
};

} // namespace

TEST_F(RuleTexts, ConditionsReadWithTheCatalogueNamesAndTheLocaleDecimals)
{
    // Captions are read from the catalogue, so the test pins operators, number format and joining,
    // not the wording of the names.
    const QString temperature = catalogue->GetCaption(kTemperature, false);
    const QString wind = catalogue->GetCaption(kWind, false);
    // With an empty caption the comparisons below would no longer show that a name stands in
    // front.
    ASSERT_FALSE(temperature.isEmpty());

    EXPECT_EQ(ElementRuleTexts::RuleText(valueRule(kTemperature, 3, 0), *catalogue, dutch),
              temperature + " < 0,0");
    // An integer element's constant has no decimals; a second condition joins with " en ".
    EXPECT_EQ(ElementRuleTexts::RuleText(combined(valueRule(kTemperature, 4, -2.5f), kWind, 1, 5),
                                         *catalogue, dutch),
              temperature + " <= -2,5 en " + wind + " > 5");
    EXPECT_EQ(
        ElementRuleTexts::RuleText(elementRule(kTemperature, 2, kDewPoint), *catalogue, dutch),
        temperature + " >= " + catalogue->GetCaption(kDewPoint, false));
    // One decimal is written, but the value is rounded to a whole number first: 1234.5 becomes
    // 1235.0, without a thousands separator.
    EXPECT_EQ(
        ElementRuleTexts::RuleText(valueRule(kTemperature, 5, 1234.5f), *catalogue, QLocale::c()),
        temperature + " = 1235.0");

    // Unknown elements: no text at all, or the second condition left out.
    EXPECT_EQ(ElementRuleTexts::RuleText(valueRule(9999, 1, 0), *catalogue, dutch), "");
    EXPECT_EQ(
        ElementRuleTexts::RuleText(combined(valueRule(kWind, 1, 3), 9999, 1, 5), *catalogue, dutch),
        wind + " > 3");
}

TEST(RuleCaptions, FunctionsAndStyles)
{
    // Code 0 has a caption of one space, while codes outside 0 to 5, such as 6 and -1, give an
    // empty string.
    const std::pair<int, const char *> captions[] = {
        {0, " "}, {1, " > "}, {2, " >= "}, {3, " < "}, {4, " <= "}, {5, " = "}, {6, ""}, {-1, ""}};
    for (const auto &[code, caption] : captions)
        EXPECT_EQ(ElementRuleTexts::FunctionCaption(code), caption) << code;

    ElementRule r;
    EXPECT_EQ(ElementRuleTexts::StyleText(r), "<data>");
    // A colour adds no letter, so a rule with only a colour still reads as the placeholder.
    r.BackColorOn = 1;
    EXPECT_EQ(ElementRuleTexts::StyleText(r), "<data>");
    r.Italic = 1;
    EXPECT_EQ(ElementRuleTexts::StyleText(r), "I ");
    // Bold is set after italic yet comes first in the text: the order of the letters is fixed.
    // Each letter brings its own space, so the text ends in one.
    r.Bold = 1;
    r.Underline = 1;
    EXPECT_EQ(ElementRuleTexts::StyleText(r), "B I U ");
}

TEST(RuleMeaning, ACombinedRuleHoldsStrictlyBetweenItsBoundsInSinglePrecision)
{
    // Reads as > 5 and < 10, so both bounds themselves must fail.
    const ElementRule between = combined(valueRule(kTemperature, 1, 5), kTemperature, 3, 10);
    const std::pair<float, bool> cases[] = {
        {5.0f, false}, {5.0001f, true}, {9.9f, true}, {10.0f, false}, {-7.0f, false}};
    for (const auto &[v, holds] : cases)
        EXPECT_EQ(ElementRuleEvaluator::Holds(between, values({{kTemperature, v}})), holds) << v;

    // 0.1 is no double here: the row's value and the constant meet as floats.
    EXPECT_TRUE(ElementRuleEvaluator::Holds(valueRule(kTemperature, 5, 0.1f),
                                            values({{kTemperature, static_cast<float>(0.1)}})));
    // A missing value fails its condition, on either side.
    EXPECT_FALSE(ElementRuleEvaluator::Holds(valueRule(kTemperature, 3, 100), values({})));
    EXPECT_FALSE(ElementRuleEvaluator::Holds(elementRule(kTemperature, 1, kDewPoint),
                                             values({{kTemperature, 5}})));
    EXPECT_TRUE(ElementRuleEvaluator::Holds(elementRule(kTemperature, 1, kDewPoint),
                                            values({{kTemperature, 5}, {kDewPoint, 2}})));
    // Function 0 compares nothing: the rule fails even though the value equals the constant.
    EXPECT_FALSE(
        ElementRuleEvaluator::Holds(valueRule(kTemperature, 0, 0), values({{kTemperature, 0}})));
}

TEST(RuleMeaning, TheFirstConcernedRuleThatHoldsStylesTheCell)
{
    PresentationSets::RuleList rules;
    // This rule holds for the row below (12 > 10) and stands first, but it concerns only the wind,
    // so it must be passed over for the other elements.
    ElementRule windy = valueRule(kWind, 1, 10);
    windy.Underline = 1;
    ElementRule warm = elementRule(kTemperature, 1, kDewPoint);
    warm.Bold = 1;
    warm.FontColorOn = 1;
    warm.FontColor = 0x0000FF;
    // Also holds for the first row (5 > -10), but stands behind the warm rule. Its italic and
    // background must therefore not appear there, which shows that styles of several rules are not
    // merged.
    ElementRule mild = valueRule(kTemperature, 1, -10);
    mild.Italic = 1;
    mild.BackColorOn = 1;
    mild.BackColor = 0x00FFFF;
    // The list gets heap copies, because the loop's own elements are gone when the loop ends.
    for (const ElementRule &r : {windy, warm, mild})
        rules.PushBack(new ElementRule(r));

    const auto row = values({{kTemperature, 5}, {kDewPoint, 2}, {kWind, 12}});
    CellCanvas canvas;
    // Known starting values make untouched properties visible: the warm rule has no background
    // switched on, so the brush must stay 0xFFFFFF while the font colour changes from 0.
    canvas.Font.setItalic(false);
    canvas.FontColor = 0;
    canvas.BrushColor = 0xFFFFFF;
    ASSERT_TRUE(ElementRuleEvaluator::Apply(rules, kTemperature, row, canvas));
    EXPECT_TRUE(canvas.Font.bold());
    EXPECT_FALSE(canvas.Font.italic());
    EXPECT_EQ(canvas.FontColor, 0x0000FFu);
    EXPECT_EQ(canvas.BrushColor, 0xFFFFFFu);

    // A rule comparing two elements styles the cells of both.
    CellCanvas dew;
    ASSERT_TRUE(ElementRuleEvaluator::Apply(rules, kDewPoint, row, dew));
    EXPECT_TRUE(dew.Font.bold());
    // With the dew point above the temperature the next rule for the temperature holds.
    CellCanvas cold;
    ASSERT_TRUE(ElementRuleEvaluator::Apply(rules, kTemperature,
                                            values({{kTemperature, 1}, {kDewPoint, 2}}), cold));
    EXPECT_TRUE(cold.Font.italic());
    EXPECT_EQ(cold.BrushColor, 0x00FFFFu);
    // No rule concerns element 4.
    CellCanvas other;
    EXPECT_FALSE(ElementRuleEvaluator::Apply(rules, 4, row, other));
    // The constant here is 8, the same number as the dew point element. A constant must not be
    // taken for an element.
    EXPECT_FALSE(ElementRuleEvaluator::Concerns(valueRule(kTemperature, 1, kDewPoint), kDewPoint));
    EXPECT_TRUE(ElementRuleEvaluator::Concerns(combined(valueRule(1, 1, 0), kWind, 1, 0), kWind));
}

namespace {

using Builder = ElementRuleBuilder;
using Focus = Builder::Focus;

// A valid editor from which the cases below take parts away. The second condition is filled in,
// but combined stays off, so it has no effect until a case turns it on.
Builder::Editor complete()
{
    Builder::Editor e;
    e.rule1 = {kTemperature, 3, true, 0.5, std::nullopt};
    e.rule2 = {kWind, 1, true, 10.0, std::nullopt};
    e.bold = true;
    return e;
}

struct BuildCase
{
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    std::function<void(Builder::Editor &)> change;
    const char *message;
    Focus focus;
};

// Where two parts are missing, the expected message shows the order of checking: without element
// and function, the element is reported. The cases for the second condition must set combined, or
// its gaps would go unnoticed.
const BuildCase buildCases[] = {
    {"no_element", [](Builder::Editor &e) { e.rule1.element.reset(); }, "Geen element geselecteerd",
     Focus::Rule1ElementSource},
    {"element_before_function",
     [](Builder::Editor &e) {
         e.rule1.element.reset();
         e.rule1.function.reset();
     },
     "Geen element geselecteerd", Focus::Rule1ElementSource},
    {"no_function", [](Builder::Editor &e) { e.rule1.function.reset(); },
     "Geen functie geselecteerd", Focus::Rule1Function},
    {"no_value", [](Builder::Editor &e) { e.rule1.value.reset(); }, "Geen waarde ingevuld",
     Focus::Rule1ValueDest},
    {"no_right_element", [](Builder::Editor &e) { e.rule1.isValue = false; },
     "Geen element geselecteerd", Focus::Rule1ElementDest},
    {"second_condition_checked_when_combined",
     [](Builder::Editor &e) {
         e.combined = true;
         e.rule2.function.reset();
     },
     "Geen functie geselecteerd", Focus::Rule2Function},
    {"second_value",
     [](Builder::Editor &e) {
         e.combined = true;
         e.rule2.value.reset();
     },
     "Geen waarde ingevuld", Focus::Rule2ValueDest},
    {"no_style", [](Builder::Editor &e) { e.bold = false; }, "Geen presentatietype geselecteerd",
     Focus::None},
};

class BuildRefusals : public testing::TestWithParam<BuildCase>
{
};

} // namespace

TEST_P(BuildRefusals, NameTheFirstMissingPartAndItsControl)
{
    Builder::Editor e = complete();
    GetParam().change(e);
    ElementRule rule;
    // An empty result means the rule was built; otherwise it carries the message and the control
    // to focus. The assertion below must come before either is read.
    const auto refused = Builder::Build(e, rule);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->message, GetParam().message);
    EXPECT_EQ(refused->focus, GetParam().focus);
}

INSTANTIATE_TEST_SUITE_P(Cases, BuildRefusals, testing::ValuesIn(buildCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RuleBuilder, ACompleteEditorGivesTheRecordWithZerosWhereNothingWasChosen)
{
    Builder::Editor e = complete();
    // A value in the unused second condition must not reach the record, which is checked below as
    // Rule2ValueDest being 0.
    e.rule2.value = 3;
    e.backColorOn = true;
    // The highest bit is set, so the colour has to pass through as unsigned 32 bits.
    e.backColor = 0x80000005;
    // The font colour is not switched on, yet it is kept in the record with its flag at 0.
    e.fontColor = 0x123456;
    ElementRule rule;
    ASSERT_FALSE(Builder::Build(e, rule).has_value());
    EXPECT_EQ(rule.Rule1ElementSource, kTemperature);
    EXPECT_EQ(rule.Rule1Function, 3);
    EXPECT_EQ(rule.Rule1IsValue, 1);
    EXPECT_EQ(rule.Rule1ValueDest, 0.5f);
    EXPECT_EQ(rule.CombinedRule, 0);
    EXPECT_EQ(rule.Rule2IsValue, 1);
    EXPECT_EQ(rule.Rule2ElementSource, 0);
    EXPECT_EQ(rule.Rule2ValueDest, 0.0f);
    EXPECT_EQ(rule.FontColorOn, 0);
    EXPECT_EQ(rule.FontColor, 0x123456u);
    EXPECT_EQ(rule.BackColorOn, 1);
    EXPECT_EQ(rule.BackColor, 0x80000005u);
    EXPECT_EQ(rule.Bold, 1);
    // Bytes 6 and 7 of the stored record must be zero.
    EXPECT_EQ(rule.ToBytes().mid(6, 2), QByteArray(2, '\0'));
}

TEST(RuleImport, TakesOnlyRulesWhoseEveryElementIsOfferedAndReplacesOnlyWhenOneIsTaken)
{
    // The dew point is left out on purpose: rules that use it as an element must be refused.
    const QList<int> offered = {kTemperature, kWind};
    EXPECT_TRUE(ElementRuleImport::UsesOnly(valueRule(kTemperature, 1, kDewPoint), offered));
    EXPECT_FALSE(ElementRuleImport::UsesOnly(elementRule(kTemperature, 1, kDewPoint), offered));
    // One element that is not offered is enough to refuse the rule, even in the second condition.
    EXPECT_FALSE(
        ElementRuleImport::UsesOnly(combined(valueRule(kWind, 1, 0), kDewPoint, 1, 0), offered));
    // The second condition's fields count only for a combined rule.
    ElementRule loose = valueRule(kWind, 1, 0);
    loose.Rule2ElementSource = kDewPoint;
    EXPECT_TRUE(ElementRuleImport::UsesOnly(loose, offered));

    PresentationSets::RuleList target;
    target.PushBack(new ElementRule(valueRule(kWind, 2, 1)));
    PresentationSets::RuleList foreign;
    foreign.PushBack(new ElementRule(valueRule(kDewPoint, 1, 0)));
    // Nothing can be taken from this list, so the target keeps its old rule although replacing is
    // asked for.
    EXPECT_EQ(ElementRuleImport::Import(foreign, target, offered, true), 0);
    EXPECT_EQ(target.Count(), 1);

    ElementRule kept = valueRule(kTemperature, 1, 0);
    // Non-zero reserved bytes show that the import copies the whole record, not just the fields it
    // knows.
    kept.Reserved41 = {1, 2, 3};
    foreign.PushBack(new ElementRule(kept));
    foreign.PushBack(new ElementRule(valueRule(kWind, 4, 7)));
    // Two of the three rules are taken, in their order, and the target's old rule goes: the count
    // is 2, not 3.
    EXPECT_EQ(ElementRuleImport::Import(foreign, target, offered, true), 2);
    ASSERT_EQ(target.Count(), 2);
    EXPECT_EQ(target.GetAt(0)->ToBytes(), kept.ToBytes());
    EXPECT_EQ(target.GetAt(1)->Rule1Function, 4);
}
