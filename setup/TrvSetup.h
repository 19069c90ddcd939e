#pragma once

#include "setup/AccountSetup.h"

#include <QString>
#include <QStringList>

class Registry;

// What an installation of TRV lays down before its first start: sample installation files in
// the program folder where real ones are missing, then what the installing account needs
// (AccountSetup; the client stands in TRV's program folder). Nothing that exists is touched, so
// a second run changes nothing.
class TrvSetup
{
public:
    using Report = AccountSetup::Report;

    // userDataFolder stands in for the user's data folder (the XDG data folder by default).
    TrvSetup(Registry &registry, const QString &programFolder,
             const QString &userDataFolder = QString());

    Report Run();

    // The sample installation files laid into the program folder when missing.
    static const QStringList kSampleFiles;

private:
    void layInSamples(Report &report);

    Registry &m_registry;
    QString m_programFolder;
    QString m_userDataFolder;
};
