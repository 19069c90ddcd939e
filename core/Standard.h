#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>

// General helpers of TRV that need no window. The windowed ones are in core/widgets.

// The hour-glass on or back to the normal cursor, then the pending events run twice. Without a
// GUI application only the events run.
void SetBusyCursor(bool on);

// Keeps the event queue flowing, 200 ms at a time, until more than the given whole seconds of
// the calendar clock have passed. clock gives that clock in seconds; by default the system's.
void WaitSeconds(int seconds, const std::function<qint64()> &clock = {});

// Copies source over target, up to tries times with wait(waitSeconds) after each failure; wait is
// WaitSeconds by default. A full or failing disk ends the tries at once. The copy keeps the
// source's modification time; a failed one leaves target as it was.
bool CopyFileWithRetry(const QString &source, const QString &target, int tries, int waitSeconds,
                       QString *errorText, const std::function<void(int)> &wait = {});

// A file, or a folder with everything in it, copied over target; modification times kept.
bool ShellCopy(const QString &source, const QString &target, bool silent);
// Everything inside sourceFolder copied into targetFolder.
void CopyFolderContents(const QString &sourceFolder, const QString &targetFolder, bool silent);

// The program's version split at its last point ("4.0" and "0").
bool GetFileVersionString(QString *leadingPart, QString *lastPart);

// Blanks trimmed; the leading integer (like atoi), 0 when there is none.
int TextToInt(const QString &text);
// Blanks trimmed; under 10 characters, every blank removed and the leading decimal number read
// with "." whatever the locale (0 when there is none); otherwise 9999.0.
double TextToFloat(const QString &text);

// The 4-bit value number i: byte i/2, its high half for an even i. The caller keeps i in range.
inline int GetNibble(const std::uint8_t *bytes, int i)
{
    const std::uint8_t b = bytes[i >> 1];
    return (i & 1) ? (b & 0x0F) : (b >> 4);
}

// Colours are 0x00BBGGRR; each channel a + (b - a) * percent / 100, rounded.
std::uint32_t BlendColors(std::uint32_t a, std::uint32_t b, int percent);

void LowerCaseAscii(char *text);
// Carriage returns and every byte below 11 read as signed (so also 128..255) become blanks.
void BlankControlChars(char *text);

// 1 -> "aa", 27 -> "ba", 676 -> "zz", -2 -> "AB"; "??" outside 1..676.
QString NumberToLetterPair(int n);

// The low 32 bits of the size of the first file matching path (which may hold wildcards in its
// last component); 0 when none matches.
std::uint32_t GetFileSizeByName(const QString &path);
