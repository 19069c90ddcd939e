#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

class TSysInfo;

// The 80-byte index record that comes with every fetched data file: it names the data file and
// carries its time, version and a word whose meaning depends on the kind.
class ImportInfoRecord
{
public:
    static constexpr int kSize = 80;

    std::int32_t VersionNo = 0;
    std::int32_t Date = 0; // yyyymmdd
    std::int32_t Time = 0; // hhmmss
    // Texts: the region number. Ensembles: its first byte is the field separator.
    std::int32_t KindWord = 0;
    char Separator = 0;
    QString FileName;
    QString InfoString;

    // Nothing when the file cannot be opened or holds fewer than 80 bytes.
    static std::optional<ImportInfoRecord> Read(const QString &indexPath);
    // Nothing for fewer than 80 bytes.
    static std::optional<ImportInfoRecord> Decode(QByteArrayView bytes);

    // The data's date and time as the record states it, without a time-zone shift; nothing for
    // an impossible one.
    std::optional<double> FileTime(const TSysInfo &sysInfo) const;
    // The data file inside folder, found without regard to case; nothing when FileName is not a
    // plain file name, which is outside input and must never reach another folder.
    std::optional<QString> DataPath(const QString &folder) const;

    struct Located
    {
        double fileTime;
        QString dataPath;
    };
    // FileTime and DataPath together, or the reason why the record cannot be used.
    std::optional<Located> Locate(const TSysInfo &sysInfo, const QString &folder,
                                  QString *error) const;
};
