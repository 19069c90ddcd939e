#pragma once

#include <QString>

// Where a program keeps the files it changes that an installation has beside the program (its
// settings file and working folders). An installation whose program folder the account owns
// keeps them there. Any other program folder (root's, another account's, one made writable for
// all) is the installation's: the account's own files then live in a store of its own below its
// data folder that mirrors the program folder's path, as Windows sends a program's writes into a
// protected program folder to the user's own store. Programs that ask for the same program
// folder as the same account get the same answer.
class AccountStore
{
public:
    // The folder below the data folder that holds the mirrored program folders.
    static constexpr const char *kStoreName = "VirtualStore";
    // The settings file, which holds the account's password.
    static constexpr const char *kSettingsFile = "kdxclient.ini";

    // dataHome stands in for the account's data folder (the XDG data folder by default).
    explicit AccountStore(const QString &programFolder, const QString &dataHome = QString());

    // True when the program folder is not the account's and its files are in the own store.
    bool Separate() const { return m_separate; }
    // The folder of the program's own files, without a trailing "/".
    const QString &Folder() const { return m_folder; }
    // Makes the own store where it is missing, and checks it, found or made: true when Folder()
    // may be used. Every level from the store's root folder below the data folder down, and
    // everything directly in the store, must be the account's: what the account owns is made
    // its alone (the folders 0700, the settings file 0600, nothing else writable by others),
    // since the store holds its password and the settings steer where downloads go. A level
    // that is a link or no folder, or anything there that another account owns (a data folder
    // shared by accounts), makes the store unusable: Refusal() says why, and nothing in it may
    // be used. True for the program folder itself when it is a folder.
    bool Make() const;
    // Why the own store cannot be used, in words for the user; empty when it can be.
    const QString &Refusal() const { return m_refusal; }
    // The file of that name in Folder(), an existing one found without regard to case. An own
    // store that lacks it is made and gets a copy of the program folder's file of that name,
    // for the account only, as where the account's values start. Nothing is written into the
    // program folder. Of a store that Make() refuses, nothing may be read.
    QString File(const QString &name) const;

private:
    void Seed(const QString &source, const QString &target) const;
    // Keeps why path makes the store unusable; remedy: removing it would let a new one be made.
    bool Refuse(const QString &path, const QString &what, bool remedy) const;

    QString m_programFolder;
    QString m_dataHome;
    QString m_folder;
    bool m_separate = false;
    mutable QString m_refusal;
};
