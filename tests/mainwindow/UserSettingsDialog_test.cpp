/*
 * Drives the settings dialog and its proxy sub-dialog through their real widgets and checks what
 * ends up in the settings records and in user.ini. Most tests put values into the store's Current
 * records, call InitForm() to load them into the widgets, act on the widgets, then press Ok or
 * Cancel and read the records back. Typed user and proxy fields go to the Edited record first and
 * reach Current only through the main dialog's Ok. Handlers for message boxes and sub-dialogs are
 * set up before the click that opens them, because that click does not return until the modal
 * window closes.
 */
#include "core/UserSettings.h"
#include "mainwindow/TfrmInstellingenCommBronnen.h"
#include "mainwindow/TfrmProxyServerSettings.h"
#include "tests/core/SettingsFixture.h"
#include "tests/support/Canary.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/Screenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

using namespace settingstest;

namespace {

// Opens a store and builds a dialog on it for each test. The dialog is constructed but not loaded,
// so a test sets its records first and then calls InitForm() itself.
class UserDialog : public Settings
{
protected:
    void SetUp() override
    {
        Settings::SetUp();
        store = open();
        dialog = std::make_unique<TfrmInstellingenCommBronnen>(*store);
    }
    // Looks the record up on each call instead of keeping a reference, so it still works after a
    // test has replaced the store.
    ProgramSettings &current() { return *store->GetProgramSettings(TInit::Current); }
    UserSettings &user() { return *store->GetUserSettings(TInit::Current); }
    // The text of the next message box, which is then closed.
    void expectBox(QString *text)
    {
        // Call this before the click that opens the box. The handler writes through the pointer
        // later, so the string must outlive that click; if no box comes, the string stays as it
        // was.
        testsupport::whenModal<QMessageBox>([text](QMessageBox *box) {
            *text = box->text();
            box->accept();
        });
    }

    void keepScreenshotOfTabs()
    {
        dialog->show();
        for (int i = 0; i < dialog->pageControl->count(); ++i) {
            // A page is laid out and painted only once it is current, so events are processed
            // before each picture is taken.
            dialog->pageControl->setCurrentIndex(i);
            QApplication::processEvents();
            testsupport::keepScreenshot(dialog.get(),
                                        "TfrmInstellingenCommBronnen_" + QString::number(i));
        }
    }

    // Declared before the dialog, which is built on it: members are destroyed in reverse order, so
    // the dialog goes first.
    std::unique_ptr<TInit> store;
    std::unique_ptr<TfrmInstellingenCommBronnen> dialog;
};

// Types the text at the edit's caret, a key for each character. QTest::keyClicks passes every
// character through Latin-1, which has no "ł".
void typeInto(QLineEdit *edit, const QString &text)
{
    // Steps by code point, not by UTF-16 unit, so a surrogate pair arrives in one key event.
    // "boer🌾" has six units and gives five events, the last carrying two units.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text[i].isHighSurrogate() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text.mid(i, length),
                            Qt::NoModifier);
        i += length;
    }
}

// One radio button and the number it stands for. The member pointers let a single test body serve
// different settings fields and buttons.
struct UnitCase
{
    // Becomes the end of the test's name, so it must be unique within the suite and hold only
    // ASCII letters, digits and underscores.
    const char *name;
    std::int32_t ProgramSettings::*field;
    QRadioButton *TfrmInstellingenCommBronnen::*button;
    std::int32_t value;
};

class Units : public UserDialog, public testing::WithParamInterface<UnitCase>
{
};

} // namespace

TEST_P(Units, ShowTheStoredUnitAndStoreTheClickedOne)
{
    const UnitCase &c = GetParam();
    current().*c.field = c.value;
    dialog->InitForm();
    EXPECT_TRUE(((*dialog).*c.button)->isChecked());

    // Starts from a different unit, 2 when the case is 1 and 1 otherwise, so that the value found
    // after Ok can only come from the click.
    current().*c.field = c.value == 1 ? 2 : 1;
    dialog->InitForm();
    EXPECT_FALSE(((*dialog).*c.button)->isChecked());
    ((*dialog).*c.button)->click();
    dialog->frmInstCommBbtnOk->click();
    EXPECT_EQ(current().*c.field, c.value);
    EXPECT_TRUE(dialog->UnitsChanged);
}

using D = TfrmInstellingenCommBronnen;
// The numbers are not always the button's position in its group: gusts skip 3, so knots is 4 for
// gusts just as it is for wind speed.
INSTANTIATE_TEST_SUITE_P(
    UserDialog, Units,
    testing::Values(
        UnitCase{"speed_ms", &ProgramSettings::WindSpeedUnit, &D::rbtnWindMS, 1},
        UnitCase{"speed_kmh", &ProgramSettings::WindSpeedUnit, &D::rbtnWindKMH, 2},
        UnitCase{"speed_bft", &ProgramSettings::WindSpeedUnit, &D::rbtnWindBft, 3},
        UnitCase{"speed_knots", &ProgramSettings::WindSpeedUnit, &D::rbtnWindKnopen, 4},
        UnitCase{"gust_ms", &ProgramSettings::GustUnit, &D::rbtnGustMS, 1},
        UnitCase{"gust_kmh", &ProgramSettings::GustUnit, &D::rbtnGustKMH, 2},
        UnitCase{"gust_knots", &ProgramSettings::GustUnit, &D::rbtnGustKnopen, 4},
        UnitCase{"direction_points", &ProgramSettings::WindDirectionUnit, &D::rbtnDirectionText, 1},
        UnitCase{"direction_degrees", &ProgramSettings::WindDirectionUnit, &D::rbtnDirectionValue,
                 2},
        UnitCase{"cloud_text", &ProgramSettings::CloudUnit, &D::rbtnCloudCoverText, 1},
        UnitCase{"cloud_octas", &ProgramSettings::CloudUnit, &D::rbtnCloudCoverValue, 2},
        UnitCase{"cloud_percent", &ProgramSettings::CloudUnit, &D::rbtnCloudCoverPerc, 3}),
    [](const testing::TestParamInfo<UnitCase> &info) { return std::string(info.param.name); });

TEST_F(UserDialog, AnUnlistedUnitShowsTheFirstButtonAndStaysUntilAUnitIsClicked)
{
    // No wind speed button stands for 7. The first button is then only shown as checked; with no
    // click on a unit, Ok leaves the stored 7 alone.
    current().WindSpeedUnit = 7;
    current().GustUnit = 3; // gusts have no Beaufort
    dialog->InitForm();
    EXPECT_TRUE(dialog->rbtnWindMS->isChecked());
    EXPECT_TRUE(dialog->rbtnGustMS->isChecked());
    dialog->frmInstCommBbtnOk->click();
    EXPECT_EQ(current().WindSpeedUnit, 7);
    EXPECT_EQ(current().GustUnit, 3);
    EXPECT_FALSE(dialog->UnitsChanged);

    dialog->InitForm();
    // One click in any of these groups is enough to make Ok store the others too. Only cloud cover
    // is clicked here, yet the wind speed goes from 7 to 1, the button that was shown for it.
    dialog->rbtnCloudCoverPerc->click();
    dialog->frmInstCommBbtnOk->click();
    EXPECT_EQ(current().WindSpeedUnit, 1);
    EXPECT_EQ(current().CloudUnit, 3);
}

TEST_F(UserDialog, CancelAfterAUnitClickKeepsTheUnitsButSetsTheFlag)
{
    current().WindSpeedUnit = 2;
    dialog->InitForm();
    dialog->rbtnWindKnopen->click();
    dialog->frmInstCommBbtnAnnuleren->click();
    EXPECT_EQ(current().WindSpeedUnit, 2);
    // The flag is raised by the click itself and Cancel does not lower it, so it does not prove
    // that a unit was stored. The next InitForm() clears it.
    EXPECT_TRUE(dialog->UnitsChanged);
    dialog->InitForm();
    EXPECT_FALSE(dialog->UnitsChanged);
    EXPECT_TRUE(dialog->rbtnWindKMH->isChecked());
}

TEST_F(UserDialog, TheUserTabIsShownOnlyForTheBuiltInFtpChannel)
{
    // The first pair spells out its type and the bare pairs after it take the same one. Only
    // method 1 shows the tab at index 1.
    for (const auto &[method, shown] : {std::pair{0, false}, {1, true}, {2, false}}) {
        user().CommMethod = method;
        dialog->InitForm();
        EXPECT_EQ(dialog->pageControl->isTabVisible(1), shown) << method;
        dialog->frmInstCommBbtnOk->click();
        EXPECT_EQ(user().CommMethod, method);
    }
}

TEST_F(UserDialog, TheUserNameIsLowerCasedAsItIsTypedWithTheCaretKept)
{
    user().CommMethod = 1;
    dialog->InitForm();
    QLineEdit *name = dialog->frmInstCommBronnenCvUserCode;
    dialog->show();
    name->setFocus();
    QTest::keyClicks(name, "Jan");
    EXPECT_EQ(name->text(), "jan");
    EXPECT_EQ(name->cursorPosition(), 3);
    // Replacing the whole text would throw the caret to the end. Typing "P" at position 1 of "jan"
    // must give "jpan" with the caret at 2, not 4.
    name->setCursorPosition(1);
    QTest::keyClicks(name, "P");
    EXPECT_EQ(name->text(), "jpan");
    EXPECT_EQ(name->cursorPosition(), 2);
    // The Edited record follows each keystroke, before Ok is pressed.
    EXPECT_EQ(store->GetUserSettings(TInit::Edited)->UserCode, "jpan");

    // The field keeps its terminating zero.
    typeInto(name, QString::fromUtf8("€"));
    EXPECT_EQ(name->text(), QString::fromUtf8("jp€an"));
    // "jp€an" already holds 5 characters, so of the 40 typed only 26 fit, which makes 31.
    QTest::keyClicks(name, QString(40, QLatin1Char('x')));
    EXPECT_EQ(name->text().size(), 31);
    keepScreenshotOfTabs();
}

TEST_F(UserDialog, OkSavesUserIniAtOnceWithThePasswordsOnlyInTheirStore)
{
    user().CommMethod = 1;
    dialog->InitForm();
    dialog->frmInstCommBronnenCvUserCode->setText("boer");
    dialog->frmInstCommBronnenCvPassWord->setText(QString::fromLatin1(canary::kUserPassword));
    dialog->frmInstCommBronnenchkBxProxyName->click();
    EXPECT_TRUE(dialog->btnProxySettings->isEnabled());
    // The handler fills in and closes the proxy dialog while the click on btnProxySettings below
    // is still waiting for it.
    testsupport::whenModal<TfrmProxyServerSettings>([](TfrmProxyServerSettings *proxy) {
        proxy->edtHostName->setText("proxy.example");
        proxy->edtPassWord->setText(QString::fromLatin1(canary::kProxyPassword));
        proxy->btnOK->click();
    });
    dialog->btnProxySettings->click();
    dialog->frmInstCommBronnenchkBxPassive->click();
    dialog->frmInstCommBbtnOk->click();

    EXPECT_EQ(user().UserCode, "boer");
    EXPECT_EQ(user().ProxyServerName, "proxy.example");
    EXPECT_TRUE(user().useProxy);
    EXPECT_TRUE(user().isPassive);
    const QByteArray bytes = readFile(file("user.ini"));
    // An assertion that stops the test, because the slices below mean nothing if the record has
    // another size.
    ASSERT_EQ(bytes.size(), 643);
    EXPECT_EQ(bytes.mid(32, 32), QByteArray(32, '\0'));
    EXPECT_EQ(bytes.mid(224, 32), QByteArray(32, '\0'));
    // Searches beyond the two zeroed ranges, so a password that landed elsewhere in the written
    // data is caught too.
    const QByteArray all = everythingWritten();
    EXPECT_FALSE(all.contains(canary::kUserPassword));
    EXPECT_FALSE(all.contains(canary::kProxyPassword));

    // The old store is destroyed before the new one opens; assigning directly would open the
    // second while the first was still alive. What is read below therefore comes from what was
    // saved, not from memory.
    store.reset();
    store = open();
    EXPECT_EQ(user().UserCode, "boer");
    EXPECT_EQ(user().PassWord, QString::fromLatin1(canary::kUserPassword));
    EXPECT_EQ(user().ProxyServerPassWord, QString::fromLatin1(canary::kProxyPassword));
}

TEST_F(UserDialog, ProxyFieldsReachTheCurrentSettingsOnlyThroughTheUserDialogsOk)
{
    // click() does nothing on a disabled button, so the proxy is switched on before InitForm() to
    // let btnProxySettings open its dialog.
    user().useProxy = true;
    dialog->InitForm();
    testsupport::whenModal<TfrmProxyServerSettings>([](TfrmProxyServerSettings *proxy) {
        proxy->edtHostName->setText("proxy.example");
        proxy->btnOK->click();
    });
    dialog->btnProxySettings->click();
    // The proxy dialog's own Ok has already accepted the host name, but only into the Edited
    // record. Cancel here must drop it and write no file.
    dialog->frmInstCommBbtnAnnuleren->click();
    EXPECT_EQ(user().ProxyServerName, "");
    EXPECT_FALSE(QFile::exists(file("user.ini")));
}

TEST_F(UserDialog, AFailedSaveShowsItsBoxAndKeepsTheDialogOpenWithItsEdits)
{
    // A folder in the file's place: the save fails whoever runs the test.
    ASSERT_TRUE(QDir().mkpath(file("user.ini")));
    user().CommMethod = 1;
    dialog->InitForm();
    dialog->show();
    dialog->frmInstCommBronnenCvUserCode->setText("boer");
    QString text;
    expectBox(&text);
    dialog->frmInstCommBbtnOk->click();
    // The whole text is compared, including its leading and trailing space and the path with the
    // platform's separators.
    EXPECT_EQ(text, " Kan de instelling niet opslaan : (" +
                        QDir::toNativeSeparators(file("user.ini")) + ") ");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->frmInstCommBronnenCvUserCode->text(), "boer");
    // A failed save must not leave the new name in Current: the edit still shows "boer" while the
    // record keeps its empty name.
    EXPECT_EQ(user().UserCode, "");
}

struct PortCase
{
    const char *name;
    const char *typed;
    bool accepted;
    // The port expected after Ok. For a refused entry this is the 8080 that the test put there
    // beforehand.
    std::int32_t stored;
};

class ProxyPort : public UserDialog, public testing::WithParamInterface<PortCase>
{
};

TEST_P(ProxyPort, IsStoredOrRefused)
{
    const PortCase &c = GetParam();
    // A copy, so the proxy dialog is tested without touching the store. It is declared before the
    // dialog that points to it and so outlives it.
    UserSettings edited = user();
    edited.ProxyServerPort = 8080;
    TfrmProxyServerSettings proxy;
    // Must be set before InitForm(), which fills the widgets from this record.
    proxy.EditedUserSettings = &edited;
    proxy.InitForm();
    EXPECT_EQ(proxy.medtPort->text(), "8080");
    proxy.show();
    proxy.medtPort->setText(QString::fromLatin1(c.typed));
    QString text;
    // A box is expected only for a refused port. For an accepted one the text stays empty, which
    // the last check relies on.
    if (!c.accepted)
        expectBox(&text);
    proxy.btnOK->click();
    EXPECT_EQ(proxy.isVisible(), !c.accepted);
    EXPECT_EQ(edited.ProxyServerPort, c.stored);
    EXPECT_EQ(text, c.accepted ? "" : "Geef een poortnummer van 1 tot en met 65535.");
}

// Blank input is not an error but gives port 21. Both 0 and 70000 lie outside 1 to 65535, so they
// are refused and 8080 stays.
INSTANTIATE_TEST_SUITE_P(UserDialog, ProxyPort,
                         testing::Values(PortCase{"blank", "     ", true, 21},
                                         PortCase{"a_port", "2121", true, 2121},
                                         PortCase{"zero", "0", false, 8080},
                                         PortCase{"above_65535", "70000", false, 8080}),
                         [](const testing::TestParamInfo<PortCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(UserDialog, TheProxyTypeShowsSiteForAnUnknownNumberAndStoresTheChosenOne)
{
    UserSettings edited = user();
    // No button stands for 9, so the site button is checked in its place.
    edited.ProxyType = 9;
    TfrmProxyServerSettings proxy;
    proxy.EditedUserSettings = &edited;
    proxy.InitForm();
    EXPECT_TRUE(proxy.rbtnProxySite->isChecked());
    EXPECT_EQ(proxy.rbtnProxyUserPass->toolTip(),
              "Calls SendCmd with the command USER user@proxyuser@host,\ncalls SendCmd with the "
              "command PASS pwd@proxypwd,\nor optionally PASS pwd.");
    proxy.rbtnProxyTransparent->click();
    proxy.btnOK->click();
    EXPECT_EQ(edited.ProxyType, 5);
    testsupport::keepScreenshot(&proxy, QStringLiteral("TfrmProxyServerSettings"));

    // The same dialog is loaded again from the changed record, this time to show that Cancel
    // leaves the 0 in place after another button was clicked.
    edited.ProxyType = 0;
    proxy.InitForm();
    proxy.rbtnProxyOpen->click();
    proxy.btnCancel->click();
    EXPECT_EQ(edited.ProxyType, 0);
}

namespace {

struct UnsendableCase
{
    const char *name;
    bool inTheProxyDialog;
    // The widget's object name, by which the test finds the edit. Renaming the widget in the
    // dialog breaks the lookup.
    const char *field;
    const char *typed; // after a password marker in the hidden fields
    const char *box;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes. It has to stay in the
// struct's namespace to be found.
std::ostream &operator<<(std::ostream &os, const UnsendableCase &c)
{
    return os << c.name;
}

class UnsendableField : public UserDialog, public testing::WithParamInterface<UnsendableCase>
{
};

} // namespace

// A character that the record's Windows-1252 bytes cannot hold is kept where it was typed and
// refused at Ok in one box, the dialog staying open on that field with nothing stored.
TEST_P(UnsendableField, IsRefusedAtOkWithTheFocusOnIt)
{
    const UnsendableCase &c = GetParam();
    user().CommMethod = 1;
    dialog->InitForm();
    dialog->show();
    QDialog *shown = dialog.get();
    // A child of the main dialog, yet a local variable. It is destroyed when the test body ends,
    // before the fixture's dialog, so the parent never deletes it.
    TfrmProxyServerSettings proxy(dialog.get());
    if (c.inTheProxyDialog) {
        // Points at the store's own Edited record, so the checks at the end see anything the proxy
        // dialog writes there.
        proxy.EditedUserSettings = store->GetUserSettings(TInit::Edited);
        proxy.InitForm();
        proxy.show();
        shown = &proxy;
    } else {
        // Ok is pressed on the other tab, as the user may.
        dialog->pageControl->setCurrentIndex(0);
    }
    auto *edit = shown->findChild<QLineEdit *>(QLatin1String(c.field));
    ASSERT_NE(edit, nullptr);
    const bool hidden = edit->echoMode() == QLineEdit::Password;
    // In a hidden field the marker comes before the refused character. As the box text is compared
    // in full, a box that quoted any of the password would fail.
    const QString typed =
        (hidden ? QLatin1String(canary::kRefusedPassword) : QString()) + QString::fromUtf8(c.typed);
    edit->setFocus();
    typeInto(edit, typed);
    // Compared as UTF-8 strings, which gtest prints readably when they differ.
    EXPECT_EQ(edit->text().toStdString(), typed.toStdString());

    QString text;
    expectBox(&text);
    // A simulated mouse press, so the button receives events as from a user instead of a direct
    // click() call.
    QTest::mouseClick(c.inTheProxyDialog ? proxy.btnOK : dialog->frmInstCommBbtnOk, Qt::LeftButton);
    EXPECT_EQ(text.toStdString(), c.box);
    EXPECT_TRUE(shown->isVisible());
    // The dialog's focus, which the field has again as soon as the box is gone.
    EXPECT_EQ(shown->focusWidget(), edit);
    // For the main dialog's fields this shows that the refusal also brought back the field's tab,
    // since the other tab was in front when Ok was pressed.
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text().toStdString(), typed.toStdString());
    const UserSettings &edited = *store->GetUserSettings(TInit::Edited);
    // The user fields are checked in Current and the proxy fields in Edited, because Edited is
    // where the proxy dialog's Ok would have put them.
    EXPECT_EQ(user().UserCode, "");
    EXPECT_EQ(user().PassWord, "");
    EXPECT_EQ(edited.ProxyServerName, "");
    EXPECT_EQ(edited.ProxyServerUserCode, "");
    EXPECT_EQ(edited.ProxyServerPassWord, "");
    EXPECT_FALSE(QFile::exists(file("user.ini")));
}

// A visible field's box names the first refused character only: in "proxy.łódź.pl" both "ł" and
// "ź" are outside Windows-1252 and "ł" is named, while "ó" would be accepted.
INSTANTIATE_TEST_SUITE_P(
    UserDialog, UnsendableField,
    testing::Values(
        UnsendableCase{"user_name", false, "frmInstCommBronnenCvUserCode", "łukasz",
                       "De gebruikersnaam bevat het teken 'ł', dat niet naar de FTP-server "
                       "verzonden kan worden.\n\nVul de gebruikersnaam in zoals u die van "
                       "Corvell heeft gekregen."},
        // A hidden field's sign is not shown.
        UnsendableCase{"user_code", false, "frmInstCommBronnenCvPassWord", "ł",
                       "De gebruikerscode bevat een teken dat niet naar de FTP-server verzonden "
                       "kan worden.\n\nVul de gebruikerscode in zoals u die van Corvell heeft "
                       "gekregen."},
        UnsendableCase{"proxy_server", true, "edtHostName", "proxy.łódź.pl",
                       "De naam van de proxyserver bevat het teken 'ł', dat niet opgeslagen kan "
                       "worden."},
        UnsendableCase{"proxy_user", true, "edtUserId", "łukasz",
                       "De gebruikersnaam voor de proxyserver bevat het teken 'ł', dat niet naar "
                       "de proxyserver verzonden kan worden."},
        UnsendableCase{"proxy_password", true, "edtPassWord", "ł",
                       "Het wachtwoord voor de proxyserver bevat een teken dat niet naar de "
                       "proxyserver verzonden kan worden."},
        // One code point in two UTF-16 units is named whole.
        UnsendableCase{"character_of_two_code_units", false, "frmInstCommBronnenCvUserCode",
                       "boer🌾",
                       "De gebruikersnaam bevat het teken '🌾', dat niet naar de "
                       "FTP-server verzonden kan worden.\n\nVul de gebruikersnaam in zoals u "
                       "die van Corvell heeft gekregen."}),
    [](const testing::TestParamInfo<UnsendableCase> &info) {
        return std::string(info.param.name);
    });
