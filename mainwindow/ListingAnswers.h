#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What an answer to LIST proves of a wanted file, of a folder and of the server. Only a folder's
// listing can show a file missing: a server answers LIST of a name in its own ways (in its own
// letter case, by path, with "total 0", with 450 while the file is written), so an answer that
// does not show the file leaves it to the folder's listing. What the cycle learns of the server
// holds only where an answer proves it for every name.
class ListingAnswers
{
public:
    // How one LIST ended.
    struct Reply
    {
        // The code of the reply that ended it, or of the refusal of the change into its folder;
        // 0 when none came.
        int code = 0;
        // The data, where the server ended the transfer as complete.
        std::optional<QByteArray> data;
        // The names of the entries that may become files, in lower case.
        QStringList names;
    };

    enum class Name {
        Shown,    // the answer holds the wanted name and nothing else: its entries count
        Folder,   // the server listed its folder whatever it was asked: a listing of the folder
        NotShown, // it proves nothing of the file: the folder's listing decides
    };
    enum class Folder {
        Listed,
        Broken, // broken off, cut short or refused: listed again once in a cycle
        Absent, // refused where the login folder holds no folder of that name
    };

    // Whether LIST of argument, a name or a pattern as the server gets it, may still tell more
    // than the folder's listing: a plain name that no answer showed the server will not take.
    bool Asks(const QString &argument) const;
    // What the answer to LIST of argument proves of wanted (in lower case); what it proves of
    // the server is kept for the cycle.
    Name OfName(const QString &wanted, const QString &argument, const Reply &reply);
    // What the answer to a folder's LIST proves. held: the login folder lists the folder (the
    // login folder holds itself). cutBefore: the data of the folder's earlier listing in the
    // cycle, where it ended in the middle of a line.
    static Folder OfFolder(const Reply &reply, bool held,
                           const std::optional<QByteArray> &cutBefore = std::nullopt);
    // Data that ends in the middle of a line: a transfer cut short.
    static bool EndsMidLine(const QByteArray &data);

private:
    // The server answered a name with its folder: it ignores the argument of LIST.
    bool m_argumentsIgnored = false;
    // The server's LIST refused a plain name (a pattern) as no argument it takes.
    bool m_namesRefused = false;
    bool m_patternsRefused = false;
};
