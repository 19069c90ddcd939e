#pragma once

#include <QLocale>
#include <QString>

// The class library's number patterns as far as the presentations use them: digits after the
// point, "0" always shown, "#" only when not zero ("#####0.#" gives "15" and "15,5"). The
// locale's decimal sign, no group separator; an empty pattern gives the shortest exact text.
QString FormatNumberPattern(double value, const QString &pattern, QLocale locale = QLocale());
