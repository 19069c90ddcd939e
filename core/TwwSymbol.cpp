/*
 * Reads every weather-symbol and wind-arrow bitmap into two fixed arrays when the object is built,
 * so that later lookups touch no disk. The pointers the lookups return refer into those arrays and
 * stay valid only as long as the object lives.
 */
#include "core/TwwSymbol.h"

#include "core/WeatherTexts.h"
#include "platform/files/FileHelpers.h"

#include <QFileInfo>

TwwSymbol *wwSymbol = nullptr;

namespace {

constexpr int kVariableArrow = 16;

// An image that cannot be read, or reads as empty, stays null.
QImage load(const QString &folder, const char *prefix, int index)
{
    const QString name = QString::asprintf("%s%02d.BMP", prefix, index);
    const QString path = files::resolveCase(folder + QLatin1Char('/') + name);
    if (!QFileInfo(path).isFile())
        return QImage();
    QImage image(path);
    return image.isNull() || image.width() == 0 || image.height() == 0 ? QImage() : image;
}

} // namespace

TwwSymbol::TwwSymbol(const QString &folder)
{
    const QString root = files::resolveCase(folder);
    for (int code = 0; code < int(m_symbols.size()); ++code)
        m_symbols[code] = load(root, "WW_", code);
    for (int index = 0; index < int(m_arrows.size()); ++index)
        m_arrows[index] = load(root, "DD_", index);
}

const QImage *TwwSymbol::GetWeatherSymbol(int code) const
{
    if (code < 0 || code >= int(m_symbols.size()))
        return nullptr;
    return entry(m_symbols[code]);
}

const QImage *TwwSymbol::GetWindArrow(int degrees) const
{
    // 999 is tested first because it is not a direction for CompassSector to sort. A negative
    // sector means no arrow; any other must stay below 18, the size of m_arrows.
    const int index = degrees == 999 ? kVariableArrow : CompassSector(degrees);
    if (index < 0)
        return nullptr;
    return entry(m_arrows[index]);
}
