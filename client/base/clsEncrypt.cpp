/*
 * Replaces each character by the one whose alphabet position is the key character's position minus
 * its own, modulo 97. Subtracting the result from the same key position gives the first position
 * back, which is why one method serves both directions. SetAlphabet changes the alphabet and its
 * reverse index together, and the lookups rely on the two agreeing.
 */
#include "client/base/clsEncrypt.h"

QString clsEncrypt::DefaultAlphabet()
{
    return QStringLiteral("A\"g!ëKY+J8^629<Q[(>z*SxdVta&Dk}I0o=~@7%?fp_U]E,"
                          "hqrBMvi|#C\\`yGTsjw/;).PL{ZF'H5WNeR$b14X3lïnu-O:m c");
}

clsEncrypt::clsEncrypt()
{
    // Checked and indexed once: that is most of what making a cipher costs.
    static const clsEncrypt defaults(DefaultAlphabet());
    *this = defaults;
}

QString clsEncrypt::DefaultKeyString()
{
    return QStringLiteral("Tarvola KDX 2004 sleutel.");
}

bool clsEncrypt::IsValidAlphabet(const QString &alphabet)
{
    if (alphabet.size() != AlphabetSize)
        return false;
    // 97 characters are allowed, so a text of that length without repeats must hold them all.
    std::array<bool, 256> seen{};
    for (const QChar c : alphabet) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= 0x20 && u <= 0x7e) || u == 0xeb || u == 0xef;
        // The range test comes first: it keeps the index into seen below 256.
        if (!allowed || seen[u])
            return false;
        seen[u] = true;
    }
    return true;
}

bool clsEncrypt::SetAlphabet(const QString &alphabet)
{
    // The one it has is valid; the installation's is most often the default.
    if (alphabet == m_alphabet)
        return true;
    if (!IsValidAlphabet(alphabet))
        return false;
    m_alphabet = alphabet;
    // Codes outside the alphabet stay at -1, which position and InAlphabet take as absent.
    m_position.fill(-1);
    for (int i = 0; i < AlphabetSize; ++i)
        m_position[alphabet[i].unicode()] = i;
    return true;
}

bool clsEncrypt::CanEncrypt(const QString &text) const
{
    for (const QChar c : text) {
        if (!InAlphabet(c))
            return false;
    }
    return true;
}

std::optional<QString> clsEncrypt::Encrypt(const QString &text) const
{
    if (!CanEncrypt(text))
        return std::nullopt;
    QString out;
    // An empty key must return here, as the loop takes a remainder by its length.
    if (m_key.isEmpty() || text.isEmpty())
        return out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The key repeats by text index: with three key characters, text character 4 uses key
        // character 1.
        const int key = position(m_key[i % m_key.size()]);
        if (key < 0)
            continue;
        // The remainder can be negative in C++, hence the added size. Key position 5 and text
        // position 10 give -5, so 92; 5 and 92 give -87, so 10 again.
        const int at = ((key - position(text[i])) % AlphabetSize + AlphabetSize) % AlphabetSize;
        out += m_alphabet[at];
    }
    return out;
}
