/*
 * Keeps a map of named secrets as one JSON object, sealed with AES-256-GCM and rewritten as a
 * whole on every change. A lookup loads the key, decrypts the file and parses it; storing reads
 * the same map, changes one entry, then seals and saves the result. The key comes from a second
 * file, which only storing may create, while reading reports a missing or damaged one as an error.
 * Between calls the object holds nothing but the two paths, so each call works from the files as
 * they are then.
 */
#include "platform/secret/EncryptedFileSecretStore.h"

#include "platform/files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

// Eight bytes, so the header before the cipher text is 8 + 12 + 16 = 36 bytes.
const QByteArray kMagic("TRVSEC01");
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Overwrites the bytes before letting them go, since clear() alone would leave them in freed
// memory. If the data were shared, fill() would detach first and the other holder would keep its
// copy.
void wipe(QByteArray &bytes)
{
    bytes.fill('\0');
    bytes.clear();
}

// A folder that already exists is accepted with its permissions unchanged; only a newly made one
// is restricted. ExeOwner is needed because a folder without it cannot be entered, even by its
// owner.
bool makeOwnerFolder(const QString &file)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (QFileInfo::exists(folder))
        return true;
    if (!QDir().mkpath(folder))
        return false;
    return QFile::setPermissions(folder, kOwnerOnly | QFileDevice::ExeOwner);
}

// magic, nonce, tag, then the cipher text; the magic is authenticated too.
std::optional<QByteArray> encrypt(const QByteArray &key, const QByteArray &plain)
{
    // The same key seals every version of the file, and GCM fails to protect data when a nonce
    // repeats under one key, so each call draws a new one.
    QByteArray nonce(kNonceSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), kNonceSize) != 1)
        return std::nullopt;
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    // GCM output is as long as its input; the extra 16 bytes are spare room that truncate() cuts
    // off again.
    QByteArray cipher(plain.size() + kTagSize, '\0');
    QByteArray tag(kTagSize, '\0');
    int length = 0;
    int total = 0;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *iv = reinterpret_cast<const unsigned char *>(nonce.constData());
    auto *out = reinterpret_cast<unsigned char *>(cipher.data());
    // The update with a null output passes the magic as additional data, which the tag covers
    // without encrypting it. It has to come before the text itself.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, k, iv) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char *>(kMagic.constData()),
                          static_cast<int>(kMagic.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), out, &length,
                          reinterpret_cast<const unsigned char *>(plain.constData()),
                          static_cast<int>(plain.size())) != 1)
        return std::nullopt;
    total = length;
    // The tag exists only once the final step has run, so it is fetched after it.
    if (EVP_EncryptFinal_ex(ctx.get(), out + total, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) != 1)
        return std::nullopt;
    total += length;
    cipher.truncate(total);
    // A plain text of 20 bytes gives a file of 8 + 12 + 16 + 20 = 56 bytes.
    return kMagic + nonce + tag + cipher;
}

// Reverses encrypt(). A short file, a different magic, a wrong key and altered bytes all give the
// same empty result.
std::optional<QByteArray> decrypt(const QByteArray &key, const QByteArray &file)
{
    const qsizetype header = kMagic.size() + kNonceSize + kTagSize;
    // A file of exactly 36 bytes passes this test: it is a header with an empty cipher text.
    if (file.size() < header || !file.startsWith(kMagic))
        return std::nullopt;
    const QByteArray nonce = file.mid(kMagic.size(), kNonceSize);
    QByteArray tag = file.mid(kMagic.size() + kNonceSize, kTagSize);
    const QByteArray cipher = file.mid(header);
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray plain(cipher.size() + kTagSize, '\0');
    int length = 0;
    int total = 0;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *iv = reinterpret_cast<const unsigned char *>(nonce.constData());
    auto *out = reinterpret_cast<unsigned char *>(plain.data());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, k, iv) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char *>(kMagic.constData()),
                          static_cast<int>(kMagic.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out, &length,
                          reinterpret_cast<const unsigned char *>(cipher.constData()),
                          static_cast<int>(cipher.size())) != 1)
        return std::nullopt;
    total = length;
    // The tag is set before the final step because that step compares it. Until then plain holds
    // unverified output, so it is wiped rather than returned when the comparison fails.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), out + total, &length) != 1) {
        wipe(plain);
        return std::nullopt;
    }
    total += length;
    plain.truncate(total);
    return plain;
}

} // namespace

EncryptedFileSecretStore::EncryptedFileSecretStore(QString file, QString keyFile)
    : m_file(std::move(file)), m_keyFile(std::move(keyFile))
{
}

std::optional<QByteArray> EncryptedFileSecretStore::key(bool create, QString *error) const
{
    QFile file(m_keyFile);
    if (file.open(QIODevice::ReadOnly)) {
        // Asking for one byte more than a key holds exposes a file that is too long: it yields 33
        // bytes and is rejected like a short one.
        const QByteArray key = file.read(kKeySize + 1);
        if (key.size() == kKeySize)
            return key;
        // With create set, a key of the wrong length falls through and is replaced by a new one.
        if (!create) {
            setError(error, QStringLiteral("the key file %1 is damaged").arg(m_keyFile));
            return std::nullopt;
        }
    } else if (!create) {
        setError(error, QStringLiteral("the key file %1 is missing").arg(m_keyFile));
        return std::nullopt;
    }
    // The new key is returned only after it has been saved, so nothing gets sealed with a key that
    // is not on disk.
    QByteArray key(kKeySize, '\0');
    QString saveError;
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), kKeySize) != 1 ||
        !makeOwnerFolder(m_keyFile) ||
        !files::saveAtomically(m_keyFile, key, &saveError, kOwnerOnly)) {
        setError(error,
                 QStringLiteral("cannot create the key file %1 %2").arg(m_keyFile, saveError));
        return std::nullopt;
    }
    return key;
}

std::optional<QMap<QString, QString>> EncryptedFileSecretStore::readAll(QString *error) const
{
    QFile file(m_file);
    // No file means that nothing has been stored yet: an empty map, not an error, and the key is
    // not asked for.
    if (!file.exists())
        return QMap<QString, QString>();
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read %1: %2").arg(m_file, file.errorString()));
        return std::nullopt;
    }
    const auto key = this->key(false, error);
    if (!key)
        return std::nullopt;
    auto plain = decrypt(*key, file.readAll());
    if (!plain) {
        setError(error, QStringLiteral("%1 cannot be decrypted with its key").arg(m_file));
        return std::nullopt;
    }
    const QJsonObject object = QJsonDocument::fromJson(*plain).object();
    wipe(*plain);
    QMap<QString, QString> secrets;
    for (auto it = object.begin(); it != object.end(); ++it)
        secrets.insert(it.key(), it.value().toString());
    return secrets;
}

std::optional<QString> EncryptedFileSecretStore::lookup(const QString &name, QString *error)
{
    const auto secrets = readAll(error);
    if (!secrets)
        return std::nullopt;
    // An absent name gives an empty text; only a failed read gives no value.
    return secrets->value(name);
}

bool EncryptedFileSecretStore::store(const QString &name, const QString &secret, QString *error)
{
    // Secrets that can no longer be decrypted are lost already; start afresh rather than
    // refusing to keep the new one.
    QMap<QString, QString> secrets = readAll(nullptr).value_or(QMap<QString, QString>());
    if (secret.isEmpty())
        secrets.remove(name);
    else
        secrets.insert(name, secret);
    // Unlike the read above, this call may create the key, which is how the first store() comes to
    // have one.
    const auto key = this->key(true, error);
    if (!key)
        return false;
    QJsonObject object;
    for (auto it = secrets.cbegin(); it != secrets.cend(); ++it)
        object.insert(it.key(), it.value());
    QByteArray plain = QJsonDocument(object).toJson(QJsonDocument::Compact);
    const auto sealed = encrypt(*key, plain);
    // Wiped before the result is checked, so the failure path leaves no plain text in this buffer
    // either.
    wipe(plain);
    QString saveError;
    // saveError stays empty when sealing or making the folder failed, and the message then ends
    // with the path.
    if (!sealed || !makeOwnerFolder(m_file) ||
        !files::saveAtomically(m_file, *sealed, &saveError, kOwnerOnly)) {
        setError(error, QStringLiteral("cannot write %1 %2").arg(m_file, saveError));
        return false;
    }
    return true;
}
