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
