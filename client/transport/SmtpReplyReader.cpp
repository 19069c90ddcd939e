/*
 * Cuts server replies off the front of a receive buffer and splits each into code and text. Take
 * leaves an unfinished reply where it is, so a later call with more bytes scans it again from the
 * start; what it returns goes to Read. Neither keeps state between calls.
 */
#include "client/transport/SmtpReplyReader.h"

#include "client/base/ClientText.h"
#include "platform/text/Cp1252.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<QByteArray> SmtpReplyReader::Take(QByteArray &buffer)
{
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = buffer.indexOf('\n', start);
        if (end < 0) {
            if (buffer.size() <= kMaxReply)
                return std::nullopt;
            start = buffer.size();
            break;
        }
        const QByteArray line = buffer.mid(start, end - start);
        start = end + 1;
        // A line that is too short or lacks the three digits ends the reply as well. Of "250-A"
        // and "250 B", the first goes on and the second ends it.
        const bool continued = line.size() >= 4 && isDigit(line[0]) && isDigit(line[1]) &&
                               isDigit(line[2]) && line[3] == '-';
        if (!continued || start > kMaxReply)
            break;
    }
    QByteArray reply = buffer.left(start);
    buffer.remove(0, start);
    return reply;
}

SmtpReplyReader::Reply SmtpReplyReader::Read(const QByteArray &bytes)
{
    const QString text = WithoutLineEnd(cp1252::decode(bytes));
    Reply reply;
    bool numeric = false;
    reply.code = clienttext::TrimBlanks(text.left(3)).toInt(&numeric);
    if (!numeric)
        reply.code = 0;
    QString rest = text.mid(3);
    if (rest.startsWith(QLatin1Char('-')))
        rest.remove(0, 1);
    reply.text = clienttext::TrimBlanks(rest);
    return reply;
}

QString SmtpReplyReader::WithoutLineEnd(const QString &text)
{
    return text.endsWith(QLatin1String("\r\n")) ? text.chopped(2) : text;
}
