#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reads what an SMTP server says: whole replies out of the bytes as they arrive, and the code and
// text of each. Plain functions of their bytes, so that every reply a server may send can be
// tried on them without a server.
class SmtpReplyReader
{
public:
    // A reply longer than this is taken as it stands.
    static constexpr int kMaxReply = 65536;

    struct Reply
    {
        // 0 when the reply does not start with a number.
        int code = 0;
        // What follows the code (and a continuation's hyphen), without the blanks around it and
        // the last line end.
        QString text;
    };

    // Takes the first whole reply, up to its first line that is no continuation ("250-..."),
    // with its line ends, off the front of buffer; nothing while none is whole yet.
    static std::optional<QByteArray> Take(QByteArray &buffer);
    static Reply Read(const QByteArray &reply);
    // The reply's text without its last CR LF.
    static QString WithoutLineEnd(const QString &text);
};
