/*
 * Drives the colour picker through its public buttons and checks the colour, the bar that shows
 * it, the change signal and the down state. Colours are numbers with red in the lowest byte, then
 * green, then blue, while the bar is compared as QColor. Dialog tests arm a handler first and then
 * click, because the handler has to answer the modal dialog that the click opens.
 */
#include "core/widgets/TShape.h"
#include "core/widgets/TframeColorPicker.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/Screenshots.h"

#include <QColorDialog>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(TframeColorPicker, StartsRedWithItsBarInTheColour)
{
    // Declared before the picker, so the picker is destroyed first and has left its parent by the
    // time the owner goes.
    QWidget owner;
    TframeColorPicker picker(&owner);
    EXPECT_EQ(picker.Color(), 0x0000FFu);
    EXPECT_EQ(picker.shpButton->BrushColor(), QColor(255, 0, 0));
    EXPECT_EQ(picker.shpButton->PenColor(), QColor(255, 0, 0));
    EXPECT_FALSE(picker.shpButton->isEnabled());

    // Bytes from high to low are blue FF, green 80, red 00, which gives QColor(0, 0x80, 0xFF).
    picker.SetColor(0x00FF8000);
    EXPECT_EQ(picker.Color(), 0x00FF8000u);
    EXPECT_EQ(picker.shpButton->BrushColor(), QColor(0, 0x80, 0xFF));
    owner.show();
    testsupport::keepScreenshot(&owner, QStringLiteral("TframeColorPicker"));
}

TEST(TframeColorPicker, OnlyAConfirmedDialogChangesTheColourAndTellsTheOwner)
{
    QWidget owner;
    TframeColorPicker picker(&owner);
    owner.show();
    QSignalSpy changed(&picker, &TframeColorPicker::OnColorChanged);

    testsupport::whenModal<QColorDialog>([](QColorDialog *dialog) {
        // Choosing green before rejecting shows that a colour picked in the dialog is dropped on
        // cancel.
        dialog->setCurrentColor(QColor(0, 255, 0));
        dialog->reject();
    });
    QTest::mouseClick(picker.spbtnDialog, Qt::LeftButton);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(picker.Color(), 0x0000FFu);

    QColor offered;
    testsupport::whenModal<QColorDialog>([&offered](QColorDialog *dialog) {
        offered = dialog->currentColor();
        dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
        dialog->accept();
    });
    QTest::mouseClick(picker.spbtnDialog, Qt::LeftButton);
    EXPECT_EQ(offered, QColor(255, 0, 0));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<TframeColorPicker *>(), &picker);
    // Red 0x12 ends up in the low byte and blue 0x56 in the third, hence 0x00563412.
    EXPECT_EQ(picker.Color(), 0x00563412u);
}

TEST(TframeColorPicker, ButtonsOfAGroupStayDownAndTakeTurns)
{
    QWidget owner;
    auto *font = new TframeColorPicker(&owner);
    auto *back = new TframeColorPicker(&owner);
    auto *other = new TframeColorPicker(&owner);
    back->move(50, 0);
    other->move(100, 0);
    owner.show();

    // Without a group the button never stays down.
    QTest::mouseClick(font->spbtnSelect, Qt::LeftButton);
    EXPECT_FALSE(font->GetDown());
    font->SetDown(true);
    EXPECT_FALSE(font->GetDown());

    font->SetGroupIndex(100);
    back->SetGroupIndex(100);
    other->SetGroupIndex(101);
    QTest::mouseClick(font->spbtnSelect, Qt::LeftButton);
    // Group 101 is separate, so this button stays down while the two of group 100 take turns.
    other->SetDown(true);
    EXPECT_TRUE(font->GetDown());
    QTest::mouseClick(back->spbtnSelect, Qt::LeftButton);
    EXPECT_TRUE(back->GetDown());
    EXPECT_FALSE(font->GetDown());
    EXPECT_TRUE(other->GetDown());
    // A second click releases the button, so a group may have none down.
    QTest::mouseClick(back->spbtnSelect, Qt::LeftButton);
    EXPECT_FALSE(back->GetDown());

    font->SetHint(QStringLiteral("Tekstkleur"));
    EXPECT_EQ(font->spbtnSelect->toolTip(), "Tekstkleur");
    EXPECT_EQ(font->spbtnDialog->toolTip(), "Tekstkleur");
}
