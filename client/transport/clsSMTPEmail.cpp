/*
 * Builds the header form of an address and its display name; the name is converted once when it is
 * set, and ProperEmail only joins the stored results.
 */
#include "client/transport/clsSMTPEmail.h"

namespace {

// Accepts ASCII letters and digits only, so a space, dot or accented letter leads to quotes. Empty
// text counts as plain, which keeps an empty name from turning into a pair of quotes.
bool isPlainWord(const QString &text)
{
    for (const QChar c : text) {
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                            (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!letter && !digit)
            return false;
    }
    return true;
}

} // namespace

void clsSMTPEmail::SetAddress(const QString &address)
{
    QString a = address.trimmed();
    while (a.startsWith(QLatin1Char('<')) || a.startsWith(QLatin1Char('[')))
        a.remove(0, 1);
    while (a.endsWith(QLatin1Char('>')) || a.endsWith(QLatin1Char(']')))
        a.chop(1);
    m_address = a;
}

void clsSMTPEmail::SetDisplayName(const QString &name)
{
    m_displayName = name;
    QString form = name;
    form.remove(QLatin1Char(','));
    // The size check keeps a single quote mark from counting as both the opening and the closing
    // one.
    const bool quoted =
        form.size() >= 2 && form.startsWith(QLatin1Char('"')) && form.endsWith(QLatin1Char('"'));
    if (!quoted && !isPlainWord(form)) {
        // A quoted string escapes its quotes and backslashes with a backslash.
        form.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        // Must follow the doubling of backslashes, or the backslash added here would be doubled as
        // well.
        form.replace(QLatin1Char('"'), QLatin1String("\\\""));
        form = QLatin1Char('"') + form + QLatin1Char('"');
    }
    m_headerName = form;
}

QString clsSMTPEmail::ProperEmail() const
{
    if (m_address.isEmpty())
        return QString();
    const QString bracketed = QLatin1Char('<') + m_address + QLatin1Char('>');
    return m_headerName.isEmpty() ? bracketed : m_headerName + QLatin1Char(' ') + bracketed;
}
