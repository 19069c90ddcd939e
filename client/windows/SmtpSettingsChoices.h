#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class clsHPX_RegistryINI;

// What the SMTP settings dialog offers and accepts: the servers and sender addresses of the
// mail accounts that the registry keeps for the user, with the values the caller proposes.
class SmtpSettingsChoices
{
public:
    struct Account
    {
        QString server;
        QString email;
    };

    // The entries of one drop-down list and the one selected (-1: none).
    struct ChoiceList
    {
        QStringList entries;
        int selected = -1;

        // Adds value unless it is empty or already listed in any case; it becomes the
        // selection when it equals current and nothing is selected yet.
        void Offer(const QString &value, const QString &current);
        void SelectFirstWhenNone();
    };

    // The accounts in the order the registry gives them; missing keys and values add nothing.
    static std::vector<Account> ReadAccounts(clsHPX_RegistryINI &store);
    static ChoiceList Servers(const std::vector<Account> &accounts, const QString &proposed,
                              const QString &defaultMailServer);
    static ChoiceList Addresses(const std::vector<Account> &accounts, const QString &proposed);

    // The warning for the two entries, or empty when both will do: also for an address that
    // the mail client itself would refuse.
    static QString Check(const QString &server, const QString &email);
};
