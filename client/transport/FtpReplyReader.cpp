/*
 * Cuts whole replies off the front of a receive buffer and picks values out of their text. Take
 * keeps no state between calls: while a reply is incomplete it leaves the buffer alone and starts
 * again from its first byte next time, so the caller appends new bytes and calls again. An empty
 * result therefore needs a look at fault to tell waiting from failure. QuotedFolder and
 * PassivePort work on reply text and do not check its code.
 */
#include "client/transport/FtpReplyReader.h"

#include "platform/text/Cp1252.h"

#include <QStringList>

namespace {

const QString kSource = QStringLiteral("clsFTPClient");

// A reply line: three digits and a blank (the last line) or a hyphen (a continuation line).
int lineCode(const QByteArray &line, char *separator)
{
    // Returning 0 marks a line that is no reply line; separator is then left as the caller set it.
    if (line.size() < 4)
        return 0;
    for (int i = 0; i < 3; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return 0;
    }
    *separator = line[3];
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

FtpErrorInfo badReply(const char *why)
{
    return {FtpReplyReader::kBadReply, QString::fromLatin1(why), kSource, QString()};
}

} // namespace

std::optional<FtpReplyReader::Reply> FtpReplyReader::Take(QByteArray &buffer, FtpErrorInfo &fault)
{
    if (buffer.contains('\0')) {
        fault = badReply("The server's reply holds a NUL character.");
        return std::nullopt;
    }
    int code = 0;
    int firstCode = 0;
    bool multiLine = false;
    QString message;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n", start);
        if (end < 0) {
            // The bounds also apply to an unfinished line, so a server that never sends CR LF gets
            // a fault instead of filling the buffer without end.
            if (buffer.size() - start > kMaxReplyLine)
                fault = badReply("The server's reply line is too long.");
            else if (buffer.size() > kMaxReply)
                fault = badReply("The server's reply is too long.");
            return std::nullopt;
        }
        if (end - start > kMaxReplyLine) {
            fault = badReply("The server's reply line is too long.");
            return std::nullopt;
        }
        const QByteArray line = buffer.mid(start, end - start);
        start = end + 2;
        char separator = 0;
        const int lineNumber = lineCode(line, &separator);
        // "230-Hello", "230-World", "230 Done" gives code 230 and the message "Hello" CR LF
        // "World". Once a reply is multi-line, only a blank after its first code ends it; other
        // lines are passed over but stay in text.
        if (lineNumber != 0 && separator == '-') {
            if (!multiLine)
                firstCode = lineNumber;
            multiLine = true;
            message += cp1252::decode(line.mid(4)) + QStringLiteral("\r\n");
        } else if (lineNumber != 0 && separator == ' ' && (!multiLine || lineNumber == firstCode)) {
            code = lineNumber;
            break;
        }
        if (start > kMaxReply) {
            fault = badReply("The server's reply is too long.");
            return std::nullopt;
        }
    }
    Reply reply;
    reply.code = code;
    reply.text = cp1252::decode(buffer.left(start - 2));
    // The buffer is changed only here, once the reply is whole; bytes of a following reply stay
    // for the next call.
    buffer.remove(0, start);
    if (message.size() > 2) {
        message.chop(2);
        reply.message = message;
    }
    return reply;
}

std::optional<QString> FtpReplyReader::QuotedFolder(const QString &reply)
{
    // 257 "/" is seven characters long, the shortest such reply that names a folder.
    if (reply.size() < 7)
        return std::nullopt;
    const qsizetype open = reply.indexOf(QLatin1Char('"'));
    if (open < 0)
        return std::nullopt;
    const qsizetype close = reply.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0)
        return std::nullopt;
    return reply.mid(open + 1, close - open - 1).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

std::optional<int> FtpReplyReader::PassivePort(const QString &reply)
{
    const qsizetype open = reply.indexOf(QLatin1Char('('));
    const qsizetype close = open < 0 ? -1 : reply.indexOf(QLatin1Char(')'), open);
    const QStringList parts =
        close < 0 ? QStringList() : reply.mid(open + 1, close - open - 1).split(QLatin1Char(','));
    bool highOk = false, lowOk = false;
    // The first four numbers, the host, are not read. "(h1,h2,h3,h4,19,137)" gives 19 * 256 + 137
    // = 5001. With fewer than six parts both flags stay false and nothing is returned.
    const int high = parts.size() >= 6 ? parts[4].trimmed().toInt(&highOk) : -1;
    const int low = parts.size() >= 6 ? parts[5].trimmed().toInt(&lowOk) : -1;
    if (!highOk || !lowOk || high < 0 || high > 255 || low < 0 || low > 255)
        return std::nullopt;
    const int port = high * 256 + low;
    if (port == 0)
        return std::nullopt;
    return port;
}
