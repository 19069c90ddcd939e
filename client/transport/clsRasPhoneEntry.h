#pragma once

#include "client/transport/clsRasObject.h"

#include <QString>

class QWidget;
class clsRas;

// One entry of the dial-up phonebook with its stored dial parameters. When they cannot be
// read, the five texts hold "Not Available".
class clsRasPhoneEntry : public clsRasObject
{
public:
    static QString NotAvailable() { return QStringLiteral("Not Available"); }
    // The own text of a refused new name, empty for any other result.
    static QString NameRefusedText(qint32 result, const QString &name);

    explicit clsRasPhoneEntry(clsRas &engine) : clsRasObject(engine) {}

    // Filled by the list only: stores the name and reads the dial parameters.
    void InitEntry(const QString &name);
    // Lets the user change the entry's options; true when they were stored.
    bool EditEntry(QWidget *owner);

    qint16 Index() const { return m_index; }
    void SetIndex(qint16 index); // list only
    QString EntryName() const { return m_entryName; }
    // Renames the entry in the phonebook.
    void SetEntryName(const QString &name);

    // Each setter stores the value and then writes the dial parameters.
    QString PhoneNumber() const { return m_phoneNumber; }
    void SetPhoneNumber(const QString &value);
    QString CallbackNumber() const { return m_callbackNumber; }
    void SetCallbackNumber(const QString &value);
    QString UserName() const { return m_userName; }
    void SetUserName(const QString &value);
    QString Password() const { return m_password; }
    void SetPassword(const QString &value);
    QString Domain() const { return m_domain; }
    void SetDomain(const QString &value);

private:
    qint32 fcnRasGetEntryDialParams();
    qint32 fcnRasSetEntryDialParams();

    qint16 m_index = 0;
    QString m_entryName;
    QString m_phoneNumber;
    QString m_callbackNumber;
    QString m_userName;
    QString m_password;
    QString m_domain;
};
