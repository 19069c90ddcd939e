// What the SMTP client puts into the DATA phase, composed without a server.
#include "client/transport/SmtpMessage.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Both clocks have a fixed offset of one hour from UTC, so the expected texts do not depend on the
// machine's time zone. Their times differ, so a result shows which of the two was used.
const QDateTime kCreated(QDate(2003, 1, 3), QTime(12, 0), Qt::OffsetFromUTC, 3600);
const QDateTime kSent(QDate(2003, 1, 3), QTime(14, 5, 9), Qt::OffsetFromUTC, 3600);

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

struct BodyRow
{
    const char *name;
    const char *input;
    const char *sent;
};

class BodyConversion : public testing::TestWithParam<BodyRow>
{
};

TEST_P(BodyConversion, EndsLinesWithCrLfAndDoublesLeadingDots)
{
    EXPECT_EQ(SmtpMessage::Body_RFC821(text(GetParam().input)), text(GetParam().sent));
}

// CR and LF together count as one line end, so "a\r\nb\nc\rd" gives four lines, not five. A dot
// counts as leading behind CRLF, LF or CR alike: "a\r.b" becomes "a\r\n..b". No line end is added
// to a text that lacks one.
INSTANTIATE_TEST_SUITE_P(
    Rows, BodyConversion,
    testing::Values(BodyRow{"empty", "", ""}, BodyRow{"lone_dot", ".", ".."},
                    BodyRow{"two_dots", "..x", "...x"},
                    BodyRow{"dot_line_inside", "a\r\n.\r\nb", "a\r\n..\r\nb"},
                    // A lone "." behind a bare line end would otherwise end the data.
                    BodyRow{"bare_lf_line_ends", "a\n.\nb", "a\r\n..\r\nb"},
                    BodyRow{"bare_cr_line_ends", "a\r.b\rc", "a\r\n..b\r\nc"},
                    BodyRow{"mixed_line_ends", "a\r\nb\nc\rd", "a\r\nb\r\nc\r\nd"},
                    BodyRow{"trailing_line_end_kept", "a\r\n", "a\r\n"},
                    BodyRow{"dot_inside_a_line_kept", "a.b", "a.b"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BodyConversion, BreaksLongLinesAfterTheLastBlankWithin998)
{
    // No blank: pieces of 998, 998 and 504.
    const QString solid(2500, QLatin1Char('x'));
    EXPECT_EQ(SmtpMessage::Body_RFC821(solid),
              solid.left(998) + "\r\n" + solid.mid(998, 998) + "\r\n" + solid.mid(1996));

    // The blank stays at the end of its piece.
    const QString words = QString(990, QLatin1Char('a')) + " " + QString(20, QLatin1Char('b')) +
                          " " + QString(5, QLatin1Char('c'));
    // The text is 990 + 1 + 20 + 1 + 5 = 1017 characters. The last blank among the first 998 is
    // number 991, so the first piece is 991 long and the other 26 follow unbroken.
    EXPECT_EQ(SmtpMessage::Body_RFC821(words), QString(990, QLatin1Char('a')) + " \r\n" +
                                                   QString(20, QLatin1Char('b')) + " " +
                                                   QString(5, QLatin1Char('c')));

    // A piece that begins with "." after the break is doubled too: it is a line on the wire.
    const QString dotted = QString(997, QLatin1Char('a')) + " .";
    // 997 letters and the blank fill the 998 exactly; the dot becomes the first character of the
    // next line and is sent as two.
    EXPECT_EQ(SmtpMessage::Body_RFC821(dotted), QString(997, QLatin1Char('a')) + " \r\n..");

    // 998 characters fit on one line.
    const QString fits(998, QLatin1Char('y'));
    EXPECT_EQ(SmtpMessage::Body_RFC821(fits), fits);
}

TEST(SmtpMessage, BoundaryZoneAndDateFollowTheClock)
{
    const SmtpMessage message(kCreated);
    // The boundary follows from the time given to the constructor, so the same kCreated gives the
    // same text on each run. Its length is 20 characters in front, then 8 + 1 + 8, which makes 37.
    EXPECT_EQ(message.Boundary(), QStringLiteral("----_=_NextPart_000_000092F8.02FAF080"));
    EXPECT_EQ(message.Boundary().size(), 37);
    EXPECT_EQ(message.TimeZone(), QStringLiteral("+0100"));
    EXPECT_EQ(SmtpMessage::Date2String(kSent, message.TimeZone()),
              QStringLiteral("Fri, 3 Jan 2003 14:05:09 +0100"));

    // bias counts the minutes from local time to UTC, so its sign is the reverse of the text: 300
    // is five hours behind and gives -0500, while -330 is 5 * 60 + 30 ahead and gives +0530. With
    // 30 the hours are zero, yet the minus sign has to stay.
    const struct
    {
        int bias;
        const char *text;
    } zones[] = {{-60, "+0100"}, {300, "-0500"}, {-330, "+0530"},
                 {0, "+0000"},   {30, "-0030"},  {210, "-0330"}};
    for (const auto &z : zones)
        EXPECT_EQ(SmtpMessage::TimeZoneText(z.bias), QLatin1String(z.text)) << z.bias;
}

namespace {

// A message with what the header tests need: recipients of types 0 and 1 end up in To and CC,
// while 2 and 7 must not show. MessageID is set by hand, because the digits of one made by
// EnsureMessageID cannot be written into an expected text.
SmtpMessage sample()
{
    SmtpMessage m(kCreated);
    m.From.SetAddress("jan@boer.nl");
    m.From.SetDisplayName("Jan Boer");
    const struct
    {
        const char *address;
        const char *name;
        int type;
    } recipients[] = {{"service@desk.nl", "Service desk", 0},
                      {"piet@boer.nl", "", 0},
                      {"kopie@boer.nl", "Kopie", 1},
                      {"geheim@boer.nl", "Geheim", 2},
                      {"ander@boer.nl", "", 7}};
    for (const auto &r : recipients) {
        clsSMTPRecipient recipient;
        recipient.SetAddress(r.address);
        recipient.SetDisplayName(r.name);
        recipient.SetRecipientType(r.type);
        m.Recipients.push_back(recipient);
    }
    m.Subject = "KDX Client Logbestand: jan";
    m.MessageID = "12345678901234.12345@jan.boer.nl";
    m.Identity = {"KDXClient", 4, 0, "Corvell"};
    m.SetBody("Regel 1");
    return m;
}

} // namespace

// The layout a receiving mail program reads; BCC and unknown types appear in no header.
TEST(SmtpMessage, SinglePartHeaderLayout)
{
    const QStringList blocks = sample().HeaderBlocks(kSent);
    // Each visible recipient gets a line of its own. Names with a blank are quoted and Kopie is
    // not; an address without a name stands in brackets alone. Return-Path repeats the From
    // address.
    EXPECT_EQ(blocks.join("\r\n"),
              QStringLiteral("From: \"Jan Boer\" <jan@boer.nl>\r\n"
                             "To: \"Service desk\" <service@desk.nl>\r\n"
                             "To: <piet@boer.nl>\r\n"
                             "CC: Kopie <kopie@boer.nl>\r\n"
                             "Subject: KDX Client Logbestand: jan\r\n"
                             "Date: Fri, 3 Jan 2003 14:05:09 +0100\r\n"
                             "Return-Path: \"Jan Boer\" <jan@boer.nl>\r\n"
                             "Message-ID: <12345678901234.12345@jan.boer.nl>\r\n"
                             "X-Mailer: KDXClient\r\n"
                             "X-Version: 4.0\r\n"
                             "X-CompanyName: Corvell\r\n"
                             "MIME-Version: 1.0\r\n"
                             "Content-Type: text/plain;\r\n"
                             "\tcharset=\"iso-8859-1\"\r\n"
                             "Content-Transfer-Encoding: 7bit"));
    // The CRLF in front makes the empty line that separates the header from the body.
    EXPECT_EQ(sample().BodyBlock(), QStringLiteral("\r\nRegel 1\r\n"));
}

// Follows the pieces in their order: main header with the opening boundary, header of the text
// part, header of an attachment, closing boundary. They have to repeat the same Boundary(), or a
// reader could not find the parts.
TEST(SmtpMessage, MultipartHeaderAttachmentPartAndClosingBoundary)
{
    SmtpMessage m = sample();
    m.ReplyTo.SetAddress("antwoord@boer.nl");
    m.Attachments << "/var/log/kdx/Log 2024.txt";
    m.BodyFormatHTML = true;
    // The é makes the body 8-bit, which changes the transfer encoding from 7bit to 8bit.
    m.SetBody(text("Met één accent"));
    ASSERT_TRUE(m.BodyIs8Bit());
    const QStringList blocks = m.HeaderBlocks(kSent);
    EXPECT_EQ(blocks.value(1), QStringLiteral("Reply-To: <antwoord@boer.nl>"));
    const QString b = m.Boundary();
    EXPECT_EQ(blocks.value(blocks.size() - 2),
              "MIME-Version: 1.0\r\nContent-Type: multipart/mixed;\r\n\tboundary=\"" + b +
                  "\"\r\n\r\nThis is a multi-part message in MIME format.\r\n\r\n--" + b);
    EXPECT_EQ(blocks.last(), QStringLiteral("Content-Type: text/html;\r\n"
                                            "\tcharset=\"iso-8859-1\"\r\n"
                                            "Content-Transfer-Encoding: 8bit"));
    // Only the file name goes out, not the folder /var/log/kdx. The CRLF in front closes the text
    // before the boundary.
    EXPECT_EQ(m.AttachmentHeader(m.Attachments[0], "text/plain"),
              "\r\n--" + b +
                  "\r\nContent-Type: text/plain;\r\n\tname=\"Log 2024.txt\"\r\n"
                  "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment;\r\n"
                  "\tfilename=\"Log 2024.txt\"\r\n");
    EXPECT_EQ(m.ClosingBoundary(), "\r\n--" + b + "--\r\n");
}

struct PriorityRow
{
    const char *name;
    int priority;
    bool delivery;
    bool read;
    const char *extra; // the lines after X-CompanyName
};

class PriorityHeaders : public testing::TestWithParam<PriorityRow>
{
};

TEST_P(PriorityHeaders, FollowPriorityAndReceipts)
{
    SmtpMessage m = sample();
    m.Priority = GetParam().priority;
    m.RequestDeliveryReceipt = GetParam().delivery;
    m.RequestReadReceipt = GetParam().read;
    // Index 4 holds the X- lines as long as there is no Reply-To, which would come in at index 1
    // and move them on.
    const QString xBlock = m.HeaderBlocks(kSent).value(4);
    const QString fixed = "X-Mailer: KDXClient\r\nX-Version: 4.0\r\nX-CompanyName: Corvell";
    ASSERT_TRUE(xBlock.startsWith(fixed)) << xBlock.toStdString();
    EXPECT_EQ(xBlock.mid(fixed.size()), QLatin1String(GetParam().extra));
}

// Of the priorities tried, 1 and 5 have a text of their own; 2 keeps its number but reads Normal,
// and 3 writes no lines. Receipts are requested for the From address.
INSTANTIATE_TEST_SUITE_P(
    Rows, PriorityHeaders,
    testing::Values(PriorityRow{"normal_adds_nothing", 3, false, false, ""},
                    PriorityRow{"high", 1, false, false,
                                "\r\nX-Priority: 1\r\nX-MSMail-Priority: High\r\nImportance: High"},
                    PriorityRow{"low", 5, false, false,
                                "\r\nX-Priority: 5\r\nX-MSMail-Priority: Low\r\nImportance: Low"},
                    PriorityRow{
                        "two_is_normal_text", 2, false, false,
                        "\r\nX-Priority: 2\r\nX-MSMail-Priority: Normal\r\nImportance: Normal"},
                    PriorityRow{"both_receipts", 3, true, true,
                                "\r\nReturn-Receipt-To: \"Jan Boer\" <jan@boer.nl>"
                                "\r\nDisposition-Notification-To: \"Jan Boer\" <jan@boer.nl>"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SmtpMessage, MessageIdIsMadeOnceFromTheSender)
{
    SmtpMessage m = sample();
    // sample() brings an id along, and EnsureMessageID leaves an existing one alone, so it has to
    // be emptied first.
    m.MessageID.clear();
    m.EnsureMessageID("mail.server.nl");
    // 14 digits, a point, 5 digits, then the sender's address with its @ turned into a point.
    // Neither number starts with 0, which keeps the length fixed. The server name passed in does
    // not appear, as the sender has an address.
    EXPECT_TRUE(QRegularExpression("^[1-9][0-9]{13}\\.[1-9][0-9]{4}@jan\\.boer\\.nl$")
                    .match(m.MessageID)
                    .hasMatch())
        << m.MessageID.toStdString();
    const QString first = m.MessageID;
    m.EnsureMessageID("mail.server.nl");
    EXPECT_EQ(m.MessageID, first);
}

// HeaderInjection names the header whose value holds a line break, since the rest of that value
// would become a header line of its own; an empty result means there is none. CRLF, a lone LF and
// a lone CR are each tried.
TEST(SmtpMessage, LineBreakInAHeaderValueIsFound)
{
    EXPECT_EQ(sample().HeaderInjection(), QString());
    SmtpMessage subject = sample();
    subject.Subject = "Log\r\nBcc: iedereen@boer.nl";
    EXPECT_EQ(subject.HeaderInjection(), QStringLiteral("Subject"));
    SmtpMessage name = sample();
    name.Recipients[1].SetDisplayName("Piet\nX-Evil: 1");
    EXPECT_EQ(name.HeaderInjection(), QStringLiteral("To"));
    SmtpMessage file = sample();
    file.Attachments << "/tmp/a\rb.txt";
    EXPECT_EQ(file.HeaderInjection(), QStringLiteral("Content-Disposition"));
}

struct Base64Row
{
    const char *name;
    int bytes;
    int lines;
    int lastLineLength;
    const char *lastLineEnd;
};

class Base64Blocks : public testing::TestWithParam<Base64Row>
{
};

TEST_P(Base64Blocks, LinesOf76CharactersEachEndedByCrLf)
{
    QByteArray data;
    // 7 is odd, so the pattern runs through all 256 byte values before it repeats, NUL and the
    // high ones included.
    for (int i = 0; i < GetParam().bytes; ++i)
        data.append(static_cast<char>((i * 7 + 3) & 0xFF));
    const QByteArray encoded = SmtpMessage::EncodeBase64Block(data);
    // Splitting at LF leaves the CR on each line and one empty piece at the end, which is taken
    // off below. Empty data gives just that one piece, so 0 lines remain.
    QList<QByteArray> lines = encoded.split('\n');
    ASSERT_TRUE(encoded.isEmpty() || encoded.endsWith("\r\n"));
    lines.removeLast(); // after the last line end
    ASSERT_EQ(lines.size(), GetParam().lines);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 77) << i; // 76 and the CR
    if (!lines.isEmpty()) {
        EXPECT_EQ(lines.last().size(), GetParam().lastLineLength + 1);
        EXPECT_TRUE(lines.last().chopped(1).endsWith(GetParam().lastLineEnd));
    }
    EXPECT_EQ(QByteArray::fromBase64(QByteArray(encoded).replace("\r\n", "")), data);
}

// 57 bytes make 57 / 3 * 4 = 76 characters, one full line. One byte more gives a second line of 4
// ending in "==", two bytes more one ending in "=". The file block fills 200 lines, so blocks put
// one after another leave no short line between them.
INSTANTIATE_TEST_SUITE_P(Rows, Base64Blocks,
                         testing::Values(Base64Row{"empty_file_sends_nothing", 0, 0, 0, ""},
                                         Base64Row{"one_full_line", 57, 1, 76, ""},
                                         Base64Row{"one_more_byte_pads_twice", 58, 2, 4, "=="},
                                         Base64Row{"two_bytes_over_pad_once", 59, 2, 4, "="},
                                         Base64Row{"whole_file_block", SmtpMessage::kFileBlock, 200,
                                                   76, ""}),
                         [](const auto &info) { return std::string(info.param.name); });

struct NameRow
{
    const char *name;
    const char *address;
    const char *displayName;
    const char *proper;
};

class AddressHeaderForm : public testing::TestWithParam<NameRow>
{
};

TEST_P(AddressHeaderForm, QuotesNamesThatAreNotLettersAndDigits)
{
    clsSMTPEmail email;
    email.SetAddress(text(GetParam().address));
    email.SetDisplayName(text(GetParam().displayName));
    // The name is kept as given; dropping commas and adding quotes show only in ProperEmail.
    EXPECT_EQ(email.DisplayName(), text(GetParam().displayName));
    EXPECT_EQ(email.ProperEmail(), text(GetParam().proper));
}

// A dropped comma does not call for quotes: "Boer,Jan" becomes a plain BoerJan. Outer quotes
// already there are not doubled, inner ones get a backslash. Without an address the result is
// empty, even when there is a name.
INSTANTIATE_TEST_SUITE_P(
    Rows, AddressHeaderForm,
    testing::Values(NameRow{"plain_word", "a@b.nl", "Jan", "Jan <a@b.nl>"},
                    NameRow{"blank_quotes", "a@b.nl", "Service desk", "\"Service desk\" <a@b.nl>"},
                    NameRow{"point_quotes", "a@b.nl", "J.Boer", "\"J.Boer\" <a@b.nl>"},
                    NameRow{"accent_quotes", "a@b.nl", "Ren\xc3\xa9", "\"Ren\xc3\xa9\" <a@b.nl>"},
                    NameRow{"commas_dropped", "a@b.nl", "Boer,Jan", "BoerJan <a@b.nl>"},
                    NameRow{"already_quoted", "a@b.nl", "\"Jan Boer\"", "\"Jan Boer\" <a@b.nl>"},
                    NameRow{"inner_quotes_escaped", "a@b.nl", "Jan \"JB\" Boer",
                            "\"Jan \\\"JB\\\" Boer\" <a@b.nl>"},
                    NameRow{"no_name", "a@b.nl", "", "<a@b.nl>"},
                    NameRow{"brackets_and_blanks_dropped", "  <<[a@b.nl]>> ", "", "<a@b.nl>"},
                    NameRow{"no_address_no_header", "", "Jan", ""}),
    [](const auto &info) { return std::string(info.param.name); });
