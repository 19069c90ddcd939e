/*
 * Compares the native form of paths with Qt's own conversions, in both directions. Each case joins
 * a folder and a file name, then builds the path once from the whole string and once from the two
 * parts; both must give the bytes of QFile::encodeName. Names coming from the system are checked
 * against QFile::decodeName.
 */
#include "platform/files/NativePath.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace {

struct PathCase
{
    const char *name;
    QString folder;
    QString file;
};

class NativePathBytes : public testing::TestWithParam<PathCase>
{
};

QByteArray bytesOf(const files::NativePath &path)
{
    // The size is passed along so that a NUL inside the path doesn't end the comparison early.
    return QByteArray(path.c_str(), path.size());
}

} // namespace

TEST_P(NativePathBytes, AreThoseOfEncodeName)
{
    const PathCase &c = GetParam();
    // A slash is added only where the folder lacks one, so "/data/Meteo/" and "a.txt" give one
    // slash between them.
    const QString whole = c.folder.endsWith(QLatin1Char('/'))
                              ? c.folder + c.file
                              : c.folder + QLatin1Char('/') + c.file;
    const files::NativePath one(whole);
    EXPECT_EQ(bytesOf(one), QFile::encodeName(whole));
    // Read as a plain C string both sides stop at the first NUL, which also shows that the path is
    // terminated.
    EXPECT_EQ(QByteArray(one.c_str()), QFile::encodeName(whole).constData());
    EXPECT_EQ(bytesOf(files::NativePath(c.folder, c.file)), QFile::encodeName(whole));
}

// The slash keeps the two lone surrogates from becoming a pair. In UTF-8 the longest case takes 6
// + 400 * 2 + 1 + 300 = 1107 bytes.
const PathCase pathCases[] = {
    {"plain", QStringLiteral("/data/In"), QStringLiteral("msg.zip")},
    {"folder_with_slash", QStringLiteral("/data/Meteo/"), QStringLiteral("a.txt")},
    {"relative", QStringLiteral("In"), QStringLiteral("header.txt")},
    {"accented", QStringLiteral("/data/Één"), QStringLiteral("ß weer.txt")},
    {"beyond_the_basic_plane", QStringLiteral("/data/\U0001F327"), QStringLiteral("\u4E91.txt")},
    {"lone_surrogates", QStringLiteral("/data/x") + QChar(0xD800),
     QChar(0xDC00) + QStringLiteral("y")},
    {"nul_inside", QStringLiteral("/data"), QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
    {"empty_name", QStringLiteral("/data"), QString()},
    {"longer_than_the_stack_buffer", QStringLiteral("/data/") + QString(400, QChar(0xE9)),
     QString(300, QLatin1Char('n'))},
};

INSTANTIATE_TEST_SUITE_P(Paths, NativePathBytes, testing::ValuesIn(pathCases),
                         [](const testing::TestParamInfo<PathCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(NativePath, OfANullStringIsEmpty)
{
    // Braces are needed: with round brackets this line would declare a function.
    const files::NativePath path{QString()};
    EXPECT_STREQ(path.c_str(), "");
    EXPECT_EQ(path.size(), 0);
}

// Names the system gives are read as QFile::decodeName reads them, broken UTF-8 included.
TEST(NativePath, NamesFromTheSystemReadAsDecodeNameReadsThem)
{
    // C0 AF is a two-byte form of the slash 2F, ED A0 80 encodes the surrogate D800, and F4 90 80
    // 80 is 110000 hex, one past the last code point.
    const QByteArray names[] = {
        "plain.txt",
        "caf\xc3\xa9.txt",
        "\xf0\x9f\x8c\xa7",
        "cut \xc3",
        "stray \x80\xbf continuation",
        "overlong \xc0\xaf",
        "surrogate \xed\xa0\x80",
        "beyond \xf4\x90\x80\x80",
        "latin-1 \xe9t\xe9",
        QByteArray(),
    };
    for (const QByteArray &name : names) {
        // Hex, because several of these names can't be printed as text.
        SCOPED_TRACE(name.toHex().toStdString());
        EXPECT_EQ(files::fromNative(name), QFile::decodeName(name));
    }
}
