/*
 * Shows one form for two uses: a new entry with a name check, or an existing one with its name
 * locked and its options filled in. Both constructors call Build first, because they then set the
 * fields it creates. Ok runs accept, which closes the dialog only when the check, if there is one,
 * has no objection. The caller reads the name and options after exec returns.
 */
#include "client/windows/RasEntryDialog.h"

#include "client/windows/OkCancelRow.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

RasEntryDialog::RasEntryDialog(RasPrompts::NameCheck check, QWidget *parent)
    : QDialog(parent), m_check(std::move(check))
{
    Build();
    setWindowTitle(QStringLiteral("Nieuwe inbel verbinding"));
}

RasEntryDialog::RasEntryDialog(const QString &name, const QByteArray &options, QWidget *parent)
    : QDialog(parent)
{
    Build();
    setWindowTitle(QStringLiteral("Inbel verbinding ") + name);
    m_name->setText(name);
    // The name is what identifies the entry being changed, so it can be read and copied here but
    // not edited.
    m_name->setReadOnly(true);
    m_options->setPlainText(QString::fromUtf8(options));
}

void RasEntryDialog::Build()
{
    setObjectName(QStringLiteral("RasEntryDialog"));
    auto *nameLabel = new QLabel(QStringLiteral("&Naam"), this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtEntryName"));
    nameLabel->setBuddy(m_name);
    auto *optionsLabel = new QLabel(QStringLiteral("&Opties van de verbinding (ppp)"), this);
    m_options = new QPlainTextEdit(this);
    m_options->setObjectName(QStringLiteral("txtOptions"));
    // Each option line stays on one visible line, so a long one is not mistaken for two.
    m_options->setLineWrapMode(QPlainTextEdit::NoWrap);
    optionsLabel->setBuddy(m_options);
    m_refusal = new QLabel(this);
    m_refusal->setObjectName(QStringLiteral("lblRefusal"));

    // Only the struct is local: the buttons are children of the dialog, and the layout gets its
    // owner when the grid takes it in below.
    const OkCancelRow buttons(this);
    connect(buttons.ok, &QPushButton::clicked, this, &RasEntryDialog::accept);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout(this);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(optionsLabel, 1, 0, 1, 2);
    grid->addWidget(m_options, 2, 0, 1, 2);
    grid->addWidget(m_refusal, 3, 0, 1, 2);
    grid->addLayout(buttons.layout, 4, 0, 1, 2);
}

QString RasEntryDialog::EntryName() const
{
    return m_name->text();
}

QByteArray RasEntryDialog::Options() const
{
    QByteArray options = m_options->toPlainText().toUtf8();
    // Text that is not empty ends in a line break: "noauth" becomes "noauth\n", "noauth\n" stays
    // as it is, and an empty box stays empty.
    if (!options.isEmpty() && !options.endsWith('\n'))
        options += '\n';
    return options;
}

void RasEntryDialog::accept()
{
    // The constructor for an existing entry leaves the check empty, and calling an empty
    // std::function would throw.
    if (m_check) {
        const QString refusal = m_check(EntryName());
        if (!refusal.isEmpty()) {
            // Returning without QDialog::accept keeps the dialog open with what was typed, and the
            // reason is shown under the options.
            m_refusal->setText(refusal);
            m_name->setFocus();
            return;
        }
    }
    QDialog::accept();
}
