#pragma once

#include "platform/socket/FtpErrorInfo.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Reads what an FTP server says on the control connection: whole replies out of the bytes as they
// arrive, and the folder and port that the PWD and PASV replies carry. Plain functions of their
// text, so that every reply a server may send can be tried on them without a server.
class FtpReplyReader
{
public:
    // A reply line, and a whole reply, longer than these end the reading with a fault.
    static constexpr int kMaxReplyLine = 4096;
    static constexpr int kMaxReply = 65536;
    // The number of the faults of a reply that cannot be read.
    static constexpr int kBadReply = 16003;

    struct Reply
    {
        int code = 0;
        // The whole reply without its last CR LF.
        QString text;
        // The texts of a multi-line reply's continuation lines, joined by CR LF; empty for a
        // reply of one line.
        QString message;
    };

    // Takes the first whole reply off the front of buffer. Nothing while no reply is whole yet;
    // nothing with fault filled (and buffer as it was) when the bytes cannot become a reply: a
    // NUL, a line or a reply past its bound.
    static std::optional<Reply> Take(QByteArray &buffer, FtpErrorInfo &fault);

    // The folder a 257 reply names between its first two quotes, with "/" for "\"; nothing when
    // the reply quotes none.
    static std::optional<QString> QuotedFolder(const QString &reply);

    // The port of a 227 reply "(h1,h2,h3,h4,p1,p2)"; nothing when the reply names no port.
    static std::optional<int> PassivePort(const QString &reply);
};
