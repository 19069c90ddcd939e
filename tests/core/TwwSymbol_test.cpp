/*
 * Checks which pictures the symbol set gives for a weather code or a wind direction. The tests
 * write small bitmaps into a temporary folder, build TwwSymbol on that folder and ask for
 * pictures, expecting a null pointer where there is no usable file. Wind directions are checked by
 * painting each arrow in its own colour and reading a pixel back.
 */
#include "core/TwwSymbol.h"
#include "tests/fixtures/SymbolBitmapWriter.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Arrow i is painted in a colour of its own, so that a picture tells which arrow it is.
QColor arrowColour(int index)
{
    // Both channels stay within 0 to 255 up to index 25.
    return QColor(10 * index, 255 - 10 * index, 40);
}

class Symbols : public testing::Test
{
protected:
    // The folder as the program names it; the one on disk is spelt otherwise.
    QString folder() const { return dir.path() + "/WWsymbols\\"; }
    QString onDisk() const { return dir.filePath("wwSymbols"); }

    QTemporaryDir dir;
};

TEST_F(Symbols, OnlyTheFilesThatArePresentGiveAPicture)
{
    ASSERT_TRUE(SymbolBitmapWriter::write(onDisk(), SymbolBitmapWriter::weatherName(5), Qt::red));
    ASSERT_TRUE(SymbolBitmapWriter::write(onDisk(), "dd_00.bmp", Qt::blue));
    const TwwSymbol symbols(folder());

    const QImage *five = symbols.GetWeatherSymbol(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->size(), QSize(SymbolBitmapWriter::kSide, SymbolBitmapWriter::kSide));
    EXPECT_EQ(five->pixelColor(3, 3), QColor(Qt::red));
    EXPECT_EQ(symbols.GetWeatherSymbol(4), nullptr);
    EXPECT_EQ(symbols.GetWeatherSymbol(-1), nullptr);
    EXPECT_EQ(symbols.GetWeatherSymbol(100), nullptr);

    const QImage *north = symbols.GetWindArrow(0);
    ASSERT_NE(north, nullptr);
    EXPECT_EQ(north->pixelColor(0, 0), QColor(Qt::blue));
    // 22 degrees belongs to arrow 1, for which no file was written.
    EXPECT_EQ(symbols.GetWindArrow(22), nullptr);
}

TEST_F(Symbols, FilesWithoutAPictureLeaveTheirEntryEmpty)
{
    ASSERT_TRUE(QDir().mkpath(onDisk()));
    ASSERT_TRUE(testsupport::writeFile(onDisk() + "/WW_07.BMP", QByteArray()));
    ASSERT_TRUE(testsupport::writeFile(onDisk() + "/WW_08.BMP", QByteArray("BM not a picture")));
    // A folder with a picture's name must not be taken for a picture.
    ASSERT_TRUE(QDir().mkpath(onDisk() + "/WW_09.BMP"));
    // A good file after the bad ones shows that these do not stop the rest from loading.
    ASSERT_TRUE(SymbolBitmapWriter::write(onDisk(), SymbolBitmapWriter::weatherName(10), Qt::gray));
    const TwwSymbol symbols(folder());
    EXPECT_EQ(symbols.GetWeatherSymbol(7), nullptr);
    EXPECT_EQ(symbols.GetWeatherSymbol(8), nullptr);
    EXPECT_EQ(symbols.GetWeatherSymbol(9), nullptr);
    EXPECT_NE(symbols.GetWeatherSymbol(10), nullptr);
}

TEST_F(Symbols, AMissingFolderGivesNoPictures)
{
    const TwwSymbol symbols(dir.filePath("elsewhere/"));
    EXPECT_EQ(symbols.GetWeatherSymbol(0), nullptr);
    // 999 has an arrow when the files exist, so the null comes from the folder here and not from
    // the number.
    EXPECT_EQ(symbols.GetWindArrow(999), nullptr);
}

struct ArrowCase
{
    const char *name;
    int degrees;
    int arrow; // -1: none
};

class WindArrows : public Symbols, public testing::WithParamInterface<ArrowCase>
{
};

TEST_P(WindArrows, SelectTheArrowOfTheCompassSector)
{
    for (int i = 0; i < 18; ++i)
        ASSERT_TRUE(
            SymbolBitmapWriter::write(onDisk(), SymbolBitmapWriter::arrowName(i), arrowColour(i)));
    const TwwSymbol symbols(folder());
    const QImage *arrow = symbols.GetWindArrow(GetParam().degrees);
    if (GetParam().arrow < 0) {
        EXPECT_EQ(arrow, nullptr);
        return;
    }
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->pixelColor(1, 1), arrowColour(GetParam().arrow));
}

// Sixteen sectors of 22.5 degrees are centred on their directions: 90 / 22.5 gives arrow 4. The
// first sector ends at 11.25, so 11 is still arrow 0 and 12 is arrow 1; the last ends at 348.75,
// so 349 is north again. 999 has arrow 16, while 361, 500 and 998 have none.
const ArrowCase arrowCases[] = {
    {"north_0", 0, 0},         {"north_11", 11, 0},         {"nno_12", 12, 1},
    {"east_90", 90, 4},        {"south_180", 180, 8},       {"west_270", 270, 12},
    {"nnw_348", 348, 15},      {"north_349", 349, 0},       {"north_360", 360, 0},
    {"variable_999", 999, 16}, {"above_360", 361, -1},      {"far_above", 500, -1},
    {"negative", -1, -1},      {"below_variable", 998, -1},
};
INSTANTIATE_TEST_SUITE_P(Rows, WindArrows, testing::ValuesIn(arrowCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
