// The hand-off to the desktop's mail program, with a stand-in xdg-email on the PATH that
// records its arguments and ends with the exit code the test gives it.
#include "client/transport/modMapiMail.h"

#include "tests/client/base/BaseTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::ScopedEnv;

namespace {

const char kStandIn[] = "#!/bin/sh\n"
                        "printf '%s\\0' \"$@\" > \"$XDG_EMAIL_RECORD\"\n"
                        "exit \"${XDG_EMAIL_EXIT:-0}\"\n";

} // namespace

// The address and attachment fields are lists separated by semicolons. A box with null args means
// the send ended before xdg-email ran; a box with args means it ran and reported a failure.
struct HandOff
{
    const char *name;
    const char *to;
    const char *cc;
    const char *bcc;
    const char *attachments; // "$LOG" is the log file, "$GONE" a file that does not exist
    bool installed;
    int exitCode;
    int result;
    const char *box;  // the one box shown, or "" for none
    const char *args; // what xdg-email got, joined by "|"; nullptr when it did not run
};

class MapiHandOff : public testing::TestWithParam<HandOff>
{
};

TEST_P(MapiHandOff, GivesTheMessageToTheMailProgramOrSaysWhyNot)
{
    const HandOff &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The space in the name shows whether a path reaches xdg-email as one argument.
    const QString log = dir.filePath("KDX 20240305.log");
    ASSERT_TRUE(testsupport::writeFile(log, "regel\r\n"));
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    if (c.installed) {
        const QString script = bin + "/xdg-email";
        ASSERT_TRUE(testsupport::writeFile(script, kStandIn));
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString record = dir.filePath("args");
    // With this folder alone on the PATH, a real xdg-email on the machine cannot be picked up. All
    // three variables must be set before the send, since the child inherits them when it starts.
    ScopedEnv path("PATH", bin);
    ScopedEnv recordTo("XDG_EMAIL_RECORD", record);
    ScopedEnv exitWith("XDG_EMAIL_EXIT", QString::number(c.exitCode));
    // The temporary folder's path is known only at run time, so placeholders are filled in here,
    // in the input and the expected texts alike.
    const auto fill = [&](const char *text) {
        return QString::fromUtf8(text).replace("$LOG", log).replace("$GONE", dir.filePath("weg"));
    };

    basetest::ScriptedBoxes boxes;
    modMapiMail mapi(boxes);
    EXPECT_EQ(mapi.MapiMailSend(fill(c.to), "KDX Client Logbestand: jan",
                                "KDX Client Logbestand van gebruiker jan", fill(c.attachments),
                                fill(c.cc), fill(c.bcc), false, true),
              c.result);

    if (*c.box) {
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].prompt, fill(c.box));
        EXPECT_EQ(boxes.shown[0].style, MessageBoxes::Exclamation);
    } else {
        // The text after << is evaluated only on failure, so the first box is not read when there
        // is none.
        EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].prompt.toStdString();
    }
    if (!c.args) {
        EXPECT_FALSE(QFile::exists(record));
        return;
    }
    QByteArray recorded = testsupport::readFile(record);
    ASSERT_TRUE(recorded.endsWith('\0'));
    // The last NUL closes an argument; left in, it would make the split give an extra empty entry
    // and the joined text a trailing bar.
    recorded.chop(1);
    EXPECT_EQ(QString::fromUtf8(recorded).split(QChar(0)).join('|'), fill(c.args));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MapiHandOff,
    testing::Values(
        HandOff{"handed_over", "service@desk.nl", "", "", "$LOG", true, 0, 2, "",
                "--utf8|--subject|KDX Client Logbestand: jan|--body|KDX Client Logbestand van "
                "gebruiker jan|--attach|$LOG|service@desk.nl"},
        HandOff{"empty_entries_are_skipped", "a@boer.nl;;b@boer.nl;", "k@boer.nl", "g@boer.nl;", "",
                true, 0, 2, "",
                "--utf8|--cc|k@boer.nl|--bcc|g@boer.nl|--subject|KDX Client Logbestand: jan|"
                "--body|KDX Client Logbestand van gebruiker jan|a@boer.nl|b@boer.nl"},
        HandOff{"no_recipients_lets_the_user_fill_them_in", "", "", "", "", true, 0, 2, "",
                "--utf8|--subject|KDX Client Logbestand: jan|--body|KDX Client Logbestand van "
                "gebruiker jan"},
        HandOff{"missing_attachment_stops_first", "service@desk.nl", "", "", "$LOG;$GONE", true, 0,
                0, "Het gekoppelde bestand (attachment) '$GONE' bestaat niet.", nullptr},
        HandOff{"no_mail_program", "service@desk.nl", "", "", "$LOG", false, 0, 0,
                "Kon niet inloggen op e-mail client.\r\n\r\nFout 3: inloggen op het "
                "mailsysteem is mislukt",
                nullptr},
        HandOff{"program_misses_a_file", "service@desk.nl", "", "", "$LOG", true, 2, 0,
                "Er is een fout opgetreden tijdens het versturen van de e-mail.\r\n\r\nFout 11: "
                "gekoppeld bestand (attachment) niet gevonden",
                "--utf8|--subject|KDX Client Logbestand: jan|--body|KDX Client Logbestand van "
                "gebruiker jan|--attach|$LOG|service@desk.nl"},
        HandOff{"program_fails", "service@desk.nl", "", "", "", true, 4, 0,
                "Er is een fout opgetreden tijdens het versturen van de e-mail.\r\n\r\nFout 2: "
                "één of meer onbekende fouten zijn opgetreden",
                "--utf8|--subject|KDX Client Logbestand: jan|--body|KDX Client Logbestand van "
                "gebruiker jan|service@desk.nl"},
        // Taken as an option it would attach a file of its choosing.
        HandOff{"recipient_that_reads_as_an_option", "--attach;/etc/passwd", "", "", "", true, 0, 0,
                "Er is een fout opgetreden tijdens het versturen van de e-mail.\r\n\r\nFout 14: "
                "onbekende geadresseerde",
                nullptr}),
    [](const auto &info) { return std::string(info.param.name); });
