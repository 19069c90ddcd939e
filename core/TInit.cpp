/*
 * Holds the settings records in memory, several copies of each, and moves them to and from files
 * in the init folder. The constructor fills every record with defaults and lays the stored file
 * over them when it can be read in full. Callers then work on the copies through pointers and copy
 * one over another. Save(), which the destructor also runs, writes the map, fetch and program
 * records, the presentation sets and a readable dump. The user record is written only by
 * WriteUserSettings(), because its passwords go to the password store in the same step.
 */
#include "core/TInit.h"

#include "core/Errorhandling.h"
#include "core/TSysInfo.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileHelpers.h"
#include "platform/secret/SecretStore.h"
#include "platform/text/Cp1252.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

TInit *IniT = nullptr;

// Output only: the settings are never loaded from this file, so its layout can change without
// touching the loading of the records.
const QString TInit::kDumpFileName = QStringLiteral("TRVinst.txt");

namespace {

const QString kFileLengthError = QStringLiteral("Filelengte niet OK  ");
const QString kReadError = QStringLiteral("Algemene leesfout  ");
const QString kCannotSave = QStringLiteral("Kan de instelling niet opslaan ");
// These are the names under which the store keeps the two passwords; with a changed name,
// passwords already stored would no longer be found.
const QString kPassWordName = QStringLiteral("PassWord");
const QString kProxyPassWordName = QStringLiteral("ProxyServerPassWord");

// The index of a copy among the record's copies; an unknown selector means the current one.
template <size_t Copies> size_t selected(int copy)
{
    // Only a record with more than two copies has a slot for Standard. The map settings have
    // three; for the program, user and fetch settings Standard falls back to the current copy
    // instead of indexing past the array.
    if (copy == TInit::Edited || (copy == TInit::Standard && Copies > 2))
        return static_cast<size_t>(copy);
    return TInit::Current;
}

// The resolved indexes are compared, not the selectors: Standard to Current on a two-copy record
// is the same slot and copies nothing.
template <typename Record, size_t Copies>
void copyRecord(std::array<Record, Copies> &copies, int from, int to)
{
    if (selected<Copies>(from) != selected<Copies>(to))
        copies[selected<Copies>(to)] = copies[selected<Copies>(from)];
}

void logResets(const QString &fileName, const QStringList &resets)
{
    for (const QString &field : resets)
        qWarning().noquote() << fileName << ": the stored value of" << field
                             << "cannot be used; its default is taken";
}

// The record files are written only into a folder that takes files; the others are passed by.
bool takesFiles(const QString &folder)
{
    // A missing folder or an empty name fails isDir(), so it counts as one that takes no files.
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

} // namespace

TInit::TInit(const QString &initFolder, const QString &dataFolder, const TSysInfo &sysInfo,
             SecretStore *passwords)
    : m_initFolder(files::toSlashes(initFolder)), m_passwords(passwords)
{
    // The fill must come before the load, as loadRecord() leaves the copies untouched when there
    // is no usable file. The same holds for the three records below.
    m_program.fill(ProgramSettings::Defaults(sysInfo));
    loadRecord(m_program, [](QByteArrayView bytes, QStringList *resets) {
        return ProgramSettings::FromBytes(bytes, resets);
    });
    const QString data = files::toSlashes(dataFolder);
    // Only empty paths are filled in, so a stored folder wins over the one passed in. This runs
    // after the load because a stored record may itself hold an empty path.
    for (ProgramSettings &settings : m_program) {
        if (settings.AktueelDataPath.isEmpty())
            settings.AktueelDataPath = data;
        if (settings.CurrentDataPath.isEmpty())
            settings.CurrentDataPath = data;
    }

    m_user.fill(UserSettings::Defaults());
    if (loadRecord(m_user, [](QByteArrayView bytes, QStringList *resets) {
            return UserSettings::FromBytes(bytes, resets);
        })) {
        // loadRecord() made both copies equal before the passwords were known, so the second is
        // made again from the first and the store is asked only once.
        loadPasswords(m_user[0]);
        m_user[1] = m_user[0];
    }

    m_map.fill(MapSettings::Standard(sysInfo));
    loadRecord(m_map,
               [](QByteArrayView bytes, QStringList *) { return MapSettings::FromBytes(bytes); });

    // One reading of the clock serves the defaults, the parser and the observation period, so that
    // they agree.
    const double now = sysInfo.Now();
    m_fetch.fill(FetchSettings::Defaults(now));
    loadRecord(m_fetch, [now](QByteArrayView bytes, QStringList *resets) {
        return FetchSettings::FromBytes(bytes, now, resets);
    });
    // Whatever period the file held is replaced in both copies: each start begins with the 31 days
    // up to now.
    for (FetchSettings &settings : m_fetch) {
        settings.ObsPeriodEnd = now;
        settings.ObsPeriodStart = AddDays(now, -31);
    }

    // The standard map copy takes its intervals from the loaded fetch and map settings, so this
    // must follow both loads. loadRecord() itself never fills that third copy.
    m_map[Standard].SetStandardIntervals(m_fetch[Current].OphNslInterval,
                                         m_map[Current].Blocks[MapSettings::Nl].Interval);

    const bool presentationSetsFound = LoadPresentationSets(pathOf(PresentationSets::kFileName));
    // Both are 0 when a stored sets file was accepted, and -1 when there was none or it was cut
    // short.
    EpsLastStation = EpsLastElement = presentationSetsFound ? 0 : -1;
}

TInit::~TInit()
{
    // Changes to the user settings that WriteUserSettings() has not written are not kept by this.
    Save();
}

std::unique_ptr<SecretStore> TInit::OpenPasswordStore(const QString &initFolder)
{
    const QString folder = files::toSlashes(initFolder);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // user.pwd lies in the init folder and user.key in the user's configuration folder, so copying
    // the init folder alone takes the first without the second.
    return OpenSecretStore(QFileInfo(folder).absoluteFilePath(), folder + "/user.pwd",
                           config + "/tarvola/user.key");
}

// Parses the file into one copy and duplicates it, so the first two copies start equal. On false
// the copies keep what they held, which is why the constructor fills them first.
template <typename Record, size_t Copies, typename Parse>
bool TInit::loadRecord(std::array<Record, Copies> &copies, Parse parse)
{
    QByteArray bytes;
    if (!ReadRecordFile(Record::kFileName, &bytes, Record::kSize))
        return false;
    QStringList resets;
    copies[1] = parse(bytes, &resets);
    logResets(Record::kFileName, resets);
    copies[0] = copies[1];
    return true;
}

// A start changes no stored password: what the older plain field holds (or a few stray bytes
// there) is used only while the store keeps none, and goes into the store only when the user
// saves the settings.
void TInit::loadPasswords(UserSettings &settings)
{
    // Without a store, the fields stay as they were read from the record.
    if (!m_passwords)
        return;
    QString error;
    const auto password = m_passwords->lookup(kPassWordName, &error);
    const auto proxyPassword = m_passwords->lookup(kProxyPassWordName, &error);
    if (!password || !proxyPassword)
        qWarning().noquote() << "The stored passwords cannot be read:" << error;
    // A missing optional is a failed lookup, already logged above; an empty text means that the
    // store keeps nothing. Either way the field keeps the value from the record, and only a
    // non-empty stored password replaces it.
    const auto take = [](QString &field, const std::optional<QString> &stored) {
        if (!stored || stored->isEmpty())
            return;
        if (!field.isEmpty())
            qWarning().noquote() << UserSettings::kFileName
                                 << ": an older plain password field is ignored, as the password "
                                    "store keeps one";
        field = *stored;
    };
    take(settings.PassWord, password);
    take(settings.ProxyServerPassWord, proxyPassword);
}

bool TInit::savePasswords(const UserSettings &settings)
{
    if (!m_passwords)
        return false;
    QString error;
    // The second password is tried only after the first was stored. If the second fails, the first
    // has already been replaced in the store, although the answer is false.
    if (m_passwords->store(kPassWordName, settings.PassWord, &error) &&
        m_passwords->store(kProxyPassWordName, settings.ProxyServerPassWord, &error))
        return true;
    qWarning().noquote() << "The passwords cannot be saved in" << m_passwords->describe() << ":"
                         << error;
    return false;
}

QString TInit::pathOf(const QString &fileName) const
{
    return pathIn(m_initFolder, fileName);
}

QString TInit::pathIn(const QString &initFolder, const QString &fileName)
{
    // No init folder names none: not the working folder, not "/".
    if (initFolder.isEmpty())
        return QString();
    // An entry that is already there gives its own path, so a write replaces that file.
    if (const auto existing = files::findEntry(initFolder, fileName))
        return *existing;
    // For a file yet to be made. A refused join gives an empty path, which then cannot be opened.
    return files::safeJoin(initFolder, fileName).value_or(QString());
}

// Never null, as an unknown selector gives the current copy. The pointer leads into this object,
// so a later CopyProgramSettings() onto that copy changes what the holder sees. The three getters
// below work alike.
ProgramSettings *TInit::GetProgramSettings(int copy)
{
    return &m_program[selected<2>(copy)];
}

UserSettings *TInit::GetUserSettings(int copy)
{
    return &m_user[selected<2>(copy)];
}

FetchSettings *TInit::GetFetchSettings(int copy)
{
    return &m_fetch[selected<2>(copy)];
}

MapSettings *TInit::GetMapSettings(int copy)
{
    return &m_map[selected<3>(copy)];
}

void TInit::CopyProgramSettings(int from, int to)
{
    copyRecord(m_program, from, to);
}

void TInit::CopyUserSettings(int from, int to)
{
    copyRecord(m_user, from, to);
}

void TInit::CopyFetchSettings(int from, int to)
{
    copyRecord(m_fetch, from, to);
}

void TInit::CopyMapSettings(int from, int to)
{
    copyRecord(m_map, from, to);
}

bool TInit::ReadRecordFile(const QString &fileName, QByteArray *buffer, qsizetype size) const
{
    return ReadRecordFileIn(m_initFolder, fileName, buffer, size);
}

bool TInit::ReadRecordFileIn(const QString &initFolder, const QString &fileName, QByteArray *buffer,
                             qsizetype size)
{
    // The buffer is written only on success, so after false the caller still has its old contents.
    if (!buffer || size < 0 || !files::isPlainFileName(fileName))
        return false;
    const QString path = pathIn(files::toSlashes(initFolder), fileName);
    QFile file(path);
    // A file that cannot be opened, as on a first start, is no error to report: the caller simply
    // keeps its defaults.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // At most size bytes are read, so a longer file is accepted and its tail ignored.
    QByteArray bytes = file.read(size);
    // The error state is taken before close(), which can reset it.
    const bool readFailed = file.error() != QFileDevice::NoError;
    file.close();
    if (readFailed) {
        ShowLastError(kReadError, path);
        return false;
    }
    // With a record of 100 bytes, a file of 99 is reported and deleted, so the next start takes
    // the defaults without the same message. A read error above leaves the file in place, since
    // its contents may still be whole.
    if (bytes.size() < size) {
        ShowLastError(kFileLengthError, path);
        QFile::remove(path);
        return false;
    }
    *buffer = std::move(bytes);
    return true;
}

bool TInit::WriteRecordFile(const QString &fileName, const QByteArray &bytes) const
{
    return WriteRecordFileIn(m_initFolder, fileName, bytes);
}

bool TInit::WriteRecordFileIn(const QString &initFolder, const QString &fileName,
                              const QByteArray &bytes)
{
    if (!files::isPlainFileName(fileName))
        return false;
    const QString folder = files::toSlashes(initFolder);
    const QString path = pathIn(folder, fileName);
    // Silent by design of the callers: Save() tells the user once about such a folder, and a
    // message here would repeat for each record.
    if (!takesFiles(folder))
        return false;
    // Fewer bytes than the record reached the disk: the old file stays whole.
    QString reason;
    if (!files::saveAtomically(path, bytes, &reason)) {
        ShowLastError(kFileLengthError, path + QStringLiteral(": ") + reason);
        return false;
    }
    return true;
}

bool TInit::WriteUserSettings(int copy)
{
    const UserSettings &settings = *GetUserSettings(copy);
    // The passwords go first, but their failure does not hold back the record: the write stands on
    // the left of &&, so it runs in either case. True means that both were kept.
    const bool passwordsSaved = savePasswords(settings);
    return WriteRecordFile(UserSettings::kFileName, settings.ToBytes()) && passwordsSaved;
}

bool TInit::LoadPresentationSets(const QString &path)
{
    QFile file(path);
    // Without a readable file the built-in sets are put in place, so there are sets to work with
    // even when the answer is false.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        m_presentationSets.UseBuiltInSets();
        return false;
    }
    const PresentationSets::ReadResult result = m_presentationSets.Read(&file);
    const bool readFailed = file.error() != QFileDevice::NoError;
    file.close();
    if (readFailed) {
        ShowLastError(kReadError, path);
        // After a read error the file is kept, and the sets count as found unless the data ended
        // in the middle of a block.
        return result != PresentationSets::ReadResult::ShortBlock;
    }
    switch (result) {
    case PresentationSets::ReadResult::ShortBlock:
        ShowLastError(kFileLengthError, path);
        // The cut-off file is removed after the message, as in ReadRecordFileIn(), so it is not
        // met again at the next start.
        QFile::remove(path);
        return false;
    // A negative count is reported, but the file stays and the sets count as found.
    case PresentationSets::ReadResult::NegativeCount:
        ShowLastError(kFileLengthError, path);
        return true;
    case PresentationSets::ReadResult::Loaded:
        break;
    }
    return true;
}

bool TInit::LoadInstalledPresentationSets(const QString &programFolder)
{
    // A sets file in the init folder wins over the installed one. A cut-off file there was already
    // removed when the constructor tried it, so the installed sets can then take its place.
    if (!m_initFolder.isEmpty() && files::findEntry(m_initFolder, PresentationSets::kFileName))
        return false;
    const auto installed =
        files::findEntry(files::toSlashes(programFolder), PresentationSets::kInstalledFileName);
    return installed && LoadPresentationSets(*installed);
}

bool TInit::SavePresentationSets()
{
    return WriteRecordFile(PresentationSets::kFileName, m_presentationSets.ToBytes());
}

void TInit::Save()
{
    // Each write passes such a folder by without a word; the user is told once that nothing
    // the run changed is kept.
    if (!m_initFolder.isEmpty() && !takesFiles(m_initFolder))
        ShowLastError(kCannotSave, QDir::toNativeSeparators(QDir::cleanPath(m_initFolder)));
    // The results are ignored so that one failed write does not stop the others. Only one copy of
    // each record goes to disk; edits in another copy are lost unless they were copied over first.
    WriteRecordFile(MapSettings::kFileName, m_map[Current].ToBytes());
    WriteRecordFile(FetchSettings::kFileName, m_fetch[0].ToBytes());
    WriteRecordFile(ProgramSettings::kFileName, m_program[0].ToBytes());
    SavePresentationSets();
    WriteSettingsDump();
}

std::int16_t TInit::GetRadarInterval() const
{
    // Read from the copy that Save() writes, so an edited interval counts only once it is copied
    // over; the dump labels it in minutes.
    return static_cast<std::int16_t>(m_fetch[0].OphNslInterval);
}

// The passwords have no line here, in any form.
bool TInit::WriteSettingsDump() const
{
    const FetchSettings &f = m_fetch[0];
    const UserSettings &u = m_user[0];
    const ProgramSettings &p = m_program[0];
    QString t;
    const auto line = [&t](const char *format, int value) {
        t += QString::asprintf(format, value);
    };
    const auto text = [&t](const char *format, const QString &value) {
        // The text is put in by replacement, because asprintf() would want a char pointer for %s.
        // A percent sign inside the value, such as a proxy name with "%d", therefore stays as it
        // is.
        t += QString::fromLatin1(format).replace(QLatin1String("%s"), value);
    };
    t += QStringLiteral("De instellingen van de gebruiker\n");
    line("OphVerwachtingen           = %d [0/1]\n", f.OphVerwachtingen);
    line(" OphVerwRegionaal          = %d [0/1]\n", f.OphVerwRegionaal);
    line(" OphVerwLuchtdrukkaarten   = %d [0/1]\n", f.OphVerwLuchtdrukkaarten);
    line(" OphVerwNeerslagkaarten06  = %d [0/1]\n", f.OphVerwNeerslagkaarten06);
    line(" OphVerwNeerslagkaarten24  = %d [0/1]\n", f.OphVerwNeerslagkaarten24);
    line(" OphVerwTempMinkaarten     = %d [0/1]\n\n", f.OphVerwTempMinkaarten);
    line(" OphVerwTempMaxkaarten     = %d [0/1]\n\n", f.OphVerwTempMaxkaarten);
    line("OphWaargenomenweer         = %d [0/1]\n", f.OphWaargenomenweer);
    line(" OphWgwUurlijks            = %d [0/1]\n", f.OphWgwUurlijks);
    line(" OphWgwLandelijk           = %d [0/1]\n", f.OphWgwLandelijk);
    line(" OphWgwRegionaal           = %d [0/1]\n\n", f.OphWgwRegionaal);
    line("OphNeerslagbeelden         = %d [0/1]\n", f.OphNeerslagbeelden);
    line("bNlHighres         = %d [0/1]\n", f.bNlHighres);
    line(" OphNeerslagbeeldenNl      = %d [0/1]\n", f.OphNeerslagbeeldenNl);
    line(" OphNeerslagbeeldenDl      = %d [0/1]\n", f.OphNeerslagbeeldenDl);
    line(" OphNeerslagbeeldenGb      = %d [0/1]\n", f.OphNeerslagbeeldenGb);
    line(" OphNslVerwachtebeelden    = %d [0/1]\n", f.OphNslVerwachtebeelden);
    line(" OphNslWaarnemingen        = %d [0/1]\n", f.OphNslWaarnemingen);
    line(" OphNslRecent              = %d [0/1]\n", f.OphNslRecent);
    line(" OphNslRecentAantal        = %d\n", f.OphNslRecentAantal);
    line(" OphNslTijdvakAantal       = %d\n", f.OphNslTijdvakAantal);
    line(" OphNslInterval            = %d min\n\n", f.OphNslInterval);
    line("OphSatellietbeelden        = %d [0/1]\n", f.OphSatellietbeelden);
    line(" OphSatVis                 = %d [0/1]\n", f.OphSatVis);
    line(" OphSatVisAantal           = %d\n", f.OphSatVisAantal);
    line(" OphSatIr                  = %d [0/1]\n", f.OphSatIr);
    line(" OphSatIrAantal            = %d\n\n", f.OphSatIrAantal);
    line(" OphEps                    = %d [0/1]\n", f.OphEps);
    line("OphAutomatisch             = %d [0/1]\n", f.OphAutomatisch);
    line(" OphPerMinuten             = %d min\n", f.OphPerMinuten);
    line(" OphTijdvak                = %d [0/1]\n", f.OphTijdvak);
    line("AutoCollectDataAtStartup   = %d [0/1]\n", p.AutoCollectDataAtStartup);

    t += QStringLiteral("De rechten van de gebruiker\n");
    text("UserCode = %s\n", u.UserCode);
    text("ProxyServerName = %s\n\n", u.ProxyServerName);
    text("ProxyServerUserAdd = %s\n\n", u.ProxyServerUserAdd);
    text("ProxyServerUserCode = %s\n\n", u.ProxyServerUserCode);
    line("ProxyServerPort        = %d \n", u.ProxyServerPort);
    line("CableLanConnection        = %d [0/1]\n", u.CableLanConnection);
    line("useProxy        = %d [0/1]\n", u.useProxy);
    line("isPassive        = %d [0/1]\n", u.isPassive);

    t += QStringLiteral("Algemene instellingen van TRV (menu)\n");
    text("AktueelDataPath           = %s\n", p.AktueelDataPath);
    text("CurrentDataPath           = %s\n", p.CurrentDataPath);
    line("VensterNieuwVenster       = %d [0/1]\n", p.VensterNieuwVenster);
    line("BeeldVerhoudingBehouden   = %d [0/1]\n", p.BeeldVerhoudingBehouden);
    line("BeeldWerkBalk             = %d [0/1]\n", p.BeeldWerkBalk);

    // The dump takes the same path as the records: it replaces the old file as a whole, and is
    // passed by when the folder takes no files.
    return WriteRecordFile(kDumpFileName, cp1252::encode(t));
}
