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

    // dataHome stands in for the account's data folder (the XDG data folder by default).
    explicit AccountStore(const QString &programFolder, const QString &dataHome = QString());

    // True when the program folder is not the account's and its files are in the own store.
    bool Separate() const { return m_separate; }
    // The folder of the program's own files, without a trailing "/".
    const QString &Folder() const { return m_folder; }
    // Makes the own store, for the account only; true when Folder() is a folder.
    bool Make() const;
    // The file of that name in Folder(), an existing one found without regard to case. An own
    // store that lacks it is made and gets a copy of the program folder's file of that name,
    // for the account only, as where the account's values start. Nothing is written into the
    // program folder.
    QString File(const QString &name) const;

private:
    void Seed(const QString &source, const QString &target) const;

    QString m_programFolder;
    QString m_dataHome;
    QString m_folder;
    bool m_separate = false;
};
