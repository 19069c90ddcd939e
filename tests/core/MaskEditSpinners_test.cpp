/*
 * Drives the spin functions on real line edits and checks the text, the caret and the returned
 * value after each step. The integer and real functions read their start value from the edit,
 * while the date functions take it as an argument and write the result into the edit. Tables cover
 * wrapping and the decimal signs; single tests cover ranges, time zones and date bounds. Tests
 * that raise a message box arrange its closing beforehand, because the call under test doesn't
 * return while the box is open.
 */
#include "core/FormatDateTime.h"
#include "core/TSysInfo.h"
#include "core/widgets/MaskEditSpinners.h"
#include "tests/core/CalendarMoment.h"
#include "tests/core/ScopedZone.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The mask is set before the text, so the text is fitted into it; in the other order the mask
// would be laid over text already there.
std::unique_ptr<QLineEdit> maskedEdit(const char *mask, const char *text)
{
    auto edit = std::make_unique<QLineEdit>();
    edit->setInputMask(QString::fromLatin1(mask));
    edit->setText(QString::fromLatin1(text));
    return edit;
}

// A delta of 0 stands for no step: the value is then only brought up to the minimum.
struct IntCase
{
    const char *name;
    const char *mask;
    const char *text;
    int delta;
    int minimum;
    const char *shown;
};

class SpinIntCases : public testing::TestWithParam<IntCase>
{
};

} // namespace

TEST_P(SpinIntCases, WrapsWithAStepAndBoundsWithout)
{
    const IntCase &c = GetParam();
    auto edit = maskedEdit(c.mask, c.text);
    SpinMaskEditInt(edit.get(), c.delta, false, c.minimum);
    EXPECT_EQ(edit->text().trimmed(), QString::fromLatin1(c.shown));
    // The caret ends behind the whole display text, blanks of the mask included: at 4 for the mask
    // "9999" even when only "13" is shown.
    EXPECT_EQ(edit->cursorPosition(), edit->displayText().size());
}

// The mask's width sets the largest value. With "9999", 9999 + 1 wraps to the minimum 1 and 1 - 1
// wraps to 9999; with "99" the largest is 99.
const IntCase intCases[] = {
    {"up", "9999", "12", 1, 1, "13"},
    {"wraps_to_minimum", "9999", "9999", 1, 1, "1"},
    {"wraps_to_largest", "9999", "1", -1, 1, "9999"},
    {"two_digits_wrap", "99", "99", 1, 1, "1"},
    {"two_digits_wrap_down", "99", "1", -1, 1, "99"},
    {"no_step_empty_becomes_minimum", "9999", "", 0, 1, "1"},
    {"no_step_below_minimum", "9999", "0", 0, 1, "1"},
    {"no_step_keeps_value", "9999", "42", 0, 1, "42"},
};
INSTANTIATE_TEST_SUITE_P(Edits, SpinIntCases, testing::ValuesIn(intCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Unlike the plain integer step, the ranged one stops at its bounds: 100 + 1 stays 100 and 1 - 1
// stays 1.
TEST(SpinMaskEdit, IntRangeClamps)
{
    QLineEdit edit("100");
    SpinMaskEditIntRange(&edit, 1, false, 1, 100);
    EXPECT_EQ(edit.text(), "100");
    edit.setText("1");
    SpinMaskEditIntRange(&edit, -1, false, 1, 100);
    EXPECT_EQ(edit.text(), "1");
}

TEST(SpinMaskEdit, RealStepsByFactorAndResetsOutsideTheEdit)
{
    // The decimal sign comes from the locale, so it is fixed here for the life of the test.
    const testsupport::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QLineEdit edit;
    edit.setMaxLength(5); // shows -99 < value < 999
    edit.setText("12.3");
    SpinMaskEditReal(&edit, 1, 1.0, false);
    EXPECT_EQ(edit.text(), "13.3");
    // A negative factor divides: -10 means steps of one tenth, so one step down takes 13.3 to
    // 13.2.
    SpinMaskEditReal(&edit, -1, -10.0, false);
    EXPECT_EQ(edit.text(), "13.2");
    // 998.5 + 1 is 999.5, past the limit of the five characters, and the value falls back to 0.0
    // instead of stopping at the edge. Below, -98.5 - 1 = -99.5 does the same.
    edit.setText("998.5");
    SpinMaskEditReal(&edit, 1, 1.0, false);
    EXPECT_EQ(edit.text(), "0.0");
    edit.setText("-98.5");
    SpinMaskEditReal(&edit, -1, 1.0, false);
    EXPECT_EQ(edit.text(), "0.0");

    // With a range the value is clamped: 49.5 + 1 = 50.5 becomes 50.0, and a step of 100 from
    // there stays at 50.0.
    edit.setText("49.5");
    SpinMaskEditRealRange(&edit, 1, 1.0, false, -50.0, 50.0);
    EXPECT_EQ(edit.text(), "50.0");
    SpinMaskEditRealRange(&edit, 1, 100.0, false, -50.0, 50.0);
    EXPECT_EQ(edit.text(), "50.0");
}

namespace {

struct RealCase
{
    const char *name;
    QLocale::Language language;
    QLocale::Territory territory;
    const char *typed;
    int delta;
    double factor;
    const char *shown;
};

class SpinRealCases : public testing::TestWithParam<RealCase>
{
};

} // namespace

// The step starts from the value the user typed, in either decimal sign, and is written in the
// system's; a text that is no number is left as it was.
TEST_P(SpinRealCases, StepsFromTheTypedValueInTheSystemsDecimalSign)
{
    const RealCase &c = GetParam();
    const testsupport::ScopedLocale locale(QLocale(c.language, c.territory));
    QLineEdit edit;
    edit.setMaxLength(5);
    edit.setText(QString::fromLatin1(c.typed));
    SpinMaskEditReal(&edit, c.delta, c.factor, false);
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown));
    // The ranged buttons read and write alike.
    edit.setText(QString::fromLatin1(c.typed));
    SpinMaskEditRealRange(&edit, c.delta, c.factor, false, -50.0, 50.0);
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown));
}

// Both signs are accepted in either locale, "12.5" in Dutch giving "13,5". 0,1 less 0,1 must show
// "0,0" without a minus sign, an empty edit counts as 0, and text with two signs or letters stays
// untouched.
const RealCase realCases[] = {
    {"dutch_comma_up", QLocale::Dutch, QLocale::Netherlands, "12,5", 1, 1.0, "13,5"},
    {"dutch_point_up", QLocale::Dutch, QLocale::Netherlands, "12.5", 1, 1.0, "13,5"},
    {"dutch_tenth_down", QLocale::Dutch, QLocale::Netherlands, "12,5", -1, 0.1, "12,4"},
    {"dutch_to_zero_unsigned", QLocale::Dutch, QLocale::Netherlands, "0,1", -1, 0.1, "0,0"},
    {"english_point_up", QLocale::English, QLocale::UnitedKingdom, "12.5", 1, 1.0, "13.5"},
    {"english_comma_up", QLocale::English, QLocale::UnitedKingdom, "12,5", 1, 1.0, "13.5"},
    {"english_empty_is_zero", QLocale::English, QLocale::UnitedKingdom, "", 1, 0.1, "0.1"},
    {"dutch_two_signs_left", QLocale::Dutch, QLocale::Netherlands, "1,2.5", 1, 1.0, "1,2.5"},
    {"english_letters_left", QLocale::English, QLocale::UnitedKingdom, "abc", -1, 1.0, "abc"},
};
INSTANTIATE_TEST_SUITE_P(Edits, SpinRealCases, testing::ValuesIn(realCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(NumberInEdit, RefusesWhatIsNoNumberWithAPlainMessage)
{
    const testsupport::ScopedLocale dutch(QLocale(QLocale::Dutch, QLocale::Netherlands));
    QLineEdit edit;
    edit.setText(QStringLiteral("12.5"));
    EXPECT_EQ(NumberInEdit(&edit, QStringLiteral("Diepte (cm)")), 12.5);

    QString shown;
    // The handler is set up before the call that opens the box, and accepting the box lets
    // NumberInEdit return.
    testsupport::whenModal<QMessageBox>([&shown](QMessageBox *box) {
        shown = box->windowTitle() + ": " + box->text();
        box->accept();
    });
    edit.setText(QStringLiteral("1,2.5"));
    EXPECT_EQ(NumberInEdit(&edit, QStringLiteral("Diepte (cm)")), std::nullopt);
    EXPECT_EQ(shown, QStringLiteral("Fout: Diepte (cm): \"1,2.5\" is geen getal"));
    EXPECT_EQ(edit.text(), QStringLiteral("1,2.5"));
    // The refused text is kept and selected, so the next typing replaces it.
    EXPECT_EQ(edit.selectedText(), QStringLiteral("1,2.5"));
}

TEST(SpinMaskEdit, DateTimeStepsTheFieldUnderTheCaret)
{
    auto edit = maskedEdit("99/99/9999 99:99;0; ", "");
    const double start = at(2008, 3, 3, 10, 37);
    // Caret position 5, just behind the month digits, steps the month. The minutes also drop to a
    // multiple of the 15-minute step, so 3 March 10:37 becomes 3 April 10:30.
    double t = SpinMaskEditDateTime(edit.get(), start, true, 15, false, 5, false, 1);
    EXPECT_EQ(FormatDateTime("yyyymmddhhnn", t), "200804031030");
    EXPECT_EQ(edit->displayText(), "03/04/2008 10:30");
    // The step starts from start again, not from t, so the result is the same 3 April 10:30. This
    // time the flag after the position is true, and the caret is moved to 4.
    t = SpinMaskEditDateTime(edit.get(), start, true, 15, false, 4, true, 1);
    EXPECT_EQ(edit->cursorPosition(), 4);

    edit->setCursorPosition(14);
    // A position of -1 takes the edit's own caret, which at 14 stands in the minutes: 10:30
    // becomes 10:45.
    t = SpinMaskEditDateTime(edit.get(), t, true, 15, false, -1, false, 1);
    EXPECT_EQ(edit->displayText(), "03/04/2008 10:45");
    EXPECT_EQ(edit->cursorPosition(), 14);

    // The first button of a pair steps the day and leaves the caret where it was.
    t = SpinMaskEditDateTime(edit.get(), t, false, 15, false, 0, false, 1);
    EXPECT_EQ(edit->displayText(), "02/04/2008 10:45");
    EXPECT_EQ(edit->cursorPosition(), 14);
}

TEST(SpinMaskEdit, UtcValueShownInLocalTime)
{
    ScopedZone zone("Europe/Amsterdam");
    TSysInfo info;
    auto edit = maskedEdit("99/99/9999 99:99;0; ", "");
    const double utc =
        SpinMaskEditGmtDateTime(edit.get(), info, at(2008, 3, 30, 0), true, 60, false, 11, true, 1);
    EXPECT_EQ(FormatDateTime("yyyymmddhhnn", utc), "200803300100");
    EXPECT_EQ(edit->displayText(), "30/03/2008 03:00");
}

TEST(SpinMaskEdit, DateRefusesStepsPastItsBounds)
{
    auto edit = maskedEdit("99/99/9999;0; ", "");
    const double low = at(1996, 1, 1);
    const double high = at(2025, 12, 31);
    // A month on from 1 December 2025 is 1 January 2026, past the upper bound, so the date stays
    // as it was. The day step that follows stays inside the bounds and is taken.
    double t = SpinMaskEditDate(edit.get(), at(2025, 12, 1), true, low, high, 4);
    EXPECT_EQ(FormatDateTime("yyyymmdd", t), "20251201");
    EXPECT_EQ(edit->displayText(), "01/12/2025");
    t = SpinMaskEditDate(edit.get(), t, true, low, high, 1);
    EXPECT_EQ(edit->displayText(), "02/12/2025");
    EXPECT_EQ(edit->cursorPosition(), 1);
}

TEST(ValidateTimeText, InvalidTimeShowsTheMessage)
{
    QString shown;
    // The timer fires inside the box's own event loop, as the box blocks ValidateTimeText until it
    // is accepted.
    QTimer::singleShot(0, qApp, [&shown] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    QString out;
    EXPECT_FALSE(ValidateTimeText("24:00", &out));
    EXPECT_EQ(shown, "U heeft geen geldige tijd ingevoerd");
    // The hour that is out of range is blanked while the minutes are kept, and the text comes back
    // without its colon.
    EXPECT_EQ(out, "  00");

    // A single minute digit is filled up with a zero behind it: "12:5" becomes 12:50 only in
    // looks, as the result is "1205", with the zero in front.
    EXPECT_TRUE(ValidateTimeText("12:5", &out));
    EXPECT_EQ(out, "1205");
}
