/*
 * Checks how QtMessageBoxes turns a numeric style into a dialog and an answer number. In the
 * attended tests a callback is armed first, because Show blocks until the modal box is closed; the
 * callback copies what the box displays and then clicks a button. The unattended tests pass true
 * to the constructor and expect Show to answer without running an event loop, leaving only a plain
 * notice on the screen. That notice must disappear together with the QtMessageBoxes object.
 */
#include "client/windows/QtMessageBoxes.h"
#include "tests/support/ModalDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The style is a sum of a button set, an icon and a default-button position: 4 + 32 + 256 gives
// Yes and No, the question icon, and the second button as default.
struct BoxRow
{
    const char *name;
    int style;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::Icon icon;
    QMessageBox::StandardButton pressed;
    int answer;
};

class QtBoxes : public testing::TestWithParam<BoxRow>
{
};

TEST_P(QtBoxes, StyleChoosesButtonsIconAndDefault)
{
    const BoxRow &row = GetParam();
    QtMessageBoxes boxes("KDXClient");
    QMessageBox::StandardButtons seen;
    QMessageBox::StandardButton seenDefault = QMessageBox::NoButton;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    QString title;
    // Must be armed before Show, which does not return while the box is open. The values are
    // copied out here because the click ends the box.
    testsupport::whenModal<QMessageBox>([&](QMessageBox *box) {
        seen = box->standardButtons();
        // Turns the default button's pointer back into its enum value, so it can be compared with
        // the row.
        seenDefault = box->standardButton(box->defaultButton());
        seenIcon = box->icon();
        title = box->windowTitle();
        box->button(row.pressed)->click();
    });
    EXPECT_EQ(boxes.Show("Doorgaan?", row.style, ""), row.answer);
    EXPECT_EQ(seen, row.buttons);
    EXPECT_EQ(seenDefault, row.defaultButton);
    EXPECT_EQ(seenIcon, row.icon);
    EXPECT_EQ(title, "KDXClient");
}

using B = QMessageBox::StandardButton;
// Rows without a 256 or 512 part expect the first button as default. In the 3 + 64 + 512 row the
// default is Cancel but Yes is pressed, so an answer of 6 proves that the click counts and not the
// default.
const BoxRow boxRows[] = {
    {"ok_critical", 16 + 4096, B::Ok, B::Ok, QMessageBox::Critical, B::Ok, 1},
    {"yes_no_question_second_default", 4 + 32 + 256, B::Yes | B::No, B::No, QMessageBox::Question,
     B::No, 7},
    {"retry_cancel_warning", 5 + 48, B::Retry | B::Cancel, B::Retry, QMessageBox::Warning, B::Retry,
     4},
    {"yes_no_cancel_information", 3 + 64 + 512, B::Yes | B::No | B::Cancel, B::Cancel,
     QMessageBox::Information, B::Yes, 6},
    {"abort_retry_ignore", 2, B::Abort | B::Retry | B::Ignore, B::Abort, QMessageBox::NoIcon,
     B::Ignore, 5},
};

INSTANTIATE_TEST_SUITE_P(Rows, QtBoxes, testing::ValuesIn(boxRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(QtBoxes, AGivenTitleIsShown)
{
    QtMessageBoxes boxes("KDXClient");
    QString title;
    testsupport::whenModal<QMessageBox>([&](QMessageBox *box) {
        title = box->windowTitle();
        box->button(B::Ok)->click();
    });
    // Style 0 must yield an OK button, or the callback would click through a null pointer.
    boxes.Show("x", 0, "modMain!LogMsg");
    EXPECT_EQ(title, "modMain!LogMsg");
}

struct UnattendedRow
{
    const char *name;
    int style;
    int answer;
    bool told; // left standing on the screen
};

class UnattendedBoxes : public testing::TestWithParam<UnattendedRow>
{
};

// A run that TRV waits for goes on at once: nothing may wait for a click that may never come.
TEST_P(UnattendedBoxes, NeverWaitForAClick)
{
    const UnattendedRow &row = GetParam();
    // Runs at the first turn of any loop: inside the box's own, had it one.
    bool waited = false;
    // Declared after the flag, so it is destroyed first and cancels a timer still pending when the
    // test ends early.
    QObject context;
    QTimer::singleShot(0, &context, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            waited = true;
            modal->close();
        }
    });
    QMessageBox *standing = nullptr;
    {
        // The inner block ends the object's life before the final search for leftover boxes.
        QtMessageBoxes boxes("KDXClient", true);
        EXPECT_EQ(
            boxes.Show("Fout # 20 werd gegenereerd door KDXClient", row.style, "modMain!MakeDir"),
            row.answer);
        // Show returns only a number, so the box is looked up among the application's windows.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
                standing = box;
        }
        EXPECT_EQ(standing != nullptr, row.told);
        if (standing) {
            EXPECT_EQ(standing->text(), "Fout # 20 werd gegenereerd door KDXClient");
            EXPECT_EQ(standing->windowTitle(), "modMain!MakeDir");
            EXPECT_EQ(standing->windowModality(), Qt::NonModal);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }
    }
    // Lets the pending timer fire now. No modal box is open by then, so the flag could only have
    // been set by a loop inside Show.
    QApplication::processEvents();
    EXPECT_FALSE(waited);
    // Gone with the boxes' owner.
    for (QWidget *window : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<QMessageBox *>(window), nullptr);
}

// A box with only OK answers 1 and stays visible. Where there is a choice nothing is shown: Cancel
// (2) is taken if present, otherwise No (7).
const UnattendedRow unattendedRows[] = {
    {"error_report_told", 16 + 4096, 1, true},    {"warning_told", 48, 1, true},
    {"retry_cancel_cancelled", 5 + 48, 2, false}, {"yes_no_cancel_cancelled", 3 + 32, 2, false},
    {"yes_no_declined", 4 + 32, 7, false},
};

INSTANTIATE_TEST_SUITE_P(Rows, UnattendedBoxes, testing::ValuesIn(unattendedRows),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
