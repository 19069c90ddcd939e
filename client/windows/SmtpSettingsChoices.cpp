/*
 * Gathers mail servers and sender addresses to choose from and checks the pair chosen.
 * ReadAccounts takes them from the accounts in the registry; Servers and Addresses merge these
 * with the proposed value into lists without duplicates and with one entry selected. Check returns
 * the reason for refusing a pair.
 */
#include "client/windows/SmtpSettingsChoices.h"

#include "client/base/CheckEmailAddress.h"
#include "client/base/clsHPX_RegistryINI.h"

namespace {

const QString kAccounts =
    QStringLiteral("SOFTWARE\\Microsoft\\Internet Account Manager\\Accounts\\");

} // namespace

void SmtpSettingsChoices::ChoiceList::Offer(const QString &value, const QString &current)
{
    // Empty values and those already listed in any letter case are skipped, so the first spelling
    // stays.
    if (value.isEmpty() || entries.contains(value, Qt::CaseInsensitive))
        return;
    entries << value;
    // The entry just added is the last one, hence size minus one; a selection already made is not
    // moved.
    if (selected < 0 && value.compare(current, Qt::CaseInsensitive) == 0)
        selected = static_cast<int>(entries.size()) - 1;
}

void SmtpSettingsChoices::ChoiceList::SelectFirstWhenNone()
{
    if (selected < 0 && !entries.isEmpty())
        selected = 0;
}

std::vector<SmtpSettingsChoices::Account>
SmtpSettingsChoices::ReadAccounts(clsHPX_RegistryINI &store)
{
    store.SetUseRegistry(true);
    store.SethKey(clsHPX_RegistryINI::HKEY_CURRENT_USER);
    store.SetSubKey(kAccounts);
    store.SetSection(QString());
    store.SetDefault(QString());
    std::vector<Account> accounts;
    // The names come back as one string separated by null characters; empty pieces are dropped.
    const QStringList names = store.SectionKeyEnum(QString()).split(QChar(0), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        // Moves the store to the account's own key, where it stays after the last account.
        store.SetSubKey(kAccounts + name + QLatin1Char('\\'));
        accounts.push_back({store.Value(QStringLiteral("SMTP Server")),
                            store.Value(QStringLiteral("SMTP Email Address"))});
    }
    return accounts;
}

SmtpSettingsChoices::ChoiceList SmtpSettingsChoices::Servers(const std::vector<Account> &accounts,
                                                             const QString &proposed,
                                                             const QString &defaultMailServer)
{
    ChoiceList list;
    // The order of the offers is the order of the list. Accounts "a.example", "A.example" and
    // "b.example" with "b.example" proposed and "c.example" as default give a, b, c, with b (index
    // 1) selected.
    for (const Account &a : accounts)
        list.Offer(a.server, proposed);
    list.Offer(proposed, proposed);
    list.Offer(defaultMailServer, proposed);
    list.SelectFirstWhenNone();
    return list;
}

SmtpSettingsChoices::ChoiceList SmtpSettingsChoices::Addresses(const std::vector<Account> &accounts,
                                                               const QString &proposed)
{
    ChoiceList list;
    for (const Account &a : accounts)
        list.Offer(a.email, proposed);
    // Adds the proposed address when no account has it, so that it can still be selected.
    list.Offer(proposed, proposed);
    list.SelectFirstWhenNone();
    return list;
}

QString SmtpSettingsChoices::Check(const QString &server, const QString &email)
{
    if (server.isEmpty() || !server.contains(QLatin1Char('.')))
        return QStringLiteral("De server voor uitgaange e-mail (SMTP) is niet geldig.");
    const qsizetype at = email.lastIndexOf(QLatin1Char('@'));
    const qsizetype point = email.lastIndexOf(QLatin1Char('.'));
    if (email.isEmpty() || at < 0 || point < 0 || at > point)
        return QStringLiteral("U heeft een ongeldig e-mail adres opgegeven.");
    // The mail client checks the sender again and would refuse it only once it sends.
    return EmailAddressRefusal(email);
}
