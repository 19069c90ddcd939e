#pragma once

#include <QComboBox>

// A drop-down list that says when it is about to open, so its owner can fill it again, and
// reports a change only when the user chose an entry.
class DropDownCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit DropDownCombo(QWidget *parent = nullptr);

    void showPopup() override;

signals:
    void DropDown();
    void Change();
};
