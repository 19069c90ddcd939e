#pragma once

#include <QString>

class modMain;

// The steps of the client's start that need no window: where the program lives, its entry in
// the registry through which TRV finds it, and the check of the settings a session needs.
class ClientStartup
{
public:
    // The key under HKEY_LOCAL_MACHINE and its subkey.
    static constexpr const char *AppPathsKey =
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";
    static constexpr const char *AppPathsName = "KDXClient.exe";

    explicit ClientStartup(modMain &main) : m_main(main) {}

    // The program folder; one on a network share in its mounted form, or as it is when no
    // mount holds it.
    QString ProgramFolder() const;
    // Writes the default value (the program file) and "path" (its folder); failures are
    // ignored, the registry then keeps what it held.
    void RegisterAppPaths(const QString &programFolder, const QString &registryPath) const;
    // The folder of the client's own files, made and checked when it is the account's own
    // store: the program folder (as ProgramFolder gives it) where the account owns it. Empty
    // where the own store cannot be used: StoreRefusal() says why.
    QString FilesFolder() const;
    QString StoreRefusal() const;

    // Marks, in the own store, that the program folder's outbox was looked through.
    static constexpr const char *OutboxCarriedMark = ".outbox-carried";
    // Once for each own store, with the settings read: the messages that this account's runs
    // left in the program folder's outbox before it had a store of its own (a folder writable
    // for all) are sent from nowhere else, so they move into the store's outbox. What cannot
    // move is logged and told, and looked at again at the next start.
    void CarryOutbox() const;
    // The log line for the messages of other accounts that stay in folder, neither carried
    // nor sent.
    static QString OthersMessagesText(int count, const QString &folder);
    // Makes the folder current, so that the client's relative folders lie in it; errors ignored.
    static void MakeCurrent(const QString &folder);

    // What a session still needs: empty when the settings are complete.
    struct Missing
    {
        bool UserName = false;
        bool Password = false;
        bool DialEntry = false;
        bool Any() const { return UserName || Password || DialEntry; }
    };
    Missing MissingSettings(bool entryMissing) const;
    // " gebruikersnaam en wachtwoord": the missing part of the first message, with its blank.
    static QString MissingText(const Missing &missing);
    // The two messages of the check and their title.
    static QString FirstMessage(const Missing &missing);
    static QString SecondMessage(bool endsTheRun);
    static QString MessageTitle() { return QStringLiteral("Instellingen niet compleet"); }

private:
    // The box of messages that stay where the program folder's outbox holds them, unsent.
    void tellNotCarried(const QString &messages, const QString &to, const QString &why) const;

    modMain &m_main;
};
