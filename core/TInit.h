#pragma once

#include "core/FetchSettings.h"
#include "core/MapSettings.h"
#include "core/PresentationSets.h"
#include "core/ProgramSettings.h"
#include "core/UserSettings.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class SecretStore;
class TSysInfo;

// TRV's settings store: every settings record as a current and an edited copy (the map
// settings also as a standard copy of built-in defaults), loaded from the fixed-size record
// files of the init folder when the store is made and saved (all but the user settings, which
// their dialogs save) when it goes, and the presentation sets of "presset.ini". Dialogs copy
// current to edited when they open and edited to current on OK.
class TInit
{
public:
    // Copy selectors; any other value means the current copy.
    enum Copy { Current = 0, Edited = 1, Standard = 2 };

    static const QString kDumpFileName;

    // passwords keeps the user's passwords; without one they are neither read nor kept.
    TInit(const QString &initFolder, const QString &dataFolder, const TSysInfo &sysInfo,
          SecretStore *passwords);
    virtual ~TInit();
    TInit(const TInit &) = delete;
    TInit &operator=(const TInit &) = delete;

    // The store's password companion: the desktop's secret service, or an encrypted file
    // beside "user.ini" whose key sits in the user's configuration folder.
    static std::unique_ptr<SecretStore> OpenPasswordStore(const QString &initFolder);

    const QString &InitFolder() const { return m_initFolder; }

    ProgramSettings *GetProgramSettings(int copy);
    UserSettings *GetUserSettings(int copy);
    FetchSettings *GetFetchSettings(int copy);
    // Current, edited or standard; any other selector gives the current copy.
    MapSettings *GetMapSettings(int copy);
    void CopyProgramSettings(int from, int to);
    void CopyUserSettings(int from, int to);
    void CopyFetchSettings(int from, int to);
    void CopyMapSettings(int from, int to);
    static qsizetype GetUserSettingsSize() { return UserSettings::kSize; }

    // One whole record file of the init folder. A file shorter than size is reported with
    // "Filelengte niet OK  " and deleted; a longer one gives its first size bytes; a missing
    // one gives false without a word. The buffer changes only on success.
    bool ReadRecordFile(const QString &fileName, QByteArray *buffer, qsizetype size) const;
    // Replaces the file whole; a folder that cannot be written to is skipped silently. A write
    // that falls short keeps the old file and is reported with "Filelengte niet OK  ", the path
    // and the system's reason.
    bool WriteRecordFile(const QString &fileName, const QByteArray &bytes) const;
    // The same in initFolder, for a caller that holds no store (which would save every record
    // when it goes).
    static bool ReadRecordFileIn(const QString &initFolder, const QString &fileName,
                                 QByteArray *buffer, qsizetype size);
    static bool WriteRecordFileIn(const QString &initFolder, const QString &fileName,
                                  const QByteArray &bytes);
    // "user.ini" from the given copy, its passwords into the password store. False when either
    // could not be saved.
    bool WriteUserSettings(int copy = Current);

    // Reads the presentation sets from path. A file without a whole block is reported with
    // "Filelengte niet OK  " and deleted, and the built-in sets are used; a file that ends early
    // keeps what it holds without a word; a negative count is reported as a short block is,
    // keeping what came before it. True when a block was read.
    bool LoadPresentationSets(const QString &path);
    // When the user has no "presset.ini" yet: the installation's "presset.400" from the program
    // folder, which the next save writes as "presset.ini". True when it was loaded.
    bool LoadInstalledPresentationSets(const QString &programFolder);
    // "presset.ini" in the init folder; an unwritable folder is skipped silently.
    bool SavePresentationSets();
    PresentationSets &GetPresentationSets() { return m_presentationSets; }

    // Everything the store saves when it goes: map, fetch and program settings, the
    // presentation sets and the dump. An init folder that takes no files is reported once,
    // with "Kan de instelling niet opslaan " and the folder.
    void Save();
    // "TRVinst.txt", reported like a record file when the disk refuses it.
    bool WriteSettingsDump() const;

    std::int16_t GetRadarInterval() const;
    QString WindSpeedUnitText() const { return m_program[0].WindSpeedUnitText(); }
    QString GustUnitText() const { return m_program[0].GustUnitText(); }
    QString CloudUnitText(bool unitOneText) const
    {
        return m_program[0].CloudUnitText(unitOneText);
    }
    int GetWindDirectionMode() const { return m_program[0].WindDirectionUnit; }

    // The elements the map windows offer as observation layers.
    static constexpr std::array<int, 12> RadarMapElements = {16, 14, 7, 48, 8,  9,
                                                             4,  57, 5, 69, 78, 43};
    static constexpr std::array<int, 13> ObsMapElements = {4,   156, 45,  46,  56,  134, 135,
                                                           136, 166, 153, 162, 163, 164};

    // The ensemble window's last station and element, for this run only: -1 when there was no
    // "presset.ini" at start.
    std::int32_t EpsLastStation = 0;
    std::int32_t EpsLastElement = 0;

private:
    // Reads fileName into the edited copy and, when that worked, copies it over the current
    // one: a damaged file never leaves a partial record in use.
    template <typename Record, size_t Copies, typename Parse>
    bool loadRecord(std::array<Record, Copies> &copies, Parse parse);
    void loadPasswords(UserSettings &settings);
    bool savePasswords(const UserSettings &settings);
    QString pathOf(const QString &fileName) const;
    static QString pathIn(const QString &initFolder, const QString &fileName);

    QString m_initFolder;
    SecretStore *m_passwords = nullptr;
    std::array<ProgramSettings, 2> m_program;
    std::array<UserSettings, 2> m_user;
    std::array<FetchSettings, 2> m_fetch;
    // Current, edited, standard.
    std::array<MapSettings, 3> m_map;
    PresentationSets m_presentationSets;
};

// Made by the main window after SysInfo; logic receives the store as an argument.
extern TInit *IniT;
