#pragma once

#include <QString>

// An e-mail address with its display name, and the form both take in a header line.
class clsSMTPEmail
{
public:
    QString Address() const { return m_address; }
    // Blanks at both ends and any enclosing "<", "[", ">" or "]" are dropped.
    void SetAddress(const QString &address);

    QString DisplayName() const { return m_displayName; }
    void SetDisplayName(const QString &name);
    // The name as a header carries it: without commas, quoted unless it is letters and digits.
    QString HeaderName() const { return m_headerName; }

    // Name and address in angle brackets; empty without an address.
    QString ProperEmail() const;

private:
    QString m_address;
    QString m_displayName;
    QString m_headerName;
};
