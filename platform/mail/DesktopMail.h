#pragma once

#include <QString>
#include <QStringList>

namespace mail {

// Hands a message to the desktop's mail program through xdg-email, which opens its compose
// window with the fields filled in; the user sends it from there.
class DesktopMail
{
public:
    struct Message
    {
        QStringList to;
        QStringList cc;
        QStringList bcc;
        QString subject;
        QString body;
        QStringList attachments; // file paths
    };

    enum class Outcome {
        Handed,     // xdg-email took the message
        Refused,    // an address would be read as an option; nothing was run
        NotStarted, // xdg-email could not be run
        Failed,     // xdg-email ended with exitCode
    };

    // xdg-email's own exit codes.
    enum ExitCode : int {
        SyntaxError = 1,
        FileMissing = 2,
        ToolMissing = 3,
        ActionFailed = 4,
        NoPermission = 5,
    };

    struct Result
    {
        Outcome outcome = Outcome::NotStarted;
        int exitCode = 0;
        QString errorText;
    };

    explicit DesktopMail(QString program = QStringLiteral("xdg-email"));

    // The argument list that hands over the message; empty when an address begins with "-".
    static QStringList Arguments(const Message &message);

    // Runs the program and waits for it while events are processed. A program still running
    // after waitMs has handed the message on to the mail program; it is left to finish.
    Result Send(const Message &message, int waitMs = 30000) const;

private:
    QString m_program;
};

} // namespace mail
