#pragma once

class QHBoxLayout;
class QPushButton;
class QWidget;

// The "&Ok" and "&Annuleren" buttons (cmdOK, cmdCancel) of the dial-up dialogs, to the right of
// their row; Ok is the default button.
struct OkCancelRow
{
    explicit OkCancelRow(QWidget *dialog);

    QHBoxLayout *layout;
    QPushButton *ok;
    QPushButton *cancel;
};
