// The stored password's cipher: the same call enciphers and deciphers, for any alphabet the
// installation may set and any key within it.
#include "client/base/clsEncrypt.h"
#include "platform/text/Cp1252.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

// [1 byte: own alphabet when odd][97 bytes: the alphabet][1 byte: key length][key][text]
FUZZ_TARGET(password_cipher)
{
    QByteArray bytes = FuzzScratch::bytes(data, size);
    if (bytes.isEmpty())
        return 0;
    clsEncrypt cipher;
    const bool own = (static_cast<unsigned char>(bytes[0]) & 1) != 0;
    bytes.remove(0, 1);
    if (own) {
        const QString alphabet = cp1252::decode(bytes.left(clsEncrypt::AlphabetSize));
        bytes.remove(0, clsEncrypt::AlphabetSize);
        const bool valid = clsEncrypt::IsValidAlphabet(alphabet);
        FUZZ_CHECK(cipher.SetAlphabet(alphabet) == valid);
        if (!valid)
            return 0;
    }
    if (bytes.isEmpty())
        return 0;
    const qsizetype keyLength = static_cast<unsigned char>(bytes[0]);
    const QString key = cp1252::decode(bytes.mid(1, keyLength));
    const QString text = cp1252::decode(bytes.mid(1 + keyLength));
    cipher.SetKeyString(key);
    const std::optional<QString> once = cipher.Encrypt(text);
    FUZZ_CHECK(once.has_value() == cipher.CanEncrypt(text));
    if (!once || key.isEmpty() || !cipher.CanEncrypt(key))
        return 0;
    FUZZ_CHECK(once->size() == text.size());
    FUZZ_CHECK(cipher.CanEncrypt(*once));
    FUZZ_CHECK(cipher.Encrypt(*once) == text);
    return 0;
}
