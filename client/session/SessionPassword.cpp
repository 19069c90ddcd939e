/*
 * Puts together the password for the log-in from the configured one and two fixed parts.
 * FromInstallation settles the parts, reporting a file it refuses, and Build weaves them in.
 */
#include "client/session/SessionPassword.h"

#include "client/base/ClientError.h"
#include "client/base/modMain.h"
#include "platform/ini/IniFile.h"

#include <QFileInfo>

namespace {

const QString kSection = QStringLiteral("Session");
const QString kSource = QStringLiteral("frmFeedback!SessionPassword");

// Read and write rights of group and others; mode 0600 passes, 0640 does not.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ReadOther | QFileDevice::WriteOther;

bool usable(const QString &part)
{
    if (part.size() != 2)
        return false;
    for (const QChar c : part) {
        if (!c.isPrint() || c.isSpace())
            return false;
    }
    return true;
}

} // namespace

SessionPassword::Parts SessionPassword::DefaultParts()
{
    return {QStringLiteral("kd"), QStringLiteral("xs")};
}

SessionPassword::Parts SessionPassword::FromInstallation(modMain &main)
{
    const QString path = main.LocalPath(FileName());
    const QFileInfo info(path);
    if (!info.exists())
        return DefaultParts();
    // Reports the reason and gives both defaults, so a part from the file is never mixed with one
    // from a refused file.
    const auto refuse = [&](const QString &why) {
        main.ReportError(kSource, ClientError::Raised(ClientError::PermissionDenied,
                                                      path + QStringLiteral(": ") + why));
        return DefaultParts();
    };
    // Tested before the file is opened, so nothing is read from one that is refused here.
    if (info.permissions() & kOthers)
        return refuse(QStringLiteral("het bestand is niet alleen voor de eigenaar toegankelijk; "
                                     "de vaste delen van het wachtwoord zijn niet gebruikt."));
    IniFile file;
    if (!info.isFile() || !file.load(path))
        return refuse(QStringLiteral("het bestand kan niet worden gelezen."));
    Parts parts = DefaultParts();
    // A key that is absent yields its default, so a file may set just one of the parts.
    const QString first = file.readString(kSection, QStringLiteral("Part1"), parts.First);
    const QString second = file.readString(kSection, QStringLiteral("Part2"), parts.Second);
    // The values themselves are never named: they are half of every user's password.
    if (!usable(first) || !usable(second))
        return refuse(QStringLiteral("een vast deel van het wachtwoord bestaat niet uit twee "
                                     "tekens; de standaardwaarden zijn gebruikt."));
    parts.First = first;
    parts.Second = second;
    return parts;
}

QString SessionPassword::Build(const QString &password, const Parts &parts)
{
    // With parts "AB" and "CD", "abcdef" becomes "abABefCD" and "a" becomes "aABaCD". Characters
    // in the middle of a longer password play no part.
    return password.left(2) + parts.First + password.right(2) + parts.Second;
}
