#pragma once

#include "platform/db/Result.h"

#include <QString>

class TNimbarDbModule;
class TSysInfo;

// Stores fetched forecast texts: the text file goes into the short- or long-range text folder
// and gets one row in TextSrt or TextLng; texts older than seven days leave with their files.
class TextImporter
{
public:
    TextImporter(TNimbarDbModule &module, const TSysInfo &sysInfo);

    // dataKind 0 short-range, any other value long-range. Imports the index file in one
    // transaction and returns the errors of opening the table, of the age-based removal and of
    // the commit; a record that cannot be stored rolls the file back and is shown as
    // "Algemene leesfout  " with the index path.
    db::Result ImportText(const QString &indexPath, const QString &folder, int dataKind);

private:
    TNimbarDbModule &m_module;
    const TSysInfo &m_sysInfo;
};
