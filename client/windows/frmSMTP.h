#pragma once

#include <QDialog>
#include <QString>

class MessageBoxes;
class QComboBox;
class QTimer;
struct ClientSettings;

// "E-mail instellingen": asks for the outgoing mail server and the sender's address before a
// log is mailed with the built-in client. Stores nothing; the caller reads the two values back
// when Tag() reads "1".
class frmSMTP : public QDialog
{
    Q_OBJECT

public:
    frmSMTP(const ClientSettings &settings, MessageBoxes &boxes, QString defaultMailServer,
            QWidget *parent = nullptr);

    // In: what the caller proposes; out after OK: what the user chose.
    QString gsSMTPServer;
    QString gsEmail;

    // "0" once the lists are filled, "1" after OK.
    QString Tag() const { return m_tag; }

private:
    void Timer1_Timer();
    void cmdOK_Click();

    MessageBoxes &m_boxes;
    QString m_defaultMailServer;
    QComboBox *m_lstServer;
    QComboBox *m_lstEmail;
    QTimer *m_timer1;
    QString m_tag;
};
