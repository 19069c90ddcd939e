#pragma once

#include <QImage>
#include <QString>

#include <array>

// The bitmaps of the weather symbols (present-weather codes 0 to 99, "WW_nn.BMP") and of the
// wind arrows (0 to 17, "DD_nn.BMP"), loaded once from a folder. A missing file or one that
// holds no picture leaves its entry empty, without a word.
class TwwSymbol
{
public:
    // folder is looked up without regard to case, as are the files in it.
    explicit TwwSymbol(const QString &folder);
    TwwSymbol(const TwwSymbol &) = delete;
    TwwSymbol &operator=(const TwwSymbol &) = delete;

    // Null for a code outside 0 to 99 or an empty entry.
    const QImage *GetWeatherSymbol(int code) const;
    // 0 to 360 degrees select the arrow of their compass sector (0 north, clockwise), 999 the
    // arrow of variable wind (16); null for any other value or an empty entry. Arrow 17 is
    // loaded but no direction selects it.
    const QImage *GetWindArrow(int degrees) const;

private:
    static const QImage *entry(const QImage &image) { return image.isNull() ? nullptr : &image; }

    std::array<QImage, 100> m_symbols;
    std::array<QImage, 18> m_arrows;
};

// Made by the main window from the program folder's "WWsymbols".
extern TwwSymbol *wwSymbol;
