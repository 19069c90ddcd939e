/*
 * Converts the fixed 643-byte settings record to named fields and back. FromBytes keeps the whole
 * record beside the decoded fields, and ToBytes writes the current fields over a copy of it, which
 * is how bytes outside the fields survive a round trip. Both directions share one table of
 * offsets, so a field must be read and written with the same place and width.
 */
#include "core/UserSettings.h"

#include "core/RecordFields.h"
#include "platform/files/FileHelpers.h"

const QString UserSettings::kFileName = QStringLiteral("user.ini");

namespace {

namespace at {
// The places are fixed by the stored format, without padding. For example, RegionList takes 45
// values of 2 bytes from 525, so Regions starts at 615; its 4 bytes end at 619, and the last 24
// bytes belong to no field.
enum : qsizetype {
    Code = 0,
    Password = 32,
    ProxyName = 96,
    ProxyUserAdd = 160,
    ProxyUserCode = 192,
    ProxyPassword = 224,
    ProxyPort = 256,
    Proxy = 260,
    CableLan = 261,
    Copy = 262,
    Comm = UserSettings::kCommMethodAt,
    UseCopy = 522,
    UseProxy = 523,
    Passive = 524,
    RegionList = 525,
    Regions = 615,
};
} // namespace at

constexpr qsizetype kPasswordLength = 32;

// An older file's plain password: up to the first zero byte, at most 31 characters.
QString plainPassword(const RecordReader &r, qsizetype offset)
{
    return r.text(offset, kPasswordLength).left(kPasswordLength - 1);
}

} // namespace

UserSettings::UserSettings() : m_bytes(kSize, '\0') {}

UserSettings UserSettings::Defaults()
{
    // A plain constructed object has port 0 and type 0; only Defaults sets these two.
    UserSettings s;
    s.ProxyServerPort = 21;
    s.ProxyType = 2;
    return s;
}

UserSettings UserSettings::FromBytes(QByteArrayView bytes, QStringList *resets)
{
    UserSettings s;
    s.m_bytes = RecordFields::exactly(bytes, kSize);
    const RecordReader r(s.m_bytes);
    s.UserCode = r.text(at::Code, 32);
    s.PassWord = plainPassword(r, at::Password);
    s.ProxyServerName = r.text(at::ProxyName, 64);
    s.ProxyServerUserAdd = r.text(at::ProxyUserAdd, 32);
    s.ProxyServerUserCode = r.text(at::ProxyUserCode, 32);
    s.ProxyServerPassWord = plainPassword(r, at::ProxyPassword);
    // Counts zeros over the full 32 bytes instead of testing the decoded text, so a leftover byte
    // behind a leading zero also counts as a plain password.
    s.m_hadPlainPasswords =
        r.bytes(at::Password, kPasswordLength).count('\0') != kPasswordLength ||
        r.bytes(at::ProxyPassword, kPasswordLength).count('\0') != kPasswordLength;
    s.ProxyServerPort = r.i32(at::ProxyPort);
    s.ProxyType = r.u8(at::Proxy);
    s.CableLanConnection = r.boolean(at::CableLan);
    s.CopyFolder = files::toSlashes(r.text(at::Copy, 256));
    s.CommMethod = r.i32(at::Comm);
    s.UseCopyFolder = r.boolean(at::UseCopy);
    s.useProxy = r.boolean(at::UseProxy);
    s.isPassive = r.boolean(at::Passive);
    for (int i = 0; i < kMaxRegions; ++i)
        s.Regions[static_cast<size_t>(i)] = r.i16(at::RegionList + 2 * i);
    s.RegionCount = r.i32(at::Regions);
    if (s.RegionCount < 0 || s.RegionCount > kMaxRegions) {
        // The message is built before the reset so that it shows the stored value: a count of 46
        // reports "RegionCount 46" and then becomes 0. The Regions entries themselves are kept.
        if (resets)
            resets->append(QStringLiteral("RegionCount %1").arg(s.RegionCount));
        s.RegionCount = 0;
    }
    return s;
}

QByteArray UserSettings::ToBytes() const
{
    QByteArray bytes = m_bytes;
    RecordFields f(bytes);
    f.text(at::Code, 32, UserCode);
    f.text(at::ProxyName, 64, ProxyServerName);
    f.text(at::ProxyUserAdd, 32, ProxyServerUserAdd);
    f.text(at::ProxyUserCode, 32, ProxyServerUserCode);
    f.text(at::Copy, 256, CopyFolder);
    f.boolean(at::CableLan, CableLanConnection);
    f.boolean(at::UseCopy, UseCopyFolder);
    f.boolean(at::UseProxy, useProxy);
    f.boolean(at::Passive, isPassive);
    RecordWriter &w = f.writer();
    // The copy of m_bytes may still hold passwords read from an older file; without these two
    // writes they would go back into the record.
    w.setBytes(at::Password, QByteArray(kPasswordLength, '\0'));
    w.setBytes(at::ProxyPassword, QByteArray(kPasswordLength, '\0'));
    w.setI32(at::ProxyPort, ProxyServerPort);
    w.setU8(at::Proxy, ProxyType);
    w.setI32(at::Comm, CommMethod);
    for (int i = 0; i < kMaxRegions; ++i)
        w.setI16(at::RegionList + 2 * i, Regions[static_cast<size_t>(i)]);
    w.setI32(at::Regions, RegionCount);
    return bytes;
}
