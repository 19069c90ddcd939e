// The SMTP settings dialog, offscreen: what its lists offer, what OK accepts, and Cancel.
#include "client/windows/frmSMTP.h"

#include "client/base/ClientSettings.h"
#include "platform/registry/Registry.h"
#include "tests/client/base/BaseTestSupport.h"
#include "tests/support/EventLoopWait.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// The trailing backslash is needed: addAccounts glues an eight-digit number straight onto it, so
// the first account becomes the key ...\Accounts\00000001.
const QString kAccounts =
    QStringLiteral("SOFTWARE\\Microsoft\\Internet Account Manager\\Accounts\\");
// Handed to the dialog as its default server. In the expected lists it comes last, after the
// accounts and the proposal, and it is left out when the proposal is the same name in another
// case.
const char kDefaultServer[] = "mail.kdx.nl";

// One mail account to put in the registry. An empty string means the value is not written at all.
// Null is not allowed, since addAccounts reads the first character of both.
struct Account
{
    const char *server;
    const char *email;
};

// Each test starts from an empty registry.
class SmtpDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        QFile::remove(Registry::defaultPath());
        // The row that proposes nothing expects this name back as its only e-mail entry, so the
        // two change together.
        settings.Username = QStringLiteral("jan");
    }

    static void addAccounts(const std::vector<Account> &accounts)
    {
        // The dialog reads accounts when its lists fill, so this has to run before shown(). A
        // failed assertion here leaves just this function; the calling test goes on.
        Registry registry;
        int n = 0;
        for (const Account &a : accounts) {
            // The counter goes up before it is formatted, in base ten, padded with zeros to eight
            // places: the accounts get 00000001, 00000002 and so on. The order of the keys is the
            // order in which the lists are expected to show them.
            const QString key = kAccounts + QStringLiteral("%1").arg(++n, 8, 10, QLatin1Char('0'));
            ASSERT_TRUE(registry.createKey(Registry::Root::CurrentUser, key));
            // An account without the value differs from one with an empty value: the key exists,
            // but "SMTP Server" is absent from it. The row "accounts_without_values_add_nothing"
            // relies on that.
            if (*a.server)
                registry.writeString(Registry::Root::CurrentUser, key, "SMTP Server", a.server);
            if (*a.email)
                registry.writeString(Registry::Root::CurrentUser, key, "SMTP Email Address",
                                     a.email);
        }
    }

    // The dialog as the log viewer shows it, once its lists are filled.
    std::unique_ptr<frmSMTP> shown(const char *server, const char *email)
    {
        auto dialog = std::make_unique<frmSMTP>(settings, boxes, QString(kDefaultServer));
        // Null and "" differ here: null leaves the field as the dialog has it, while "" overwrites
        // it with an empty proposal. The fields are set before show(), because filling the lists
        // takes them into account.
        if (server)
            dialog->gsSMTPServer = QString::fromLatin1(server);
        if (email)
            dialog->gsEmail = QString::fromLatin1(email);
        dialog->show();
        // Tag "0" is the sign that the lists are filled. The outcome of the wait is not passed on,
        // so the list test asserts the tag itself before it reads an entry.
        testsupport::waitFor([&] { return dialog->Tag() == "0"; }, 30000);
        return dialog;
    }

    static QComboBox *list(frmSMTP &d, const char *name)
    {
        // Found by object name, not by a member of the dialog. The callers use the result without
        // a check, so a renamed list has to be renamed here too.
        return d.findChild<QComboBox *>(QLatin1String(name));
    }

    static QStringList entries(QComboBox *box)
    {
        // Collects the entries of the drop-down list alone; text typed in the edit field does not
        // appear here.
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    static void press(frmSMTP &d, const char *button)
    {
        // click() runs the button's handlers before it returns, so a caller can check the outcome
        // on its next line.
        d.findChild<QPushButton *>(QLatin1String(button))->click();
    }

    ClientSettings settings;
    // Keeps the message boxes that the dialog raises, with prompt and style, so that a test can
    // count and compare them afterwards.
    basetest::ScriptedBoxes boxes;
};

} // namespace

// One case for the lists: the accounts in the registry and the proposal on one side, the resulting
// entries and selection on the other.
struct ListRow
{
    const char *name;
    std::vector<Account> accounts;
    const char *server; // proposed by the caller; nullptr leaves what loading put there
    const char *email;
    const char *servers; // the entries, joined by "|"
    // Counted from 0. With "smtp.a.nl|SMTP.B.NL|mail.kdx.nl" and the proposal "smtp.b.nl" it is 1.
    int serverSelected;
    const char *emails;
    int emailSelected;
};

class SmtpDialogLists : public SmtpDialog, public testing::WithParamInterface<ListRow>
{
};

TEST_P(SmtpDialogLists, OfferAccountsAndProposalsOnceEach)
{
    const ListRow &r = GetParam();
    addAccounts(r.accounts);
    const auto dialog = shown(r.server, r.email);
    // Asserted, not merely expected: without filled lists the comparisons below would say nothing
    // about the rules for entries.
    ASSERT_EQ(dialog->Tag(), QStringLiteral("0"));
    QComboBox *servers = list(*dialog, "lstServer");
    QComboBox *emails = list(*dialog, "lstEmail");
    EXPECT_EQ(entries(servers).join('|').toStdString(), r.servers);
    EXPECT_EQ(servers->currentIndex(), r.serverSelected);
    EXPECT_EQ(entries(emails).join('|').toStdString(), r.emails);
    EXPECT_EQ(emails->currentIndex(), r.emailSelected);
}

// Servers are compared without regard to case and the first spelling stays: "Mail.Boer.nl" and
// "mail.boer.nl" give one entry, "Mail.Boer.nl". A proposal that is not yet listed is added and
// selected; one that matches an account selects that account in the account's own spelling. With
// empty proposals the first entry is selected.
INSTANTIATE_TEST_SUITE_P(Rows, SmtpDialogLists,
                         testing::Values(ListRow{"no_accounts",
                                                 {},
                                                 "smtp.boer.nl",
                                                 "jan@boer.nl",
                                                 "smtp.boer.nl|mail.kdx.nl",
                                                 0,
                                                 "jan@boer.nl",
                                                 0},
                                         ListRow{"proposal_is_the_default",
                                                 {},
                                                 "MAIL.kdx.nl",
                                                 "jan@boer.nl",
                                                 "MAIL.kdx.nl",
                                                 0,
                                                 "jan@boer.nl",
                                                 0},
                                         ListRow{"loading_proposes_default_and_user_name",
                                                 {},
                                                 nullptr,
                                                 nullptr,
                                                 "mail.kdx.nl",
                                                 0,
                                                 "jan",
                                                 0},
                                         ListRow{"one_server_in_two_cases",
                                                 {{"Mail.Boer.nl", "a@boer.nl"},
                                                  {"mail.boer.nl", "b@boer.nl"}},
                                                 "",
                                                 "",
                                                 "Mail.Boer.nl|mail.kdx.nl",
                                                 0,
                                                 "a@boer.nl|b@boer.nl",
                                                 0},
                                         ListRow{"proposal_selects_the_account_as_written",
                                                 {{"smtp.a.nl", "a@a.nl"}, {"SMTP.B.NL", "b@b.nl"}},
                                                 "smtp.b.nl",
                                                 "B@B.NL",
                                                 "smtp.a.nl|SMTP.B.NL|mail.kdx.nl",
                                                 1,
                                                 "a@a.nl|b@b.nl",
                                                 1},
                                         ListRow{"accounts_without_values_add_nothing",
                                                 {{"", ""}, {"smtp.a.nl", ""}},
                                                 "",
                                                 "jan@a.nl",
                                                 "smtp.a.nl|mail.kdx.nl",
                                                 0,
                                                 "jan@a.nl",
                                                 0}),
                         [](const auto &info) { return std::string(info.param.name); });

// One press of OK: the two texts typed and the warning that should follow.
struct OkRow
{
    const char *name;
    const char *server; // typed
    const char *email;
    const char *warning; // "" when accepted
};

class SmtpDialogOk : public SmtpDialog, public testing::WithParamInterface<OkRow>
{
};

TEST_P(SmtpDialogOk, AcceptsOnlyAServerWithAPointAndAnAddressTheMailClientTakes)
{
    const OkRow &r = GetParam();
    const auto dialog = shown("smtp.boer.nl", "jan@boer.nl");
    // setEditText changes the text without choosing an entry, so a server that is not in the list
    // can be accepted only if the dialog takes the text itself. The rows hold UTF-8, needed for
    // the 'ë' in one of them.
    list(*dialog, "lstServer")->setEditText(QString::fromUtf8(r.server));
    list(*dialog, "lstEmail")->setEditText(QString::fromUtf8(r.email));
    press(*dialog, "cmdOK");
    if (*r.warning) {
        // A refusal gives one box and leaves the dialog open with its tag at "0". The public
        // fields still hold the proposals, not the typed text, so a caller never sees a refused
        // value.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].prompt.toStdString(), r.warning);
        EXPECT_EQ(boxes.shown[0].style, MessageBoxes::Exclamation);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->Tag(), QStringLiteral("0"));
        EXPECT_EQ(dialog->gsSMTPServer, QStringLiteral("smtp.boer.nl"));
        EXPECT_EQ(dialog->gsEmail, QStringLiteral("jan@boer.nl"));
    } else {
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(dialog->Tag(), QStringLiteral("1"));
        EXPECT_EQ(dialog->gsSMTPServer, QString::fromUtf8(r.server));
        EXPECT_EQ(dialog->gsEmail, QString::fromUtf8(r.email));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SmtpDialogOk,
    testing::Values(OkRow{"typed_server_not_in_the_list", "smtp.nieuw.nl", "piet@nieuw.nl", ""},
                    OkRow{"bare_host_name", "mailhost", "jan@boer.nl",
                          "De server voor uitgaange e-mail (SMTP) is niet geldig."},
                    OkRow{"no_server", "", "jan@boer.nl",
                          "De server voor uitgaange e-mail (SMTP) is niet geldig."},
                    OkRow{"no_address", "smtp.boer.nl", "",
                          "U heeft een ongeldig e-mail adres opgegeven."},
                    OkRow{"no_at", "smtp.boer.nl", "jan.boer.nl",
                          "U heeft een ongeldig e-mail adres opgegeven."},
                    OkRow{"no_point_after_the_at", "smtp.boer.nl", "jan.boer@nl",
                          "U heeft een ongeldig e-mail adres opgegeven."},
                    // What the mail client would refuse is refused here, with its reason.
                    OkRow{"capitals_are_taken", "smtp.boer.nl", "Jan@Boer.NL", ""},
                    // A letter all the same, but plain SMTP carries ASCII only.
                    OkRow{"accented_letter", "smtp.boer.nl", "jeroën@example.nl",
                          "Het emailadres 'jeroën@example.nl' bevat het teken 'ë', dat niet "
                          "verzonden kan worden."},
                    OkRow{"blank", "smtp.boer.nl", "Jan de Boer@example.nl",
                          "Het emailadres 'jan de boer@example.nl' is ongeldig.\n\nEen "
                          "emailadres mag alleen cijfers, letters, '@', '.', '-' en '_' "
                          "bevatten."},
                    OkRow{"five_characters", "smtp.boer.nl", "a@b.n",
                          "Het emailadres 'a@b.n' is ongeldig.\n\nEen emailadres mag alleen "
                          "cijfers, letters, '@', '.', '-' en '_' bevatten."}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SmtpDialog, CancelAndTheCloseBoxKeepTheProposals)
{
    // Each round has a dialog of its own, but both share the recorded boxes, so the check after
    // the loop covers the two ways of closing.
    for (const bool closeBox : {false, true}) {
        const auto dialog = shown("smtp.boer.nl", "jan@boer.nl");
        list(*dialog, "lstServer")->setEditText("smtp.ander.nl");
        // Closing a visible QDialog ends in reject(), the same result as the Cancel button is
        // expected to give.
        if (closeBox)
            dialog->close();
        else
            press(*dialog, "cmdCancel");
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_EQ(dialog->Tag(), QStringLiteral("0"));
        EXPECT_EQ(dialog->gsSMTPServer, QStringLiteral("smtp.boer.nl"));
    }
    EXPECT_TRUE(boxes.shown.empty());
}

// Shown modally, as the log viewer does: the lists fill once the dialog runs, and OK ends it.
TEST_F(SmtpDialog, ModalShowingEndsWithOk)
{
    // Built here and not by shown(), which would show it without a modal loop; exec() does the
    // showing itself.
    frmSMTP dialog(settings, boxes, kDefaultServer);
    dialog.gsSMTPServer = "smtp.boer.nl";
    dialog.gsEmail = "jan@boer.nl";
    std::optional<QString> seen;
    // exec() does not return until the dialog ends, so the test has to act from inside its event
    // loop. The dialog owns the timer, which therefore cannot fire after the dialog is gone.
    auto *poll = new QTimer(&dialog);
    QObject::connect(poll, &QTimer::timeout, &dialog, [&] {
        // Both conditions count: the lists must be filled, and the dialog must be the modal window
        // at that moment. Until then the next tick tries again.
        if (dialog.Tag() != "0" || QApplication::activeModalWidget() != &dialog)
            return;
        // Stopped before OK is pressed, so that no later tick presses it a second time.
        poll->stop();
        seen = list(dialog, "lstServer")->currentText();
        press(dialog, "cmdOK");
    });
    poll->start(10);
    // If the poll never gets its chance, this ends exec() with Rejected and the next check fails.
    QTimer::singleShot(5000, &dialog, &QDialog::reject); // never hang the run
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // A poll that never ran leaves the optional empty, which is unequal to any text.
    EXPECT_EQ(seen, QStringLiteral("smtp.boer.nl"));
    EXPECT_EQ(dialog.Tag(), QStringLiteral("1"));
    EXPECT_EQ(dialog.gsEmail, QStringLiteral("jan@boer.nl"));
}
