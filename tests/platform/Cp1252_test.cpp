/*
 * Checks the conversion between Windows-1252 bytes and QString in both directions, first over the
 * 256 bytes and then over each 16-bit code unit. The sweep ties the functions together: what
 * canEncode accepts must come back unchanged through encode and decode.
 */
#include "platform/text/Cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252, EveryByteRoundTrips)
{
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    EXPECT_EQ(cp1252::encode(cp1252::decode(all)), all);
}

TEST(Cp1252, MapsTheWindowsRangeAndMarksTheUnmappable)
{
    EXPECT_EQ(cp1252::decode(QByteArray("\x80\x93\xE9")), QString::fromUtf8("€“é"));
    EXPECT_EQ(cp1252::encode(QString::fromUtf8("€ é")), QByteArray("\x80 \xE9"));
    EXPECT_EQ(cp1252::encode(QString::fromUtf8("Ω")), QByteArray("?"));
    EXPECT_FALSE(cp1252::canEncode(QString::fromUtf8("aΩ")));
    EXPECT_TRUE(cp1252::canEncode(QString::fromUtf8("Zoë €")));
}

// Every character of the Basic Multilingual Plane: its own byte when it has one, else '?'.
TEST(Cp1252, EachCharacterHasItsByteOrAQuestionMark)
{
    int encodable = 0;
    for (int c = 0; c <= 0xFFFF; ++c) {
        // Surrogate halves pass through here as one-unit strings too, and must also give exactly
        // one byte.
        const QString text(QChar(static_cast<char16_t>(c)));
        const QByteArray byte = cp1252::encode(text);
        ASSERT_EQ(byte.size(), 1) << c;
        if (cp1252::canEncode(text)) {
            ++encodable;
            EXPECT_EQ(cp1252::decode(byte), text) << c;
        } else {
            EXPECT_EQ(byte, "?") << c;
        }
    }
    // The five bytes that Windows-1252 leaves undefined count as well, so they too need characters
    // of their own.
    EXPECT_EQ(encodable, 256);
    // ASCII around other characters, and only ASCII.
    EXPECT_EQ(cp1252::encode(QString::fromUtf8("a€zΩy")), QByteArray("a\x80z?y"));
    EXPECT_EQ(cp1252::decode(QByteArray("ab\x9Fz")), QString::fromUtf8("abŸz"));
    EXPECT_EQ(cp1252::decode(QByteArray("plain")), QStringLiteral("plain"));
}
