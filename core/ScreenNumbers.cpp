#include "core/ScreenNumbers.h"

#include <QLocale>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <string>

QLocale ScreenNumberLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

QString ScreenNumberText(double value, int decimals)
{
    const QLocale locale = ScreenNumberLocale();
    if (std::round(value * std::pow(10.0, decimals)) == 0.0)
        value = 0.0; // no "-0,0"
    return locale.toString(value, 'f', decimals);
}

std::optional<double> ReadScreenNumber(const QString &text)
{
    QString t;
    for (const QChar c : text) {
        if (!c.isSpace())
            t += c;
    }
    if (t.isEmpty())
        return 0.0;
    // A locale whose decimal sign is neither a comma nor a point is read with its own as well.
    const QString own = QLocale().decimalPoint();
    if (own != QLatin1String(".") && own != QLatin1String(","))
        t.replace(own, QLatin1String("."));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression shape(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!shape.match(t).hasMatch())
        return std::nullopt;
    const std::string s = t.toStdString();
    const bool negative = s.front() == '-';
    const std::size_t begin = s.front() == '-' || s.front() == '+' ? 1 : 0;
    double value = 0.0;
    const auto [end, error] = std::from_chars(s.data() + begin, s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return negative ? -value : value;
}

QString NotANumberMessage(const QString &field, const QString &text)
{
    return QStringLiteral("%1: \"%2\" is geen getal").arg(field, text.trimmed());
}
