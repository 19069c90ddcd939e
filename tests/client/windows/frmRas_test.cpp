#include "client/base/MessageBoxes.h"
#include "client/transport/clsRas.h"
#include "client/transport/clsRasPhoneEntry.h"
#include "client/windows/QtRasPrompts.h"
#include "client/windows/frmRas.h"
#include "tests/client/transport/DialupTestSupport.h"
#include "tests/support/Canary.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/ModalDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace dialuptest;

namespace {

// Both the type and the name must match, so a control that changed its class is reported as
// missing too.
template <typename T> T *child(QWidget &parent, const char *name)
{
    T *found = parent.findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QStringList items(QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// The entry dialog over a phonebook, with a settings dialog to return to.
class EntryDialog : public testing::Test, public EngineSetup
{
protected:
    // Passes the command line on to the engine setup, so that a derived fixture can start the same
    // dialog under other words.
    explicit EntryDialog(const QString &commandLine = QString()) : EngineSetup(commandLine) {}

    // Entries and the configured connection are put in place before this call. Call it once in a
    // test: a second call would replace the engine while the earlier dialog still refers to it.
    frmRas &open(bool installed = true)
    {
        m_engine = engine(FakePpp::Dial::Up, 5000, installed);
        m_dialog = std::make_unique<frmRas>(run.main, *m_engine, &settingsDialog);
        m_dialog->show();
        // Lets work that waits for the event loop run before the test looks at the controls.
        QApplication::processEvents();
        return *m_dialog;
    }
    // Gives Alpha, the client's own entry and Zulu the positions 0, 1 and 2, which the tests count
    // on. Alpha and the client's entry name a user.
    void addEntries()
    {
        ppp.addPeer("Alpha", "user alpha\n");
        ppp.addPeer(Entry(), "/dev/ttyUSB0\nuser kdx\n");
        ppp.addPeer("Zulu");
    }
    QComboBox *list() { return child<QComboBox>(*m_dialog, "lstEntries"); }
    QLineEdit *user() { return child<QLineEdit>(*m_dialog, "TxtSrvrUr"); }
    QLineEdit *password() { return child<QLineEdit>(*m_dialog, "TxtSrvrPwd"); }
    void click(const char *button) { child<QPushButton>(*m_dialog, button)->click(); }
    clsRas &rasEngine() { return *m_engine; }

    // The fixture never shows it, so finding it visible later means that the entry dialog brought
    // it back.
    QWidget settingsDialog;

private:
    // Declared before the dialog and so destroyed after it, because the dialog works on this
    // engine.
    std::unique_ptr<clsRas> m_engine;
    std::unique_ptr<frmRas> m_dialog;
};

TEST_F(EntryDialog, AnEmptyPhonebookLeavesNothingToChoose)
{
    frmRas &dialog = open();
    EXPECT_EQ(dialog.windowTitle(), "Instellingen externe toegang");
    EXPECT_EQ(list()->count(), 0);
    EXPECT_FALSE(child<QPushButton>(dialog, "cmdEditEntry")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "cmdDeleteEntry")->isEnabled());
    // Creating needs no chosen entry, unlike editing and deleting.
    EXPECT_TRUE(child<QPushButton>(dialog, "cmdCreateEntry")->isEnabled());
    click("cmdOK");
    ASSERT_EQ(run.boxes.shown.size(), 1u);
    EXPECT_EQ(run.boxes.shown[0].prompt, "U moet eerst een verbinding kiezen.");
    EXPECT_EQ(run.boxes.shown[0].style, MessageBoxes::Exclamation);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(EntryDialog, TheConfiguredEntryIsChosenWhateverItsCaseWithItsStoredDetails)
{
    addEntries();
    {
        // A separate engine stores the password and is gone before the dialog opens, so the dialog
        // has to find it in the store. Position 1 is the client's own entry.
        auto setupEngine = engine(FakePpp::Dial::Up);
        setupEngine->PhoneEntry(1)->SetPassword(QLatin1String(canary::kDialPassword));
    }
    run.settings.KDXConnection = "kdx INBELLEN";
    open();
    EXPECT_EQ(items(list()), QStringList({"Alpha", Entry(), "Zulu"}));
    EXPECT_EQ(list()->currentText(), Entry());
    // The item's data carries the position in the phonebook, here 1.
    EXPECT_EQ(list()->currentData().toInt(), 1);
    EXPECT_EQ(user()->text(), "kdx");
    EXPECT_EQ(password()->text(), QLatin1String(canary::kDialPassword));
    EXPECT_EQ(password()->echoMode(), QLineEdit::Password);

    // Alpha has no stored password, so the box must be emptied and not keep the one of the entry
    // shown before.
    list()->setCurrentIndex(0);
    EXPECT_EQ(user()->text(), "alpha");
    EXPECT_EQ(password()->text(), "");
}

TEST_F(EntryDialog, AConfiguredEntryThatIsGoneGivesTheFirst)
{
    addEntries();
    // Matches none of the three names, so the choice falls back to position 0.
    run.settings.KDXConnection = "Weg";
    open();
    EXPECT_EQ(list()->currentText(), "Alpha");
    EXPECT_EQ(user()->text(), "alpha");
}

TEST_F(EntryDialog, OkNeedsAUserNameAndThenStoresTheDetailsWithTheEntry)
{
    addEntries();
    {
        // Stores a password first; without it the check at the end for an empty one would prove
        // nothing.
        auto setupEngine = engine(FakePpp::Dial::Up);
        setupEngine->PhoneEntry(1)->SetPassword(QLatin1String(canary::kPlaceholderPassword));
    }
    // Starts on another entry, so that the change of the setting by OK can be seen.
    run.settings.KDXConnection = "Alpha";
    frmRas &dialog = open();
    list()->setCurrentIndex(1);
    // Blanks alone count as no user name.
    user()->setText("   ");
    click("cmdOK");
    ASSERT_EQ(run.boxes.shown.size(), 1u);
    EXPECT_EQ(run.boxes.shown[0].prompt, "Geef een gebruikersnaam op voor de inbel verbinding.");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(run.settings.KDXConnection, Entry()) << "taken before the user name is checked";
    EXPECT_EQ(dialog.focusWidget(), user());

    user()->setText("nieuwe gebruiker");
    password()->clear();
    click("cmdOK");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(settingsDialog.isVisible());
    // The name contains a blank and is therefore written in quotes. The device line before it is
    // kept.
    EXPECT_EQ(ppp.peerFile(Entry()), "/dev/ttyUSB0\nuser \"nieuwe gebruiker\"\n");
    EXPECT_EQ(storedPassword(), "") << "an empty password removes the stored one";
}

TEST_F(EntryDialog, ClosingStoresNothingAndShowsTheSettingsAgain)
{
    addEntries();
    frmRas &dialog = open();
    // Typed but never confirmed, so the peer file must still name the old user.
    user()->setText("ander");
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(settingsDialog.isVisible());
    EXPECT_EQ(ppp.peerFile(Entry()), "/dev/ttyUSB0\nuser kdx\n");
}

TEST_F(EntryDialog, WithoutDialUpNetworkingTheDialogClosesItself)
{
    frmRas &dialog = open(false);
    // The dialog may close only when events run, so this is awaited. No box explains it to the
    // user.
    EXPECT_TRUE(testsupport::waitFor([&] { return !dialog.isVisible(); }));
    EXPECT_TRUE(settingsDialog.isVisible());
    EXPECT_TRUE(run.boxes.shown.empty());
}

TEST_F(EntryDialog, DeletingAsksFirstAndKeepsThePositionChosen)
{
    addEntries();
    frmRas &dialog = open();
    // The test sets no connection, yet the rest depends on starting at position 1, so it stops
    // here if that does not hold.
    ASSERT_EQ(list()->currentText(), Entry());
    // One answer for each box, in order: the first click is refused, the second confirmed.
    run.boxes.answers = {[] { return int(MessageBoxes::No); },
                         [] { return int(MessageBoxes::Yes); }};
    click("cmdDeleteEntry");
    ASSERT_EQ(run.boxes.shown.size(), 1u);
    EXPECT_EQ(run.boxes.shown[0].prompt,
              "Weet u zeker dat u de verbinding 'KDX Inbellen' wilt verwijderen?");
    EXPECT_EQ(run.boxes.shown[0].style, MessageBoxes::YesNo | MessageBoxes::Critical);
    EXPECT_EQ(run.boxes.shown[0].title, "Dialup");
    EXPECT_EQ(items(list()).size(), 3);

    // Removing position 1 moves Zulu from 2 to 1, and the choice stays at 1.
    click("cmdDeleteEntry");
    EXPECT_EQ(items(list()), QStringList({"Alpha", "Zulu"}));
    EXPECT_EQ(list()->currentText(), "Zulu") << "the entry now at the position chosen before";
    EXPECT_FALSE(QFile::exists(ppp.peers() + "/" + Entry()));
    EXPECT_TRUE(dialog.isVisible());
}

class EntryDialogWatched : public EntryDialog
{
protected:
    // Test fixtures are built without arguments, so the command line is fixed here.
    EntryDialogWatched() : EntryDialog("COMM WATCH") {}
};

TEST_F(EntryDialogWatched, AQuestionThatIsNotAskedDeletesNothing)
{
    addEntries();
    open();
    // Under these words the question is not shown at all, and that must count as a no.
    click("cmdDeleteEntry");
    EXPECT_TRUE(run.boxes.shown.empty());
    EXPECT_TRUE(QFile::exists(ppp.peers() + "/" + Entry()));
    EXPECT_EQ(items(list()).size(), 3);
}

TEST_F(EntryDialog, ANewEntryIsChosenAndAnEditedOneShowsItsNewDetails)
{
    addEntries();
    frmRas &dialog = open();
    prompts.newEntry = RasPrompts::NewEntry{"Mobiel", "user mobiel\n"};
    click("cmdCreateEntry");
    ASSERT_TRUE(prompts.check);
    // Names are compared without regard to case, as in the choice of the configured entry.
    EXPECT_EQ(prompts.check("kdx inbellen"), "De naam kdx inbellen is al aanwezig.");
    // An entry is a file in the peers folder named after it, so a slash cannot be part of the
    // name.
    EXPECT_EQ(prompts.check("a/b"), "De naam a/b is ongeldig.");
    EXPECT_EQ(prompts.check("Vrij"), "");
    // The new entry is listed in alphabetical order and not at the end.
    EXPECT_EQ(items(list()), QStringList({"Alpha", Entry(), "Mobiel", "Zulu"}));
    EXPECT_EQ(list()->currentText(), "Mobiel");
    EXPECT_EQ(user()->text(), "mobiel");
    EXPECT_EQ(dialog.focusWidget(), user());

    // Cancelled in the system's dialog: the entry chosen before stays chosen.
    prompts.newEntry.reset();
    click("cmdCreateEntry");
    EXPECT_EQ(list()->currentText(), "Mobiel");

    prompts.editedOptions = QByteArray("user anders\n");
    click("cmdEditEntry");
    // The prompt was given the entry's present options to edit.
    EXPECT_EQ(prompts.optionsShown, "user mobiel\n");
    EXPECT_EQ(list()->currentText(), "Mobiel");
    EXPECT_EQ(user()->text(), "anders");
    // The edited text replaces the whole file.
    EXPECT_EQ(ppp.peerFile("Mobiel"), "user anders\n");
}

struct PasswordRow
{
    const char *name;
    const char *button; // empty: the window's close box
    bool save;
    // The password the caller gets, empty unless OK was clicked.
    const char *answer;
};

class PasswordPrompt : public testing::TestWithParam<PasswordRow>
{
};

TEST_P(PasswordPrompt, GivesWhatWasTypedOnlyWhenConfirmed)
{
    const PasswordRow &row = GetParam();
    QString title;
    // Registered before AskPassword, which does not return until the prompt is closed; the steps
    // run while it is open.
    testsupport::whenModal<QDialog>([&](QDialog *prompt) {
        title = prompt->windowTitle();
        auto *box = prompt->findChild<QLineEdit *>("TxtSrvrPwd");
        auto *save = prompt->findChild<QCheckBox *>("chkSave");
        EXPECT_EQ(box->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(save->isChecked());
        box->setText(QLatin1String(canary::kDialTypedPassword));
        save->setChecked(row.save);
        if (*row.button)
            prompt->findChild<QPushButton *>(row.button)->click();
        else
            prompt->close();
    });
    QtRasPrompts prompts;
    const RasPrompts::PasswordAnswer answer = prompts.AskPassword();
    EXPECT_EQ(title, "Wachtwoord opgeven");
    EXPECT_EQ(answer.Password, row.answer);
    // The tick comes back as it was left, even without OK: the CloseBox row gives true together
    // with an empty password. A caller cannot take it as a sign of confirmation.
    EXPECT_EQ(answer.Save, row.save);
}

INSTANTIATE_TEST_SUITE_P(Rows, PasswordPrompt,
                         testing::Values(PasswordRow{"Ok", "cmdOK", true,
                                                     canary::kDialTypedPassword},
                                         PasswordRow{"Cancel", "cmdCancel", false, ""},
                                         PasswordRow{"CloseBox", "", true, ""}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(EntryPrompt, ANewEntryNeedsANameThatTheCheckAccepts)
{
    QString refusal;
    testsupport::whenModal<QDialog>([&](QDialog *dialog) {
        dialog->findChild<QLineEdit *>("txtEntryName")->setText("bezet");
        // Left without a final line break on purpose: the created entry's options must end with
        // one.
        dialog->findChild<QPlainTextEdit *>("txtOptions")->setPlainText("user kdx\nnoauth");
        dialog->findChild<QPushButton *>("cmdOK")->click();
        // Read while the dialog is still open, since the second click on OK closes it.
        refusal = dialog->findChild<QLabel *>("lblRefusal")->text();
        EXPECT_TRUE(dialog->isVisible());
        dialog->findChild<QLineEdit *>("txtEntryName")->setText("vrij");
        dialog->findChild<QPushButton *>("cmdOK")->click();
    });
    QtRasPrompts prompts;
    // An empty text accepts the name; anything else is shown as the reason for refusing it.
    const auto created = prompts.CreateEntry(nullptr, [](const QString &name) {
        return name == "bezet" ? QStringLiteral("De naam bezet is al aanwezig.") : QString();
    });
    EXPECT_EQ(refusal, "De naam bezet is al aanwezig.");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->Name, "vrij");
    EXPECT_EQ(created->Options, "user kdx\nnoauth\n");

    // The first steps were for the create dialog, so the edit dialog gets its own. Its name box is
    // read-only: only the options can change.
    testsupport::whenModal<QDialog>([](QDialog *dialog) {
        EXPECT_TRUE(dialog->findChild<QLineEdit *>("txtEntryName")->isReadOnly());
        dialog->findChild<QPushButton *>("cmdCancel")->click();
    });
    // Cancelling gives an empty result and not the unchanged options, so a caller can tell the two
    // apart.
    EXPECT_FALSE(prompts.EditEntry(nullptr, "Inbel", "noauth\n"));
}

} // namespace
