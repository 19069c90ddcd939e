/*
 * Edits the proxy fields of the UserSettings object that EditedUserSettings points to. The
 * constructor builds the controls and SetCaptions fills in their texts; SettingsToForm then copies
 * the record to the controls, and Ok runs FormToSettings for the way back. The record is written
 * only after all checks have passed, so a refused entry leaves it as it was. The position of a
 * radio button in m_types is the number stored as the proxy type, which ties the button order,
 * captions and hints together.
 */
#include "mainwindow/TfrmProxyServerSettings.h"

#include "core/UserSettings.h"
#include "core/widgets/PeriodDialogParts.h"
#include "core/widgets/StandardWidgets.h"
#include "mainwindow/RecordFields.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// Set and cleared by TrvForms, so it is null before the forms are made and after they are
// released.
TfrmProxyServerSettings *frmProxyServerSettings = nullptr;

const QString TfrmProxyServerSettings::kPortRangeError =
    QStringLiteral("Geef een poortnummer van 1 tot en met 65535.");

using namespace perioddialog;

namespace {

// Index in m_types of the button that stands in for a stored type without a button of its own.
constexpr int kSiteType = 2;
// Stored when the port box holds no number.
constexpr int kDefaultPort = 21;

// The length counts the terminating zero: 64 lets the user type 63 characters and 32 lets him type
// 31.
QLineEdit *fieldEdit(QWidget *parent, const char *name, int length, int x, int y)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // The record keeps a terminating zero in the field; the rest is checked at Ok.
    edit->setMaxLength(length - 1);
    edit->setGeometry(x, y, 200, 22);
    return edit;
}

// Row is a running number over two columns: 3 gives x = 12 + 130 = 142 and y = 22 + 24 = 46. Qt
// makes radio buttons with the same parent exclude each other, so all of them must be made on the
// group.
QRadioButton *typeButton(QGroupBox *group, const char *name, int row)
{
    auto *r = new QRadioButton(group);
    r->setObjectName(QLatin1String(name));
    r->setGeometry(12 + (row % 2) * 130, 22 + (row / 2) * 24, 125, 20);
    return r;
}

} // namespace

TfrmProxyServerSettings::TfrmProxyServerSettings(QWidget *owner) : QDialog(owner)
{
    setUpDialog(this, "frmProxyServerSettings", "Proxyserver instellingen", 320, 300);
    lblHostName = label(this, "lblHostName", "", 12, 14, 90);
    edtHostName = fieldEdit(this, "edtHostName", 64, 104, 10);
    lblUserId = label(this, "lblUserId", "", 12, 42, 90);
    edtUserId = fieldEdit(this, "edtUserId", 32, 104, 38);
    lblPassWord = label(this, "lblPassWord", "", 12, 70, 90);
    edtPassWord = fieldEdit(this, "edtPassWord", 32, 104, 66);
    edtPassWord->setEchoMode(QLineEdit::Password);
    lblPort = label(this, "lblPort", "", 12, 98, 90);
    medtPort = new QLineEdit(this);
    medtPort->setObjectName(QStringLiteral("medtPort"));
    // Five digit places with a space for an empty one. The mask keeps letters out but not 0 or
    // 99999, so the range is still checked at Ok.
    medtPort->setInputMask(QStringLiteral("99999; "));
    medtPort->setGeometry(104, 94, 60, 22);

    grpbxProxyType = new QGroupBox(this);
    grpbxProxyType->setObjectName(QStringLiteral("grpbxProxyType"));
    grpbxProxyType->setGeometry(8, 126, 304, 100);
    rbtnProxyNone = typeButton(grpbxProxyType, "rbtnProxyNone", 0);
    rbtnProxyUserSite = typeButton(grpbxProxyType, "rbtnProxyUserSite", 1);
    rbtnProxySite = typeButton(grpbxProxyType, "rbtnProxySite", 2);
    rbtnProxyOpen = typeButton(grpbxProxyType, "rbtnProxyOpen", 3);
    rbtnProxyUserPass = typeButton(grpbxProxyType, "rbtnProxyUserPass", 4);
    rbtnProxyTransparent = typeButton(grpbxProxyType, "rbtnProxyTransparent", 5);
    // The index is what gets stored: rbtnProxyOpen stands at 3, so choosing it writes ProxyType 3.
    // Another order would change the meaning of settings already saved.
    m_types = {rbtnProxyNone, rbtnProxyUserSite, rbtnProxySite,
               rbtnProxyOpen, rbtnProxyUserPass, rbtnProxyTransparent};

    btnOK = button(this, "btnOK", "", 8, 262);
    btnOK->setDefault(true);
    btnCancel = button(this, "btnCancel", "", 222, 262);
    // Needs every label, button and m_types entry to exist, because it writes to them without a
    // test.
    SetCaptions();
    connect(btnOK, &QPushButton::clicked, this, &TfrmProxyServerSettings::btnOKClick);
    // Cancel needs no undo, since the controls are copied to the record only at Ok.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmProxyServerSettings::SetCaptions()
{
    setWindowTitle(QStringLiteral("Proxyserver instellingen"));
    lblHostName->setText(QStringLiteral("Proxyserver"));
    lblUserId->setText(QStringLiteral("Username"));
    lblPassWord->setText(QStringLiteral("Password"));
    lblPort->setText(QStringLiteral("Port"));
    grpbxProxyType->setTitle(QStringLiteral("Proxyserver Type"));
    const char *const captions[] = {"None", "User Site", "Site",
                                    "Open", "User Pass", "Transparent"};
    const char *const hints[] = {
        "Sends the FTP client Username and optional Password.",
        "Sends the ProxySettings Username and optional Password,\nfollowed immediately by the "
        "FTP client Username and\noptional Password.",
        "Sends the ProxySettings Username and optional Password,\nsends the SITE command and the "
        "FTP Host property,\nand the FTP client Username and optional Password.",
        "Sends the ProxySettings Username and optional Password,\nsends the OPEN command with the "
        "FTP Host property,\nand the FTP client Username and optional Password.",
        "Calls SendCmd with the command USER user@proxyuser@host,\ncalls SendCmd with the "
        "command PASS pwd@proxypwd,\nor optionally PASS pwd.",
        "Sends the ProxySettings Username and optional Password,\nfollowed immediately by the "
        "FTP client Username\nand optional password.",
    };
    // Both text arrays are read by the index of m_types, so a new button needs an entry at the
    // same place in each.
    for (size_t i = 0; i < m_types.size(); ++i) {
        m_types[i]->setText(QLatin1String(captions[i]));
        m_types[i]->setToolTip(QLatin1String(hints[i]));
    }
    btnOK->setText(QStringLiteral("Ok"));
    btnCancel->setText(QStringLiteral("Annuleren"));
}

// The form is reused, so this must run after EditedUserSettings is set and before each showing;
// otherwise the texts of the previous time are still there.
void TfrmProxyServerSettings::InitForm()
{
    SettingsToForm();
}

// Without a record the controls keep what they show. A stored type past the last button, such as
// 6, checks the Site button, and a later Ok then stores 2.
void TfrmProxyServerSettings::SettingsToForm()
{
    if (!EditedUserSettings)
        return;
    const UserSettings &s = *EditedUserSettings;
    edtHostName->setText(s.ProxyServerName);
    edtUserId->setText(s.ProxyServerUserCode);
    edtPassWord->setText(s.ProxyServerPassWord);
    medtPort->setText(QString::number(s.ProxyServerPort));
    // The buttons are exclusive: checking one unchecks the others.
    m_types[s.ProxyType < m_types.size() ? s.ProxyType : kSiteType]->setChecked(true);
}

// Without a record there is nothing to check or write, and the result is true so that Ok still
// closes the dialog.
bool TfrmProxyServerSettings::FormToSettings()
{
    if (!EditedUserSettings)
        return true;
    const QString proxy = QStringLiteral("naar de proxyserver verzonden");
    if (!AcceptRecordFields(
            {{edtHostName, QStringLiteral("De naam van de proxyserver"),
              QStringLiteral("opgeslagen"), QString()},
             {edtUserId, QStringLiteral("De gebruikersnaam voor de proxyserver"), proxy, QString()},
             {edtPassWord, QStringLiteral("Het wachtwoord voor de proxyserver"), proxy,
              QString()}}))
        return false;
    QString portText = medtPort->text();
    // Blank mask places do not count: "8 0" is read as 80, and an empty box becomes an empty text,
    // which is not a number.
    portText.remove(QLatin1Char(' '));
    bool isNumber = false;
    const int port = portText.toInt(&isNumber);
    // Only a real number can be out of range: 0 and 70000 are refused here, while an empty box
    // passes and gets kDefaultPort below.
    if (isNumber && (port < 1 || port > 65535)) {
        ShowMessageBox(kPortRangeError, QStringLiteral("Fout"), false, 2);
        return false;
    }
    // From here on nothing can fail, so the fields change together or not at all.
    UserSettings &s = *EditedUserSettings;
    s.ProxyServerName = edtHostName->text();
    s.ProxyServerUserCode = edtUserId->text();
    s.ProxyServerPassWord = edtPassWord->text();
    s.ProxyServerPort = isNumber ? port : kDefaultPort;
    // With no button checked the old type stays.
    for (size_t i = 0; i < m_types.size(); ++i) {
        if (m_types[i]->isChecked())
            s.ProxyType = static_cast<std::uint8_t>(i);
    }
    return true;
}

void TfrmProxyServerSettings::btnOKClick()
{
    // A refused entry keeps the dialog open with the typed texts still in place.
    if (FormToSettings())
        accept();
}
