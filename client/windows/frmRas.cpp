/*
 * Lets the user pick, create, change or delete a dial-up entry, and stores the choice with its
 * user name and password. The first showing runs Form_Load and so EnumEntries, which fills the
 * combo box and runs again after a create, edit or delete. The combo box is the shared state: an
 * item's data holds the entry's Index, and the other methods find the entry through it. Closing
 * passes through done, which brings the settings dialog back.
 */
#include "client/windows/frmRas.h"

#include "client/base/ClientText.h"
#include "client/base/MessageBoxes.h"
#include "client/base/modMain.h"
#include "client/transport/clsRas.h"
#include "client/transport/clsRasPhoneEntries.h"
#include "client/transport/clsRasPhoneEntry.h"
#include "client/windows/OkCancelRow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// The NotAvailable marker becomes an empty field, so that it is not taken for a real name or
// password, nor written back to the entry on OK.
QString shown(const QString &value)
{
    return value.compare(clsRasPhoneEntry::NotAvailable(), Qt::CaseInsensitive) == 0 ? QString()
                                                                                     : value;
}

} // namespace

frmRas::frmRas(modMain &main, clsRas &engine, QWidget *settingsDialog, QWidget *parent)
    : QDialog(parent), m_main(main), m_engine(engine), m_settingsDialog(settingsDialog)
{
    setObjectName(QStringLiteral("frmRas"));
    setWindowTitle(QStringLiteral("Instellingen externe toegang"));

    auto *connection = new QLabel(QStringLiteral("Verbinding"), this);
    m_entries = new QComboBox(this);
    m_entries->setObjectName(QStringLiteral("lstEntries"));
    m_create = new QPushButton(QStringLiteral("&Nieuw..."), this);
    m_create->setObjectName(QStringLiteral("cmdCreateEntry"));
    m_edit = new QPushButton(QStringLiteral("&Bewerken..."), this);
    m_edit->setObjectName(QStringLiteral("cmdEditEntry"));
    m_delete = new QPushButton(QStringLiteral("&Verwijderen..."), this);
    m_delete->setObjectName(QStringLiteral("cmdDeleteEntry"));

    auto *details = new QLabel(QStringLiteral("Inbel gegevens"), this);
    auto *userLabel = new QLabel(QStringLiteral("&Gebruikersnaam"), this);
    m_userName = new QLineEdit(this);
    m_userName->setObjectName(QStringLiteral("TxtSrvrUr"));
    userLabel->setBuddy(m_userName);
    auto *passwordLabel = new QLabel(QStringLiteral("&Wachtwoord *"), this);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("TxtSrvrPwd"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    passwordLabel->setBuddy(m_password);
    auto *note = new QLabel(QStringLiteral("*) niet verplicht"), this);

    const OkCancelRow buttons(this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(connection, 0, 0, 1, 3);
    grid->addWidget(m_entries, 1, 0, 1, 3);
    grid->addWidget(m_create, 2, 0);
    grid->addWidget(m_edit, 2, 1);
    grid->addWidget(m_delete, 2, 2);
    grid->addWidget(details, 3, 0, 1, 3);
    grid->addWidget(userLabel, 4, 0);
    grid->addWidget(m_userName, 4, 1, 1, 2);
    grid->addWidget(passwordLabel, 5, 0);
    grid->addWidget(m_password, 5, 1, 1, 2);
    grid->addWidget(note, 6, 0, 1, 3);
    grid->addLayout(buttons.layout, 7, 0, 1, 3);

    // currentIndexChanged also fires when code changes the index, which is why EnumEntries blocks
    // signals while it rebuilds the list.
    connect(m_entries, &QComboBox::currentIndexChanged, this, [this] { lstEntries_Click(); });
    connect(m_create, &QPushButton::clicked, this, [this] { cmdCreateEntry_Click(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { cmdEditEntry_Click(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { cmdDeleteEntry_Click(); });
    connect(buttons.ok, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmRas::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown; the flag keeps a later one from loading
    // again over text already typed.
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
}

void frmRas::Form_Load()
{
    if (!m_engine.RasInstalled()) {
        // Closed once the opening has finished, so that a modal run ends too.
        QTimer::singleShot(0, this, [this] { reject(); });
        return;
    }
    EnumEntries(false);
}

// Rebuilds the list and settles which entry is chosen. The target is, in turn, an entry new since
// the last listing if selectNew asks for it, the entry with the Index chosen before, the one named
// in KDXConnection if nothing was chosen, and at last the first in the list.
void frmRas::EnumEntries(bool selectNew)
{
    clsRasPhoneEntries *entries = m_engine.PhoneEntries();
    if (!entries)
        return;
    qint32 remembered = m_entries->currentIndex() >= 0 ? m_entries->currentData().toInt() : -1;
    entries->Refresh();

    QString toSelect;
    if (selectNew) {
        QStringList listed;
        for (int i = 0; i < m_entries->count(); ++i)
            listed << m_entries->itemText(i);
        // Compares with the names listed before the refresh, from the end, so the last of several
        // new entries wins. If none is new, remembered keeps its value and the earlier choice
        // stands.
        for (qint32 i = entries->Count() - 1; i >= 0; --i) {
            const auto entry = entries->Item(i);
            if (entry && !listed.contains(entry->EntryName(), Qt::CaseInsensitive)) {
                toSelect = entry->EntryName();
                // -1 switches the matching below from Index to name.
                remembered = -1;
                break;
            }
        }
    }
    if (toSelect.isEmpty())
        toSelect = m_main.Settings().KDXConnection;

    int chosen = -1;
    {
        // clear and addItem move the current index, which would run lstEntries_Click on a
        // half-built list. It is called once afterwards instead, if something is chosen.
        const QSignalBlocker quiet(m_entries);
        m_entries->clear();
        for (qint32 i = 0; i < entries->Count(); ++i) {
            const auto entry = entries->Item(i);
            if (!entry)
                continue;
            // The Index goes along as data because null entries are skipped, so an item's position
            // in the combo box can differ from its entry's place in the phonebook.
            m_entries->addItem(entry->EntryName(), int(entry->Index()));
            const bool matches =
                remembered == -1 ? entry->EntryName().compare(toSelect, Qt::CaseInsensitive) == 0
                                 : entry->Index() == remembered;
            if (chosen < 0 && matches) {
                chosen = m_entries->count() - 1;
                remembered = entry->Index();
            }
        }
        // The wanted entry is not there, for instance with remembered 2 and no entry of Index 2
        // left: the first is taken. With an empty list chosen stays -1.
        if (chosen < 0 && m_entries->count() > 0)
            chosen = 0;
        m_entries->setCurrentIndex(chosen);
    }
    if (chosen >= 0)
        lstEntries_Click();
    m_edit->setEnabled(m_entries->count() > 0);
    m_delete->setEnabled(m_entries->count() > 0);
}

void frmRas::lstEntries_Click()
{
    if (m_entries->currentIndex() < 0)
        return;
    const auto entry = m_engine.PhoneEntry(m_entries->currentData().toInt());
    if (!entry)
        return;
    m_userName->setText(shown(entry->UserName()));
    m_password->setText(shown(entry->Password()));
}

void frmRas::cmdCreateEntry_Click()
{
    if (clsRasPhoneEntries *entries = m_engine.PhoneEntries())
        entries->Add(this);
    EnumEntries(true);
    m_userName->setFocus();
}

void frmRas::cmdEditEntry_Click()
{
    if (m_entries->currentIndex() >= 0) {
        if (const auto entry = m_engine.PhoneEntry(m_entries->currentData().toInt()))
            entry->EditEntry(this);
    }
    // With an entry chosen, matching goes by Index, so one that was renamed in the editing stays
    // chosen.
    EnumEntries(false);
}

void frmRas::cmdDeleteEntry_Click()
{
    if (m_entries->currentIndex() >= 0) {
        const int answer =
            m_main.ShowMsg(QStringLiteral("Weet u zeker dat u de verbinding '") +
                               m_entries->currentText() + QStringLiteral("' wilt verwijderen?"),
                           MessageBoxes::YesNo | MessageBoxes::Critical, QStringLiteral("Dialup"));
        if (answer == MessageBoxes::Yes) {
            if (clsRasPhoneEntries *entries = m_engine.PhoneEntries())
                entries->Remove(m_entries->currentData().toInt());
        }
    }
    EnumEntries(false);
}

void frmRas::cmdOK_Click()
{
    if (m_entries->currentIndex() < 0) {
        m_entries->setFocus();
        m_main.ShowMsg(QStringLiteral("U moet eerst een verbinding kiezen."),
                       MessageBoxes::Exclamation);
        return;
    }
    m_main.Settings().KDXConnection = m_entries->currentText();
    // Blanks alone count as no user name; what is stored below is the text as typed, untrimmed.
    if (clienttext::TrimBlanks(m_userName->text()).isEmpty()) {
        m_userName->setFocus();
        m_main.ShowMsg(QStringLiteral("Geef een gebruikersnaam op voor de inbel verbinding."),
                       MessageBoxes::Exclamation);
        return;
    }
    if (const auto entry = m_engine.PhoneEntry(m_entries->currentData().toInt())) {
        entry->SetUserName(m_userName->text());
        entry->SetPassword(m_password->text());
    }
    accept();
}

void frmRas::cmdCancel_Click()
{
    reject();
}

void frmRas::Form_QueryUnload()
{
    if (m_settingsDialog)
        m_settingsDialog->show();
}

void frmRas::done(int result)
{
    // Comes before QDialog::done, which hides this dialog, so that the settings dialog is on
    // screen again by then. accept, reject and Escape lead here.
    Form_QueryUnload();
    QDialog::done(result);
}
