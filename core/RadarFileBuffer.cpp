/*
 * Reads a device to its end into a zeroed buffer two bytes longer than its content, and sets the
 * length only after the last byte has arrived.
 */
#include "core/RadarFileBuffer.h"

#include "core/Errorhandling.h"

#include <QFile>
#include <QFileInfo>

#include <limits>
#include <new>

bool RadarFileBuffer::Load(const QString &path)
{
    // Read whole into its own buffer: a read buffer of the device's would only be copied out.
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    return Load(file, QFileInfo(path).absoluteFilePath());
}

bool RadarFileBuffer::Load(QIODevice &device, const QString &fullPath)
{
    // Reset first, so a failed load reports length 0 instead of the previous file's.
    m_length = 0;
    m_data.reset();
    const qint64 size = device.size();
    // The margin of 2 keeps the size plus the spare bytes within an int.
    if (size < 0 || size > std::numeric_limits<int>::max() - 2) {
        ShowLastError(QStringLiteral("Kan buffer niet allocceren  "), fullPath);
        return false;
    }
    // nothrow turns a failed allocation into a null pointer for the check below.
    m_data.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size) + 2]());
    if (!m_data) {
        ShowLastError(QStringLiteral("Kan buffer niet allocceren  "), fullPath);
        return false;
    }
    qint64 got = 0;
    // One read may return fewer bytes than asked for, so reading continues until the end or an
    // error.
    while (got < size) {
        const qint64 n = device.read(reinterpret_cast<char *>(m_data.get()) + got, size - got);
        if (n < 0) {
            ShowLastError(QStringLiteral("Algemene leesfout  "), fullPath);
            return false;
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got < size) {
        ShowLastError(QStringLiteral("Filelengte niet OK  "), fullPath);
        return false;
    }
    m_length = static_cast<int>(size);
    return true;
}
