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

double UnsignedZero(double value, int decimals)
{
    return std::round(value * std::pow(10.0, decimals)) == 0.0 ? 0.0 : value;
}

QString ScreenNumberText(double value, int decimals)
{
    return ScreenNumberLocale().toString(UnsignedZero(value, decimals), 'f', decimals);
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
    // What ScreenNumberText wrote, in the locale's own signs and digits (a minus of its own, digits
    // of its script); neither a group separator nor an exponent is typed into these fields.
    QLocale locale = ScreenNumberLocale();
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    // Qt does not read back every sign it writes (Arabic's begins with a direction mark).
    QString plainSigns = t;
    plainSigns.replace(locale.negativeSign(), QLatin1String("-"));
    plainSigns.replace(locale.positiveSign(), QLatin1String("+"));
    bool ok = false;
    const double own = locale.toDouble(plainSigns, &ok);
    if (ok && std::isfinite(own) && !t.contains(locale.exponential(), Qt::CaseInsensitive))
        return own;
    // A locale whose decimal sign is neither a comma nor a point is read with its own as well.
    const QString point = locale.decimalPoint();
    if (point != QLatin1String(".") && point != QLatin1String(","))
        t.replace(point, QLatin1String("."));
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
