#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// The user's rights and connection: "user.ini" (643 bytes). In memory the two password fields
// hold the plain passwords; in the file they are always zeros (the passwords live in the
// secret store). Other bytes that no field covers are carried unchanged.
class UserSettings
{
public:
    static constexpr qsizetype kSize = 643;
    static constexpr int kMaxRegions = 45;
    // Where CommMethod lies in the record, a signed 32-bit little-endian value.
    static constexpr qsizetype kCommMethodAt = 518;
    static const QString kFileName;

    UserSettings();
    static UserSettings Defaults();
    static UserSettings FromBytes(QByteArrayView bytes, QStringList *resets = nullptr);
    // The record as stored: both password fields zero.
    QByteArray ToBytes() const;

    // The file was written in the older form with plain passwords.
    bool HadPlainPasswords() const { return m_hadPlainPasswords; }

    QString UserCode;
    QString PassWord;
    QString ProxyServerName;
    QString ProxyServerUserAdd;
    QString ProxyServerUserCode;
    QString ProxyServerPassWord;
    std::int32_t ProxyServerPort = 0;
    std::uint8_t ProxyType = 0;
    bool CableLanConnection = false;
    QString CopyFolder;
    std::int32_t CommMethod = 0;
    bool UseCopyFolder = false;
    bool useProxy = false;
    bool isPassive = false;
    std::array<std::int16_t, kMaxRegions> Regions{};
    std::int32_t RegionCount = 0;

private:
    QByteArray m_bytes;
    bool m_hadPlainPasswords = false;
};
