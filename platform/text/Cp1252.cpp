#include "platform/text/Cp1252.h"

#include <QStringEncoder>
#include <QStringView>

#include <array>

namespace cp1252 {
namespace {

// 0x80..0x9F; 0 marks the five bytes that Windows leaves undefined (read as the same code point).
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Tables rather than branches per character: under the fuzzer every comparison is traced.
constexpr auto kDecode = [] {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0 ? kHigh[b - 0x80] : char16_t(b);
    return table;
}();

// The byte of each code point below 256, -1 for those Windows-1252 gives another one.
constexpr auto kEncodeLow = [] {
    std::array<short, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = c >= 0x80 && c <= 0x9F && kHigh[c - 0x80] != 0 ? short(-1) : short(c);
    return table;
}();

const auto kSpace = [] {
    std::array<bool, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = QChar(kDecode[b]).isSpace();
    return table;
}();

int byteFor(char16_t c)
{
    if (c < 0x100)
        return kEncodeLow[c];
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c)
            return 0x80 + i;
    }
    return -1;
}

void encodeTo(char *to, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = byteFor(text[i].unicode());
        to[i] = static_cast<char>(b < 0 ? '?' : b);
    }
}

} // namespace

QString decode(const char *bytes, qsizetype length)
{
    // Qt's own conversion, and its search for the few bytes that differ from Latin-1: a loop
    // here would have the fuzzer trace every byte's bounds checks.
    if (length <= 0)
        return QString(0, Qt::Uninitialized);
    QString out = QString::fromLatin1(bytes, length);
    if (QtPrivate::isAscii(QLatin1StringView(bytes, length)))
        return out;
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] != 0)
            out.replace(QChar(0x80 + i), QChar(kHigh[i]));
    }
    return out;
}

bool isSpace(char byte)
{
    return kSpace[static_cast<unsigned char>(byte)];
}

QByteArray encode(const QString &text)
{
    // Not for the empty text, which Qt would give as a null array.
    if (!text.isEmpty() && QtPrivate::isAscii(QStringView(text)))
        return text.toLatin1();
    QByteArray out(text.size(), Qt::Uninitialized);
    encodeTo(out.data(), text);
    return out;
}

void append(QByteArray &bytes, QStringView text)
{
    const qsizetype at = bytes.size();
    bytes.resize(at + text.size());
    if (QtPrivate::isAscii(text))
        QStringEncoder(QStringEncoder::Latin1).appendToBuffer(bytes.data() + at, text);
    else
        encodeTo(bytes.data() + at, text);
}

bool canEncode(const QString &text)
{
    if (QtPrivate::isAscii(QStringView(text)))
        return true;
    for (const QChar c : text) {
        if (byteFor(c.unicode()) < 0)
            return false;
    }
    return true;
}

} // namespace cp1252
