#pragma once

#include "client/transport/clsSMTPEmail.h"

// One recipient of a message: an address and whether it goes in To, CC or neither.
class clsSMTPRecipient
{
public:
    enum Type : int { To = 0, CC = 1, BCC = 2 }; // any other value counts as BCC

    QString Address() const { return m_email.Address(); }
    void SetAddress(const QString &address) { m_email.SetAddress(address); }
    QString DisplayName() const { return m_email.DisplayName(); }
    void SetDisplayName(const QString &name) { m_email.SetDisplayName(name); }
    QString HeaderName() const { return m_email.HeaderName(); }
    QString ProperEmail() const { return m_email.ProperEmail(); }

    int RecipientType() const { return m_type; }
    void SetRecipientType(int type) { m_type = type; }

private:
    clsSMTPEmail m_email;
    int m_type = To;
};
