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
inline constexpr const char kSmtpPassword[] = "Cn#SmtpPw!z1Cu8";
inline constexpr const char kSecret[] = "Cn#Secret!t3Hm0";

inline constexpr std::array<const char *, 10> kAll = {
    kFtpPassword,     kFtpWrongPassword, kAnonymousPassword, kUserPassword, kProxyPassword,
    kOldUserPassword, kOldProxyPassword, kClientPassword,    kSmtpPassword, kSecret,
};

} // namespace canary
