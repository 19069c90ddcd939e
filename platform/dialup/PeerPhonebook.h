#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class SecretStore;

// The dial-up phonebook: each plain file of the peers folder is an entry, named by its file
// name, holding pppd's options for it. The user name is the entry's "user" option; the password
// is kept in the secret store under the entry's name, never in the folder. Every operation
// gives 0 or a dialup::Error.
class PeerPhonebook
{
public:
    struct DialParams
    {
        QString userName;
        QString password; // empty when none is stored
    };

    // Without a secret store no password is kept.
    PeerPhonebook(QString folder, SecretStore *passwords);

    QString folder() const { return m_folder; }

    // The names in order; a missing folder is an empty phonebook.
    int entries(QStringList *names) const;
    // A name the folder holds as a plain file, spelt exactly so.
    bool isEntry(const QString &name) const;
    // Whether name may name a new entry (InvalidName, AlreadyExists); an entry that differs
    // only in case counts as existing, except the entry being renamed.
    int validateName(const QString &name, const QString &renamed = QString()) const;

    int readDialParams(const QString &name, DialParams *params) const;
    // The user name goes into the entry's options; an empty one removes the option.
    int setUserName(const QString &name, const QString &userName);
    // An empty password removes the stored one.
    int setPassword(const QString &name, const QString &password);

    int readOptions(const QString &name, QByteArray *options) const;
    int writeOptions(const QString &name, const QByteArray &options);
    int create(const QString &name, const QByteArray &options);
    // Removes the entry and its stored password.
    int remove(const QString &name);
    // Renames the entry, its stored password with it.
    int rename(const QString &from, const QString &to);

private:
    QString path(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    QString m_folder;
    SecretStore *m_passwords;
};
