#include "client/base/CheckEmailAddress.h"

#include "client/base/MessageBoxes.h"
#include "platform/text/Characters.h"

namespace {

bool allowed(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('@') ||
           c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_');
}

bool valid(const QString &address)
{
    for (const QChar c : address) {
        if (!allowed(c))
            return false;
    }
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    return address.size() > 5 && at > 0 && address.indexOf(QLatin1Char('.'), at + 2) >= 0 &&
           !address.endsWith(QLatin1Char('.'));
}

} // namespace

QString EmailAddressRefusal(const QString &address)
{
    const QString lower = address.toLower();
    if (lower.isEmpty())
        return QString();
    // The mail goes out over SMTP without its UTF-8 extension: an address is ASCII or nothing.
    // Checked as typed: lower case makes ASCII of some signs (the Kelvin sign) and adds a sign
    // to others (a capital I with a dot).
    const auto ascii = [](QStringView c) { return c.front().unicode() < 0x80; };
    const QString typed = characters::firstNot(address, ascii);
    if (!typed.isEmpty()) {
        // Named as the address is shown, in lower case, where that is one such sign as well.
        const QString lowered = typed.toLower();
        const QString unsendable =
            characters::firstNot(lowered, ascii) == lowered ? lowered : typed;
        return QStringLiteral("Het emailadres '") + lower + QStringLiteral("' bevat het teken '") +
               unsendable + QStringLiteral("', dat niet verzonden kan worden.");
    }
    if (valid(lower))
        return QString();
    return QStringLiteral("Het emailadres '") + lower +
           QStringLiteral("' is ongeldig.\n\nEen emailadres mag alleen cijfers, letters, '@', "
                          "'.', '-' en '_' bevatten.");
}

bool CheckEmailAddress(MessageBoxes &boxes, QString &address)
{
    const QString refusal = EmailAddressRefusal(address);
    address = address.toLower();
    if (refusal.isEmpty())
        return true;
    boxes.Show(refusal, MessageBoxes::Exclamation, QString());
    return false;
}
