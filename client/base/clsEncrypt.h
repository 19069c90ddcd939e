#pragma once

#include <QString>

#include <array>
#include <optional>

// The reciprocal table cipher of the stored server password: the same call enciphers and
// deciphers. Its alphabet is the 95 printable ASCII characters and "ë" and "ï" (code points 235
// and 239, the same bytes in Windows-1252), each once, in the installation's order.
class clsEncrypt
{
public:
    static constexpr int AlphabetSize = 97;
    // The order and key an installation has unless it sets its own.
    static QString DefaultAlphabet();
    static QString DefaultKeyString();
    static bool IsValidAlphabet(const QString &alphabet);

    // With the default alphabet.
    clsEncrypt();
    // Refused (false, nothing changed) unless the text is the 97 characters, each once.
    bool SetAlphabet(const QString &alphabet);
    void SetKeyString(const QString &key) { m_key = key; }

    bool InAlphabet(QChar c) const { return position(c) >= 0; }
    // True when every character of the text is in the alphabet.
    bool CanEncrypt(const QString &text) const;
    // Nothing when the text holds a character outside the alphabet. A key character outside it
    // gives no character for the text characters it meets; an empty key gives an empty text.
    std::optional<QString> Encrypt(const QString &text) const;

private:
    explicit clsEncrypt(const QString &alphabet) { SetAlphabet(alphabet); }
    int position(QChar c) const { return c.unicode() < 256 ? m_position[c.unicode()] : -1; }

    QString m_alphabet;
    std::array<int, 256> m_position{};
    QString m_key;
};
