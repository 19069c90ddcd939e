/*
 * Puts up a password field and a save box. OK closes with the text kept and Cancel goes through
 * reject, so the caller can read Password after either.
 */
#include "client/windows/frmPassword.h"

#include "client/windows/OkCancelRow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmPassword::frmPassword(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(QStringLiteral("Wachtwoord opgeven"));

    auto *label = new QLabel(QStringLiteral("&Wachtwoord"), this);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("TxtSrvrPwd"));
    m_password->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk, which stands in for what is typed.
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    label->setBuddy(m_password);
    m_save = new QCheckBox(QStringLiteral("Wachtwoord opslaan"), this);
    m_save->setObjectName(QStringLiteral("chkSave"));

    const OkCancelRow buttons(this);
    connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.cancel, &QPushButton::clicked, this, &frmPassword::reject);

    auto *grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_password, 0, 1);
    grid->addWidget(m_save, 1, 1);
    grid->addLayout(buttons.layout, 2, 0, 1, 2);
}

QString frmPassword::Password() const
{
    return m_password->text();
}

bool frmPassword::SavePassword() const
{
    return m_save->isChecked();
}

// QDialog sends Escape and the window's close button through this virtual method too, so they
// clear the field as Cancel does. The save box keeps its state.
void frmPassword::reject()
{
    m_password->clear();
    QDialog::reject();
}
