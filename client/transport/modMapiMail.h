#pragma once

#include <QString>
#include <QStringList>

class MessageBoxes;

// Mail through the desktop's own mail program: the message opens in its compose window with
// the files attached. Every failure is shown in a box; the caller learns only the outcome.
class modMapiMail
{
public:
    enum Result : qint16 { Failed = 0, Cancelled = 1, Sent = 2 };
    // Recipient classes.
    enum RecipientClass : int { MapiTo = 1, MapiCC = 2, MapiBCC = 3 };

    struct Recipient
    {
        QString name;
        int recipientClass = MapiTo;
    };

    // program is the hand-off tool, found on the PATH when it has no folder.
    explicit modMapiMail(MessageBoxes &boxes, QString program = QStringLiteral("xdg-email"));

    // The lists hold entries separated by ";". The desktop's compose window is always shown and
    // resolves the names itself, so resolveNames and showDialog change nothing.
    qint16 MapiMailSend(const QString &toList, const QString &subject, const QString &text,
                        const QString &attachmentList, const QString &ccList,
                        const QString &bccList, bool resolveNames, bool showDialog);

    // One entry per piece of the list that is not empty (pieces are not trimmed).
    static bool AddRecipients(QList<Recipient> &recipients, const QString &list,
                              int recipientClass);
    static bool AddAttachments(QStringList &files, const QString &list);
    // The explanation of a result code.
    static QString GetMapiErrorText(qint32 code);

private:
    void Show(const QString &text);

    MessageBoxes &m_boxes;
    QString m_program;
};
