/*
 * Reads and rewrites the user option in the text of a pppd options file. words() splits a line by
 * the quoting rules, and both userName() and withUserName() rely on it to recognise the option, so
 * a name written by one is read back unchanged by the other.
 */
#include "platform/dialup/PeerOptions.h"

namespace peeroptions {

namespace {

char escaped(char c)
{
    switch (c) {
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 's':
        return ' ';
    case 't':
        return '\t';
    default:
        return c;
    }
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool hasControl(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

} // namespace

// Splits at blanks outside quotes; quotes may begin inside a word, so a"b c"d is the one word ab
// cd. A backslash works within either kind of quote, and an unclosed quote runs to the end of the
// line.
QStringList words(const QByteArray &line)
{
    QStringList result;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        while (i < n && isBlank(line[i]))
            ++i;
        // A # opens a comment only where a word would start: a#b stays one word.
        if (i >= n || line[i] == '#')
            break;
        QByteArray word;
        char quote = 0;
        while (i < n && (quote || !isBlank(line[i]))) {
            const char c = line[i++];
            if (c == '\\' && i < n) {
                word += escaped(line[i++]);
            } else if (quote && c == quote) {
                quote = 0;
            } else if (!quote && (c == '"' || c == '\'')) {
                quote = c;
            } else {
                word += c;
            }
        }
        result << QString::fromUtf8(word);
    }
    return result;
}

QString userName(const QByteArray &options)
{
    QString name;
    for (const QByteArray &line : options.split('\n')) {
        const QStringList w = words(line);
        // No early exit, so the last user line wins.
        if (w.size() >= 2 && w[0] == QLatin1String("user"))
            name = w[1];
    }
    return name;
}

// Puts the new option in place of the first user line and drops the others; an empty name removes
// them all. Other lines stay as they were.
std::optional<QByteArray> withUserName(const QByteArray &options, const QString &name)
{
    // A line break in the name would split the option in two.
    if (hasControl(name))
        return std::nullopt;
    QByteArray quoted = name.toUtf8();
    // Backslashes go first; the other way round, those added before quotes would be doubled as
    // well.
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    const QByteArray option = "user \"" + quoted + '"';

    QList<QByteArray> lines = options.split('\n');
    const bool endsWithBreak = options.endsWith('\n');
    // A closing line break makes split() yield an empty last piece, which would otherwise put an
    // appended option after a blank line.
    if (endsWithBreak)
        lines.removeLast();
    QList<QByteArray> kept;
    bool placed = false;
    for (const QByteArray &line : lines) {
        const QStringList w = words(line);
        if (!w.isEmpty() && w[0] == QLatin1String("user")) {
            if (!placed && !name.isEmpty())
                kept << option + (line.endsWith('\r') ? "\r" : "");
            placed = true;
            continue;
        }
        kept << line;
    }
    if (!placed && !name.isEmpty())
        kept << option;
    QByteArray result = kept.join('\n');
    if (!result.isEmpty() && (endsWithBreak || !placed))
        result += '\n';
    return result;
}

} // namespace peeroptions
