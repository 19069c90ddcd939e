#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace files {

// A path as the system calls take it, in the bytes QFile::encodeName gives, held on the stack
// when it is short: encodeName allocates twice a call, which under the sanitizers costs more than
// the call the path is for. With two parts, the path is folder + "/" + name, or folder + name
// when the folder ends with "/".
class NativePath
{
public:
    explicit NativePath(QStringView path);
    NativePath(QStringView folder, QStringView name);
    NativePath(const NativePath &) = delete;
    NativePath &operator=(const NativePath &) = delete;

    const char *c_str() const { return m_data; }
    // The bytes before the final NUL, which a NUL of the path may precede.
    qsizetype size() const { return m_size; }

private:
    char *room(qsizetype bytes);

    char m_small[1024];
    QByteArray m_large;
    const char *m_data = m_small;
    qsizetype m_size = 0;
};

// A name the system gave, as QFile::decodeName reads it, in one allocation instead of its two.
QString fromNative(QByteArrayView bytes);

} // namespace files
