/*
 * Checks the rules behind the settings dialog without opening one: correcting the typed time-out,
 * wording the connection list, showing the hang-up option, and copying the controls into
 * ClientSettings. List entries and stored connection types are separate numberings, translated by
 * EntryOf and ConnectionTypeOf. TakeOver is run twice on the same settings object, so the second
 * half depends on what the first half left there.
 */
#include "client/base/ClientSettings.h"
#include "client/windows/SetupChoices.h"
#include "tests/client/windows/TimeOutCases.h"
#include "tests/support/Canary.h"

#include <gtest/gtest.h>

class TimeOutBox : public testing::TestWithParam<TimeOutRow>
{
};

// The check returns both the corrected text and whether to warn: "300" comes back as "200" with a
// warning, "60abc" as "60" without one.
TEST_P(TimeOutBox, HoldsAWholeNumberFromTenToTwoHundred)
{
    const TimeOutRow &row = GetParam();
    const SetupChoices::TimeOutCheck check = SetupChoices::CheckTimeOut(row.typed);
    EXPECT_EQ(check.Text, row.shown);
    EXPECT_EQ(check.Warned, row.warned);
}

INSTANTIATE_TEST_SUITE_P(Rows, TimeOutBox, testing::ValuesIn(timeOutRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TimeOutBox, WarnsWithTheRange)
{
    EXPECT_EQ(SetupChoices::TimeOutWarning(),
              "De ingevoerde waarde is onjuist.\n\nWaarde moet tussen 10 en 200 liggen.");
}

// The connection's flags are given by position. A false first flag adds "(zonder Ras)" to the
// modem entry; the second and third decide whether the detect entry ends in "(LAN)", "(Modem)" or
// nothing.
struct ConnectionRow
{
    const char *name;
    SetupChoices::Connection connection;
    const char *modemText;
    const char *detectText;
    bool hangUpWhenDetecting;
};

const ConnectionRow connectionRows[] = {
    {"lan", {true, true, false}, "Via Modem", "Automatisch detecteren (LAN)", false},
    {"modem", {true, false, true}, "Via Modem", "Automatisch detecteren (Modem)", true},
    {"offline", {true, false, false}, "Via Modem", "Automatisch detecteren", false},
    {"without_dial_up",
     {false, true, false},
     "Via Modem (zonder Ras)",
     "Automatisch detecteren (LAN)",
     false},
};

class ConnectionList : public testing::TestWithParam<ConnectionRow>
{
};

TEST_P(ConnectionList, NamesTheEntriesAndOffersTheHangUpForAModem)
{
    const ConnectionRow &row = GetParam();
    EXPECT_EQ(SetupChoices::EntryText(SetupChoices::ViaLan, row.connection),
              "Via LAN (Local Area Network)");
    EXPECT_EQ(SetupChoices::EntryText(SetupChoices::ViaModem, row.connection), row.modemText);
    EXPECT_EQ(SetupChoices::EntryText(SetupChoices::Detect, row.connection), row.detectText);

    EXPECT_FALSE(SetupChoices::HangUpVisible(SetupChoices::ViaLan, row.connection));
    EXPECT_TRUE(SetupChoices::HangUpVisible(SetupChoices::ViaModem, row.connection));
    // For the detect entry the option depends on the connection found: only the modem row expects
    // it.
    EXPECT_EQ(SetupChoices::HangUpVisible(SetupChoices::Detect, row.connection),
              row.hangUpWhenDetecting);
    // -1 means no entry is selected, so there is nothing to hang up.
    EXPECT_FALSE(SetupChoices::HangUpVisible(-1, row.connection));
}

INSTANTIATE_TEST_SUITE_P(Rows, ConnectionList, testing::ValuesIn(connectionRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ConnectionList, EntriesStandForTheSettingAndBack)
{
    // As a setting -1 means automatic detection, whereas as an entry it means that nothing is
    // chosen. Mixing the two would turn an empty selection into detection.
    EXPECT_EQ(SetupChoices::EntryOf(-1), SetupChoices::Detect);
    EXPECT_EQ(SetupChoices::EntryOf(0), SetupChoices::ViaLan);
    EXPECT_EQ(SetupChoices::EntryOf(1), SetupChoices::ViaModem);
    // A stored value without a matching entry selects nothing.
    EXPECT_EQ(SetupChoices::EntryOf(5), -1);
    EXPECT_EQ(SetupChoices::ConnectionTypeOf(SetupChoices::Detect), -1);
    EXPECT_EQ(SetupChoices::ConnectionTypeOf(SetupChoices::ViaLan), 0);
    EXPECT_EQ(SetupChoices::ConnectionTypeOf(SetupChoices::ViaModem), 1);
    // No selection gives no value at all, since -1 is already taken by detection.
    EXPECT_EQ(SetupChoices::ConnectionTypeOf(-1), std::nullopt);
}

TEST(SetupTakeOver, CopiesTheControlsAndRaisesBothHangUpFlagsOnlyTogether)
{
    ClientSettings settings;
    // 5 has no entry in the list, so finding it again after TakeOver proves that the field was not
    // written.
    settings.ConnectionType = 5;
    settings.RasNoCheckDisconnect = false;
    // The surrounding blanks show that the password is stored exactly as typed, without trimming.
    const QString typed =
        QLatin1Char(' ') + QLatin1String(canary::kClientTypedPassword) + QLatin1Char(' ');
    SetupChoices::TakeOver(settings, {-1, "jan", typed, true, "45", true, true});
    // No entry chosen: the setting stays.
    EXPECT_EQ(settings.ConnectionType, 5);
    EXPECT_TRUE(settings.RasAutoDisconnect);
    // The single hang-up control raises this flag too, from the false set above.
    EXPECT_TRUE(settings.RasNoCheckDisconnect);
    EXPECT_EQ(settings.Username, "jan");
    EXPECT_EQ(settings.Password, typed);
    EXPECT_EQ(settings.TimeOut, 45);
    EXPECT_TRUE(settings.Passive);
    EXPECT_TRUE(settings.CommInSystray);

    // With the control off, only RasAutoDisconnect is lowered; the other flag keeps the true from
    // the first call. Detect is stored as -1.
    SetupChoices::TakeOver(settings, {SetupChoices::Detect, "", "", false, "60", false, false});
    EXPECT_EQ(settings.ConnectionType, -1);
    EXPECT_FALSE(settings.RasAutoDisconnect);
    EXPECT_TRUE(settings.RasNoCheckDisconnect); // left alone
    EXPECT_EQ(settings.Username, "");
    EXPECT_EQ(settings.TimeOut, 60);
    EXPECT_FALSE(settings.Passive);
    EXPECT_FALSE(settings.CommInSystray);
}
