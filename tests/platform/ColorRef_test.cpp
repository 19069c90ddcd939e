/*
 * Checks conversion between QColor and 0x00BBGGRR numbers: 0x00FF8000 is red 0, green 128, blue
 * 255.
 */
#include "platform/colour/ColorRef.h"

#include <gtest/gtest.h>

TEST(ColorRef, RedIsTheLowByte)
{
    EXPECT_EQ(colorref::toQColor(0x000000FF), QColor(255, 0, 0));
    EXPECT_EQ(colorref::toQColor(0x00FF8000), QColor(0, 128, 255));
    EXPECT_EQ(colorref::fromQColor(QColor(1, 2, 3)), 0x00030201u);
    EXPECT_EQ(colorref::make(1, 2, 3), 0x00030201u);
}
