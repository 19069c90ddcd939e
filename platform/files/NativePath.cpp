#include "platform/files/NativePath.h"

#include <QStringEncoder>

namespace files {

namespace {

// The bytes of QFile::encodeName, which on Unix encodes in UTF-8; the system encoding gives them
// through a buffer of its own.
constexpr auto kEncoding = QStringEncoder::Utf8;
constexpr auto kFlags = QStringEncoder::Flag::Stateless;

} // namespace

char *NativePath::room(qsizetype bytes)
{
    if (bytes <= qsizetype(sizeof m_small))
        return m_small;
    m_large.resize(bytes);
    return m_large.data();
}

NativePath::NativePath(QStringView path)
{
    QStringEncoder encode(kEncoding, kFlags);
    char *out = room(encode.requiredSpace(path.size()) + 1);
    m_data = out;
    char *end = encode.appendToBuffer(out, path);
    m_size = end - m_data;
    *end = '\0';
}

NativePath::NativePath(QStringView folder, QStringView name)
{
    QStringEncoder encode(kEncoding, kFlags);
    char *out = room(encode.requiredSpace(folder.size() + 1 + name.size()) + 1);
    m_data = out;
    out = encode.appendToBuffer(out, folder);
    if (!folder.endsWith(u'/'))
        *out++ = '/';
    char *end = encode.appendToBuffer(out, name);
    m_size = end - m_data;
    *end = '\0';
}

QString fromNative(QByteArrayView bytes)
{
    // QFile::decodeName reads UTF-8 on Unix, by way of a buffer of the system decoder's own.
    return QString::fromUtf8(bytes);
}

} // namespace files
