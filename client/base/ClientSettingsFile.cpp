/*
 * Carries the settings between the INI file and the run's ClientSettings record, with the
 * installation's registry values supplying the cipher and some defaults. Reading and writing both
 * begin with Installation and Cipher, and stop there, with record and file untouched, when the
 * cipher is unusable. ReadIniFile then fills the record field by field, each key with its own
 * fallback. WriteIniFile passes its values through a Writer, which gathers them for one save and
 * returns the keys that did not reach the file. The store remembers its current section and
 * default, so the order of calls matters in both directions.
 */
#include "client/base/ClientSettingsFile.h"

#include "client/base/ClientError.h"
#include "client/base/ClientOutcome.h"
#include "client/base/ClientText.h"
#include "client/base/clsEncrypt.h"
#include "client/base/clsHPX_RegistryINI.h"
#include "client/base/modMain.h"
#include "platform/files/FileHelpers.h"
#include "platform/ini/IniFile.h"

#include <array>
#include <cmath>
#include <limits>

using namespace clienttext;

namespace {

const QString kRead = QStringLiteral("modMain!ReadIniFile");
const QString kWrite = QStringLiteral("modMain!WriteIniFile");

// Made once: every reading and writing asks for all of them.
const QString &rowKey(int row)
{
    // The keys run from "DefaultPath0" to "DefaultPath25". The index is not checked below, so a
    // caller must keep row under DefaultPathRows.
    static const auto keys = [] {
        std::array<QString, ClientSettings::DefaultPathRows> made;
        for (int i = 0; i < ClientSettings::DefaultPathRows; ++i)
            made[static_cast<size_t>(i)] = QStringLiteral("DefaultPath") + QString::number(i);
        return made;
    }();
    return keys[static_cast<size_t>(row)];
}

// For the keys that are read back through notZero; those read through FlagText are written by
// trueOrFalse. A key must keep the same pair on both sides.
QString oneOrZero(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

QString trueOrFalse(bool flag)
{
    return flag ? QStringLiteral("True") : QStringLiteral("False");
}

// Anything but zero is on, not just the 1 that oneOrZero writes.
bool notZero(const QString &text)
{
    return LeadingNumber(text) != 0.0;
}

template <typename T> std::optional<T> rounded(const QString &text)
{
    // T's own limits are passed along, so that a number T cannot hold comes back as no value and
    // the cast below does not overflow. The caller then leaves its field alone.
    const auto value = RoundToWhole(LeadingNumber(text), std::numeric_limits<T>::min(),
                                    std::numeric_limits<T>::max());
    return value ? std::optional<T>(static_cast<T>(*value)) : std::nullopt;
}

// Writes one key after refusing what would break the file's lines, and all of them in one save;
// collects the keys that could not be written.
class Writer
{
public:
    Writer(modMain &main, clsHPX_RegistryINI &store) : m_main(main), m_store(store)
    {
        // Held before the first write, so that the values gather in the store until save puts them
        // in the file together.
        m_store.HoldINI();
    }

    void section(const char *name) { m_store.SetSection(QLatin1String(name)); }
    void write(const QString &key, const QString &value)
    {
        // A line break inside a value would start a new line in the file, which could then be read
        // as another key. The refused key goes into neither list, as it has just been reported,
        // and the other keys are still written.
        if (IniFile::breaksLine(value)) {
            m_main.ReportError(kWrite,
                               ClientError::Raised(ClientError::InvalidCall,
                                                   QStringLiteral("De waarde van ") + key +
                                                       QStringLiteral(" bevat een regelovergang of "
                                                                      "NUL-teken en is niet "
                                                                      "opgeslagen.")));
            return;
        }
        m_store.SetValue(key, value);
        // Noted whether or not the store took the value: when the whole save is refused, none of
        // these keys reached the file.
        m_written << key;
        // Zero means that the store did not take the value. It must be asked before the next
        // SetValue, as the code belongs to the last call.
        if (m_store.LastReturnCode() == 0)
            m_failed << key;
    }
    // The keys the file does not hold: every one written when the save was refused.
    QStringList save() { return m_store.SaveINI() ? m_failed : m_written; }

private:
    modMain &m_main;
    clsHPX_RegistryINI &m_store;
    QStringList m_written;
    QStringList m_failed;
};

} // namespace

ClientSettingsFile::ClientSettingsFile(modMain &main, QString registryPath)
    : m_main(main), m_registry(std::move(registryPath))
{
}

QString ClientSettingsFile::Path() const
{
    // Beside the program, or the account's own copy, started from the installation's.
    return m_main.Environment().Store().File(QStringLiteral("kdxclient.ini"));
}

QString ClientSettingsFile::UnstorablePasswordText()
{
    return QStringLiteral("Het wachtwoord bevat een teken dat niet kan worden opgeslagen. "
                          "Gebruik alleen letters (a-z, A-Z), cijfers, spaties, leestekens, "
                          "ë en ï.");
}

QString ClientSettingsFile::RefusedPasswordText()
{
    return UnstorablePasswordText() +
           QStringLiteral(" Het opgeslagen wachtwoord is niet gewijzigd.");
}

bool ClientSettingsFile::CanStorePassword(const QString &password) const
{
    // Every valid alphabet holds the same characters; an invalid one is reported on writing.
    clsEncrypt cipher;
    cipher.SetAlphabet(Installation().alphabet);
    return cipher.CanEncrypt(password);
}

ClientSettingsFile::Installed ClientSettingsFile::Installation() const
{
    static const QString key = QLatin1String(InstallationKey);
    // The order counts: the numbers given to set below are positions in this list, and the results
    // fill Installed's fields in the order they are declared.
    static const QStringList names = {QStringLiteral("CipherAlphabet"), QStringLiteral("CipherKey"),
                                      QStringLiteral("DefaultUrl"),
                                      QStringLiteral("DefaultConnection")};
    const auto values = m_registry.readStrings(Registry::Root::LocalMachine, key, names);
    // An empty registry value counts as none, so clearing a value brings back the built-in one.
    const auto set = [&](size_t i, const QString &fallback) {
        return values[i] && !values[i]->isEmpty() ? *values[i] : fallback;
    };
    return {set(0, clsEncrypt::DefaultAlphabet()), set(1, clsEncrypt::DefaultKeyString()),
            set(2, DefaultUrl()), set(3, DefaultConnection())};
}

std::optional<clsEncrypt> ClientSettingsFile::Cipher(const QString &procedure,
                                                     const Installed &installed)
{
    clsEncrypt cipher;
    // The alphabet goes in first, because the test of the key below asks whether this alphabet
    // holds the key's characters. Either refusal is reported under the calling procedure's name
    // and gives no cipher, on which both callers stop.
    if (!cipher.SetAlphabet(installed.alphabet)) {
        m_main.ReportError(procedure,
                           ClientError::Raised(ClientError::InvalidCall,
                                               QStringLiteral("Het alfabet van de "
                                                              "wachtwoordversleuteling in de "
                                                              "installatie is ongeldig.")));
        return std::nullopt;
    }
    // A key with characters outside the alphabet would lose passwords, so it is refused.
    if (!cipher.CanEncrypt(installed.key)) {
        m_main.ReportError(procedure,
                           ClientError::Raised(ClientError::InvalidCall,
                                               QStringLiteral("De sleutel van de "
                                                              "wachtwoordversleuteling in de "
                                                              "installatie is ongeldig.")));
        return std::nullopt;
    }
    cipher.SetKeyString(installed.key);
    return cipher;
}

void ClientSettingsFile::ReadIniFile()
{
    const Installed installed = Installation();
    // Settled before any field is touched: without a usable cipher the whole record stays as it
    // was, not just the password.
    const auto cipher = Cipher(kRead, installed);
    if (!cipher)
        return;
    ClientSettings &s = m_main.Settings();
    const ClientEnvironment &env = m_main.Environment();

    const QString path = Path();
    clsHPX_RegistryINI store(env.ProgramFolder, env.ProgramName, m_registry.path());
    store.SetINIPath(path);
    store.HoldINI();
    // An unreadable file reads as defaults; it is reported, and writing will not replace it.
    if (const int failure = store.LastReadError()) {
        ClientError error = ClientError::FromErrno(failure, path);
        error.Description += QStringLiteral(": ") + path;
        m_main.ReportError(kRead, error);
    }
    // The store keeps a default until the next one is set, so each key sets its own, or it would
    // fall back to the previous key's. The key is looked up in the section set last.
    auto read = [&](const QString &key, const QString &fallback) {
        store.SetDefault(fallback);
        return store.Value(key);
    };
    // The installation's default stands in only where the file has no value of its own.
    auto readOr = [&](const QString &key, const QString &installedValue) {
        // Asked with an empty fallback, so that a missing key and an empty one both lead to the
        // installation's value.
        const QString value = read(key, QString());
        return value.isEmpty() ? installedValue : value;
    };

    store.SetSection(QStringLiteral("Defaults"));
    if (const auto flag = FlagText(read(QStringLiteral("LogErrorsOnly"), QStringLiteral("False"))))
        s.LogErrorsOnly = *flag;

    store.SetSection(QStringLiteral("Settings"));
    s.CommInSystray = notZero(read(QStringLiteral("CommInSystray"), QStringLiteral("0")));
    s.SMTPServer = read(QStringLiteral("SMTPServer"), QString());
    s.Email = read(QStringLiteral("Email"), QString());

    store.SetSection(QStringLiteral("Server"));
    s.Url = readOr(QStringLiteral("Url"), installed.url);
    s.Username = read(QStringLiteral("Username"), QString());
    // The same Encrypt call serves both ways: put through it again with the same alphabet and key,
    // the text that WriteIniFile stored must give the password back. Changing the cipher in one
    // direction only would make stored passwords unreadable.
    if (const auto plain = cipher->Encrypt(read(QStringLiteral("Password"), QString()))) {
        s.Password = *plain;
    } else {
        m_main.ReportError(QStringLiteral("clEncrypt!Encrypt"),
                           ClientError::Raised(ClientError::InvalidCall,
                                               QStringLiteral("Het opgeslagen wachtwoord bevat "
                                                              "een teken dat niet kan worden "
                                                              "ontcijferd; het wordt als leeg "
                                                              "gelezen.")));
        // Emptied instead of left alone, so that no earlier password stays in use.
        // ClientStartup::MissingSettings then counts the password as missing.
        s.Password.clear();
    }
    // Two steps can each give no value: the text may not be a number, or the number may not fit.
    // In both cases Port keeps what it had; a missing key gives 21.
    if (const auto port = WholeTextNumber(read(QStringLiteral("Port"), QStringLiteral("21")))) {
        if (const auto whole = RoundToWhole(*port, std::numeric_limits<qint32>::min(),
                                            std::numeric_limits<qint32>::max()))
            s.Port = static_cast<qint32>(*whole);
    }
    // Held to what the settings dialog takes, as a hand-edited 0 would turn every time-out off.
    const double timeOut =
        std::nearbyint(LeadingNumber(read(QStringLiteral("TimeOut"), QStringLiteral("60"))));
    // Compared as a double before the cast, since a large number would not fit in a qint16. So
    // 100000 becomes 200, 60 stays 60, 9.6 has been rounded to 10, and 0 becomes 10.
    s.TimeOut = timeOut > ClientSettings::HighestTimeOut   ? ClientSettings::HighestTimeOut
                : timeOut >= ClientSettings::LowestTimeOut ? static_cast<qint16>(timeOut)
                                                           : ClientSettings::LowestTimeOut;
    s.Passive = notZero(read(QStringLiteral("Passive"), QStringLiteral("1")));

    store.SetSection(QStringLiteral("Locations"));
    s.InDir = m_main.CheckDir(read(QStringLiteral("InDir"), QStringLiteral("In")));
    s.OutDir = m_main.CheckDir(read(QStringLiteral("OutDir"), QStringLiteral("Out")));
    s.TaskDir = m_main.CheckDir(read(QStringLiteral("TaskDir"), QStringLiteral("Task")));
    s.TempDir = m_main.CheckDir(read(QStringLiteral("TempDir"), QStringLiteral("Temp")));
    // Must stay before the next SetSection: the rows are looked up in "Locations", which ReadRows
    // does not set itself.
    ReadRows(store);

    store.SetSection(QStringLiteral("Connection"));
    // A missing key gives -1, detect, although the field itself starts at 0, local network.
    if (const auto type =
            rounded<qint32>(read(QStringLiteral("ConnectionType"), QStringLiteral("-1"))))
        s.ConnectionType = *type;
    s.KDXConnection = readOr(QStringLiteral("KDXConnection"), installed.connection);
    if (const auto flag =
            FlagText(read(QStringLiteral("RasAutoDisconnect"), QStringLiteral("True"))))
        s.RasAutoDisconnect = *flag;
    if (const auto flag =
            FlagText(read(QStringLiteral("RasNoCheckDisconnect"), QStringLiteral("False"))))
        s.RasNoCheckDisconnect = *flag;
}

void ClientSettingsFile::ReadRows(clsHPX_RegistryINI &store)
{
    ClientSettings &s = m_main.Settings();
    // All rows are emptied first, as the loop skips rows the file does not hold; on a second
    // reading they would otherwise keep their old contents.
    s.DefaultPath.fill(DefaultPathRow());
    // Once is enough for the whole loop, as the default stays set. A missing row reads as empty
    // and is skipped for want of a comma.
    store.SetDefault(QString());
    for (int row = 0; row < ClientSettings::DefaultPathRows; ++row) {
        const QString value = store.Value(rowKey(row));
        // An owner without a folder makes no row. The comma also guarantees that parts[1] exists
        // below.
        if (!value.contains(QLatin1Char(',')))
            continue;
        // "ABC, /data/abc, replace" gives owner "ABC", the folder as CheckDir returns it for
        // "/data/abc", and "replace". With two parts Replace is empty; a fourth and later part is
        // ignored.
        const QStringList parts = value.split(QLatin1Char(','));
        DefaultPathRow &target = s.DefaultPath[static_cast<size_t>(row)];
        target.Owner = TrimBlanks(parts[0]);
        target.Folder = m_main.CheckDir(TrimBlanks(parts[1]));
        target.Replace = parts.size() > 2 ? TrimBlanks(parts[2]) : QString();
    }
}

void ClientSettingsFile::WriteIniFile()
{
    // Checked before the store is opened, so an unusable cipher leaves the whole file as it is,
    // not just the password.
    const auto cipher = Cipher(kWrite, Installation());
    if (!cipher)
        return;
    const ClientSettings &s = m_main.Settings();
    const ClientEnvironment &env = m_main.Environment();
    clsHPX_RegistryINI store(env.ProgramFolder, env.ProgramName, m_registry.path());
    store.SetINIPath(Path());
    Writer w(m_main, store);

    w.section("Settings");
    w.write(QStringLiteral("CommInSystray"), oneOrZero(s.CommInSystray));
    w.write(QStringLiteral("SMTPServer"), s.SMTPServer);
    w.write(QStringLiteral("Email"), s.Email);

    w.section("Server");
    w.write(QStringLiteral("Url"), s.Url);
    w.write(QStringLiteral("Username"), s.Username);
    // A password the cipher cannot hold is not written at all, so the file keeps the old one, as
    // the reported text says. The other settings are still saved.
    if (const auto enciphered = cipher->Encrypt(s.Password))
        w.write(QStringLiteral("Password"), *enciphered);
    else
        m_main.ReportError(kWrite,
                           ClientError::Raised(ClientError::InvalidCall, RefusedPasswordText()));
    w.write(QStringLiteral("TimeOut"), QString::number(s.TimeOut));
    w.write(QStringLiteral("Passive"), oneOrZero(s.Passive));

    w.section("Locations");
    w.write(QStringLiteral("InDir"), s.InDir);
    w.write(QStringLiteral("OutDir"), s.OutDir);
    w.write(QStringLiteral("TaskDir"), s.TaskDir);
    w.write(QStringLiteral("TempDir"), s.TempDir);
    for (int row = 0; row < ClientSettings::DefaultPathRows; ++row) {
        const DefaultPathRow &r = s.DefaultPath[static_cast<size_t>(row)];
        if (r.Owner.isEmpty())
            continue;
        // The form that ReadRows takes apart: it trims the blank after each comma. An empty
        // Replace is left off with its comma, and reads back as empty.
        QString value = r.Owner + QStringLiteral(", ") + r.Folder;
        if (!r.Replace.isEmpty())
            value += QStringLiteral(", ") + r.Replace;
        w.write(rowKey(row), value);
    }

    w.section("Connection");
    w.write(QStringLiteral("ConnectionType"), QString::number(s.ConnectionType));
    w.write(QStringLiteral("KDXConnection"), s.KDXConnection);
    w.write(QStringLiteral("RasAutoDisconnect"), trueOrFalse(s.RasAutoDisconnect));
    w.write(QStringLiteral("RasNoCheckDisconnect"), trueOrFalse(s.RasNoCheckDisconnect));

    // Nothing has been put in the file before this call; the writes above were held. An empty list
    // means that the store took each value and the save went through.
    const QStringList failed = w.save();
    if (!failed.isEmpty()) {
        // The box may stand unseen, or go with the run: the run's end and its log tell TRV. A
        // disk that refuses the settings may refuse the log too; the box below says it once.
        m_main.Settings().Outcome.Record(ClientOutcome::SettingsNotSaved);
        // Zero when the store knows no system error, for instance when it turned down a single
        // key; the log line then leaves out the part in brackets.
        const int why = store.LastSaveError();
        m_main.LogMsg(QStringLiteral("Instellingen niet opgeslagen: ") + Path() +
                          (why ? QStringLiteral(" (") +
                                     ClientError::FromErrno(why, Path()).Description +
                                     QLatin1Char(')')
                               : QString()),
                      modMain::Error, true);
        // The log line above gives the cause, this report the keys, such as "(niet opgeslagen:
        // Url, Email)".
        m_main.ReportError(
            kWrite, ClientError::Raised(ClientError::PathFileAccess,
                                        ClientError::DescriptionOf(ClientError::PathFileAccess) +
                                            QStringLiteral(": ") + Path() +
                                            QStringLiteral(" (niet opgeslagen: ") +
                                            failed.join(QStringLiteral(", ")) + QLatin1Char(')')));
    }
}
