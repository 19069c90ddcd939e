#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The options of a ppp peer file as pppd reads them: words apart by blanks, "#" starting a
// comment, quotes and backslash escapes. Only the option "user" is read and changed here;
// every other line stays byte for byte.
namespace peeroptions {

// The words of one line, up to its comment.
QStringList words(const QByteArray &line);

// The user name of the last "user" option (pppd takes the last), or empty.
QString userName(const QByteArray &options);

// The options with one "user" option for the name in place of those there were (none for an
// empty name); nothing when the name holds a control character, which would end the option.
std::optional<QByteArray> withUserName(const QByteArray &options, const QString &name);

} // namespace peeroptions
