#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

// Asks for the password of a dial whose entry stores none. Cancelling, however it is done,
// leaves the password empty.
class frmPassword : public QDialog
{
public:
    explicit frmPassword(QWidget *parent = nullptr);

    QString Password() const;
    bool SavePassword() const;

    void reject() override;

private:
    QLineEdit *m_password;
    QCheckBox *m_save;
};
