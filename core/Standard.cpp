/*
 * Copies files and folders, waits without freezing the event queue, and turns text into numbers
 * and back by fixed rules that ignore the locale. The copying functions all end in
 * files::copyFileKeepTime: one repeats it after a wait, the other two reach it through the
 * recursive copyTree. Nothing here keeps state of its own between calls. The wait and the cursor
 * change run pending events, so a caller's event handlers may run before these functions return.
 */
#include "core/Standard.h"

#include "platform/files/FileHelpers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <string>

void WaitSeconds(int seconds, const std::function<qint64()> &clock)
{
    const auto now = [&] { return clock ? clock() : QDateTime::currentSecsSinceEpoch(); };
    const qint64 start = now();
    // With whole seconds, "<=" makes the wait never shorter than asked: from 100 with seconds 2 it
    // ends once the clock shows 103.
    while (now() - start <= seconds) {
        QCoreApplication::processEvents();
        QThread::msleep(200);
    }
}

bool CopyFileWithRetry(const QString &source, const QString &target, int tries, int waitSeconds,
                       QString *errorText, const std::function<void(int)> &wait)
{
    QString error;
    for (int i = 0; i < tries; ++i) {
        if (files::copyFileKeepTime(source, target, &error)) {
            if (errorText)
                errorText->clear();
            return true;
        }
        // Taken at once, since the string assignment or the wait below may change errno.
        const int code = errno;
        if (errorText)
            *errorText = error;
        // The tries are for a file that is in use; a full or failing disk stays so meanwhile.
        if (code == ENOSPC || code == EDQUOT || code == EIO)
            return false;
        // The wait follows the last failed try too, so the caller gets false only after it.
        if (wait)
            wait(waitSeconds);
        else
            WaitSeconds(waitSeconds);
    }
    return false;
}

namespace {

bool copyTree(const std::filesystem::path &from, const std::filesystem::path &to)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(from, ec)) {
        fs::create_directories(to, ec);
        if (ec)
            return false;
        bool ok = true;
        // The copy stands before "&& ok" so that one failed entry does not keep the rest from
        // being copied. A folder that cannot be opened gives an empty loop and is told by ec
        // afterwards.
        for (const auto &entry : fs::directory_iterator(from, ec))
            ok = copyTree(entry.path(), to / entry.path().filename()) && ok;
        return ok && !ec;
    }
    return files::copyFileKeepTime(files::fromPath(from), files::fromPath(to));
}

} // namespace

bool ShellCopy(const QString &source, const QString &target, bool)
{
    namespace fs = std::filesystem;
    fs::path to = files::toPath(target);
    std::error_code ec;
    // An existing folder takes the source inside it under its own name: "a/x" onto the folder "b"
    // becomes "b/x". Otherwise target is itself the new name.
    if (fs::is_directory(to, ec))
        to /= files::toPath(source).filename();
    return copyTree(files::toPath(source), to);
}

void CopyFolderContents(const QString &sourceFolder, const QString &targetFolder, bool)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path to = files::toPath(files::toSlashes(targetFolder));
    fs::create_directories(to, ec);
    // Unlike ShellCopy, a subfolder that already exists in the target is merged with its namesake,
    // not nested in it.
    for (const auto &entry :
         fs::directory_iterator(files::toPath(files::toSlashes(sourceFolder)), ec))
        copyTree(entry.path(), to / entry.path().filename());
}

bool GetFileVersionString(QString *leadingPart, QString *lastPart)
{
    const QString version = QStringLiteral(TARVOLA_VERSION);
    const qsizetype dot = version.lastIndexOf(QLatin1Char('.'));
    // Both parts stay untouched when there is no point to split at.
    if (version.isEmpty() || dot < 0)
        return false;
    *leadingPart = version.left(dot);
    *lastPart = version.mid(dot + 1);
    return true;
}

int TextToInt(const QString &text)
{
    const std::string s = text.trimmed().toStdString();
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    long long value = 0;
    // Stopping just past 2^31 keeps value far from overflow however many digits follow. 2147483648
    // itself passes, so that "-2147483648" comes out exact while the positive one is clamped to
    // 2147483647.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        if (value > 0x80000000LL)
            break;
    }
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

double TextToFloat(const QString &text)
{
    QString t = text.trimmed();
    // Measured before the inner blanks go, so "1 2 3 4 5 6" counts as 11 characters and gives
    // 9999.0.
    if (t.size() >= 10)
        return 9999.0;
    t.remove(QLatin1Char(' '));
    const std::string s = t.toStdString();
    // The longest prefix that is a decimal number: sign, digits, point, digits, exponent.
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    const size_t digitsStart = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        ++i;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i;
    }
    // No digit at all: empty text, a lone sign or a lone point. ".5" and "5." go on.
    if (i == digitsStart || (i == digitsStart + 1 && s[digitsStart] == '.'))
        return 0.0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // The exponent counts only with a digit in it: "5e+" is read as 5, "2e3x" as 2000.
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
                ++j;
            i = j;
        }
    }
    std::string number = s.substr(0, i);
    // from_chars takes a leading minus but no plus.
    if (!number.empty() && number[0] == '+')
        number.erase(0, 1);
    double value = 0.0;
    // A number out of range, such as "1e999", leaves value at 0.0.
    std::from_chars(number.data(), number.data() + number.size(), value);
    return value;
}

std::uint32_t BlendColors(std::uint32_t a, std::uint32_t b, int percent)
{
    std::uint32_t out = 0;
    // Only the three colour bytes are blended; the top byte of the result is 0.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        const int c = ca + ((cb - ca) * percent + 50) / 100;
        out |= static_cast<std::uint32_t>(c & 0xFF) << shift;
    }
    return out;
}

void LowerCaseAscii(char *text)
{
    for (; *text; ++text) {
        if (*text >= 'A' && *text <= 'Z')
            *text = static_cast<char>(*text - 'A' + 'a');
    }
}

void BlankControlChars(char *text)
{
    for (; *text; ++text) {
        // A carriage return is 13 and needs its own test, as 11 and 12 are kept. The cast gives
        // the same result where plain char is unsigned.
        if (*text == '\r' || static_cast<signed char>(*text) < 11)
            *text = ' ';
    }
}

QString NumberToLetterPair(int n)
{
    const int a = n < 0 ? -n : n;
    if (a < 1 || a > 676)
        return QStringLiteral("??");
    const char base = n < 0 ? 'A' : 'a';
    QString out;
    // Counted from zero in base 26: 28 gives 27 = 1 * 26 + 1, so "bb".
    out += QLatin1Char(static_cast<char>(base + (a - 1) / 26));
    out += QLatin1Char(static_cast<char>(base + (a - 1) % 26));
    return out;
}

std::uint32_t GetFileSizeByName(const QString &path)
{
    const QFileInfo info(files::toSlashes(path));
    const QStringList matches = files::matchingFiles(info.path(), info.fileName());
    if (matches.isEmpty())
        return 0;
    // The match is joined to the folder again before its size is asked.
    const QFileInfo first(info.path() + QLatin1Char('/') + matches.first());
    return static_cast<std::uint32_t>(first.size() & 0xFFFFFFFF);
}

void SetBusyCursor(bool on)
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Qt stacks override cursors, so one call with false undoes any number of calls with true.
        if (on)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            while (QGuiApplication::overrideCursor())
                QGuiApplication::restoreOverrideCursor();
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}
