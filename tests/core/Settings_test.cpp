/*
 * Pins down the settings store from its files to its getters. Helpers build the expected records
 * byte by byte, and the tests compare them with what a store writes or place altered copies in the
 * init folder before a store opens. Several tests put the store in a block or reset it before they
 * look at the files, because its going is what writes them. Passwords take another route: they
 * live in the secret store, and the tests search the written files to see that they stay out. The
 * remaining tests cover copying between settings, unit texts, the text dump and the record file
 * calls.
 */
#include "tests/core/SettingsFixture.h"
#include "tests/support/Canary.h"

#include <cmath>
#include <functional>

using namespace settingstest;

namespace {

// The record is 580 bytes: two path fields of 256 bytes each, then numbers and flags, the last
// number at 576. The path has to be shorter than 256 bytes to leave its closing zero in place.
QByteArray expectedProgramIni(const QByteArray &dataPath)
{
    QByteArray b(580, '\0');
    putText(b, 0, dataPath);
    putText(b, 256, dataPath);
    put32(b, 516, 6);
    put8(b, 521, 1);
    put8(b, 522, 1);
    put8(b, 523, 1);
    for (qsizetype at : {524, 528, 532, 536})
        put32(b, at, 1);
    const std::uint32_t spray[] = {0xFFFFFF, 0x00FFFF, 0x11BCEE, 0x1775E8, 0x1D35E2, 0x1628A9};
    // Six colours of four bytes fill 544 up to 568, where the next number starts.
    for (int i = 0; i < 6; ++i)
        put32(b, 544 + 4 * i, static_cast<std::int32_t>(spray[i]));
    put32(b, 568, 0xFFFFFF);
    put32(b, 572, 0x00FF00);
    put32(b, 576, 0x0000FF);
    return b;
}

// The fields are packed without padding: an eight-byte date stands at the odd offset 11, and the
// last one at 81 ends the record at 89.
QByteArray expectedCommIni()
{
    QByteArray b(89, '\0');
    for (qsizetype at : {0, 1, 7, 8, 9, 10, 27, 28, 29, 32, 34})
        put8(b, at, 1);
    // Dates are counted in days, so this is the period start 31 days before the fixed clock.
    put64(b, 11, kNow - 31);
    put64(b, 19, kNow);
    put32(b, 35, 6);
    put32(b, 51, 15);
    put32(b, 57, 3);
    put32(b, 62, 3);
    put32(b, 68, 15);
    put64(b, 73, kNow);
    put64(b, 81, kNow);
    return b;
}

} // namespace

TEST_F(Settings, FirstStartWritesTheDefaultsByteForByte)
{
    {
        auto store = open();
        EXPECT_EQ(store->GetProgramSettings(TInit::Current)->AktueelDataPath, data());
        EXPECT_EQ(store->GetProgramSettings(TInit::Current)->CurrentDataPath, data());
        EXPECT_EQ(store->GetUserSettings(TInit::Current)->ProxyServerPort, 21);
        EXPECT_EQ(store->GetRadarInterval(), 15);
    }
    EXPECT_TRUE(reports.errors.isEmpty());
    EXPECT_EQ(readFile(file("program.ini")), expectedProgramIni(data().toLocal8Bit()));
    EXPECT_EQ(readFile(file("comm.ini")), expectedCommIni());
    EXPECT_TRUE(QFileInfo::exists(file("TRVinst.txt")));
    // A start and an end without a save by the user leave no user.ini behind.
    EXPECT_FALSE(QFileInfo::exists(file("user.ini")));
}

const QString kUserPassword = QString::fromLatin1(canary::kUserPassword);
const QString kProxyPassword = QString::fromLatin1(canary::kProxyPassword);

TEST_F(Settings, UserSettingsKeepTheirPasswordsOutOfEveryFile)
{
    {
        auto store = open();
        UserSettings *user = store->GetUserSettings(TInit::Current);
        user->UserCode = "boer01";
        user->PassWord = kUserPassword;
        user->ProxyServerName = "proxy.example";
        user->ProxyServerPassWord = kProxyPassword;
        // 45 is the largest count accepted; the test on harmful values shows 46 being turned down.
        user->RegionCount = 45;
        for (int i = 0; i < 45; ++i)
            user->Regions[static_cast<size_t>(i)] = static_cast<std::int16_t>(100 + i);
        ASSERT_TRUE(store->WriteUserSettings());
    }
    const QByteArray bytes = readFile(file("user.ini"));
    ASSERT_EQ(bytes.size(), 643);
    // Both password fields stay in the record as 32 zero bytes, so the offsets of the fields
    // behind them don't move.
    EXPECT_EQ(bytes.mid(32, 32), QByteArray(32, '\0'));
    EXPECT_EQ(bytes.mid(224, 32), QByteArray(32, '\0'));
    EXPECT_EQ(bytes.mid(0, 7), QByteArray("boer01\0", 7));
    EXPECT_EQ(bytes.mid(96, 13), QByteArray("proxy.example"));
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(bytes.constData() + 256), 21);
    EXPECT_EQ(bytes[260], 2);
    EXPECT_EQ(qFromLittleEndian<std::int16_t>(bytes.constData() + 525), 100);
    // The last region: two bytes each from 525 puts number 44 at 525 + 88 = 613 with value 100 +
    // 44 = 144. The count follows at 615.
    EXPECT_EQ(qFromLittleEndian<std::int16_t>(bytes.constData() + 613), 144);
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(bytes.constData() + 615), 45);

    // This takes in the secret store's own files and the text dump, so a password in plain text
    // anywhere under the folder would be found.
    const QByteArray all = everythingWritten();
    EXPECT_FALSE(all.contains(canary::kUserPassword));
    EXPECT_FALSE(all.contains(canary::kProxyPassword));
    EXPECT_TRUE(readFile(file("TRVinst.txt")).contains("UserCode = boer01\n"));

    // A new store has to fetch the passwords from the secret store, as the file no longer offers
    // them, and it fills both the current and the edited settings.
    auto again = open();
    EXPECT_EQ(again->GetUserSettings(TInit::Current)->PassWord, kUserPassword);
    EXPECT_EQ(again->GetUserSettings(TInit::Current)->ProxyServerPassWord, kProxyPassword);
    EXPECT_EQ(again->GetUserSettings(TInit::Edited)->PassWord, kUserPassword);
}

// What "user.ini" holds in its older plain password fields at a start, and what the password
// store holds then.
struct PlainFieldCase
{
    const char *name;
    // Writes "user.ini" (the store's own save has run before when stored is set).
    std::function<void(QByteArray &)> damage;
    // When false, the test starts from an empty record and the plain fields are the one source of
    // a password.
    bool stored;         // the store keeps kUserPassword and kProxyPassword
    QString user, proxy; // the passwords in use after the start
};

void PrintTo(const PlainFieldCase &c, std::ostream *out)
{
    *out << c.name;
}

// 32 bytes, no terminator: the password is its first 31.
const QByteArray kOldUserField = QByteArray(canary::kOldUserPassword).leftJustified(32, 'x');

const PlainFieldCase plainFieldCases[] = {
    {"older_file_and_nothing_stored",
     [](QByteArray &b) {
         putText(b, 32, kOldUserField);
         putText(b, 224, canary::kOldProxyPassword);
     },
     false, QString::fromLatin1(kOldUserField.left(31)), QLatin1String(canary::kOldProxyPassword)},
    {"three_stray_bytes_beside_stored_passwords",
     [](QByteArray &b) { putText(b, 32, QByteArray("\x07\x2a\x11")); }, true, kUserPassword,
     kProxyPassword},
    {"random_bytes_beside_stored_passwords",
     [](QByteArray &b) {
         // A fixed seed gives the same bytes on each run. The product wraps at 32 bits, which is
         // defined for an unsigned type, and the top byte is taken because the low bits of such a
         // generator repeat quickly. The whole record is overwritten, user code included.
         quint32 x = 0x2545F491;
         for (char &byte : b) {
             x = x * 1664525u + 1013904223u;
             byte = char(x >> 24);
         }
     },
     true, kUserPassword, kProxyPassword},
};

class PlainPasswordField : public Settings, public testing::WithParamInterface<PlainFieldCase>
{
protected:
    // A failed lookup turns into a text that matches no expected password, so the comparisons fail
    // instead of throwing.
    QString stored(const char *name) { return passwords.lookup(name).value_or("<unreadable>"); }
};

// A start never changes the stored passwords and writes no file: the older plain field is used
// only while the store keeps nothing, and it goes into the store (and out of the file) only
// when the user saves the settings.
TEST_P(PlainPasswordField, IsTakenOverOnlyWhenTheUserSaves)
{
    const PlainFieldCase &c = GetParam();
    QByteArray bytes(643, '\0');
    if (c.stored) {
        auto first = open();
        first->GetUserSettings(TInit::Current)->PassWord = kUserPassword;
        first->GetUserSettings(TInit::Current)->ProxyServerPassWord = kProxyPassword;
        ASSERT_TRUE(first->WriteUserSettings());
        first.reset();
        // Taken from a real save, so the damage lands on a record whose plain fields are already
        // empty.
        bytes = readFile(file("user.ini"));
        ASSERT_EQ(bytes.size(), 643);
    }
    putText(bytes, 0, "boer01");
    c.damage(bytes);
    ASSERT_TRUE(writeFile(file("user.ini"), bytes));
    // Looked up before the store opens, to show afterwards that the start changed neither
    // password.
    const QString storedUser = stored("PassWord");
    const QString storedProxy = stored("ProxyServerPassWord");

    auto store = open();
    EXPECT_EQ(store->GetUserSettings(TInit::Current)->PassWord, c.user);
    EXPECT_EQ(store->GetUserSettings(TInit::Current)->ProxyServerPassWord, c.proxy);
    EXPECT_EQ(store->GetUserSettings(TInit::Edited)->PassWord, c.user);
    EXPECT_EQ(stored("PassWord"), storedUser);
    EXPECT_EQ(stored("ProxyServerPassWord"), storedProxy);
    // The start must leave the older file byte for byte as it was, plain password included, until
    // the user saves.
    EXPECT_EQ(readFile(file("user.ini")), bytes);

    // From here the roles turn: the plain fields are emptied and the secret store holds what was
    // in use, whether it came from the file or was stored already.
    ASSERT_TRUE(store->WriteUserSettings());
    const QByteArray saved = readFile(file("user.ini"));
    ASSERT_EQ(saved.size(), 643);
    EXPECT_EQ(saved.mid(32, 32), QByteArray(32, '\0'));
    EXPECT_EQ(saved.mid(224, 32), QByteArray(32, '\0'));
    EXPECT_EQ(stored("PassWord"), c.user);
    EXPECT_EQ(stored("ProxyServerPassWord"), c.proxy);
    EXPECT_FALSE(everythingWritten().contains(canary::kOldProxyPassword));

    store.reset();
    auto again = open();
    EXPECT_EQ(again->GetUserSettings(TInit::Current)->PassWord, c.user);
    EXPECT_EQ(again->GetUserSettings(TInit::Current)->ProxyServerPassWord, c.proxy);
}

INSTANTIATE_TEST_SUITE_P(Files, PlainPasswordField, testing::ValuesIn(plainFieldCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct LengthCase
{
    const char *name;
    const char *file;
    qsizetype size;
    // Added to the right size: -1 makes the file one byte short, a positive number adds bytes at
    // the end. It must not be 0, since the test takes anything not above 0 as a file to be
    // refused.
    qsizetype delta;
};

class WrongLength : public Settings, public testing::WithParamInterface<LengthCase>
{
};

// Each file carries a recognisable value so that its use can be seen: DebugLevel 30, user
// "jan", a fetch every 45 minutes, 9 satellite pictures.
TEST_P(WrongLength, ShortFileIsReportedAndDeletedLongerOneIsUsed)
{
    const LengthCase &c = GetParam();
    // The value is placed while the record has its full length, and the resize afterwards cuts the
    // end or adds 'x' bytes. For mappres.ini the value takes the last four bytes, 3258 to 3261, so
    // one byte less damages it.
    QByteArray bytes(c.size, '\0');
    const QString name = QString::fromLatin1(c.file);
    if (name == "program.ini")
        put32(bytes, 540, 30);
    else if (name == "user.ini")
        putText(bytes, 0, "jan");
    else if (name == "mappres.ini")
        put32(bytes, 3258, 9);
    else
        put32(bytes, 68, 45);
    bytes.resize(c.size + c.delta, 'x');
    ASSERT_TRUE(writeFile(file(name), bytes));

    auto store = open();
    const bool used = c.delta > 0;
    if (name == "program.ini")
        EXPECT_EQ(store->GetProgramSettings(0)->DebugLevel, used ? 30 : 0);
    else if (name == "user.ini")
        EXPECT_EQ(store->GetUserSettings(0)->UserCode, used ? "jan" : "");
    else if (name == "mappres.ini")
        EXPECT_EQ(store->GetMapSettings(0)->ToBytes(),
                  used ? bytes.left(c.size) : store->GetMapSettings(TInit::Standard)->ToBytes());
    else
        EXPECT_EQ(store->GetFetchSettings(0)->OphPerMinuten, used ? 45 : 15);

    if (used) {
        EXPECT_TRUE(reports.errors.isEmpty());
    } else {
        // Exactly one message, and the deletion is checked while the store is alive, because its
        // going may write the file anew.
        EXPECT_EQ(reports.errors,
                  QStringList({LastErrorMessage("Filelengte niet OK  ", file(name))}));
        EXPECT_FALSE(QFileInfo::exists(file(name)));
    }
}

const LengthCase lengthCases[] = {
    {"program_short", "program.ini", 580, -1},  {"program_longer", "program.ini", 580, 20},
    {"user_short", "user.ini", 643, -1},        {"user_longer", "user.ini", 643, 1},
    {"comm_short", "comm.ini", 89, -1},         {"comm_longer", "comm.ini", 89, 300},
    {"mappres_short", "mappres.ini", 3262, -1}, {"mappres_longer", "mappres.ini", 3262, 7},
};
INSTANTIATE_TEST_SUITE_P(Files, WrongLength, testing::ValuesIn(lengthCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Settings, RecordsReadFromFilesWriteBackByteForByte)
{
    // Odd bytes a careless writer would lose: a boolean of 2, text after a terminator,
    // reserved fields.
    QByteArray program = expectedProgramIni("/elders/data");
    // Odd values are set in a record that is otherwise valid. The second path starts at 256 and
    // takes 12 bytes, so its zero is at 268 and the text at 270 lies behind it.
    put8(program, 520, 2);
    putText(program, 270, "oude rest");
    put32(program, 512, -77);
    QByteArray comm = expectedCommIni();
    put8(comm, 2, 7);
    put64(comm, 43, kNow - 2);
    ASSERT_TRUE(writeFile(file("program.ini"), program));
    ASSERT_TRUE(writeFile(file("comm.ini"), comm));

    // Opened and let go with no change in between; both files must come out with the same bytes.
    open().reset();
    EXPECT_EQ(readFile(file("program.ini")), program);
    EXPECT_EQ(readFile(file("comm.ini")), comm);

    QByteArray user(643, '\0');
    putText(user, 0, "boer01");
    putText(user, 10, "rest");
    put8(user, 261, 3);
    putText(user, 619, "gereserveerd");
    put8(user, 642, 0x5A);
    // The user record goes through the class itself, since a store writes user.ini only on
    // request. Byte 642 is the last one, so the end of the record is covered as well.
    EXPECT_EQ(UserSettings::FromBytes(user).ToBytes(), user);
}

TEST_F(Settings, HarmfulStoredValuesGoBackToTheirDefaultsAndAreLogged)
{
    QByteArray comm = expectedCommIni();
    // Each value is harmful in its own way: an interval of zero, a negative one, a date that is no
    // number and one far beyond the calendar. The region count of 46 is one more than the list
    // takes.
    put32(comm, 68, 0);
    put32(comm, 51, -5);
    put64(comm, 73, std::nan(""));
    put64(comm, 81, 1e300);
    ASSERT_TRUE(writeFile(file("comm.ini"), comm));
    QByteArray user(643, '\0');
    put32(user, 615, 46);
    ASSERT_TRUE(writeFile(file("user.ini"), user));

    auto store = open();
    const FetchSettings *fetch = store->GetFetchSettings(TInit::Current);
    EXPECT_EQ(fetch->OphPerMinuten, 15);
    EXPECT_EQ(fetch->OphNslInterval, 15);
    // An unusable date falls back to the present moment of the fixed clock, and an unusable region
    // count to 0.
    EXPECT_EQ(fetch->OphTijdvakVan, kNow);
    EXPECT_EQ(fetch->OphTijdvakTot, kNow);
    EXPECT_EQ(store->GetUserSettings(TInit::Current)->RegionCount, 0);
    const QString log = reports.warnings.join('\n');
    // The log gives the field with the value it held. For the two dates just the name is asked, so
    // the test doesn't depend on how such a number is written.
    for (const char *field : {"OphPerMinuten 0", "OphNslInterval -5", "OphTijdvakVan",
                              "OphTijdvakTot", "RegionCount 46"})
        EXPECT_TRUE(log.contains(field)) << field;
    EXPECT_TRUE(reports.errors.isEmpty());
}

TEST_F(Settings, StartTakesTheDataFolderAndTheLastMonthWhateverTheFilesHeld)
{
    QByteArray program = expectedProgramIni("");
    ASSERT_TRUE(writeFile(file("program.ini"), program));
    QByteArray comm = expectedCommIni();
    // A period in 2005 of ten days, far from the clock, so an old period that was kept can't be
    // taken for the new one.
    const double in2005 = EncodeDateTime(2005, 6, 1, 0, 0, 0, 0).value();
    put64(comm, 11, in2005);
    put64(comm, 19, in2005 + 10);
    ASSERT_TRUE(writeFile(file("comm.ini"), comm));

    auto store = open();
    EXPECT_EQ(store->GetProgramSettings(0)->AktueelDataPath, data());
    EXPECT_EQ(store->GetProgramSettings(0)->CurrentDataPath, data());
    EXPECT_EQ(store->GetFetchSettings(0)->ObsPeriodEnd, kNow);
    EXPECT_EQ(store->GetFetchSettings(0)->ObsPeriodStart, AddDays(kNow, -31));
    EXPECT_EQ(store->GetFetchSettings(1)->ObsPeriodStart, AddDays(kNow, -31));
}

TEST_F(Settings, CopiesMoveBetweenCurrentAndEdited)
{
    auto store = open();
    // Copying settings onto themselves has to be harmless.
    store->CopyProgramSettings(0, 0);
    // Pointers are compared: a number that names no settings gives the current ones, the same
    // object and not a copy. The standard fetch settings do so too.
    EXPECT_EQ(store->GetProgramSettings(7), store->GetProgramSettings(TInit::Current));
    EXPECT_EQ(store->GetFetchSettings(TInit::Standard), store->GetFetchSettings(TInit::Current));

    store->CopyFetchSettings(TInit::Current, TInit::Edited);
    // Shows that the copy is separate: the edited interval becomes 60 while the current one stays
    // 15, until the copy back carries it over.
    store->GetFetchSettings(TInit::Edited)->OphPerMinuten = 60;
    EXPECT_EQ(store->GetFetchSettings(TInit::Current)->OphPerMinuten, 15);
    store->CopyFetchSettings(TInit::Edited, TInit::Current);
    EXPECT_EQ(store->GetFetchSettings(TInit::Current)->OphPerMinuten, 60);

    store->GetUserSettings(TInit::Edited)->UserCode = "nieuw";
    // An unknown target also means the current settings.
    store->CopyUserSettings(TInit::Edited, 5);
    EXPECT_EQ(store->GetUserSettings(TInit::Current)->UserCode, "nieuw");
}

struct UnitCase
{
    const char *name;
    int unit;
    const char *wind;
    const char *gust;
    const char *cloud;
    // The text asked for with true. It differs for unit 1 alone, which is empty with false and
    // "8-sten" with true.
    const char *cloudWithUnitOne;
};

class UnitTexts : public testing::TestWithParam<UnitCase>
{
};

TEST_P(UnitTexts, FromTheCurrentProgramSettings)
{
    const UnitCase &c = GetParam();
    ProgramSettings settings;
    // One number serves the three units, though each has its own list: 3 is "Bft" for wind,
    // nothing for gusts and "%" for clouds.
    settings.WindSpeedUnit = settings.GustUnit = settings.CloudUnit = c.unit;
    EXPECT_EQ(settings.WindSpeedUnitText(), c.wind);
    EXPECT_EQ(settings.GustUnitText(), c.gust);
    EXPECT_EQ(settings.CloudUnitText(false), c.cloud);
    EXPECT_EQ(settings.CloudUnitText(true), c.cloudWithUnitOne);
}

const UnitCase unitCases[] = {
    {"one", 1, "m/s", "m/s", "", "8-sten"}, {"two", 2, "km/uur", "km/uur", "8-sten", "8-sten"},
    {"three", 3, "Bft", "", "%", "%"},      {"four", 4, "knopen", "knopen", "", ""},
    {"unknown", 9, "", "", "", ""},
};
INSTANTIATE_TEST_SUITE_P(Units, UnitTexts, testing::ValuesIn(unitCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Settings, DumpListsTheSettingsAndNoPassword)
{
    {
        auto store = open();
        store->GetUserSettings(0)->PassWord = kUserPassword;
        store->GetUserSettings(0)->ProxyServerPassWord = kProxyPassword;
        // The dump must hold this letter as the single byte E9, not as the two bytes of UTF-8.
        store->GetUserSettings(0)->ProxyServerName = QString::fromUtf8("proxy-\u00e9");
        store->GetFetchSettings(0)->OphNslInterval = 5;
    }
    // Read after the block, when the store has gone and written the values set in it.
    const QByteArray dump = readFile(file("TRVinst.txt"));
    EXPECT_TRUE(dump.startsWith(
        "De instellingen van de gebruiker\nOphVerwachtingen           = 1 [0/1]\n"));
    EXPECT_TRUE(dump.contains(" OphVerwTempMinkaarten     = 0 [0/1]\n\n OphVerwTempMaxkaarten"));
    EXPECT_TRUE(dump.contains(" OphNslInterval            = 5 min\n\n"));
    EXPECT_TRUE(
        dump.contains("AutoCollectDataAtStartup   = 0 [0/1]\nDe rechten van de gebruiker\n"));
    EXPECT_TRUE(dump.contains("ProxyServerName = proxy-\xe9\n\n"));
    EXPECT_TRUE(dump.contains("ProxyServerPort        = 21 \n"));
    EXPECT_TRUE(dump.endsWith("BeeldWerkBalk             = 1 [0/1]\n"));
    EXPECT_TRUE(dump.contains("AktueelDataPath           = " + data().toLocal8Bit() + "\n"));
    EXPECT_FALSE(dump.contains(canary::kUserPassword));
    EXPECT_FALSE(dump.contains(canary::kProxyPassword));
    // Not even the word may occur, in capitals or small letters, so a line naming a password field
    // fails the test as well.
    EXPECT_FALSE(dump.toLower().contains("password"));
}

TEST_F(Settings, RecordFileCallsRefuseBadArgumentsQuietly)
{
    auto store = open();
    QByteArray buffer("unchanged");
    // The file doesn't exist yet, and a missing file is answered with false and no message.
    EXPECT_FALSE(store->ReadRecordFile("Graph0.ini", &buffer, 273));
    EXPECT_FALSE(store->ReadRecordFile("program.ini", &buffer, -1));
    // A name that leads out of the init folder is refused for reading and for writing.
    EXPECT_FALSE(store->ReadRecordFile("../program.ini", &buffer, 580));
    EXPECT_FALSE(store->WriteRecordFile("../elders.ini", "x"));
    // A refused read leaves the caller's buffer as it was.
    EXPECT_EQ(buffer, "unchanged");
    EXPECT_TRUE(reports.errors.isEmpty());

    ASSERT_TRUE(store->WriteRecordFile("Graph0.ini", QByteArray(273, 'g')));
    // The name is found although its capitals differ from those it was written with, also where
    // the file system tells them apart.
    ASSERT_TRUE(store->ReadRecordFile("GRAPH0.INI", &buffer, 273));
    EXPECT_EQ(buffer, QByteArray(273, 'g'));
}
