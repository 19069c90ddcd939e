/*
 * Tests the place chooser: a list of names beside an edit, where typing, clicking or moving by
 * keys decides which index is taken. FillList loads the names from a table, selects a start index
 * and receives the address of the flag that Ok sets; ChosenIndex then gives the result. Most tests
 * use a small table in memory, and one reads a city file written for the occasion. Tests that run
 * the dialog arm a handler before exec, since exec does not return until the handler has closed
 * it.
 */
#include "core/PlaceNameTable.h"
#include "core/TCity.h"
#include "core/widgets/TfrmChooseCity.h"
#include "tests/core/WidgetClicks.h"
#include "tests/fixtures/CityFileWriter.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/Screenshots.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Serves names from memory. An index below zero or past the end gives false and leaves name as it
// was, so an empty list fails from index 0 on.
class FakePlaceTable : public PlaceNameTable
{
public:
    explicit FakePlaceTable(QStringList names) : m_names(std::move(names)) {}
    bool GetName(std::int32_t index, QString &name) const override
    {
        if (index < 0 || index >= m_names.size())
            return false;
        name = m_names.at(index);
        return true;
    }

private:
    QStringList m_names;
};

// What a user types, one key at a time, into an emptied edit.
void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->clear();
    for (QChar c : text) {
        // The key code is 0 because the edit inserts the event's text, not its code. Sending one
        // character per event lets the dialog correct the edit between keys, so the next character
        // joins the corrected text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

// One typing session: the names in the list, the keys typed, then the row and the edit text
// expected after the last key.
struct TypingCase
{
    const char *name;
    QStringList places;
    const char *typed;
    int chosen;
    const char *shown;
};

class TypingCases : public testing::TestWithParam<TypingCase>
{
};

} // namespace

TEST_P(TypingCases, SelectsTheFirstPlaceAtOrAfterTheTypedText)
{
    const TypingCase &c = GetParam();
    FakePlaceTable table(c.places);
    TfrmChooseCity dialog;
    bool ok = false;
    ASSERT_TRUE(dialog.FillList(&table, 0, &ok));
    if (*c.typed) {
        type(dialog.frmChooseCityEdit, QString::fromUtf8(c.typed));
    } else {
        // With nothing to type, the case starts from the last place, so that ending on row 0
        // proves the empty text moved the selection. clear() does not emit textEdited, which Qt
        // keeps for edits by the user, so the signal is emitted by hand.
        dialog.FillList(&table, static_cast<int>(c.places.size()) - 1, &ok);
        dialog.frmChooseCityEdit->clear();
        emit dialog.frmChooseCityEdit->textEdited(QString());
    }
    EXPECT_EQ(dialog.ChosenIndex(), c.chosen);
    EXPECT_EQ(dialog.frmChooseCityListBox->currentRow(), c.chosen);
    EXPECT_EQ(dialog.frmChooseCityEdit->text(), QString::fromUtf8(c.shown));
    // The cursor must stand behind the text, or the next key typed would land in the middle of it.
    EXPECT_EQ(dialog.frmChooseCityEdit->cursorPosition(), QString::fromUtf8(c.shown).size());
}

// Has to stay above the case tables that copy it, because globals in one file are initialised from
// top to bottom.
const QStringList threePlaces{"Aalten", "Amersfoort", "Amsterdam"};
// The edit shows as many letters of the chosen name as were typed, in the name's own case. "Az"
// sorts after Amsterdam, so the last place is taken and its first two letters, "Am", are shown.
// "Zwolle" is longer than "Ede", so there the whole name is all that can be shown.
const TypingCase typingCases[] = {
    {"am_selects_amersfoort_in_its_case", threePlaces, "am", 1, "Am"},
    {"ams_selects_amsterdam", threePlaces, "AMS", 2, "Ams"},
    {"edex_cut_back_to_ede", {"Ede"}, "Edex", 0, "Ede"},
    {"past_the_last_selects_the_last", threePlaces, "Az", 2, "Am"},
    {"past_the_last_longer_than_its_name", {"Aalten", "Ede"}, "Zwolle", 1, "Ede"},
    {"empty_text_selects_the_first", threePlaces, "", 0, ""},
    {"letters_compared_after_lower_case_mapping", {"Ölst", "Zeist"}, "öl", 0, "Öl"},
};
INSTANTIATE_TEST_SUITE_P(Places, TypingCases, testing::ValuesIn(typingCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct FillCase
{
    const char *name;
    int index;
    int chosen;
};

class FillCases : public testing::TestWithParam<FillCase>
{
};

TEST_P(FillCases, IndexOutsideTheListSelectsTheFirstPlace)
{
    FakePlaceTable table(threePlaces);
    TfrmChooseCity dialog;
    bool ok = false;
    dialog.FillList(&table, GetParam().index, &ok);
    EXPECT_EQ(dialog.ChosenIndex(), GetParam().chosen);
    EXPECT_EQ(dialog.frmChooseCityListBox->currentRow(), GetParam().chosen);
    EXPECT_EQ(dialog.frmChooseCityEdit->text(), threePlaces.at(GetParam().chosen));
    EXPECT_EQ(dialog.frmChooseCityListBox->count(), 3);
}

// With three places the valid indexes are 0 to 2, so 3 is the first one outside and falls back to
// 0, as -1 does.
const FillCase fillCases[] = {
    {"inside", 2, 2},
    {"equal_to_the_count", 3, 0},
    {"negative", -1, 0},
};
INSTANTIATE_TEST_SUITE_P(Indexes, FillCases, testing::ValuesIn(fillCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TfrmChooseCity, ListsTheNamesOfARealPlaceTable)
{
    QTemporaryDir dir;
    QList<CityFileWriter::Record> records;
    // The padding differs on purpose: trailing spaces are gone from the list afterwards, while the
    // leading space of the last name is kept.
    for (const char *name : {"Aalten   ", "Amersfoort", " Amsterdam"})
        records.append({"C", name, "", 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(CityFileWriter::write(dir.filePath("NlCity.dat"), records));
    const TCity table(dir.path(), QStringLiteral("NlCity.dat"), 1.0f, 1.3333334f);
    TfrmChooseCity dialog;
    bool ok = false;
    ASSERT_TRUE(dialog.FillList(&table, 1, &ok));
    ASSERT_EQ(dialog.frmChooseCityListBox->count(), 3);
    EXPECT_EQ(dialog.frmChooseCityListBox->item(0)->text(), "Aalten");
    EXPECT_EQ(dialog.frmChooseCityListBox->item(2)->text(), " Amsterdam");
    EXPECT_EQ(dialog.frmChooseCityEdit->text(), "Amersfoort");
}

TEST(TfrmChooseCity, FillReportsAMissingTableOrOkFlag)
{
    FakePlaceTable table(threePlaces);
    TfrmChooseCity dialog;
    bool ok = false;
    EXPECT_FALSE(dialog.FillList(nullptr, 0, &ok));
    EXPECT_FALSE(dialog.FillList(&table, 0, nullptr));
    FakePlaceTable empty({});
    // An empty table is no error: filling succeeds, the index 4 falls back to 0, and typing into
    // the edit must cope with a list without rows.
    EXPECT_TRUE(dialog.FillList(&empty, 4, &ok));
    EXPECT_EQ(dialog.ChosenIndex(), 0);
    type(dialog.frmChooseCityEdit, QStringLiteral("a"));
    EXPECT_EQ(dialog.ChosenIndex(), 0);
}

TEST(TfrmChooseCity, FirstActivationSelectsTheWholeNameAndAClickTakesAPlace)
{
    FakePlaceTable table(threePlaces);
    TfrmChooseCity dialog;
    // The dialog keeps the address given to FillList and sets the flag on Ok, so the variable has
    // to live until exec has returned.
    bool ok = false;
    dialog.FillList(&table, 1, &ok);
    EXPECT_EQ(dialog.windowTitle(), "Kies plaatsnaam");
    EXPECT_EQ(dialog.size(), QSize(234, 182));
    testsupport::whenModal<TfrmChooseCity>([](TfrmChooseCity *d) {
        EXPECT_EQ(d->frmChooseCityEdit->selectedText(), "Amersfoort");
        EXPECT_EQ(d->frmChooseCityEdit->selectionStart(), 0);
        QListWidget *list = d->frmChooseCityListBox;
        // The rectangle of an item is in viewport coordinates, so the click goes to the viewport
        // and not to the list itself.
        click(list->viewport(), list->visualItemRect(list->item(2)).center());
        EXPECT_EQ(d->frmChooseCityEdit->text(), "Amsterdam");
        testsupport::keepScreenshot(d, QStringLiteral("TfrmChooseCity"));
        d->frmChooseCityBbtnOk->click();
    });
    dialog.exec();
    EXPECT_TRUE(ok);
    EXPECT_EQ(dialog.ChosenIndex(), 2);

    // The same dialog is filled again with a fresh flag, which shows that Cancel leaves it false
    // even after an earlier Ok.
    bool second = false;
    dialog.FillList(&table, 0, &second);
    testsupport::whenModal<TfrmChooseCity>([](TfrmChooseCity *d) {
        type(d->frmChooseCityEdit, QStringLiteral("ams"));
        d->frmChooseCityBbtnAnnuleren->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(second);
}

struct KeyChoiceCase
{
    const char *name;
    const char *typed;
    // Pressed in the list after Tab has moved there from the edit.
    std::vector<Qt::Key> keys;
    int taken;
    // The edit: the typed beginning, or the whole name of a place the keys moved to.
    const char *shown;
};

class KeyChoice : public testing::TestWithParam<KeyChoiceCase>
{
};

// The place highlighted in the list is the one taken, whether the highlight got there by
// typing, by the arrow keys or by Home and End; Enter in the list presses "Ok".
TEST_P(KeyChoice, EnterTakesThePlaceTheKeysHighlighted)
{
    const KeyChoiceCase &c = GetParam();
    FakePlaceTable table(
        {"Aalten", "NL0100", "NL0101", "NL0102", "NL0103", "NL0104", "NL0200", "Zwolle"});
    TfrmChooseCity dialog;
    bool ok = false;
    ASSERT_TRUE(dialog.FillList(&table, 0, &ok));
    // Both texts are copied out while the dialog is open and before Return closes it, then
    // compared after exec.
    QString highlighted;
    QString shown;
    testsupport::whenModal<TfrmChooseCity>([&](TfrmChooseCity *d) {
        // The keys go where the focus is, which a window has only once it is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        QTest::keyClicks(d->frmChooseCityEdit, QString::fromUtf8(c.typed));
        QTest::keyClick(d->frmChooseCityEdit, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), d->frmChooseCityListBox);
        for (Qt::Key key : c.keys)
            QTest::keyClick(d->frmChooseCityListBox, key);
        highlighted = d->frmChooseCityListBox->currentItem()
                          ? d->frmChooseCityListBox->currentItem()->text()
                          : QString();
        shown = d->frmChooseCityEdit->text();
        testsupport::keepScreenshot(d, QStringLiteral("TfrmChooseCity-") + c.name);
        QTest::keyClick(d->frmChooseCityListBox, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(ok);
    EXPECT_EQ(dialog.ChosenIndex(), c.taken);
    QString name;
    ASSERT_TRUE(table.GetName(c.taken, name));
    EXPECT_EQ(highlighted.toStdString(), name.toStdString());
    EXPECT_EQ(shown.toStdString(), c.shown);
}

// "nl01" first selects NL0100 in row 1, and three times Down leads to row 4, NL0103, whose whole
// name replaces the typed text. Without arrow keys the edit keeps the typed beginning: "nl02"
// selects row 6, NL0200, and still shows "NL02".
const KeyChoiceCase keyChoiceCases[] = {
    {"typed_then_down_three", "nl01", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, 4, "NL0103"},
    {"typed_then_up", "nl0103", {Qt::Key_Up}, 3, "NL0102"},
    {"typed_then_end", "nl", {Qt::Key_End}, 7, "Zwolle"},
    {"typed_then_home", "zw", {Qt::Key_Home}, 0, "Aalten"},
    {"typed_only", "nl02", {}, 6, "NL02"},
};
INSTANTIATE_TEST_SUITE_P(Keys, KeyChoice, testing::ValuesIn(keyChoiceCases),
                         [](const auto &info) { return std::string(info.param.name); });
