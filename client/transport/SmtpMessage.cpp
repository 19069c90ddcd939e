/*
 * Builds the text of a mail message piece by piece: header blocks, body, attachment headers,
 * base64 data and the closing boundary. The boundary and time zone are fixed at construction, so
 * the pieces agree with each other. SetBody and EnsureMessageID have to run before HeaderBlocks,
 * which writes the transfer encoding and the Message-ID as they stand. HeaderInjection only
 * reports a bad field, so the caller must ask it before using the headers.
 */
#include "client/transport/SmtpMessage.h"

#include "client/base/FileFunctions.h"

#include <QRandomGenerator>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

const char *const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// Pads to eight digits; a larger value would come out longer, not cut.
QString hex8(quint64 value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

// A value inside a quoted-string.
QString quotedValue(const QString &text)
{
    QString v = text;
    // Backslashes are doubled first; the other way round, those added before quotes would be
    // doubled too. The name a"b becomes "a\"b".
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

} // namespace

// offsetFromUtc counts seconds east of UTC, while TimeZoneText takes minutes west. One hour east
// is 3600, which becomes -60 and then "+0100".
SmtpMessage::SmtpMessage(const QDateTime &created)
    : m_boundary(MakeBoundary(created)), m_timeZone(TimeZoneText(-created.offsetFromUtc() / 60))
{
}

void SmtpMessage::SetBody(const QString &text)
{
    // The encoding is judged from the converted body, the text that BodyBlock returns.
    m_body = Body_RFC821(text);
    m_8bit = BodyEncoding8bit(m_body);
}

QString SmtpMessage::Body_RFC821(const QString &text)
{
    if (text.isEmpty())
        return QString();
    // Every line end becomes CR LF first, so that no bare CR or LF hides a line from the
    // breaking and the dot rule; the dot rule comes last, so that it also sees the pieces of
    // broken lines.
    QString unified = text;
    // CR LF is replaced before the lone CR; otherwise each CR LF would turn into two line ends.
    unified.replace(kCrLf, QStringLiteral("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList out;
    for (QString rest : unified.split(QLatin1Char('\n'))) {
        QStringList pieces;
        // A long line is cut after the last blank within the limit, and the blank stays at the end
        // of its piece. With a limit of 10, "hello brave world" would give "hello ", "brave " and
        // "world". Without a blank the cut falls at the limit. At least one character goes each
        // round, so the loop ends.
        while (rest.size() > kMaxLine) {
            const qsizetype blank = rest.left(kMaxLine).lastIndexOf(QLatin1Char(' '));
            const qsizetype cut = blank < 0 ? kMaxLine : blank + 1;
            pieces << rest.left(cut);
            rest.remove(0, cut);
        }
        pieces << rest;
        for (QString &piece : pieces) {
            // In SMTP a line with a single dot ends the message, and the receiver takes one
            // leading dot off other lines. "." is therefore sent as "..". The added dot may make a
            // piece one character longer than kMaxLine.
            if (piece.startsWith(QLatin1Char('.')))
                piece.prepend(QLatin1Char('.'));
        }
        out << pieces;
    }
    return out.join(kCrLf);
}

bool SmtpMessage::BodyEncoding8bit(const QString &text)
{
    for (const QChar c : text) {
        // 127, the DEL character, already counts as 8-bit.
        if (c.unicode() >= 127)
            return true;
    }
    return false;
}

QString SmtpMessage::MakeBoundary(const QDateTime &moment)
{
    // The boundary is the day count and the fraction of the day in hundred-millionths, both in
    // hex. Noon two days after the base date ends in "00000002.02FAF080", as half a day is
    // 50000000. The same moment gives the same boundary.
    const qint64 day = QDate(1899, 12, 30).daysTo(moment.date());
    const double fraction = moment.time().msecsSinceStartOfDay() / 86400000.0;
    const auto time = static_cast<quint64>(qRound64(fraction * 100000000.0));
    return QStringLiteral("----_=_NextPart_000_") + hex8(static_cast<quint64>(day)) +
           QLatin1Char('.') + hex8(time);
}

QString SmtpMessage::TimeZoneText(int biasMinutes)
{
    // The sign comes from the bias itself, so that half an hour west of UTC is "-0030".
    const int east = -biasMinutes;
    const QLatin1Char sign(east < 0 ? '-' : '+');
    return sign + QStringLiteral("%1%2")
                      .arg(qAbs(east) / 60, 2, 10, QLatin1Char('0'))
                      .arg(qAbs(east) % 60, 2, 10, QLatin1Char('0'));
}

QString SmtpMessage::Date2String(const QDateTime &local, const QString &timeZone)
{
    // Qt numbers Monday to Sunday 1 to 7, so the remainder turns Sunday into 0, the table's first
    // entry. The tables keep the names English in any locale. local must be valid: an invalid date
    // has month 0, which would index before the table.
    const QDate d = local.date();
    const QTime t = local.time();
    return QStringLiteral("%1, %2 %3 %4 %5 %6")
        .arg(QLatin1String(kDays[d.dayOfWeek() % 7]))
        .arg(d.day())
        .arg(QLatin1String(kMonths[d.month() - 1]))
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(t.toString(QStringLiteral("HH:mm:ss")), timeZone);
}

QString SmtpMessage::PriorityText(int priority)
{
    // Only 1 and 5 have a name of their own; 2 and 4 also read "Normal".
    if (priority == 1)
        return QStringLiteral("High");
    if (priority == 5)
        return QStringLiteral("Low");
    return QStringLiteral("Normal");
}

QString SmtpMessage::HeaderInjection() const
{
    // A line break in a value would end its header field and start another one. The result names
    // the first field that has one, or is empty when all of them may be written.
    if (hasLineBreak(Subject))
        return QStringLiteral("Subject");
    if (hasLineBreak(MessageID))
        return QStringLiteral("Message-ID");
    if (hasLineBreak(From.HeaderName()))
        return QStringLiteral("From");
    if (hasLineBreak(ReplyTo.HeaderName()))
        return QStringLiteral("Reply-To");
    for (const clsSMTPRecipient &r : Recipients) {
        if (hasLineBreak(r.HeaderName()))
            return QStringLiteral("To");
    }
    for (const QString &path : Attachments) {
        // Looks at the same part of the path that AttachmentHeader writes as the file name.
        if (hasLineBreak(SplitPath(path, 3)))
            return QStringLiteral("Content-Disposition");
    }
    return QString();
}

void SmtpMessage::EnsureMessageID(const QString &remoteServer)
{
    // An ID that is already set is kept, so repeated calls do not change it.
    if (!MessageID.isEmpty())
        return;
    auto *random = QRandomGenerator::global();
    // The upper bounds are exclusive, which gives numbers of exactly 14 and 5 digits.
    const qint64 first = random->bounded(Q_INT64_C(10000000000000), Q_INT64_C(100000000000000));
    const qint64 second = random->bounded(Q_INT64_C(10000), Q_INT64_C(100000));
    QString domain = From.Address();
    // The "@" of the sender's address becomes a dot because the ID puts its own "@" before this
    // part. Without an address of that form the server's name is used.
    domain = domain.contains(QLatin1Char('@')) ? domain.replace(QLatin1Char('@'), QLatin1Char('.'))
                                               : remoteServer;
    MessageID = QString::number(first) + QLatin1Char('.') + QString::number(second) +
                QLatin1Char('@') + domain;
}

// Blocks come without a CR LF at their end. now should be local time in the zone of construction,
// since the Date field pairs it with m_timeZone.
QStringList SmtpMessage::HeaderBlocks(const QDateTime &now) const
{
    QStringList blocks;
    blocks << QStringLiteral("From: ") + From.ProperEmail();
    if (!ReplyTo.Address().isEmpty())
        blocks << QStringLiteral("Reply-To: ") + ReplyTo.ProperEmail();
    QStringList to;
    QStringList cc;
    for (const clsSMTPRecipient &r : Recipients) {
        // Recipients are grouped by type whatever their order in the list. One that is neither To
        // nor CC gets no line, so the message does not show it.
        if (r.RecipientType() == clsSMTPRecipient::To)
            to << QStringLiteral("To: ") + r.ProperEmail();
        else if (r.RecipientType() == clsSMTPRecipient::CC)
            cc << QStringLiteral("CC: ") + r.ProperEmail();
    }
    if (!to.isEmpty())
        blocks << to.join(kCrLf);
    if (!cc.isEmpty())
        blocks << cc.join(kCrLf);
    // The sender of the envelope is the From address.
    blocks << QStringList{QStringLiteral("Subject: ") + Subject,
                          QStringLiteral("Date: ") + Date2String(now, m_timeZone),
                          QStringLiteral("Return-Path: ") + From.ProperEmail(),
                          QStringLiteral("Message-ID: <") + MessageID + QLatin1Char('>')}
                  .join(kCrLf);

    QStringList x{QStringLiteral("X-Mailer: ") + Identity.product,
                  QStringLiteral("X-Version: %1.%2").arg(Identity.major).arg(Identity.minor),
                  QStringLiteral("X-CompanyName: ") + Identity.company};
    // 3 is the normal priority and is left unsaid.
    if (Priority != 3) {
        x << QStringLiteral("X-Priority: ") + QString::number(Priority)
          << QStringLiteral("X-MSMail-Priority: ") + PriorityText(Priority)
          << QStringLiteral("Importance: ") + PriorityText(Priority);
    }
    if (RequestDeliveryReceipt)
        x << QStringLiteral("Return-Receipt-To: ") + From.ProperEmail();
    if (RequestReadReceipt)
        x << QStringLiteral("Disposition-Notification-To: ") + From.ProperEmail();
    blocks << x.join(kCrLf);

    QString mime = QStringLiteral("MIME-Version: 1.0");
    // With attachments this block ends in the first boundary line, which makes the Content-Type
    // block after it the header of the first part. Without attachments that same block belongs to
    // the message's own header.
    if (!Attachments.isEmpty()) {
        mime += kCrLf + QStringLiteral("Content-Type: multipart/mixed;") + kCrLf +
                QStringLiteral("\tboundary=\"") + m_boundary + QLatin1Char('"') + kCrLf + kCrLf +
                QStringLiteral("This is a multi-part message in MIME format.") + kCrLf + kCrLf +
                QStringLiteral("--") + m_boundary;
    }
    blocks << mime;
    blocks << QStringLiteral("Content-Type: text/") +
                  (BodyFormatHTML ? QStringLiteral("html") : QStringLiteral("plain")) +
                  QLatin1Char(';') + kCrLf + QStringLiteral("\tcharset=\"iso-8859-1\"") + kCrLf +
                  QStringLiteral("Content-Transfer-Encoding: ") +
                  (m_8bit ? QLatin1Char('8') : QLatin1Char('7')) + QStringLiteral("bit");
    return blocks;
}

QString SmtpMessage::BodyBlock() const
{
    return kCrLf + m_body + kCrLf;
}

QString SmtpMessage::AttachmentHeader(const QString &path, const QString &contentType) const
{
    const QString name = quotedValue(SplitPath(path, 3));
    // The leading CR LF puts the boundary on a line of its own, whatever the piece before ended
    // with.
    return kCrLf + QStringLiteral("--") + m_boundary + kCrLf + QStringLiteral("Content-Type: ") +
           contentType + QLatin1Char(';') + kCrLf + QStringLiteral("\tname=") + name + kCrLf +
           QStringLiteral("Content-Transfer-Encoding: base64") + kCrLf +
           QStringLiteral("Content-Disposition: attachment;") + kCrLf +
           QStringLiteral("\tfilename=") + name + kCrLf;
}

QString SmtpMessage::ClosingBoundary() const
{
    // The two hyphens after the boundary mark the end of the last part. It belongs only in a
    // message with attachments, as HeaderBlocks announces no boundary otherwise.
    return kCrLf + QStringLiteral("--") + m_boundary + QStringLiteral("--") + kCrLf;
}

QByteArray SmtpMessage::EncodeBase64Block(const QByteArray &bytes)
{
    const QByteArray encoded = bytes.toBase64();
    QByteArray out;
    // Two bytes of CR LF per 76 characters is one in 38; the extra 2 cover a last, shorter line.
    out.reserve(encoded.size() + encoded.size() / 38 + 2);
    // MIME allows at most 76 characters a line, which hold 57 bytes. 100 bytes encode to 136
    // characters, so lines of 76 and 60. When data is encoded in several blocks, each but the last
    // should be a multiple of 57 bytes, or padding and short lines appear in the middle.
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        out.append(encoded.mid(at, 76)).append("\r\n");
    return out;
}
