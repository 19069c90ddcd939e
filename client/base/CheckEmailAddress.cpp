#include "client/base/CheckEmailAddress.h"

#include "client/base/MessageBoxes.h"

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

bool CheckEmailAddress(MessageBoxes &boxes, QString &address)
{
    if (address.isEmpty())
        return true;
    address = address.toLower();
    if (valid(address))
        return true;
    boxes.Show(QStringLiteral("Het emailadres '") + address +
                   QStringLiteral("' is ongeldig.\n\nEen emailadres mag alleen cijfers, letters, "
                                  "'@', '.', '-' en '_' bevatten."),
               MessageBoxes::Exclamation, QString());
    return false;
}
