#pragma once

#include <array>

// Every password and other secret the tests hand to the programs, each a marker found nowhere
// else, so that a check after the run can search every file the tests left for them: in clear,
// base64 or URL-encoded. The '#' and '!' make the URL-encoded form differ from the clear one;
// every marker is printable ASCII, within the stored password cipher's alphabet and at most 31
// characters (the room of a password in "user.ini").
namespace canary {

inline constexpr const char kFtpPassword[] = "Cn#FtpPw!q7Vx2";
inline constexpr const char kFtpWrongPassword[] = "Cn#FtpBad!k4Tz9";
inline constexpr const char kAnonymousPassword[] = "Cn#AnonPw!m3Rw5";
inline constexpr const char kUserPassword[] = "Cn#UserPw!d8Lq1";
inline constexpr const char kProxyPassword[] = "Cn#ProxyPw!h2Ns6";
inline constexpr const char kOldUserPassword[] = "Cn#OldUserPw!f5Gk3";
inline constexpr const char kOldProxyPassword[] = "Cn#OldProxy!b9Jy7";
inline constexpr const char kClientPassword[] = "Cn#ClientPw!w6Pe4";
// A second account's, on the same installation.
inline constexpr const char kSecondClientPassword[] = "Cn#SecondPw!k2Zm7";
// Typed into the settings dialog; with a blank, as passwords may have one.
inline constexpr const char kClientTypedPassword[] = "Cn#Client Typed!u5Rn";
// Enciphered with the installation's default cipher it holds an "ë": K=-IJ|'[eCSOëi
inline constexpr const char kStoredClientPassword[] = "Cn#StoredPw!J5";
// Followed by "€", which the stored password's cipher refuses.
inline constexpr const char kRefusedPassword[] = "Cn#Refused!n4Qs";
// A value that a test expects to be replaced or emptied.
inline constexpr const char kPlaceholderPassword[] = "Cn#Placeholder!x8Yt";
inline constexpr const char kSmtpPassword[] = "Cn#SmtpPw!z1Cu8";
inline constexpr const char kSecret[] = "Cn#Secret!t3Hm0";
// The dial-up passwords; the blank is part of the first, as passwords may have one.
inline constexpr const char kDialPassword[] = "Cn#Dial Pw!r2Wm";
inline constexpr const char kDialStoredPassword[] = "Cn#DialSt!p6Kb 1";
inline constexpr const char kDialOncePassword[] = "Cn#DialOnce!c5Fv";
inline constexpr const char kDialSavedPassword[] = "Cn#DialSaved!g7Hd";
inline constexpr const char kDialTypedPassword[] = "Cn#DialTyped!j3Lx";

inline constexpr std::array kAll = {
    kFtpPassword,          kFtpWrongPassword, kAnonymousPassword,
    kUserPassword,         kProxyPassword,    kOldUserPassword,
    kOldProxyPassword,     kClientPassword,   kSecondClientPassword,
    kStoredClientPassword, kRefusedPassword,  kPlaceholderPassword,
    kSmtpPassword,         kSecret,           kDialPassword,
    kDialStoredPassword,   kDialOncePassword, kDialSavedPassword,
    kDialTypedPassword,
};

// A stand-in peer that records what it was sent (a dial command's input) names the file so; the
// check passes such records by, as a password there is where it must arrive.
inline constexpr const char kPeerRecordSuffix[] = ".peer-received";

} // namespace canary
