/*
 * Drives the number edit with simulated keys, clipboard, context menu, focus changes and form
 * resizes, and checks the text, caret, value and look that result. A table of keystrokes feeds one
 * parameterised test, while several of the separate tests take their edits from a helper that
 * allows five digits with one decimal. The number rules are also checked on CvNumberText directly,
 * without a widget. Where a refused key opens a modal message, its handler has to be set up before
 * the key is sent.
 */
#include "presentations/components/CvNumberText.h"
#include "presentations/components/TCvEdit.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct KeyRow
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    // Counts whole digits and decimals together; -1 switches the checking off, as the last row
    // shows.
    int digits;
    int precision;
    // Text already in the edit before the keys are typed; the sign rows need it to have something
    // to change.
    const char *start;
    const char *keys;
    const char *text;
    int caret;
};

// With 5 digits and 1 decimal, four places are left before the comma, so "12345" stops at "1234".
// With 0 decimals all five are whole digits, and "123456" stops at "12345".
const KeyRow keyRows[] = {
    {"whole_and_decimal_accepted", 5, 1, "", "1234,5", "1234,5", 6},
    {"fifth_whole_digit_refused", 5, 1, "", "12345", "1234", 4},
    {"second_decimal_refused", 5, 1, "", "1,55", "1,5", 3},
    {"second_comma_refused", 5, 1, "", "1,,5", "1,5", 3},
    {"comma_in_empty_edit_gets_a_zero", 5, 1, "", ",", "0,", 2},
    {"comma_after_sign_gets_a_zero", 5, 1, "", "-,", "-0,", 3},
    {"minus_sets_the_sign", 5, 1, "12", "-", "-12", 3},
    {"minus_twice_clears_it", 5, 1, "12", "--", "12", 2},
    {"plus_clears_the_sign", 5, 1, "-12", "+", "12", 2},
    {"dot_types_a_comma", 5, 1, "", "3.5", "3,5", 3},
    {"letters_refused", 5, 1, "", "1a2", "12", 2},
    {"no_comma_without_decimals", 5, 0, "", "1,2", "12", 2},
    {"five_digits_without_decimals", 5, 0, "", "123456", "12345", 5},
    {"no_checking_passes_every_key", -1, 0, "", "1a.,-", "1a.,-", 5},
};

class CvEditKeys : public testing::TestWithParam<KeyRow>
{
};

TEST_P(CvEditKeys, TypedKeysGiveTheTextAndCaret)
{
    const KeyRow &row = GetParam();
    QWidget form;
    TCvEdit edit(&form);
    edit.BeepOnError = false;
    edit.SetDigits(row.digits);
    edit.SetPrecision(row.precision);
    edit.setText(QString::fromLatin1(row.start));
    form.show();
    edit.setFocus();
    // The rows count on typing behind the start text: "-" typed behind "12" gives "-12" and moves
    // the caret from 2 to 3, still behind the last digit.
    edit.setCursorPosition(static_cast<int>(edit.text().size()));
    QTest::keyClicks(&edit, QString::fromLatin1(row.keys));
    EXPECT_EQ(edit.text(), QString::fromLatin1(row.text));
    EXPECT_EQ(edit.cursorPosition(), row.caret);
}

INSTANTIATE_TEST_SUITE_P(Rows, CvEditKeys, testing::ValuesIn(keyRows),
                         [](const auto &info) { return std::string(info.param.name); });

// The form becomes the parent and deletes the edit, so callers keep a plain pointer that is good
// as long as the form lives.
TCvEdit *numberEdit(QWidget *form)
{
    auto *edit = new TCvEdit(form);
    edit->BeepOnError = false;
    edit->SetDigits(5);
    edit->SetPrecision(1);
    return edit;
}

} // namespace

TEST(CvNumberText, ReadsOnlyCommaNumbersAndMarksMissingOnes)
{
    struct Row
    {
        const char *text;
        double value;
        bool missing;
        bool valid;
    };
    // An empty text, a lone comma and a lone minus are valid but missing, since they can occur
    // halfway through typing. Text that breaks the rules, such as "12.5" with a dot, is both
    // missing and invalid, and its value is 0.
    const Row rows[] = {{"", 0, true, true},         {",", 0, true, true},
                        {"-", 0, true, true},        {"12,5", 12.5, false, true},
                        {"-0,5", -0.5, false, true}, {"12.5", 0, true, false},
                        {"12a", 0, true, false},     {"1-2", 0, true, false}};
    for (const Row &row : rows) {
        const CvNumberText::Value v = CvNumberText::TextToValue(QString::fromLatin1(row.text));
        EXPECT_EQ(v.value, row.value) << row.text;
        EXPECT_EQ(v.missing, row.missing) << row.text;
        EXPECT_EQ(v.valid, row.valid) << row.text;
    }
    CvNumberText rules;
    rules.Digits = 5;
    rules.Precision = 1;
    // The sign and the comma take none of the five digits: 1234 and 5 use them up exactly.
    EXPECT_TRUE(rules.IsNumberText("-1234,5"));
    EXPECT_FALSE(rules.IsNumberText("12345"));
    EXPECT_FALSE(rules.IsNumberText("1,25"));
    EXPECT_EQ(rules.FormatValue(-3.24), "-3,2");
}

TEST(TCvEdit, DefaultsAreThoseOfTheComponent)
{
    TCvEdit edit;
    EXPECT_EQ(edit.Digits(), -1);
    EXPECT_EQ(edit.Precision(), 0);
    EXPECT_TRUE(edit.BeepOnError);
    EXPECT_FALSE(edit.BoundsEnabled);
    // The lower default is a tiny positive number, so switching the bounds on without setting them
    // shuts out zero and all negatives.
    EXPECT_EQ(edit.BoundLower, 1.1754943508222875e-38);
    EXPECT_EQ(edit.BoundUpper, 3.4028234663852886e+38);
    EXPECT_EQ(edit.FocusColor, 0x80000005u);
    EXPECT_EQ(edit.NoFocusColor, 0x80000005u);
    EXPECT_FALSE(edit.Flat());
    EXPECT_FALSE(edit.MoveWithFormResize());
    EXPECT_TRUE(edit.ValueMissing());
    EXPECT_EQ(edit.GetValue(), 0.0);
    // Asked again because reading an empty edit gives 0.0, and that reading must not turn the
    // missing value into a present one.
    EXPECT_TRUE(edit.ValueMissing());
}

TEST(TCvEdit, EnabledDefaultBoundsRefuseZeroAndNegativesWithTheMessage)
{
    QWidget form;
    TCvEdit *edit = numberEdit(&form);
    edit->BoundsEnabled = true;
    form.show();
    edit->setFocus();

    // The first round types "0" into an empty edit; the second types "-" in front of nothing but a
    // 5, which would make -5. Both results lie below the lower bound.
    for (const char *keys : {"0", "-"}) {
        edit->setText(keys[0] == '-' ? QStringLiteral("5") : QString());
        edit->setCursorPosition(static_cast<int>(edit->text().size()));
        const QString before = edit->text();
        QString text, caption;
        // Must come before the keys: the box is modal, so keyClicks does not return until the box
        // is accepted here. If no box appears, text and caption stay empty and the checks below
        // fail.
        testsupport::whenModal<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            caption = box->windowTitle();
            box->accept();
        });
        QTest::keyClicks(edit, QString::fromLatin1(keys));
        EXPECT_EQ(text, "Value must be between 0,0 and 3,4028E38.");
        EXPECT_EQ(caption, "Error");
        EXPECT_EQ(edit->text(), before);
    }
    // The edit still holds the 5 of the second round, so an allowed key after a refusal gives 51.
    QTest::keyClicks(edit, QStringLiteral("1"));
    EXPECT_EQ(edit->text(), "51");
}

TEST(TCvEdit, ValuesGoInAndOutWithACommaAndARefusedOneEmptiesTheEdit)
{
    QWidget form;
    TCvEdit *edit = numberEdit(&form);
    edit->SetValue(-12.34);
    EXPECT_EQ(edit->text(), "-12,3");
    EXPECT_EQ(edit->cursorPosition(), 5);
    // The value is read back from the rounded text, so the second decimal of -12.34 is gone.
    EXPECT_DOUBLE_EQ(edit->GetValue(), -12.3);
    EXPECT_FALSE(edit->ValueMissing());

    // Five whole digits do not fit beside a decimal.
    edit->SetValue(12345.0);
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(edit->GetValue(), 0.0);
    EXPECT_TRUE(edit->ValueMissing());
}

TEST(TCvEdit, PasteCutAndClearPassTheNumberRulesByEveryPath)
{
    QWidget form;
    TCvEdit *edit = numberEdit(&form);
    form.show();
    edit->setFocus();
    edit->setText(QStringLiteral("5"));
    edit->setCursorPosition(1);

    // A paste is taken or refused as a whole: the good digits of "12a" are not picked out.
    QApplication::clipboard()->setText(QStringLiteral("12a"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "5");
    QApplication::clipboard()->setText(QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "512");
    EXPECT_EQ(edit->cursorPosition(), 3);

    edit->setText(QStringLiteral("1,5"));
    edit->setSelection(0, 1);
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    // Cutting may leave a comma in front; no zero is put before it, unlike when a comma is typed.
    EXPECT_EQ(edit->text(), ",5");
    EXPECT_EQ(QApplication::clipboard()->text(), "1");

    edit->setText(QStringLiteral("1234"));
    edit->setCursorPosition(1);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), "134");
    EXPECT_EQ(edit->cursorPosition(), 1);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "34");
    EXPECT_EQ(edit->cursorPosition(), 0);

    // The context menu's paste goes through the same check.
    const auto menuAction = [edit](const char *name) {
        // The menu has to be open without blocking, because the active popup is looked up as soon
        // as sendEvent returns.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                                edit->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(edit, &event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        EXPECT_NE(menu, nullptr);
        // Found by object name, which does not depend on the language of the menu texts.
        QAction *action = menu ? menu->findChild<QAction *>(QLatin1String(name)) : nullptr;
        EXPECT_NE(action, nullptr);
        if (action)
            action->trigger();
        if (menu)
            menu->close();
    };
    edit->setCursorPosition(2);
    QApplication::clipboard()->setText(QStringLiteral("x1"));
    menuAction("edit-paste");
    EXPECT_EQ(edit->text(), "34");
    QApplication::clipboard()->setText(QStringLiteral("1"));
    menuAction("edit-paste");
    EXPECT_EQ(edit->text(), "341");
}

TEST(TCvEdit, EnterAndDownGoToTheNextControlUpToThePrevious)
{
    QWidget form;
    TCvEdit *first = numberEdit(&form);
    TCvEdit *second = numberEdit(&form);
    second->move(0, 30);
    form.show();
    // Qt gives keyboard focus only to widgets in the active window, so hasFocus() would stay false
    // without this.
    QApplication::setActiveWindow(&form);
    first->setFocus();
    first->setText(QStringLiteral("7"));

    QTest::keyClick(first, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(first->text(), "7");
    QTest::keyClick(second, Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_TRUE(first->hasFocus());
    QTest::keyClick(first, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_TRUE(second->hasFocus());
}

TEST(TCvEdit, FocusColoursTheBackgroundAndDigitsSetTheWidth)
{
    QWidget form;
    TCvEdit *edit = numberEdit(&form);
    TCvEdit *other = numberEdit(&form);
    other->move(0, 30);
    // The lowest byte is red and the third is blue: 0x0000FFFF has red 255, green 255 and blue 0,
    // which is yellow.
    edit->FocusColor = 0x0000FFFF;
    edit->NoFocusColor = 0x00FFFFFF;
    edit->SetFlat(true);
    form.show();
    QApplication::setActiveWindow(&form);
    edit->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(255, 255, 0));
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(255, 255, 255));
    // The sample text makes room for five digits, the comma, the sign and a decimal; 4 pixels are
    // added to it.
    EXPECT_EQ(edit->width(), edit->fontMetrics().horizontalAdvance("00000,-0") + 4);
    testsupport::keepScreenshot(&form, QStringLiteral("TCvEdit"));
}

TEST(TCvEdit, MovesWithItsFormInProportion)
{
    QWidget form;
    form.resize(200, 100);
    TCvEdit *edit = numberEdit(&form);
    edit->move(50, 20);
    form.show();
    edit->SetMoveWithFormResize(true);
    edit->SetBounds(edit->x(), edit->y(), edit->width(), edit->height());
    form.resize(400, 300);
    // The form grows from 200 to 400 wide and from 100 to 300 high, so x goes from 50 to 100 and y
    // from 20 to 60.
    EXPECT_EQ(edit->pos(), QPoint(100, 60));
}
