/*
 * Turns the combo's user-only activated signal into Change and emits DropDown before the base
 * class opens the list.
 */
#include "presentations/components/DropDownCombo.h"

DropDownCombo::DropDownCombo(QWidget *parent) : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, &DropDownCombo::Change);
}

void DropDownCombo::showPopup()
{
    emit DropDown();
    QComboBox::showPopup();
}
