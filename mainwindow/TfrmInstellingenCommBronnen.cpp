/*
 * Lets the user edit presentation units, login and connection options on a copy of the settings,
 * so that the running values change only at Ok. InitForm must run before the window is shown: it
 * copies the current settings to the edited copy and fills the controls from that. While the user
 * types, the change handlers keep the name and password of the edited copy up to date. Ok checks
 * the fields, collects the whole form, saves the user settings and only then makes them current;
 * Annuleren leaves the current copy alone.
 */
#include "mainwindow/TfrmInstellingenCommBronnen.h"

#include "core/TInit.h"
#include "core/UserSettings.h"
#include "core/widgets/FitToText.h"
#include "core/widgets/PeriodDialogParts.h"
#include "core/widgets/StandardWidgets.h"
#include "mainwindow/RecordFields.h"
#include "mainwindow/TfrmProxyServerSettings.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

TfrmInstellingenCommBronnen *frmInstellingenCommBronnen = nullptr;

using namespace perioddialog;

namespace {

// The CommMethod value for which the user tab is shown.
constexpr int kFtpChannel = 1;

// The title stays empty here; SetCaptions fills it in. The parent owns the box, as with the
// helpers below.
QGroupBox *group(QWidget *parent, const char *name, int x, int y, int width, int height)
{
    auto *g = new QGroupBox(parent);
    g->setObjectName(QLatin1String(name));
    g->setGeometry(x, y, width, height);
    return g;
}

QCheckBox *checkBox(QWidget *parent, const char *name, int x, int y)
{
    auto *c = new QCheckBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setGeometry(x, y, 200, 20);
    return c;
}

// length is the size of the field in the record, not the number of characters to type: 32 leaves
// room for 31.
QLineEdit *fieldEdit(QWidget *parent, const char *name, int length, int x, int y)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // The record keeps a terminating zero in the field. What else it cannot hold is refused at
    // Ok, with a word, rather than dropped while typing.
    edit->setMaxLength(length - 1);
    edit->setGeometry(x, y, 180, 22);
    return edit;
}

} // namespace

// Rows are 22 apart: row 0 starts at 20 and row 3 at 86, ending at 106 inside a box 116 high.
// Buttons with the same parent exclude each other, so each unit needs its own group box.
QRadioButton *TfrmInstellingenCommBronnen::unitButton(QGroupBox *group, const char *name, int row)
{
    auto *r = new QRadioButton(group);
    r->setObjectName(QLatin1String(name));
    r->setGeometry(12, 20 + row * 22, 150, 20);
    // clicked comes from the user and not from setChecked, so filling the form doesn't mark the
    // units as changed.
    connect(r, &QRadioButton::clicked, this, &TfrmInstellingenCommBronnen::tbshtAlgChanchedClick);
    return r;
}

TfrmInstellingenCommBronnen::TfrmInstellingenCommBronnen(TInit &init, QWidget *owner)
    : QDialog(owner), m_init(init)
{
    setUpDialog(this, "frmInstellingenCommBronnen", "Instellingen gebruiker", 400, 330);
    pageControl = new QTabWidget(this);
    pageControl->setObjectName(QStringLiteral("frmInstCommPageControl"));
    pageControl->setGeometry(8, 8, 384, 272);

    // Made without a parent; addTab further down hands the page to the tab widget, which then owns
    // it.
    frmInstCommTbshtAlgemeen = new QWidget;
    frmInstCommTbshtAlgemeen->setObjectName(QStringLiteral("frmInstCommTbshtAlgemeen"));
    grpbxWindSpeed = group(frmInstCommTbshtAlgemeen, "grpbxWindSpeed", 8, 8, 176, 116);
    rbtnWindMS = unitButton(grpbxWindSpeed, "rbtnWindMS", 0);
    rbtnWindKMH = unitButton(grpbxWindSpeed, "rbtnWindKMH", 1);
    rbtnWindBft = unitButton(grpbxWindSpeed, "rbtnWindBft", 2);
    rbtnWindKnopen = unitButton(grpbxWindSpeed, "rbtnWindKnopen", 3);
    grpbxWindGust = group(frmInstCommTbshtAlgemeen, "grpbxWindGust", 192, 8, 176, 116);
    rbtnGustMS = unitButton(grpbxWindGust, "rbtnGustMS", 0);
    rbtnGustKMH = unitButton(grpbxWindGust, "rbtnGustKMH", 1);
    rbtnGustKnopen = unitButton(grpbxWindGust, "rbtnGustKnopen", 2);
    grpbxWindDirection = group(frmInstCommTbshtAlgemeen, "grpbxWindDirection", 8, 130, 176, 100);
    rbtnDirectionText = unitButton(grpbxWindDirection, "rbtnDirectionText", 0);
    rbtnDirectionValue = unitButton(grpbxWindDirection, "rbtnDirectionValue", 1);
    grpbxCloudCover = group(frmInstCommTbshtAlgemeen, "grpbxCloudCover", 192, 130, 176, 100);
    rbtnCloudCoverText = unitButton(grpbxCloudCover, "rbtnCloudCoverText", 0);
    rbtnCloudCoverValue = unitButton(grpbxCloudCover, "rbtnCloudCoverValue", 1);
    rbtnCloudCoverPerc = unitButton(grpbxCloudCover, "rbtnCloudCoverPerc", 2);
    // Links each settings field to its buttons and the value each stands for. It must come after
    // the buttons are made, as it stores their pointers. The values are not row numbers: gusts
    // have no 3, so that knots are 4 there as for wind speed. The first button of a group is the
    // fallback in SettingsToForm, so its place matters.
    m_units = {
        {&ProgramSettings::WindSpeedUnit,
         {{rbtnWindMS, 1}, {rbtnWindKMH, 2}, {rbtnWindBft, 3}, {rbtnWindKnopen, 4}}},
        {&ProgramSettings::GustUnit, {{rbtnGustMS, 1}, {rbtnGustKMH, 2}, {rbtnGustKnopen, 4}}},
        {&ProgramSettings::WindDirectionUnit, {{rbtnDirectionText, 1}, {rbtnDirectionValue, 2}}},
        {&ProgramSettings::CloudUnit,
         {{rbtnCloudCoverText, 1}, {rbtnCloudCoverValue, 2}, {rbtnCloudCoverPerc, 3}}},
    };

    frmInstCommTbshtCommunicatie = new QWidget;
    frmInstCommTbshtCommunicatie->setObjectName(QStringLiteral("frmInstCommTbshtCommunicatie"));
    frmInstCommBronnenCvGrbxGebruikersgegevens = group(
        frmInstCommTbshtCommunicatie, "frmInstCommBronnenCvGrbxGebruikersgegevens", 8, 8, 360, 84);
    frmInstCommBronnenCvL1 = label(frmInstCommBronnenCvGrbxGebruikersgegevens,
                                   "frmInstCommBronnenCvL1", "", 12, 26, 110);
    frmInstCommBronnenCvUserCode = fieldEdit(frmInstCommBronnenCvGrbxGebruikersgegevens,
                                             "frmInstCommBronnenCvUserCode", 32, 130, 22);
    frmInstCommBronnenCvL2 = label(frmInstCommBronnenCvGrbxGebruikersgegevens,
                                   "frmInstCommBronnenCvL2", "", 12, 54, 110);
    frmInstCommBronnenCvPassWord = fieldEdit(frmInstCommBronnenCvGrbxGebruikersgegevens,
                                             "frmInstCommBronnenCvPassWord", 32, 130, 50);
    // Shows dots instead of the characters; text() still gives what was typed.
    frmInstCommBronnenCvPassWord->setEchoMode(QLineEdit::Password);
    frmInstCommBronnenCvGrbxCommGegevens = group(
        frmInstCommTbshtCommunicatie, "frmInstCommBronnenCvGrbxCommGegevens", 8, 100, 360, 130);
    pnlCVCommFTP = new QWidget(frmInstCommBronnenCvGrbxCommGegevens);
    pnlCVCommFTP->setObjectName(QStringLiteral("pnlCVCommFTP"));
    pnlCVCommFTP->setGeometry(4, 18, 352, 108);
    frmInstCommBronnenchkBxProxyName =
        checkBox(pnlCVCommFTP, "frmInstCommBronnenchkBxProxyName", 8, 6);
    // Narrower than the 200 of the helper: from 8 it now ends at 128, clear of the button at 140.
    frmInstCommBronnenchkBxProxyName->setFixedWidth(120);
    btnProxySettings = new QPushButton(pnlCVCommFTP);
    btnProxySettings->setObjectName(QStringLiteral("btnProxySettings"));
    btnProxySettings->setGeometry(140, 2, 200, 27);
    frmInstCommBronnenchkBxPassive =
        checkBox(pnlCVCommFTP, "frmInstCommBronnenchkBxPassive", 8, 40);
    frmInstCommBronnenchkBxLAN = checkBox(pnlCVCommFTP, "frmInstCommBronnenchkBxLAN", 8, 70);

    // SetCaptions names the tabs by index, so the general page has to be added first and the user
    // page second.
    pageControl->addTab(frmInstCommTbshtAlgemeen, QString());
    pageControl->addTab(frmInstCommTbshtCommunicatie, QString());

    frmInstCommBbtnOk = button(this, "frmInstCommBbtnOk", "", 8, 292);
    frmInstCommBbtnOk->setDefault(true);
    frmInstCommBbtnAnnuleren = button(this, "frmInstCommBbtnAnnuleren", "", 302, 292);

    connect(frmInstCommBbtnOk, &QPushButton::clicked, this,
            &TfrmInstellingenCommBronnen::frmInstCommBbtnOkClick);
    connect(frmInstCommBbtnAnnuleren, &QPushButton::clicked, this,
            &TfrmInstellingenCommBronnen::frmInstCommBbtnAnnulerenClick);
    // textChanged also fires on setText, unlike clicked, so these two handlers run when the form
    // is filled and not just while typing.
    connect(frmInstCommBronnenCvUserCode, &QLineEdit::textChanged, this,
            &TfrmInstellingenCommBronnen::frmInstCommBronnenCvUserCodeChange);
    connect(frmInstCommBronnenCvPassWord, &QLineEdit::textChanged, this,
            &TfrmInstellingenCommBronnen::frmInstCommBronnenCvPassWordChange);
    connect(frmInstCommBronnenchkBxProxyName, &QCheckBox::clicked, this,
            &TfrmInstellingenCommBronnen::frmInstCommBronnenchkBxProxyNameClick);
    connect(btnProxySettings, &QPushButton::clicked, this,
            &TfrmInstellingenCommBronnen::btnProxySettingsClick);

    // The widgets were made with empty texts, so the captions have to be in place before the tabs
    // and buttons are fitted to them.
    SetCaptions();
    fittotext::ShowEveryTab(pageControl, {frmInstCommBbtnAnnuleren});
    ShowUserTab();
}

void TfrmInstellingenCommBronnen::SetCaptions()
{
    setWindowTitle(QStringLiteral("Instellingen gebruiker"));
    pageControl->setTabText(0, QStringLiteral("Algemeen"));
    pageControl->setTabText(1, QStringLiteral("Gebruiker"));
    grpbxWindSpeed->setTitle(QStringLiteral(" Presentatie windsnelheid "));
    rbtnWindMS->setText(QStringLiteral("m/s"));
    rbtnWindKMH->setText(QStringLiteral("km/uur"));
    rbtnWindBft->setText(QStringLiteral("bft"));
    rbtnWindKnopen->setText(QStringLiteral("knopen"));
    grpbxWindGust->setTitle(QStringLiteral(" Presentatie windstoten "));
    rbtnGustMS->setText(QStringLiteral("m/s"));
    rbtnGustKMH->setText(QStringLiteral("km/uur"));
    rbtnGustKnopen->setText(QStringLiteral("knopen"));
    grpbxWindDirection->setTitle(QStringLiteral(" Presentatie windrichting "));
    rbtnDirectionText->setText(QStringLiteral("streken"));
    rbtnDirectionValue->setText(QStringLiteral("graden"));
    grpbxCloudCover->setTitle(QStringLiteral(" Presentatie bewolkingsgraad "));
    rbtnCloudCoverText->setText(QStringLiteral("tekst/symbool"));
    rbtnCloudCoverValue->setText(QStringLiteral("8-sten"));
    rbtnCloudCoverPerc->setText(QStringLiteral("procenten"));
    frmInstCommBronnenCvGrbxGebruikersgegevens->setTitle(QStringLiteral(" Gebruiker "));
    // The captions differ from the names of the settings: "Gebruikersnaam" stands beside the edit
    // for UserCode, and "Gebruikerscode" below it beside the one for PassWord. The messages at Ok
    // use the caption words.
    frmInstCommBronnenCvL1->setText(QStringLiteral("Gebruikersnaam"));
    frmInstCommBronnenCvL2->setText(QStringLiteral("Gebruikerscode"));
    frmInstCommBronnenCvGrbxCommGegevens->setTitle(QStringLiteral(" Type "));
    frmInstCommBronnenchkBxProxyName->setText(QStringLiteral("Proxyserver"));
    btnProxySettings->setText(QStringLiteral("Proxyserver instellingen"));
    frmInstCommBronnenchkBxPassive->setText(QStringLiteral("Passive FTP"));
    frmInstCommBronnenchkBxLAN->setText(QStringLiteral("Kabel / LAN verbinding"));
    frmInstCommBbtnOk->setText(QStringLiteral("Ok"));
    frmInstCommBbtnAnnuleren->setText(QStringLiteral("Annuleren"));
}

// Shows the login and connection page for the FTP channel only. CommMethodValue has to be set
// before the call, as SettingsToForm does; the page is looked up by its widget rather than by a
// fixed index.
void TfrmInstellingenCommBronnen::ShowUserTab()
{
    SetTabShown(pageControl, pageControl->indexOf(frmInstCommTbshtCommunicatie),
                CommMethodValue == kFtpChannel);
}

// Copying both records afresh also wipes what a cancelled round left in the edited copy.
void TfrmInstellingenCommBronnen::InitForm()
{
    m_init.CopyProgramSettings(TInit::Current, TInit::Edited);
    m_init.CopyUserSettings(TInit::Current, TInit::Edited);
    SettingsToForm(TInit::Edited);
    // Reset last, so that only clicks made after the filling count as a change.
    UnitsChanged = false;
}

void TfrmInstellingenCommBronnen::SettingsToForm(int copy)
{
    const ProgramSettings &program = *m_init.GetProgramSettings(copy);
    // A copy by value, while the program settings are a reference: the handlers below write into
    // the edited record during the filling, and the source must not change under it.
    const UserSettings user = *m_init.GetUserSettings(copy);
    // Filling the edits runs their change handlers, which write into the edited copy.
    frmInstCommBronnenCvUserCode->setText(user.UserCode);
    frmInstCommBronnenCvPassWord->setText(user.PassWord);
    frmInstCommBronnenchkBxProxyName->setChecked(user.useProxy);
    frmInstCommBronnenchkBxPassive->setChecked(user.isPassive);
    frmInstCommBronnenchkBxLAN->setChecked(user.CableLanConnection);
    CommMethodValue = user.CommMethod;
    ShowUserTab();
    // setChecked doesn't emit clicked, so the handler is called by hand to bring the proxy button
    // in line with the check box.
    frmInstCommBronnenchkBxProxyNameClick();
    for (const UnitGroup &unit : m_units) {
        // A stored value that none of the buttons stands for falls back to the first one: a
        // GustUnit of 3 shows as m/s.
        QRadioButton *chosen = unit.buttons.front().first;
        for (const auto &[button, value] : unit.buttons) {
            if (value == program.*unit.field)
                chosen = button;
        }
        chosen->setChecked(true);
    }
}

// The reverse of SettingsToForm. It writes the fields that have a control here, plus CommMethod,
// and leaves the other fields of both records as they are.
void TfrmInstellingenCommBronnen::FormToSettings(int copy)
{
    ProgramSettings &program = *m_init.GetProgramSettings(copy);
    UserSettings &user = *m_init.GetUserSettings(copy);
    user.UserCode = frmInstCommBronnenCvUserCode->text();
    user.PassWord = frmInstCommBronnenCvPassWord->text();
    user.useProxy = frmInstCommBronnenchkBxProxyName->isChecked();
    user.isPassive = frmInstCommBronnenchkBxPassive->isChecked();
    user.CableLanConnection = frmInstCommBronnenchkBxLAN->isChecked();
    // No control changes this value; it goes back as SettingsToForm read it.
    user.CommMethod = CommMethodValue;
    for (const UnitGroup &unit : m_units) {
        for (const auto &[button, value] : unit.buttons) {
            // One button of a group is checked at a time, so each field gets a single value; with
            // none checked it would keep its old one.
            if (button->isChecked())
                program.*unit.field = value;
        }
    }
}

void TfrmInstellingenCommBronnen::ShowUserSaveFailed(const TInit &init)
{
    // Names the full path of the settings file, with the separators of the platform, so that the
    // user can see which file couldn't be written.
    ShowMessageBox(QStringLiteral(" Kan de instelling niet opslaan : (%1) ")
                       .arg(QDir::toNativeSeparators(
                           QDir(init.InitFolder()).filePath(UserSettings::kFileName))),
                   QStringLiteral("Fout"), false, 2);
}

void TfrmInstellingenCommBronnen::frmInstCommBbtnOkClick()
{
    const QString ftp = QStringLiteral("naar de FTP-server verzonden");
    // When a field is refused the window stays open, with neither the edited nor the current copy
    // changed by this method.
    if (!AcceptRecordFields(
            {{frmInstCommBronnenCvUserCode, QStringLiteral("De gebruikersnaam"), ftp,
              QStringLiteral("Vul de gebruikersnaam in zoals u die van Corvell heeft gekregen.")},
             {frmInstCommBronnenCvPassWord, QStringLiteral("De gebruikerscode"), ftp,
              QStringLiteral("Vul de gebruikerscode in zoals u die van Corvell heeft gekregen.")}}))
        return;
    FormToSettings(TInit::Edited);
    // Saved before it becomes current, so that a failed save leaves the run as it was.
    if (!m_init.WriteUserSettings(TInit::Edited)) {
        ShowUserSaveFailed(m_init);
        // Returning without accept keeps the window and its input, so the user can try again or
        // cancel.
        return;
    }
    m_init.CopyUserSettings(TInit::Edited, TInit::Current);
    // The program settings become current only after a click on a unit button. A click on the
    // button that was already chosen counts too.
    if (UnitsChanged)
        m_init.CopyProgramSettings(TInit::Edited, TInit::Current);
    accept();
}

void TfrmInstellingenCommBronnen::frmInstCommBbtnAnnulerenClick()
{
    // Nothing needs undoing: the changes are in the edited copy, which the next InitForm
    // overwrites.
    reject();
}

// Forces the name to lower case while it is typed or filled in, and stores it in the edited copy.
// A change takes two passes: "aBc" is replaced by "abc", which runs the handler again, and that
// inner call finds nothing to alter and stores the text.
void TfrmInstellingenCommBronnen::frmInstCommBronnenCvUserCodeChange()
{
    QLineEdit *edit = frmInstCommBronnenCvUserCode;
    const QString lower = edit->text().toLower();
    if (lower != edit->text()) {
        // setText moves the caret to the end. Putting it back lets the user go on typing in the
        // middle: with the caret at 2 in "aBc" it would otherwise jump to 3.
        const int caret = edit->cursorPosition();
        edit->setText(lower);
        edit->setCursorPosition(caret);
        return; // setText comes back here with the lower-case text
    }
    m_init.GetUserSettings(TInit::Edited)->UserCode = edit->text();
}

void TfrmInstellingenCommBronnen::frmInstCommBronnenCvPassWordChange()
{
    // Stored exactly as typed; unlike the name, capitals are kept here.
    m_init.GetUserSettings(TInit::Edited)->PassWord = frmInstCommBronnenCvPassWord->text();
}

void TfrmInstellingenCommBronnen::frmInstCommBronnenchkBxProxyNameClick()
{
    // Also called from SettingsToForm, so the button matches the box from the start.
    btnProxySettings->setEnabled(frmInstCommBronnenchkBxProxyName->isChecked());
}

void TfrmInstellingenCommBronnen::tbshtAlgChanchedClick()
{
    UnitsChanged = true;
}

void TfrmInstellingenCommBronnen::btnProxySettingsClick()
{
    TfrmProxyServerSettings local(this);
    // Uses the shared window when there is one and otherwise the local one, which lives until this
    // method returns.
    TfrmProxyServerSettings *proxy = frmProxyServerSettings ? frmProxyServerSettings : &local;
    // The window works directly on the edited record, so its changes share the fate of this form:
    // current after Ok, dropped after Annuleren. The pointer has to be set before InitForm runs.
    proxy->EditedUserSettings = m_init.GetUserSettings(TInit::Edited);
    proxy->InitForm();
    proxy->exec();
    // The shared window outlives this call, so it must not keep a pointer into the settings.
    proxy->EditedUserSettings = nullptr;
}
