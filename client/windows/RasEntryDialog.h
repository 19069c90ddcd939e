#pragma once

#include "client/transport/RasPrompts.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// Makes or changes a dial-up entry: its name and the ppp options it holds. A new name is
// checked before the dialog closes; an existing entry keeps its name.
class RasEntryDialog : public QDialog
{
public:
    // A new entry.
    RasEntryDialog(RasPrompts::NameCheck check, QWidget *parent = nullptr);
    // An existing entry's options.
    RasEntryDialog(const QString &name, const QByteArray &options, QWidget *parent = nullptr);

    QString EntryName() const;
    QByteArray Options() const;

    void accept() override;

private:
    void Build();

    RasPrompts::NameCheck m_check;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_options = nullptr;
    QLabel *m_refusal = nullptr;
};
