// The INI parser: what is saved reads back with the same values and saves again the same, a value
// written reads back as written, and writing one key changes no other.
#include "platform/ini/IniFile.h"
#include "platform/text/Cp1252.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

#include <map>
#include <utility>

namespace {

using Values = std::map<std::pair<QString, QString>, std::optional<QString>>;

Values valuesOf(const IniFile &ini)
{
    Values values;
    for (const QString &section : ini.sections()) {
        for (const QString &key : ini.keys(section))
            values[{section.toLower(), key.toLower()}] = ini.value(section, key);
    }
    return values;
}

} // namespace

// The first byte gives the length of the value to write; the rest is the file.
FUZZ_TARGET(ini_file)
{
    const QByteArray bytes = FuzzScratch::bytes(data, size);
    if (bytes.isEmpty())
        return 0;
    const qsizetype length =
        qMin<qsizetype>(static_cast<unsigned char>(bytes[0]), bytes.size() - 1);
    const QString value = cp1252::decode(bytes.mid(1, length));
    const QByteArray file = bytes.mid(1 + length);

    IniFile ini;
    ini.fromBytes(file);
    // A first save may settle mixed line ends (a CR before an LF in a file of LFs); from then on
    // the bytes stay.
    IniFile again;
    again.fromBytes(ini.toBytes());
    const QByteArray kept = again.toBytes();
    IniFile third;
    third.fromBytes(kept);
    FUZZ_CHECK(third.toBytes() == kept);
    const Values before = valuesOf(ini);
    FUZZ_CHECK(valuesOf(again) == before);

    // A key of the file itself when it has one, so that changing in place is tried too.
    QString section = QStringLiteral("Fuzz");
    QString key = QStringLiteral("Waarde");
    const QStringList sections = ini.sections();
    if (!sections.isEmpty() && !sections.front().isEmpty()) {
        section = sections.front();
        const QStringList keys = ini.keys(section);
        if (!keys.isEmpty() && !keys.front().isEmpty())
            key = keys.front();
    }
    const bool breaksLines = value.contains(QLatin1Char('\r')) ||
                             value.contains(QLatin1Char('\n')) || value.contains(QChar(0));
    const bool written = ini.writeString(section, key, value);
    FUZZ_CHECK(written == !breaksLines);
    if (!written)
        return 0;
    FUZZ_CHECK(ini.readString(section, key) == value);
    IniFile reread;
    reread.fromBytes(ini.toBytes());
    FUZZ_CHECK(reread.readString(section, key) == value);
    Values after = valuesOf(reread);
    after.erase({section.toLower(), key.toLower()});
    Values expected = before;
    expected.erase({section.toLower(), key.toLower()});
    FUZZ_CHECK(after == expected);
    return 0;
}
