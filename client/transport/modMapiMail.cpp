/*
 * Hands a message to the desktop's mail program and explains a failure in Dutch. MapiMailSend
 * splits the recipient and file lists, checks that the files exist, sorts the recipients by class
 * and passes the message to DesktopMail. The outcome that comes back is turned into a result code,
 * for which GetMapiErrorText supplies the words. A failure on the way shows a box and ends the
 * call with Failed, so later steps can rely on the earlier ones.
 */
#include "client/transport/modMapiMail.h"

#include "client/base/FileFunctions.h"
#include "client/base/MessageBoxes.h"
#include "platform/mail/DesktopMail.h"

namespace {

const QString kTwoLines = QStringLiteral("\r\n\r\n");

// The result codes of the mail interface that the hand-off can end in.
enum MapiCode : qint32 {
    MAPI_E_FAILURE = 2,
    // Also decides the wording of the box: MapiMailSend compares with this code to choose the
    // log-on text over the general one.
    MAPI_E_LOGIN_FAILURE = 3,
    MAPI_E_ATTACHMENT_NOT_FOUND = 11,
    MAPI_E_ATTACHMENT_OPEN_FAILURE = 12,
    MAPI_E_UNKNOWN_RECIPIENT = 14,
};

// Blanks around a separator stay: "a; b;" gives "a" and " b", and the empty piece after the last
// separator is dropped.
QStringList pieces(const QString &list)
{
    return list.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

} // namespace

modMapiMail::modMapiMail(MessageBoxes &boxes, QString program)
    : m_boxes(boxes), m_program(std::move(program))
{
}

// Appends without clearing, so MapiMailSend can call it once per class and collect TO, CC and BCC
// entries in one list, each marked with its class. A list of nothing but separators adds no entry
// and still succeeds.
bool modMapiMail::AddRecipients(QList<Recipient> &recipients, const QString &list,
                                int recipientClass)
{
    for (const QString &name : pieces(list))
        recipients.append({name, recipientClass});
    return true;
}

bool modMapiMail::AddAttachments(QStringList &files, const QString &list)
{
    files << pieces(list);
    return true;
}

// Code 0 gives an empty text, and a code without its own case gets the general "onbekende fout",
// so the caller need not check the range first.
QString modMapiMail::GetMapiErrorText(qint32 code)
{
    switch (code) {
    case 0:
        return QString();
    case 1:
        return QStringLiteral("geannuleerd door gebruiker");
    case 2:
    case -2147467259:
        return QStringLiteral("één of meer onbekende fouten zijn opgetreden");
    case 3:
        return QStringLiteral("inloggen op het mailsysteem is mislukt");
    case 5:
        return QStringLiteral("er is onvoldoende geheugen beschikbaar");
    case 8:
        return QStringLiteral("gebruiker heeft teveel gelijktijdige sessies geopend");
    case 9:
        return QStringLiteral("er zijn teveel gekoppelde bestanden (attachments)");
    case 10:
        return QStringLiteral("er zijn teveel geadresseerden");
    case 11:
        return QStringLiteral("gekoppeld bestand (attachment) niet gevonden");
    case 12:
        return QStringLiteral("gekoppeld bestand (attachment) kon niet worden geopend");
    case 13:
        return QStringLiteral("gekoppeld bestand (attachment) kon niet worden opgeslagen");
    case 14:
        return QStringLiteral("onbekende geadresseerde");
    case 18:
        return QStringLiteral("de tekst in de e-mail is te groot");
    case 21:
        return QStringLiteral("geadresseerde heeft meerdere overeenkomsten in uw contactpersonen "
                              "lijst");
    case 26:
        return QStringLiteral("de actie wordt niet ondersteund door het mailsysteem");
    default:
        return QStringLiteral("onbekende fout");
    }
}

void modMapiMail::Show(const QString &text)
{
    m_boxes.Show(text, MessageBoxes::Exclamation, QString());
}

qint16 modMapiMail::MapiMailSend(const QString &toList, const QString &subject, const QString &text,
                                 const QString &attachmentList, const QString &ccList,
                                 const QString &bccList, bool resolveNames, bool showDialog)
{
    Q_UNUSED(resolveNames);
    Q_UNUSED(showDialog);
    QList<Recipient> recipients;
    // The rows refer to the caller's strings instead of copying them, which is fine because the
    // table does not outlive this call. The label only serves the error text.
    const struct
    {
        const QString &list;
        int recipientClass;
        const char *label;
    } lists[] = {{toList, MapiTo, "TO"}, {ccList, MapiCC, "CC"}, {bccList, MapiBCC, "BCC"}};
    for (const auto &l : lists) {
        // An empty list is skipped, not refused: with all three empty, the message still goes on
        // to the hand-off without recipients.
        if (!l.list.isEmpty() && !AddRecipients(recipients, l.list, l.recipientClass)) {
            Show(QStringLiteral("Er is een fout opgetreden tijdens het verwerken van "
                                "geadresseerden (") +
                 QLatin1String(l.label) + QStringLiteral(")."));
            return Failed;
        }
    }
    QStringList files;
    if (!attachmentList.isEmpty() && !AddAttachments(files, attachmentList)) {
        Show(QStringLiteral("Er is een fout opgetreden tijdens het verwerken van bestanden."));
        return Failed;
    }
    // Runs before anything is handed over, so one missing file stops the whole message and no mail
    // program is started. Only the first missing file is named.
    for (const QString &file : files) {
        if (!FileExists(file)) {
            Show(QStringLiteral("Het gekoppelde bestand (attachment) '") + file +
                 QStringLiteral("' bestaat niet."));
            return Failed;
        }
    }

    mail::DesktopMail::Message message;
    // Any class other than MapiTo and MapiCC ends up in bcc, so an unexpected value does not
    // expose the name to the other recipients.
    for (const Recipient &r : recipients) {
        QStringList &target = r.recipientClass == MapiTo   ? message.to
                              : r.recipientClass == MapiCC ? message.cc
                                                           : message.bcc;
        target << r.name;
    }
    message.subject = subject;
    message.body = text;
    message.attachments = files;

    using mail::DesktopMail;
    const DesktopMail::Result handed = DesktopMail(m_program).Send(message);
    qint32 code = 0;
    switch (handed.outcome) {
    case DesktopMail::Outcome::Handed:
        // Means that the hand-off succeeded, not that the mail was delivered; what happens in the
        // compose window does not come back here.
        return Sent;
    case DesktopMail::Outcome::NotStarted:
        code = MAPI_E_LOGIN_FAILURE;
        break;
    case DesktopMail::Outcome::Refused:
        code = MAPI_E_UNKNOWN_RECIPIENT;
        break;
    case DesktopMail::Outcome::Failed:
        // The exit code is read only for this outcome. ToolMissing gets the same code as
        // NotStarted, so both show the log-on box; an exit code not named here becomes
        // MAPI_E_FAILURE.
        code = handed.exitCode == DesktopMail::FileMissing    ? MAPI_E_ATTACHMENT_NOT_FOUND
               : handed.exitCode == DesktopMail::NoPermission ? MAPI_E_ATTACHMENT_OPEN_FAILURE
               : handed.exitCode == DesktopMail::ToolMissing  ? MAPI_E_LOGIN_FAILURE
                                                              : MAPI_E_FAILURE;
        break;
    }
    // For a missing file, code 11, this reads "Fout 11: gekoppeld bestand (attachment) niet
    // gevonden".
    const QString reason = QStringLiteral("Fout ") + QString::number(code) + QStringLiteral(": ") +
                           GetMapiErrorText(code);
    // Without a mail program to reach, the hand-off fails where a log-on would.
    if (code == MAPI_E_LOGIN_FAILURE)
        Show(QStringLiteral("Kon niet inloggen op e-mail client.") + kTwoLines + reason);
    else
        Show(QStringLiteral("Er is een fout opgetreden tijdens het versturen van de e-mail.") +
             kTwoLines + reason);
    return Failed;
}
