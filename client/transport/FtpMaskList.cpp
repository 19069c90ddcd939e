/*
 * Turns a list of file masks into anchored regular expressions once, at construction, and then
 * tests names against them until one fits. An empty m_masks means that everything matches, which
 * is how the catch-all patterns are stored. Masks and names are both lowered before they meet, so
 * a range such as "[A-Z]" works as "[a-z]".
 */
#include "client/transport/FtpMaskList.h"

#include <QStringList>

FtpMaskList::FtpMaskList(const QString &pattern)
{
    if (pattern.isEmpty() || pattern == QLatin1String("*") || pattern == QLatin1String(".") ||
        pattern == QLatin1String("*.*"))
        return;
    // "*.txt;*.log" gives two expressions. Anchoring makes each cover the whole name, so "*.txt"
    // does not accept "a.txt.bak".
    for (const QString &mask : pattern.toLower().split(QLatin1Char(';'))) {
        m_masks.emplace_back(QRegularExpression::anchoredPattern(toRegularExpression(mask)),
                             QRegularExpression::CaseInsensitiveOption |
                                 QRegularExpression::DotMatchesEverythingOption);
    }
}

bool FtpMaskList::matches(const QString &name) const
{
    if (m_masks.empty())
        return true;
    const QString folded = name.toLower();
    for (const QRegularExpression &mask : m_masks) {
        // A mask that yields a broken expression, such as the reversed range "[z-a]", matches
        // nothing, while the other masks still count.
        if (mask.isValid() && mask.match(folded).hasMatch())
            return true;
    }
    return false;
}

// Brackets keep their ranges; every other character stands for itself.
QString FtpMaskList::toRegularExpression(const QString &mask)
{
    QString out;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == QLatin1Char('*')) {
            out += QLatin1String(".*");
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('.');
        } else if (c == QLatin1Char('#')) {
            out += QLatin1String("[0-9]");
        } else if (c == QLatin1Char('[') && mask.indexOf(QLatin1Char(']'), i + 1) > i) {
            // The list ends at the first "]" after the bracket. A "[" that has none fails the
            // condition above and is escaped as an ordinary character.
            const qsizetype close = mask.indexOf(QLatin1Char(']'), i + 1);
            QString list = mask.mid(i + 1, close - i - 1);
            i = close;
            const bool outside = list.startsWith(QLatin1Char('!'));
            if (outside)
                list.remove(0, 1);
            if (list.isEmpty()) {
                // "[]" stands for nothing; "[!]" for any one character.
                if (outside)
                    out += QLatin1Char('.');
                continue;
            }
            out += outside ? QLatin1String("[^") : QLatin1String("[");
            // The hyphen is left unescaped because it forms the ranges: "[!a-c]#" becomes
            // "[^a-c][0-9]".
            for (const QChar l : list) {
                if (l == QLatin1Char('\\') || l == QLatin1Char('^') || l == QLatin1Char('[') ||
                    l == QLatin1Char(']'))
                    out += QLatin1Char('\\');
                out += l;
            }
            out += QLatin1Char(']');
        } else {
            out += QRegularExpression::escape(QString(c));
        }
    }
    return out;
}
