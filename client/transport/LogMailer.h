#pragma once

#include "client/base/ClientInstallation.h"
#include "platform/registry/Registry.h"

#include <QString>

class modMain;

// Mails a log file to the service desk: through the desktop's mail program when that is the
// one that handles mail links, otherwise, after asking for the mail server and the sender,
// through the client's own SMTP client. Tells the user the outcome.
class LogMailer
{
public:
    // What the mailing needs of the log viewer.
    class Window
    {
    public:
        virtual ~Window() = default;
        // The SMTP settings dialog with the values proposed; true on OK, with the values chosen.
        virtual bool AskMailSettings(QString &server, QString &sender) = 0;
        virtual void SetSendEnabled(bool enabled) = 0;
        // The built-in client's status line, shown while it sends.
        virtual void ShowStatus(const QString &text) = 0;
        virtual void HideStatus() = 0;
        virtual void SetBusy(bool busy) = 0;
    };

    LogMailer(modMain &main, ClientInstallation installation, Window &window);

    // The command that opens mail links: the registry's, or else the desktop's mail-link
    // handler. Empty when there is none.
    static QString ReadMailCommand(const QString &registryPath = Registry::defaultPath());
    // The desktop's program takes the log when it handles mail links itself: Outlook, or the
    // mail program to which the desktop's hand-off gives attachments.
    static bool UsesDesktopMail(const QString &mailCommand);

    static QString Subject(const QString &user);
    static QString Body(const QString &user);
    static QString SentText() { return QStringLiteral("De e-mail is verzonden."); }

    // True when the log counts as sent; the user has been told so then.
    bool Send(const QString &path, const QString &mailCommand);

private:
    bool SendByDesktop(const QString &path, bool &useBuiltIn);
    bool AskMailSettings();
    bool SendBuiltIn(const QString &path);

    modMain &m_main;
    ClientInstallation m_installation;
    Window &m_window;
};
