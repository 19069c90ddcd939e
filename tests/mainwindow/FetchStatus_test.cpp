/*
 * Checks the words a fetch leaves behind for the user. The first table replays what the channel
 * says (started, failed, broken off) into one FetchStatus, then asks Shown what the panel makes of
 * the channel's closing line; lines that Failed returns on the way are collected as the log's. The
 * second table asks FtpReason for the words of a failed FTP step, from the step, the server's
 * reply code and the folder. Order matters in the first: Started clears what was said before, and
 * a break is explained by the failure told before it.
 */
#include "mainwindow/FetchStatus.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Said by the channel during one fetch, in this order; "started" begins a new fetch.
struct Said
{
    // Failed uses failure and text, BrokenOff uses fetched and by, Started none of them. Rows are
    // filled by position, so a BrokenOff row writes {} and "" for the two it doesn't use.
    enum Kind { Started, Failed, BrokenOff } kind;
    FetchFailure failure = FetchFailure::Other;
    const char *text = "";
    int fetched = 0; // of BrokenOff
    FetchStatus::Breaker by = FetchStatus::Breaker::Failure;
};

constexpr FetchStatus::Breaker kUser = FetchStatus::Breaker::User;

struct StatusCase
{
    const char *label;
    std::vector<Said> said;
    const char *line;  // the channel's line for the panel
    const char *shown; // what the panel shows for it
    // The communication log's lines of the system's words, in the order said, "|" apart.
    const char *told = "";
};

// gtest finds this through the argument's namespace and prints the label of a failing case.
void PrintTo(const StatusCase &c, std::ostream *os)
{
    *os << c.label;
}

// Without a break, only "Geen bestanden opgehaald" gives way to the fetch's first failure; lines
// about data that came stay. A break by failure replaces either closing line with the last failure
// before it and the number of files: nothing at 0, "1 bestand" at 1, "bestanden" above. A break by
// the user has its own words, whatever failed before. A break without a failure told leaves the
// line alone.
const StatusCase kStatus[] = {
    {"NothingNewIsSaidAsSuch", {}, "Geen bestanden opgehaald", "Geen bestanden opgehaald"},
    {"NoConnection",
     {{Said::Failed, FetchFailure::NoConnection, "Couldn't connect to server"}},
     "Geen bestanden opgehaald",
     "Ophalen mislukt: geen verbinding",
     "Ophalen mislukt: geen verbinding"},
    {"ServerNotFound",
     {{Said::Failed, FetchFailure::HostNotFound, "Couldn't resolve host name"}},
     "Geen bestanden opgehaald",
     "Ophalen mislukt: server niet gevonden",
     "Ophalen mislukt: server niet gevonden"},
    {"LogInRefused",
     {{Said::Failed, FetchFailure::LoginRefused, "Login denied"}},
     "Geen bestanden opgehaald",
     "Ophalen mislukt: aanmelden geweigerd",
     "Ophalen mislukt: aanmelden geweigerd"},
    {"TimeOut",
     {{Said::Failed, FetchFailure::TimedOut, "Timeout was reached"}},
     "Geen bestanden opgehaald",
     "Ophalen mislukt: time-out",
     "Ophalen mislukt: time-out"},
    {"WithoutWordsOfItsOwnItsText",
     {{Said::Failed, FetchFailure::Other, "ongeldige FTP-server: host:0"}},
     "Geen bestanden opgehaald",
     "Ophalen mislukt: ongeldige FTP-server: host:0"},
    {"TheFirstFailureCounts",
     {{Said::Failed, FetchFailure::NoConnection, ""},
      {Said::Failed, FetchFailure::LoginRefused, ""}},
     "Geen bestanden opgehaald",
     "Ophalen mislukt: geen verbinding",
     "Ophalen mislukt: geen verbinding"},
    {"AFetchThatBroughtDataSaysSo",
     {{Said::Failed, FetchFailure::Other,
       "wk0108aa.zip: 5 van de 10 bytes van de lijst ontvangen"}},
     "Klaar met ophalen en verwerken",
     "Klaar met ophalen en verwerken"},
    {"OtherLinesAsTheyCome",
     {{Said::Failed, FetchFailure::NoConnection, ""}},
     "Klaar met ophalen",
     "Klaar met ophalen",
     "Ophalen mislukt: geen verbinding"},
    {"TheNextFetchForgetsTheLastFailure",
     {{Said::Failed, FetchFailure::NoConnection, ""}, {Said::Started}},
     "Geen bestanden opgehaald",
     "Geen bestanden opgehaald",
     "Ophalen mislukt: geen verbinding"},
    {"TheNextFetchTellsItsOwnFailure",
     {{Said::Failed, FetchFailure::NoConnection, ""},
      {Said::Started},
      {Said::Failed, FetchFailure::TimedOut, ""}},
     "Geen bestanden opgehaald",
     "Ophalen mislukt: time-out",
     "Ophalen mislukt: geen verbinding|Ophalen mislukt: time-out"},
    {"BrokenOffAfterOneFile",
     {{Said::Failed, FetchFailure::TimedOut, ""}, {Said::BrokenOff, {}, "", 1}},
     "Klaar met ophalen en verwerken",
     "Ophalen mislukt: time-out (1 bestand opgehaald)",
     "Ophalen mislukt: time-out"},
    {"BrokenOffAfterSeveralFiles",
     {{Said::Failed, FetchFailure::NoConnection, ""}, {Said::BrokenOff, {}, "", 3}},
     "Geen bestanden opgehaald",
     "Ophalen mislukt: geen verbinding (3 bestanden opgehaald)",
     "Ophalen mislukt: geen verbinding"},
    {"BrokenOffBeforeAnyFile",
     {{Said::Failed, FetchFailure::TimedOut, ""}, {Said::BrokenOff, {}, "", 0}},
     "Geen bestanden opgehaald",
     "Ophalen mislukt: time-out",
     "Ophalen mislukt: time-out"},
    {"WhatBrokeItOffCountsNotAFileRefusedBefore",
     {{Said::Failed, FetchFailure::Other, "wk0108aa.zip: 5 van de 10 bytes van de lijst ontvangen"},
      {Said::Failed, FetchFailure::TimedOut, ""},
      {Said::BrokenOff, {}, "", 2}},
     "Klaar met ophalen en verwerken",
     "Ophalen mislukt: time-out (2 bestanden opgehaald)"},
    {"ALostConnectionIsSaidInFewWords",
     {{Said::Failed, FetchFailure::ConnectionLost,
       "Transferred a partial file: transfer closed with 200000 bytes remaining to read"},
      {Said::BrokenOff, {}, "", 1}},
     "Klaar met ophalen en verwerken",
     "Ophalen mislukt: verbinding verbroken (1 bestand opgehaald)",
     "Ophalen mislukt: verbinding verbroken"},
    {"TheUserBrokeItOffAfterOneFile",
     {{Said::BrokenOff, {}, "", 1, kUser}},
     "Klaar met ophalen en verwerken",
     "Verbinding verbroken door gebruiker (1 bestand opgehaald)"},
    {"TheUserBrokeItOffBeforeAnyFile",
     {{Said::BrokenOff, {}, "", 0, kUser}},
     "Geen bestanden opgehaald",
     "Verbinding verbroken door gebruiker"},
    {"TheUsersBreakIsNoFailureOfWhatFailedBefore",
     {{Said::Failed, FetchFailure::Other, "wk0108aa.zip: 5 van de 10 bytes van de lijst ontvangen"},
      {Said::BrokenOff, {}, "", 2, kUser}},
     "Klaar met ophalen en verwerken",
     "Verbinding verbroken door gebruiker (2 bestanden opgehaald)"},
    {"TheNextFetchForgetsTheUsersBreak",
     {{Said::BrokenOff, {}, "", 1, kUser}, {Said::Started}},
     "Geen bestanden opgehaald",
     "Geen bestanden opgehaald"},
    {"BrokenOffWithoutAFailureTold",
     {{Said::BrokenOff, {}, "", 2}},
     "Klaar met ophalen en verwerken",
     "Klaar met ophalen en verwerken"},
    {"TheNextFetchForgetsTheBreak",
     {{Said::Failed, FetchFailure::TimedOut, ""}, {Said::BrokenOff, {}, "", 1}, {Said::Started}},
     "Klaar met ophalen en verwerken",
     "Klaar met ophalen en verwerken",
     "Ophalen mislukt: time-out"},
};

class FetchStatusLine : public testing::TestWithParam<StatusCase>
{
};

// For example NoConnection, Started, TimedOut: the panel shows the time-out alone, as the second
// Started dropped the first failure, while told holds both lines, as a log line once given isn't
// taken back.
TEST_P(FetchStatusLine, EndsAFailedFetchOnWhyItFailed)
{
    const StatusCase &c = GetParam();
    FetchStatus status;
    // The table's rows begin after this call; a Started of their own is the next fetch on the same
    // object.
    status.Started();
    // Collects what Failed returns: a line for a fetch's first failure if its kind has words, else
    // nothing. After a wordless Other, the time-out that follows gives no line either.
    QStringList told;
    for (const Said &said : c.said) {
        if (said.kind == Said::Started)
            status.Started();
        else if (said.kind == Said::BrokenOff)
            status.BrokenOff(said.fetched, said.by);
        else if (const std::optional<QString> line = status.Failed(said.failure, said.text))
            told << *line;
    }
    // A std::string against a const char * is compared by content, not by address.
    EXPECT_EQ(status.Shown(c.line).toStdString(), c.shown);
    EXPECT_EQ(told.join('|').toStdString(), c.told);
}

// The labels become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FetchStatusLine, testing::ValuesIn(kStatus),
                         [](const auto &info) { return std::string(info.param.label); });

using Step = FetchStatus::FtpStep;

// A failure of TRV's own FTP fetch whose kind has no words of its own.
struct FtpWordsCase
{
    const char *label;
    Step step;
    int code; // of the server's reply that refused it, 0 none
    // Given with its closing slash and put into the words as it is; empty for steps that name no
    // folder.
    const char *folder;
    const char *words;
};

void PrintTo(const FtpWordsCase &c, std::ostream *os)
{
    *os << c.label;
}

// Code 421 outranks the step: at log-in, listing and download alike the server is not available.
// Otherwise the step decides. A log-in tells a refusal with a code from no reply at all (0); a
// listing names its folder for the other codes, also for 0. A download splits by code: 450 and 550
// are a refusal of the file, while 425, 426 and 0 mean that it was not received properly.
const FtpWordsCase kFtpWords[] = {
    {"GreetedOutOfService", Step::LogIn, 421, "", "server niet beschikbaar"},
    {"LogInCommandRefused", Step::LogIn, 500, "", "server weigert verbinding"},
    {"LogInWithoutAReply", Step::LogIn, 0, "", "verbinden mislukt"},
    {"FolderListingRefused", Step::Listing, 550, "text/", "map text/ niet te lezen"},
    {"FolderListingBrokenOff", Step::Listing, 426, "text/", "map text/ niet te lezen"},
    {"FolderListingCutShort", Step::Listing, 0, "text/", "map text/ niet te lezen"},
    {"LoginFolderListingBrokenOff", Step::Listing, 426, "/", "map / niet te lezen"},
    {"ListingOutOfService", Step::Listing, 421, "text/", "server niet beschikbaar"},
    {"FolderNotThere", Step::MissingFolder, 550, "radarnl/", "map radarnl/ niet aanwezig"},
    {"DownloadRefused", Step::Download, 550, "", "server weigert bestand"},
    {"DownloadBusy", Step::Download, 450, "", "server weigert bestand"},
    {"DownloadOutOfService", Step::Download, 421, "", "server niet beschikbaar"},
    {"NoDataConnection", Step::Download, 425, "", "bestand niet goed ontvangen"},
    {"DownloadBrokenOff", Step::Download, 426, "", "bestand niet goed ontvangen"},
    {"DownloadOtherThanListed", Step::Download, 0, "", "bestand niet goed ontvangen"},
    {"DownloadNotStored", Step::Store, 0, "", "bestand kon niet worden opgeslagen"},
};

class FtpFailureWords : public testing::TestWithParam<FtpWordsCase>
{
};

// The status bar names the step that failed in a few Dutch words, whatever the server or
// libcurl said.
TEST_P(FtpFailureWords, NameTheStepThatFailed)
{
    const FtpWordsCase &c = GetParam();
    EXPECT_EQ(FetchStatus::FtpReason(c.step, c.code, c.folder).toStdString(), c.words);
}

INSTANTIATE_TEST_SUITE_P(Steps, FtpFailureWords, testing::ValuesIn(kFtpWords),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
